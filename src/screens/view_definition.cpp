/*
 * Turns the lines of the definition file into two results that are read independently of each
 * other. parseViewPage gathers one page: findSection locates a section, blockLines cuts its
 * blocks, and PageReader stores their values, the shared section first and the page's own after
 * it. walkGallery instead goes once over the whole file and lists pictures and recollection flags
 * in file order. GalleryIndex then maps picture names to positions in such a list, so the order of
 * that list must not change between build and find.
 */
#include "screens/view_definition.h"

#include <algorithm>

#include "platform/text_encoding.h"
#include "shell/fields.h"

namespace qarn {
namespace {

// The result is a view into the argument, so the line it came from must outlive it.
std::string_view trimLeft(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return s.substr(i);
}

// Six digits at most keep the number well inside int32_t; a longer one does not count as a number
// and its line is passed over.
bool allDigits(std::string_view s) {
    return !s.empty() && s.size() <= 6 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The set-button number of a key "P" + one or two digits, else -1 ("P0" is P1).
int setButtonKey(std::string_view key) {
    // "P07" gives 7, while "P41" is above kViewSets and gives -1.
    if (key.size() < 2 || key.size() > 3 || key[0] != 'P' || !allDigits(key.substr(1))) return -1;
    const int n = std::max(1, int(parseInt(key.substr(1))));
    return n <= kViewSets ? n : -1;
}

ViewRect rectOf(std::string_view value) {
    return {getIntField(value, 0), getIntField(value, 1), getIntField(value, 2), getIntField(value, 3)};
}

ViewPoint pointOf(std::string_view value) { return {getIntField(value, 0), getIntField(value, 1)}; }

// First byte of a two-byte Shift-JIS character; the gap between the ranges holds the single-byte
// half-width katakana.
bool isLeadByte(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Section state while walking: index of the first line after the "{" of
// the named section, or npos.
size_t findSection(const std::vector<std::string>& lines, const std::string& header) {
    // The first line equal to the header decides: when another section starts before its "{", the
    // search gives up and does not try a later section of the same name.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (trimLeft(lines[i]) != header) continue;
        for (size_t j = i + 1; j < lines.size(); ++j) {
            const std::string_view t = trimLeft(lines[j]);
            if (t == "{") return j + 1;
            if (!t.empty() && t[0] == ':') return std::string::npos;
        }
        return std::string::npos;
    }
    return std::string::npos;
}

// A block's lines from `at` up to its "}" (or a line of empty key, or the end).
std::vector<std::string> blockLines(const std::vector<std::string>& lines, size_t& at) {
    // `at` is moved for the caller: past the "}" when there is one, but left on a ":" line, so
    // that the caller still sees the next section's header.
    std::vector<std::string> out;
    for (; at < lines.size(); ++at) {
        const std::string_view t = trimLeft(lines[at]);
        if (t == "}") {
            ++at;
            break;
        }
        if (!t.empty() && t[0] == ':') break;
        out.emplace_back(t);
    }
    return out;
}

// Writes into the page given to it and keeps nothing else. headerLine serves both header blocks,
// so a later line replaces the value of an earlier one and a key the page omits keeps its shared
// value.
class PageReader {
public:
    explicit PageReader(ViewPageDef& d) : d_(d) { d_.trackFlags.fill(-1); }

    // ":VIEW_0" and the page header share these keys.
    void headerLine(const std::string& line) {
        const KeyValue kv = splitKeyValue(line);
        const std::string& k = kv.key;
        const std::string& v = kv.value;
        if (allDigits(k)) {
            const int32_t n = parseInt(k);
            if (n < 1 || n > kViewEntries) return;
            d_.positions[size_t(n - 1)] = pointOf(v);
            // Also counts the positions from ":VIEW_0", so a page can raise this number but not
            // lower it.
            d_.largestEntry = std::max(d_.largestEntry, n);
            return;
        }
        if (k.size() == 2 && k[0] == 'M' && k[1] >= '0' && k[1] <= '9') {
            d_.pageNumbers[size_t(k[1] - '0')] = rectOf(v);
            return;
        }
        if (const int p = setButtonKey(k); p > 0) {
            d_.setButtons[size_t(p - 1)] = rectOf(v);
            return;
        }
        static constexpr struct {
            const char* key;
            int slot;
        } kButtons[] = {{"NEXT", BtnNext},       {"PREV", BtnPrev},         {"EXIT", BtnExit},
                        {"PAUSE", BtnPause},     {"PLAY", BtnPlay},         {"HIDE", BtnHide},
                        {"BTN_SP1", BtnSp1},     {"BTN_SP2", BtnTrackPrev}, {"TR_PREV", BtnTrackPrev},
                        {"TR_NEXT", BtnTrackNext}, {"STOP", BtnStop},       {"HELP", BtnHelp}};
        for (const auto& b : kButtons)
            if (k == b.key) {
                d_.buttons[size_t(b.slot)] = rectOf(v);
                return;
            }
        if (k == "TYPE") d_.kind = getIntField(v, 0);
        else if (k == "GRA") {
            d_.gra = v;
            d_.hasGra = true;
        } else if (k == "SET") d_.setCount = std::clamp(getIntField(v, 0), 0, kViewSets);
        else if (k == "MUSIC") {
            d_.music = getIntField(v, 0);
            d_.hasMusicKey = true;
        } else if (k == "THM_SIZE") {
            d_.thumbWidth = getIntField(v, 0);
            d_.thumbHeight = getIntField(v, 1);
        } else if (k == "PLATE") d_.plate = getField(v, 0);
        else if (k == "PLATE2") {
            // An empty field leaves the earlier picture in place, unlike PLATE, which it would
            // clear.
            if (!getField(v, 0).empty()) d_.plate2 = getField(v, 0);
        } else if (k == "CAPTION") {
            d_.captionX = getIntField(v, 0);
            d_.captionY = getIntField(v, 1);
        } else if (k == "CAP_FONTSIZE") d_.captionFontSize = getIntField(v, 0);
        else if (k == "PER_NUM") {
            const std::string f = getField(v, 0);
            // The two forms exclude each other: "100" clears the digit strip, and a picture name
            // switches the percent pictures off.
            d_.percentPictures = f == "100";
            d_.digitStrip = d_.percentPictures ? "" : f;
        } else if (k == "PER_POS") d_.percentPos = pointOf(v);
        else if (k == "PER_MPOS") d_.percentTotalPos = pointOf(v);
        else if (k == "SABUN_TYPE") {
            d_.countType = std::clamp(getIntField(v, 0), 0, 2);
            // Naming a type drops the font size read so far, so SABUN_FONTSIZE takes effect only
            // when it follows SABUN_TYPE.
            d_.countFontSize = 0;
        } else if (k == "SABUN_FONTSIZE") d_.countFontSize = getIntField(v, 0);
        else if (k == "SABUN_FONT") d_.countStrip = getField(v, 0);
        else if (k == "SABUN_POS") {
            d_.countDx = getIntField(v, 0);
            d_.countDy = getIntField(v, 1);
        } else if (k == "LOOP") d_.loop = getIntField(v, 0) != 0;
        else if (k == "FADETYPE") d_.fadeType = getIntField(v, 0);
        else if (k == "TRACKS") {
            d_.hasTracks = true;
            d_.tracksPos = pointOf(v);
            d_.tracks.clear();
            // Fields 0 and 1 are the position, so the titles start at field 2; the first empty
            // field ends them.
            for (int n = 2; n < 2 + kViewTracks; ++n) {
                std::string f = getField(v, n);
                if (f.empty()) break;
                d_.tracks.push_back(std::move(f));
            }
        } else if (k == "TR_LIMITED") {
            const int32_t t = getIntField(v, 0);
            if (t >= 1 && t <= kViewTracks) d_.trackFlags[size_t(t - 1)] = getIntField(v, 1);
        }
    }

    void setBlock(const std::vector<std::string>& block) {
        ViewSetDef s;
        // Only lines numbered 0 move the counter. The lines "0:a", "0:b", "2:c" fill index 0 with
        // a and index 1 with b, then c replaces b.
        int counter = 0;
        for (const std::string& line : block) {
            const KeyValue kv = splitKeyValue(line);
            // blockLines already stops at ":" lines, so the empty key met here is a blank line.
            if (kv.key.empty()) break;
            if (kv.key == "GRA") {
                s.gra = kv.value;
                continue;
            }
            if (!allDigits(kv.key)) continue;
            const int32_t n = parseInt(kv.key);
            int index = n - 1;
            if (n == 0) index = counter++;
            if (index < 0 || index >= kViewEntries) continue;
            s.entries[size_t(index)] = {true, kv.value};
        }
        d_.sets.push_back(std::move(s));
    }

private:
    ViewPageDef& d_;
};

} // namespace

KeyValue splitKeyValue(std::string_view line) {
    line = trimLeft(line);
    const size_t colon = line.find(':');
    // Only the first colon separates: "CAPTION:10:20" gives the value "10:20", whose own colon
    // still divides fields.
    if (colon == std::string_view::npos) return {std::string(line), ""};
    return {std::string(line.substr(0, colon)), std::string(line.substr(colon + 1))};
}

ViewPageDef parseViewPage(const std::vector<std::string>& lines, int page) {
    ViewPageDef d;
    PageReader reader(d);
    size_t at = findSection(lines, ":VIEW_0");
    if (at == std::string::npos) return d;
    for (const std::string& l : blockLines(lines, at)) reader.headerLine(l);
    // Page 0 returns the shared values with `found` still false.
    if (page == 0) return d;
    at = findSection(lines, ":VIEW_" + std::to_string(page));
    if (at == std::string::npos) return d;
    d.headerLines = blockLines(lines, at);
    for (const std::string& l : d.headerLines) reader.headerLine(l);
    // Each set block follows the previous "}", so `at` runs on from block to block. With SET:3 but
    // two blocks, `sets` holds two while setCount stays 3; index by the size of `sets`.
    for (int m = 0; m < d.setCount; ++m) {
        // Up to the set's "{"; another section's header ends the sets.
        while (at < lines.size() && trimLeft(lines[at]) != "{") {
            const std::string_view t = trimLeft(lines[at]);
            if (!t.empty() && t[0] == ':') break;
            ++at;
        }
        if (at >= lines.size() || trimLeft(lines[at]) != "{") break;
        ++at;
        d.setLines.push_back(blockLines(lines, at));
        reader.setBlock(d.setLines.back());
    }
    d.found = true;
    return d;
}

// Steps over two-byte characters as pairs, so that a second byte is not mistaken for the start of
// a character. A lead byte at the very end is copied as it is.
std::string stripGalleryMarks(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        const uint8_t c = uint8_t(name[i]);
        if (isLeadByte(c) && i + 1 < name.size()) {
            const uint8_t t = uint8_t(name[i + 1]);
            const bool mark = c == 0x81 && (t == 0xAA || t == 0xAB || t == 0xA8 || t == 0xA9 || t == 0x9B || t == 0x9D ||
                                            t == 0xA0);
            if (!mark) {
                out += name[i];
                out += name[i + 1];
            }
            ++i;
            continue;
        }
        out += name[i];
    }
    return out;
}

GalleryWalk walkGallery(const std::vector<std::string>& lines) {
    GalleryWalk w;
    // `kind` is -1 outside a page's sets, which makes numbered lines there count for nothing.
    int kind = -1, setsLeft = 0, thumbField = 0;
    bool inHeader = false;
    for (const std::string& raw : lines) {
        const std::string_view t = trimLeft(raw);
        if (t.empty() || t == "{" || t[0] == ':' || t[0] == '#') continue;
        if (t == "}") {
            // The first "}" after TYPE closes the header, and each later one closes a set. With
            // SET:2 the second set's "}" brings setsLeft to 0 and ends the page.
            if (inHeader) inHeader = false;
            else if (setsLeft > 0 && --setsLeft == 0) kind = -1;
            continue;
        }
        const KeyValue kv = splitKeyValue(t);
        if (kv.key == "SET") setsLeft = std::clamp(getIntField(kv.value, 0), 0, kViewSets);
        else if (kv.key == "TYPE") {
            kind = getIntField(kv.value, 0);
            // Until the header closes, numbered lines are button positions, not entries.
            inHeader = true;
        } else if (kv.key == "GRA") {
            if (inHeader && kind == ViewGallery) thumbField = 1;
        } else if (allDigits(kv.key) && !inHeader) {
            if (kind == ViewGallery) {
                // When the header has a GRA line, field 0 is not a variant: "t,a,b" then adds a
                // and b.
                for (int n = thumbField; n < kViewEntryFields; ++n) {
                    const std::string f = getField(kv.value, n);
                    if (f.empty()) break;
                    // A full list stops only the pictures; the walk goes on, so recollection flags
                    // further down are still collected.
                    if (w.pictures.size() >= size_t(kGalleryPictures)) break;
                    w.pictures.push_back(stripGalleryMarks(f));
                }
            } else if (kind == ViewRecollection) {
                w.recollectionFlags.push_back(getIntField(kv.value, 0));
            }
        }
    }
    return w;
}

void GalleryIndex::build(std::vector<std::string> pictures) {
    names = std::move(pictures);
    byUpperName.clear();
    // emplace keeps the first position of equal names, while `names` keeps the duplicates so that
    // positions still match the list.
    for (size_t i = 0; i < names.size(); ++i) byUpperName.emplace(sjisUpper(names[i]), int32_t(i));
}

int32_t GalleryIndex::find(std::string_view name) const {
    // A name made only of marks is stored as an empty string; this test keeps an empty query from
    // matching it.
    if (name.empty()) return -1;
    const auto it = byUpperName.find(sjisUpper(name));
    return it == byUpperName.end() ? -1 : it->second;
}

} // namespace qarn
