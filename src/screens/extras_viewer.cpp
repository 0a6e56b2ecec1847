/*
 * Runs the gallery, recollection, music and character pages of the viewer on one shared record,
 * e.viewer. OpenViewer parses a page out of the "_view" lines, works out the entry states,
 * composes the base, selected and hover pictures and switches the game mode; CloseViewer undoes
 * this. In between, viewerMove turns the pointer into a hover code, viewerPress acts on that
 * stored code, and drawViewer copies rectangles of the composed pictures to the screen. Entry
 * states (0 undefined, 1 closed, 2 open or partly seen, 3 complete) steer thumbnails, plates,
 * counts and hit tests. Pictures are edited as images and turned into graphics last, so a changed
 * image shows only after makeViewerDrawable.
 */
#include "screens/extras_viewer.h"

#include <algorithm>
#include <cstdio>

#include "engine.h"
#include "platform/graphics/pixel_ops.h"
#include "platform/text_encoding.h"
#include "presentation/backlog.h"
#include "presentation/image_store.h"
#include "presentation/layers.h"
#include "presentation/text_writers.h"
#include "presentation/transitions.h"
#include "resources/picture_loader.h"
#include "resources/script_entry.h"
#include "screens/character_page.h"
#include "screens/system_menu.h"
#include "screens/viewer_pictures.h"
#include "script/interpreter.h"
#include "script/interpreter_record.h"
#include "script/system_values.h"
#include "shell/bitmap_font.h"
#include "shell/fields.h"
#include "shell/menu_labels.h"
#include "shell/reset.h"
#include "sound/sound_channels.h"

namespace qarn {
namespace {

constexpr int kSeenAnythingFlag = 998;
constexpr int kCaptionWidth = 700, kCaptionHeight = 40;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// Bit k of a flag table (false, or no change, outside it).
template <size_t N>
bool bitOf(const std::array<uint8_t, N>& bits, int32_t k) {
    // Flag k is bit k % 8 of byte k / 8: k = 10 reads bit 2 of byte 1. A negative k, as a failed
    // gallery lookup gives, reads as false.
    return k >= 0 && size_t(k) < N * 8 && ((bits[size_t(k) >> 3] >> (k & 7)) & 1);
}
template <size_t N>
void setBit(std::array<uint8_t, N>& bits, int32_t k) {
    if (k >= 0 && size_t(k) < N * 8) bits[size_t(k) >> 3] = uint8_t(bits[size_t(k) >> 3] | (1u << (k & 7)));
}
bool eFlag(const Engine& e, int32_t k) { return bitOf(e.vars.e, k); }
void setEFlag(Engine& e, int32_t k) { setBit(e.vars.e, k); }
bool seen(const Engine& e, int32_t k) { return bitOf(e.vars.seenFlags, k); }
void setSeen(Engine& e, int32_t k) { setBit(e.vars.seenFlags, k); }

// The "_view" lines, in the definition slot; null when the file is missing.
const std::vector<std::string>* viewLines(Engine& e) {
    // The returned lines stay owned by the definition slot, so the pointer is good only until that
    // slot is loaded again.
    if (loadScriptEntry(e, "_view", kDefinitionSlot) != 0) return nullptr;
    ScriptSlot& slot = e.scriptSlots[size_t(kDefinitionSlot)];
    slot.position = 0;
    slot.name = "_VIEW";
    slot.recordStarts.clear();
    return &slot.strings;
}

// A name that is not in the gallery list gets a negative number and so counts as unseen.
bool seenByName(Engine& e, const std::string& field) {
    return seen(e, e.viewer.gallery.find(stripGalleryMarks(field)));
}

// On a gallery page with a thumbnail field, field 0 names the thumbnail and the variants begin at
// field 1.
int firstVariantField(const ViewerState& v) { return v.hasThumbField ? 1 : 0; }

// ---- Page contents ----

void computeEntries(Engine& e) {
    // Every set is worked out, not just the shown one, because the page totals behind the
    // completion figure cover all sets.
    ViewerState& v = e.viewer;
    v.entries.assign(v.def.sets.size(), {});
    v.pageTotal = v.pageSeen = 0;
    for (size_t m = 0; m < v.def.sets.size(); ++m) {
        for (int k = 0; k < kViewEntries; ++k) {
            const ViewEntryLine& line = v.def.sets[m].entries[size_t(k)];
            ViewerEntry& en = v.entries[m][size_t(k)];
            // An undefined entry keeps state 0 and gets no plate, no count and no hit.
            if (!line.defined) continue;
            en.value = line.value;
            switch (v.kind) {
            case ViewGallery:
                if (v.hasThumbField) en.thumbnail = stripGalleryMarks(getField(line.value, 0));
                // The first empty field ends the variants. An entry of a thumbnail and two
                // variants, one of them seen, gets total 2, seen 1 and state 2; an entry without
                // variants has seen 0 and stays in state 1.
                for (int n = firstVariantField(v); n < kViewEntryFields; ++n) {
                    const std::string f = getField(line.value, n);
                    if (f.empty()) break;
                    ++en.total;
                    if (seenByName(e, f)) ++en.seen;
                }
                en.state = en.seen == 0 ? 1 : en.seen < en.total ? 2 : 3;
                v.pageTotal += en.total;
                v.pageSeen += en.seen;
                break;
            case ViewRecollection: {
                // Field 0 is the number of the flag that opens the scene, field 2 the caption and
                // field 3 the thumbnail; field 1, the script to run, is read by startRecollection.
                // A scene is either closed or complete, so state 2 does not occur here.
                const bool on = eFlag(e, getIntField(line.value, 0));
                en.state = on ? 3 : 1;
                en.caption = getField(line.value, 2);
                if (v.hasThumbField) en.thumbnail = getField(line.value, 3);
                en.total = 1;
                en.seen = on ? 1 : 0;
                v.pageTotal += 1;
                v.pageSeen += en.seen;
                break;
            }
            case ViewPlainList:
                en.state = 2;
                en.caption = line.value;
                break;
            default: en.state = 2; break;
            }
        }
    }
    // A music room's tracks are the header's entry positions.
    if (v.kind == ViewMusic) {
        // A music page may define no sets. One is made then, because hitTest and buildPagePicture
        // look entries up by set number and would find no tracks otherwise.
        if (v.entries.empty()) v.entries.resize(1);
        for (auto& set : v.entries)
            for (ViewerEntry& en : set) en.state = 2;
    }
}

// Returns null for a set or entry out of range, so callers test the pointer instead of the
// numbers.
const ViewerEntry* entryOf(const ViewerState& v, int k) {
    if (v.set < 0 || size_t(v.set) >= v.entries.size() || k < 0 || k >= kViewEntries) return nullptr;
    return &v.entries[size_t(v.set)][size_t(k)];
}

// The count text of an entry drawn onto the base (and selected) picture.
void drawEntryCounts(Engine& e, const ViewerEntry& en, ViewPoint at, int strip, int glyphW, int glyphH) {
    ViewerState& v = e.viewer;
    char text[32];
    // The strip holds the ten digits and a colon but no slash, hence the two separators. Both
    // counts are zero or more, so no other character, such as a minus, has to be found on the
    // strip.
    std::snprintf(text, sizeof text, strip >= 0 ? "%d:%d" : "%d/%d", en.seen, en.total);
    const int len = int(std::char_traits<char>::length(text));
    const int g = strip >= 0 ? glyphW : 8;
    const int y = at.y + v.def.countDy;
    // Type 1 starts the text at the entry's left edge. Other types end it at at.x + countDx:
    // "3/12" has 4 characters of 8 pixels and starts 32 pixels to the left of that point.
    const int x = v.def.countType == 1 ? at.x : at.x + v.def.countDx - len * g;
    if (strip >= 0) {
        for (int i = 0; i < len; ++i) {
            // The cells stand one below the other, so the colon, cell 10, follows the 9.
            const int glyph = text[i] == ':' ? 10 : text[i] - '0';
            blendImageRect(e.graphics, strip, 0, glyph * glyphH, glyphW, glyphH, v.base.image, x + i * glyphW, y);
        }
        return;
    }
    const uint32_t colour = en.seen == en.total ? kWhite : 0xFFC0C0C0;
    for (int target : {v.base.image, v.selected.image}) {
        if (target < 0) continue;
        if (v.def.countFontSize == 0) drawBitmapText(e, text, x, y, target, colour, 8 * (len + 2));
        else drawSizedText(e, text, x, y, v.def.countFontSize, target, colour);
    }
}

// Declared ahead because buildPagePicture has to leave the picture view before it replaces the
// page.
void closeCgView(Engine& e);

void buildPagePicture(Engine& e) {
    // Composes the pictures of the current set, at opening and again after each change of set. It
    // reads the entry states and page totals, so computeEntries must have run. All blending works
    // on images, and graphics are made in the last step; the early return for a page without sets
    // therefore has to make them itself.
    ViewerState& v = e.viewer;
    closeCgView(e);
    for (ViewerPicture* p : {&v.base, &v.selected, &v.hover}) releaseViewerPicture(e, *p);
    // 1. The page's or the set's picture text.
    const std::string* setGra = size_t(v.set) < v.def.sets.size() ? &v.def.sets[size_t(v.set)].gra : nullptr;
    std::string text = v.def.gra;
    // A music page uses the page's text. With a thumbnail field the set's text replaces it only
    // when it is not empty; on the other list kinds the set's text is taken even when empty.
    if (v.kind == ViewMusic) text = v.def.gra;
    else if (v.hasThumbField) {
        if (setGra && !setGra->empty()) text = *setGra;
    } else if (v.kind <= ViewPlainList && setGra) text = *setGra;
    // 2. Base, selected and hover.
    v.base = loadViewerPicture(e, getField(text, 0));
    v.selected = loadViewerPicture(e, getField(text, 1));
    v.hover = loadViewerPicture(e, getField(text, 2));
    // Kept per page, so that OpenViewer returns to this set.
    v.lastSets[v.page] = v.set;
    // 3. The completion picture.
    if (v.def.percentPictures && v.pageTotal > 0) {
        // The percentage is rounded down: 7 of 9 seen is 700 / 9 = 77 and loads "percent077", so
        // 100 appears only when everything is seen. The test of pageTotal above also keeps the
        // division from a zero.
        char name[32];
        std::snprintf(name, sizeof name, "percent%03d", int(int64_t(v.pageSeen) * 100 / v.pageTotal));
        const int p = loadPicture(e, name);
        blendImage(e.graphics, p, v.base.image, v.def.percentPos.x, v.def.percentPos.y);
        if (p >= 0) e.graphics.deleteImage(p);
    }
    if (size_t(v.set) >= v.entries.size()) {
        for (ViewerPicture* p : {&v.base, &v.selected, &v.hover}) makeViewerDrawable(e, *p);
        return;
    }
    const auto& entries = v.entries[size_t(v.set)];
    // 4. Thumbnails.
    if (v.hasThumbField) {
        for (int k = 0; k < kViewEntries; ++k) {
            const ViewerEntry& en = entries[size_t(k)];
            const ViewPoint at = v.def.positions[size_t(k)];
            // Closed entries get no thumbnail, and a negative x marks a position the page does not
            // use.
            if (en.state <= 1 || at.x < 0 || en.thumbnail.empty()) continue;
            int w = 0, h = 0;
            // This image is only borrowed from the image store. It is not deleted after use,
            // unlike the images loadPicture returns in this function.
            const int t = lookupStoreImage(e, en.thumbnail, w, h);
            if (t < 0) continue;
            // The coloured thumbnail goes onto the selected and hover pictures and a grey one onto
            // the base, so an entry takes on colour when the pointer lights it.
            blendImage(e.graphics, t, v.selected.image, at.x, at.y);
            blendImage(e.graphics, t, v.hover.image, at.x, at.y);
            // Grey copy onto the base.
            const Surface* src = e.graphics.imageSurface(t);
            Surface* dst = e.graphics.imageSurface(v.base.image);
            if (!src || !dst) continue;
            for (int y = 0; y < h; ++y) {
                // Pixels are written directly here, so rows and columns outside the base picture
                // have to be passed over by hand.
                const int ty = at.y + y;
                if (ty < 0 || ty >= dst->height) continue;
                for (int x = 0; x < w; ++x) {
                    const int tx = at.x + x;
                    if (tx < 0 || tx >= dst->width) continue;
                    const uint32_t s = src->pixels[size_t(y) * size_t(src->width) + size_t(x)];
                    uint32_t& d = dst->pixels[size_t(ty) * size_t(dst->width) + size_t(tx)];
                    // The plain average of the three colour bytes: 30, 60 and 90 give 60. The base
                    // keeps its own top byte, and that of the thumbnail is not used.
                    const uint32_t grey = ((s & 0xFF) + ((s >> 8) & 0xFF) + ((s >> 16) & 0xFF)) / 3;
                    d = (d & 0xFF000000u) | grey << 16 | grey << 8 | grey;
                }
            }
        }
    }
    // 5. Plates and per-entry counts.
    if (v.kind != ViewMusic) {
        // These three are needed only while the page is composed and are released right after the
        // loop.
        ViewerPicture plate = loadViewerPicture(e, v.def.plate), plate2 = loadViewerPicture(e, v.def.plate2);
        ViewerPicture strip = loadViewerPicture(e, v.def.countStrip);
        for (int k = 0; k < kViewEntries; ++k) {
            const ViewerEntry& en = entries[size_t(k)];
            const ViewPoint at = v.def.positions[size_t(k)];
            if (at.x < 0) continue;
            // The closed plate goes onto the base alone, because a closed entry cannot be hovered.
            // The plate for state 2 goes onto all three pictures and so stays visible under the
            // pointer.
            if (en.state == 1) blendImage(e.graphics, plate.image, v.base.image, at.x, at.y);
            if (en.state == 2)
                for (int target : {v.base.image, v.selected.image, v.hover.image})
                    blendImage(e.graphics, plate2.image, target, at.x, at.y);
            // Eleven cells share the strip's height: a strip 220 pixels high gives glyphs 20 high.
            if (v.def.countType != 0 && en.state != 0)
                drawEntryCounts(e, en, at, strip.image, strip.width, strip.height / 11);
        }
        for (ViewerPicture* p : {&plate, &plate2, &strip}) releaseViewerPicture(e, *p);
    } else {
        // 6. Every track counts as open.
        for (auto& en : v.entries[size_t(v.set)]) en.state = 2;
    }
    // 7. Drawable forms.
    for (ViewerPicture* p : {&v.base, &v.selected, &v.hover, &v.digits}) makeViewerDrawable(e, *p);
    // OpenViewer loads the digit strip and the titles before it calls here, so this step gives
    // them their graphics too. On later calls makeViewerDrawable deletes the former graphics
    // first.
    for (ViewerPicture& t : v.titles) makeViewerDrawable(e, t);
}

void clearCaption(Engine& e) {
    ViewerState& v = e.viewer;
    v.captionText.clear();
    if (v.caption.image < 0) return;
    e.graphics.fillImage(v.caption.image, 0);
    // Each pixel is also set to 0 directly, the top byte included, so that no earlier text remains
    // under the next caption.
    Surface* s = e.graphics.imageSurface(v.caption.image);
    if (s) std::fill(s->pixels.begin(), s->pixels.end(), 0u);
}

// Writes into the caption image only; the caller has to follow with makeViewerDrawable, as
// viewerMove does. The text is remembered even when there is no image to write on.
void drawCaption(Engine& e, const std::string& text) {
    ViewerState& v = e.viewer;
    v.captionText = text;
    if (v.caption.image < 0 || text.empty()) return;
    // A page that gives no caption size gets the current glyph style's size, but at least 8.
    if (v.def.captionFontSize > 0) drawSizedText(e, text, 0, 4, v.def.captionFontSize, v.caption.image, kWhite);
    else writeTextColour(e, v.caption.image, 0, 0, text, std::max(8, e.glyphs.style.size), kWhite);
}

// ---- Hit test ----

int hitTest(const Engine& e, int x, int y) {
    // Gives everything under the pointer one number: entries from 1, page buttons from 51, page
    // numbers from 70, set buttons from 80, and 0 for nothing; character pages add codes of their
    // own. Where rectangles overlap, the earlier test wins. click and drawViewer rely on the same
    // numbers, so a range has to be changed in all three places.
    const ViewerState& v = e.viewer;
    if (size_t(v.set) < v.entries.size())
        for (int k = 0; k < kViewEntries; ++k) {
            const ViewPoint at = v.def.positions[size_t(k)];
            const ViewerEntry& en = v.entries[size_t(v.set)][size_t(k)];
            // Entries in state 0 or 1 are passed over. The right and bottom edges lie outside: x
            // 100 with width 80 covers 100 to 179.
            if (en.state > 1 && at.x >= 0 && x >= at.x && x < at.x + v.def.thumbWidth && y >= at.y &&
                y < at.y + v.def.thumbHeight)
                return k + 1;
        }
    // On a SCROLL page with a hidden interface the page buttons do not answer; page numbers and
    // set buttons are still tested.
    const bool scrollHidden = v.kind == ViewCharacters && v.hidden && v.chars.def.scroll;
    for (int k = 0; k < kViewPageButtons && !scrollHidden; ++k)
        if (v.def.buttons[size_t(k)].contains(x, y)) return 51 + k;
    for (int k = 0; k < kViewPageNumbers; ++k)
        if (v.def.pageNumbers[size_t(k)].contains(x, y)) return 70 + k;
    for (int k = 0; k < kViewSets; ++k)
        if (v.def.setButtons[size_t(k)].contains(x, y)) return 80 + k;
    if (v.kind == ViewCharacters) return characterHit(e, x, y);
    return 0;
}

// ---- Picture view ----

void closeCgView(Engine& e) {
    // Also serves as a plain reset when no picture view is open, for example before a page is
    // composed.
    ViewerState& v = e.viewer;
    releaseViewerPicture(e, v.cg.picture);
    v.cg.name.clear();
    v.cg.field = firstVariantField(v);
    // Noted before the flag is cleared. viewerMove returns early while a view is open, so the flag
    // has to be false before it can find what now lies under the pointer.
    const bool wasOpen = v.cg.open;
    v.cg.open = false;
    v.cg.panRunning = v.cg.panEnded = false;
    if (wasOpen) viewerMove(e);
}

// Replaces the shown picture and returns false when there is nothing to show, upon which
// showNextVariant tries the next field. The old picture is released before any test, so a refused
// name leaves none. Empty and unseen names are refused.
bool loadVariant(Engine& e, const std::string& name) {
    ViewerState& v = e.viewer;
    releaseViewerPicture(e, v.cg.picture);
    v.cg.name.clear();
    if (name.empty() || !seenByName(e, name)) return false;
    if (name[0] != '#') {
        v.cg.picture = loadViewerPicture(e, name);
    } else {
        // A "#" name stands for a background set. The lines after its heading are the parts: the
        // first becomes the base, and each later one is blended onto it at the offsets in its
        // fields 1 and 2. The next heading or the seventh part, the base included, ends the set;
        // empty lines do not count.
        const auto& list = e.sets.backgroundSets;
        auto it = std::find(list.begin(), list.end(), sjisUpper(name));
        if (it == list.end()) return false;
        int used = 0;
        for (++it; it != list.end(); ++it) {
            const std::string& l = *it;
            if (used >= 7) break;
            if (l.empty()) continue;
            if (l[0] == '#') break;
            ++used;
            if (v.cg.picture.image < 0) {
                v.cg.picture = loadViewerPicture(e, getField(l, 0));
                // Without a base there is nothing to blend onto, and the test after the loop
                // reports the failure.
                if (v.cg.picture.image < 0) break;
                continue;
            }
            const int part = loadPicture(e, getField(l, 0));
            blendImage(e.graphics, part, v.cg.picture.image, getIntField(l, 1), getIntField(l, 2));
            if (part >= 0) e.graphics.deleteImage(part);
        }
    }
    if (v.cg.picture.image < 0) return false;
    makeViewerDrawable(e, v.cg.picture);
    v.cg.name = name;
    return true;
}

// Advances the view to the next variant that can be shown, starting at cg.field. For a still or
// zoomed picture cg.field ends up one past the shown variant; for a pan it stays, since the
// following call has to end that pan. When the fields run out, a looping page starts over and
// other pages close the view.
void showNextVariant(Engine& e) {
    ViewerState& v = e.viewer;
    CgViewState& cg = v.cg;
    const ViewerEntry* en = entryOf(v, cg.entry);
    if (!en) return closeCgView(e);
    if (v.hasThumbField && cg.field == 0) cg.field = 1;
    const int W = e.shell.screenWidth, H = e.shell.screenHeight;
    // A call starts over only once, so an entry with nothing to show closes the view instead of
    // circling. The guard limits the steps in any case.
    bool wrapped = false;
    for (int guard = 0; guard < 2 * kViewEntryFields + 4; ++guard) {
        std::string f = getField(en->value, cg.field);
        cg.pan = 0;
        if (f.empty() || cg.field >= kViewEntryFields) {
            if (v.def.loop && !wrapped) {
                wrapped = true;
                cg.field = firstVariantField(v);
                continue;
            }
            return closeCgView(e);
        }
        cg.zoom = 0;
        // A mark inside a field chooses the movement or the zoom of that variant. Pan 1 begins at
        // the picture's bottom edge, 2 and 3 at its top left corner and 4 at its right edge. If a
        // field holds several marks, the later one in the table wins, and a pan goes before a
        // zoom.
        struct Mark {
            const char* sjis;
            int pan, zoom;
        };
        static constexpr Mark kMarks[] = {{"\x81\xAA", 1, 0}, {"\x81\xAB", 2, 0}, {"\x81\xA8", 3, 0},
                                          {"\x81\xA9", 4, 0}, {"\x81\xA0", 0, 1}, {"\x81\x9D", 0, 2}};
        for (const Mark& m : kMarks) {
            // Steps by whole Shift-JIS characters: a lead byte takes the next byte with it, so the
            // second half of one character and the first half of the next are not taken for a
            // mark. After an erasure the same position is tested again.
            for (size_t at = 0; at + 1 < f.size();) {
                if (f.compare(at, 2, m.sjis) == 0) {
                    f.erase(at, 2);
                    if (m.pan) cg.pan = m.pan;
                    if (m.zoom) cg.zoom = m.zoom;
                    continue;
                }
                const uint8_t c = uint8_t(f[at]);
                at += (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC) ? 2 : 1;
            }
        }
        // "○" has no meaning here; it is removed like the others.
        f = stripGalleryMarks(f);
        if (cg.pan != 0) {
            if (!seenByName(e, f)) {
                ++cg.field;
                continue;
            }
            // A pan takes two calls. The first loads the picture, starts the movement and leaves
            // cg.field alone; the second finds panRunning set, ends the pan and goes on to the
            // next field.
            if (!cg.panRunning) {
                if (!loadVariant(e, f)) {
                    ++cg.field;
                    continue;
                }
                cg.panRunning = true;
                // Only the first pan of a view sets the starting edge and the pointer; a later one
                // goes on from the position it finds. The pointer is put 50 pixels off the centre,
                // where panSpeed gives 4, so the movement begins by itself.
                if (!cg.panEnded) {
                    const int pw = cg.picture.width, ph = cg.picture.height;
                    switch (cg.pan) {
                    case 1: cg.x = 0, cg.y = H - ph, v.pointerX = W / 2, v.pointerY = H / 2 - 50; break;
                    case 2: cg.x = 0, cg.y = 0, v.pointerX = W / 2, v.pointerY = H / 2 + 50; break;
                    case 3: cg.x = 0, cg.y = 0, v.pointerX = W / 2 - 50, v.pointerY = H / 2; break;
                    default: cg.x = W - pw, cg.y = 0, v.pointerX = W / 2 + 50, v.pointerY = H / 2; break;
                    }
                    // viewerMove works out the speed from the shell's pointer, so the starting
                    // point has to be stored there as well.
                    e.shell.mouseX = v.pointerX, e.shell.mouseY = v.pointerY;
                }
                cg.speedX = cg.speedY = 0;
                return;
            }
            cg.panRunning = false;
            cg.panEnded = true;
            ++cg.field;
            continue;
        }
        // Stepped before loading, so that both a failed load and the next click go on with the
        // following field.
        ++cg.field;
        if (cg.zoom != 0) {
            if (!loadVariant(e, f)) continue;
            // The value 6 tells drawCgView and viewerWheel that the picture is zoomed.
            cg.pan = 6;
            // The scale counts in thousandths. It is set up once per view, so the centre and the
            // wheel's zoom carry over to the next zoomed variant. Zoom 2 begins at the screen's
            // width: a 2560 wide picture on a 1280 wide screen gets 500. Zoom 1 is held at full
            // size.
            if (cg.scale == 0) {
                cg.centreX = cg.picture.width / 2;
                cg.centreY = cg.picture.height / 2;
                cg.scale = cg.zoom == 2 && cg.picture.width > 0 ? W * 1000 / cg.picture.width : 1000;
            }
            if (cg.zoom == 1) cg.scale = 1000;
            return;
        }
        if (loadVariant(e, f)) {
            cg.x = cg.y = 0;
            return;
        }
    }
    closeCgView(e);
}

// Turns the pointer's distance from the screen's centre into pixels per frame, keeping its sign.
// Up to 29 pixels the picture rests; d = -75 gives -8.
int panSpeed(int d) {
    const int a = std::abs(d);
    if (a <= 29) return 0;
    const int s = d < 0 ? -1 : 1;
    if (a <= 49) return 2 * s;
    if (a <= 69) return 4 * s;
    if (a <= 89) return 8 * s;
    if (a <= 109) return 16 * s;
    return 32 * s;
}

// Draws the picture in one of three ways: zoomed about a centre, panned by the current speed, or
// still at the screen's corner. The first two also write the corrected centre or position back
// into the record for the next frame.
void drawCgView(Engine& e, int ox, int oy) {
    ViewerState& v = e.viewer;
    CgViewState& cg = v.cg;
    Graphics& g = e.graphics;
    if (cg.picture.graphic < 0) return;
    const int W = e.shell.screenWidth, H = e.shell.screenHeight;
    g.setBlendMode(BlendMode::Alpha, 255);
    if (cg.pan == 6) {
        const int64_t pw = cg.picture.width, ph = cg.picture.height, z = cg.scale;
        // Moves the centre one pixel at a time until no screen edge shows a gap. At scale 500 on a
        // 1280 wide screen, centreX 1200 leaves 40 pixels free on the left and rises to 1280. The
        // limit of 500 steps bounds the work of one frame; the next frame continues from the
        // stored centre.
        for (int i = 0; i < 500; ++i) {
            const int64_t left = W / 2 - cg.centreX * z / 1000, top = H / 2 - cg.centreY * z / 1000;
            const int64_t right = W / 2 + (pw - cg.centreX) * z / 1000, bottom = H / 2 + (ph - cg.centreY) * z / 1000;
            if (left >= 1) ++cg.centreX;
            else if (top >= 1) ++cg.centreY;
            else if (right < W) --cg.centreX;
            else if (bottom < H) --cg.centreY;
            else break;
        }
        // Worked out again, since the loop can reach its limit right after moving the centre.
        const int64_t left = W / 2 - cg.centreX * z / 1000, top = H / 2 - cg.centreY * z / 1000;
        const int64_t right = W / 2 + (pw - cg.centreX) * z / 1000, bottom = H / 2 + (ph - cg.centreY) * z / 1000;
        g.drawStretched(int(left) + ox, int(top) + oy, int(right) + ox, int(bottom) + oy, cg.picture.graphic, false);
        return;
    }
    if (cg.panRunning) {
        // A 2000 wide picture on a 1280 wide screen may run from -720 to 0. The min with 0 keeps
        // the lower bound from passing the upper one, so a smaller picture stays at 0.
        cg.x = std::clamp(cg.x + cg.speedX, std::min(0, W - cg.picture.width), 0);
        cg.y = std::clamp(cg.y + cg.speedY, std::min(0, H - cg.picture.height), 0);
        g.draw(cg.x + ox, cg.y + oy, cg.picture.graphic, false);
        return;
    }
    g.draw(ox, oy, cg.picture.graphic, false);
}

// ---- Music ----

void startMusic(Engine& e, int n) { playMusic(e, n); }

// At least 1, so that wrapping in click lands on track 1 even when the page has no entries.
int largestTrack(const ViewerState& v) { return std::max(1, v.def.largestEntry); }

// TR_PREV / TR_NEXT over the TRACKS titles, passing over locked ones; with
// every title locked the music stops.
void stepTitle(Engine& e, int step) {
    // Tracks count from 1, and 0 means none. With three titles, a step forward from 3 gives 4 and
    // wraps to 1; a step back from 0 gives -1 and wraps to 3.
    ViewerState& v = e.viewer;
    const int n = int(v.def.tracks.size());
    if (n == 0) return;
    int t = v.track;
    for (int tries = 0; tries < n; ++tries) {
        t += step;
        if (t > n) t = 1;
        if (t < 1) t = n;
        if (!v.locked[size_t(t - 1)]) {
            v.track = t;
            startMusic(e, t);
            return;
        }
    }
    v.track = 0;
    startMusic(e, 0);
}

// ---- Recollection ----

void startRecollection(Engine& e, const ViewerEntry& en) {
    ViewerState& v = e.viewer;
    resetBacklog(e);
    fadeOutMusic(e, 500);
    const int32_t page = v.page;
    // CloseViewer sets the play kind to the title, so the recollection's own kind has to be stored
    // after it.
    CloseViewer(e);
    v.lastPage = page;
    e.vars.s[sysval::PlayKind] = PlayRecollection;
    // FinishRecollection gives this depth back to the interpreter.
    v.recollectionBlockDepth = e.interp.blockDepth;
    const std::string field = getField(en.value, 1);
    // The field is a script name with an optional label after the first dot: "scene.start" runs
    // "scene" from the label "start". Without a dot the script runs from where jumpToScript puts
    // it. The label is looked for only when the script could be loaded.
    const size_t dot = field.find('.');
    const std::string script = field.substr(0, dot);
    e.vars.s[sysval::WindowSetting] = 0;
    if (jumpToScript(e, script, true) == 0 && dot != std::string::npos) jumpToLabel(e, field.substr(dot + 1));
    showBackground(e, "S000", 3, false);
    addRecollectionMenuEntry(e);
}

// The order of the tests decides what a click means: first it brings back a hidden interface, then
// it serves an open picture view, then a right click leaves the viewer, and only then does the
// hovered code count. That code is the one viewerMove stored; no new hit test is made.
void click(Engine& e, int bits) {
    ViewerState& v = e.viewer;
    // While the interface is hidden a click shows it again (on a SCROLL
    // page only a right click; a left click there scrolls on).
    const bool scrollPage = v.kind == ViewCharacters && v.chars.def.scroll;
    if (v.hidden && (!scrollPage || (bits & ButtonRight))) {
        v.hidden = false;
        return;
    }
    if (v.cg.open) {
        if (bits & ButtonRight) closeCgView(e);
        else if (bits & ButtonLeft) showNextVariant(e);
        return;
    }
    if (bits & ButtonRight) {
        fadeOutMusic(e, 500);
        CloseViewer(e);
        return;
    }
    if (!(bits & ButtonLeft)) return;
    const int code = v.hovered;
    const bool music = v.kind == ViewMusic;
    if (code >= 1 && code <= kViewEntries) {
        const ViewerEntry* en = entryOf(v, code - 1);
        if (music) {
            v.track = code;
            startMusic(e, code);
        } else if (v.kind == ViewGallery && en) {
            // Starts from an empty record: scale 0 and a cleared panEnded make the first zoomed or
            // panned variant set its own starting values.
            v.cg = {};
            v.cg.open = true;
            v.cg.entry = code - 1;
            v.cg.field = firstVariantField(v);
            showNextVariant(e);
        } else if (v.kind == ViewRecollection && en && en->state == 3) {
            const ViewerEntry copy = *en;
            v.hovered = 0;
            startRecollection(e, copy);
            return;
        }
        // With the code cleared, another click does nothing until viewerMove has found the entry
        // again.
        v.hovered = 0;
        return;
    }
    const int sets = int(v.def.sets.size());
    switch (code) {
    case 51:
    case 52:
        // Both directions wrap. On a music page the track runs from 1 to the largest entry;
        // elsewhere the set changes, and of three sets a step back from 0 gives (0 + 3 - 1) % 3 =
        // 2.
        if (music) {
            const int last = largestTrack(v);
            v.track = code == 51 ? (v.track >= last ? 1 : v.track + 1) : (v.track <= 1 ? last : v.track - 1);
            startMusic(e, v.track);
        } else if (sets > 0) {
            v.set = code == 51 ? (v.set + 1) % sets : (v.set + sets - 1) % sets;
            buildPagePicture(e);
        }
        break;
    case 53:
        playSystemSound(e, 6);
        if (music) startMusic(e, 0);
        else fadeOutMusic(e, 500);
        CloseViewer(e);
        break;
    case 54:
        // Stream state 1 is treated as playing and 2 as paused; in other states this button does
        // nothing.
        if (musicStreamState(e) == 1) pauseMusicAndLoops(e);
        else if (musicStreamState(e) == 2) resumeMusicAndLoops(e);
        break;
    case 55:
        // One button with three roles: it starts the chosen track when nothing plays, stops a
        // playing one and resumes a paused one.
        switch (musicStreamState(e)) {
        case 0:
            if (v.track == 0) v.track = 1;
            startMusic(e, v.track);
            break;
        case 1: startMusic(e, 0); break;
        default: resumeMusicAndLoops(e); break;
        }
        break;
    case 56:
        // The next click brings the interface back through the first test in this function.
        if (!music) v.hidden = true;
        break;
    case 58:
        if (!music) stepTitle(e, -1);
        break;
    case 59:
        if (!music) stepTitle(e, 1);
        break;
    case 60: startMusic(e, 0); break;
    default:
        if (code >= 120 && code <= 136 && v.kind == ViewCharacters) {
            CharacterClick(e, code);
        } else if (code >= 70 && code <= 79) {
            // Code 73 opens page 3. The viewer is closed beforehand, so it stays closed if the
            // definition lacks the requested page.
            CloseViewer(e);
            OpenViewer(e, code - 70);
        } else if (code >= 80 && code < 80 + kViewSets && !music) {
            // A button beyond the defined sets takes the last one: code 85 with three sets gives
            // set 2.
            v.set = std::min(code - 80, std::max(0, sets - 1));
            buildPagePicture(e);
        }
        break;
    }
}

// Copies the rectangle r of the graphic to the screen at opacity a.
void copyRect(Engine& e, int graphic, int x1, int y1, int x2, int y2, int alpha, int ox, int oy) {
    if (graphic < 0 || alpha <= 0) return;
    // The fades pass up to 16 x 16 = 256, one more than full opacity.
    e.graphics.setBlendMode(BlendMode::Alpha, std::min(alpha, 255));
    // Source and target are the same place, which is why buildPagePicture blends thumbnails and
    // plates into the hover and selected pictures at their positions on the page.
    e.graphics.drawRect(x1 + ox, y1 + oy, x1, y1, x2 - x1, y2 - y1, graphic, true);
}

// Writes from the last place backwards without leading zeros; the last place is drawn even for 0.
// The value 42 in three places puts 2 in the last, 4 in the middle and leaves the first empty. The
// strip stacks the ten digits with 0 on top.
void drawDigits(Engine& e, int value, int places, ViewPoint at, int ox, int oy) {
    ViewerState& v = e.viewer;
    const int w = v.digits.width, h = v.digits.height / 10;
    if (h <= 0) return;
    for (int p = places - 1, n = value; p >= 0; --p, n /= 10) {
        if (n == 0 && p != places - 1) break;
        e.graphics.setBlendMode(BlendMode::Alpha, 255);
        e.graphics.drawRect(at.x + p * w + ox, at.y + oy, 0, (n % 10) * h, w, h, v.digits.graphic, true);
    }
}

// Larger totals also get four places, and drawDigits then shows their last four digits.
int digitsOf(int n) { return n >= 1000 ? 4 : n >= 100 ? 3 : n >= 10 ? 2 : 1; }

} // namespace

// ---- The viewer's pictures ----

ViewerPicture loadViewerPicture(Engine& e, const std::string& name) {
    // Loads the image only; the graphic comes later from makeViewerDrawable. The caller owns the
    // result and has to give it to releaseViewerPicture. An empty name or a failed load gives a
    // record without a size.
    ViewerPicture p;
    if (name.empty()) return p;
    p.image = loadPicture(e, name);
    if (p.image >= 0) e.graphics.imageSize(p.image, p.width, p.height);
    return p;
}

void releaseViewerPicture(Engine& e, ViewerPicture& p) {
    if (p.graphic >= 0) e.graphics.deleteGraphic(p.graphic);
    if (p.image >= 0) e.graphics.deleteImage(p.image);
    // The handles are forgotten at once, so a second release of the same record deletes nothing
    // twice.
    p = {};
}

// Has to be called after each change to the image, since the graphic is made from the image as it
// is at that moment.
void makeViewerDrawable(Engine& e, ViewerPicture& p) {
    if (p.graphic >= 0) e.graphics.deleteGraphic(p.graphic);
    remakeViewerDrawable(e, p);
}

// For graphics that are already gone: the old handle is overwritten without being deleted.
void remakeViewerDrawable(Engine& e, ViewerPicture& p) {
    p.graphic = p.image >= 0 ? e.graphics.makeGraphicFromImage(p.image) : -1;
}

// ---- Gallery list and the seen rule ----

void BuildViewLists(Engine& e) {
    // The number the gallery gives a picture is also the number of its seen flag, so this list has
    // to be built before pictures can be marked or tested. If the lines are missing, the gallery
    // is empty.
    const std::vector<std::string>* lines = viewLines(e);
    e.viewer.gallery.build(lines ? walkGallery(*lines).pictures : std::vector<std::string>{});
}

int findViewerPicture(Engine& e, std::string_view name) { return e.viewer.gallery.find(stripGalleryMarks(name)); }

// Names outside the gallery are ignored, so any shown picture may be passed in. A listed one also
// sets the common flag that says something has been seen.
void registerSeenPicture(Engine& e, std::string_view name) {
    const int32_t k = e.viewer.gallery.find(name);
    if (k < 0) return;
    setEFlag(e, kSeenAnythingFlag);
    setSeen(e, k);
}

// Marks pictures through the gallery already built, so BuildViewLists has to come first. An open
// page keeps its entry states until it is opened again.
void unlockAllViewerItems(Engine& e) {
    const std::vector<std::string>* lines = viewLines(e);
    if (!lines) return;
    const GalleryWalk w = walkGallery(*lines);
    for (const std::string& p : w.pictures) registerSeenPicture(e, p);
    for (int32_t f : w.recollectionFlags) setEFlag(e, f);
}

// ---- Opening and closing ----

void OpenViewer(Engine& e, int n) {
    ViewerState& v = e.viewer;
    // 1. What a recollection returns to.
    v.savedBackground = e.layers.background.name;
    v.savedScript = e.interp.scriptName;
    v.savedPosition = e.interp.position;
    v.savedBlockDepth = e.interp.blockDepth;
    // 2.-7. The page's definition.
    const std::vector<std::string>* lines = viewLines(e);
    if (!lines) return;
    // Page 0 asks for the page shown last, or for page 1 when there was none.
    int page = n != 0 ? n : v.lastPage != 0 ? v.lastPage : 1;
    ViewPageDef def = parseViewPage(*lines, page);
    if (!def.found) return;
    // Closed only after the new definition was found, so a failed request leaves the open page
    // standing, and before v.kind is replaced, because CloseViewer goes by the old page's kind.
    if (v.open) CloseViewer(e);
    clearAllSprites(e);
    updateScreen(e, 2);
    v.lastPage = page;
    v.page = page;
    v.def = std::move(def);
    v.kind = v.def.kind;
    // Has to be known before computeEntries, which chooses the fields by it; the entry states in
    // turn are needed before the pictures are composed.
    v.hasThumbField = v.def.hasGra && v.kind <= ViewPlainList;
    for (int k = 0; k < kViewTracks; ++k) {
        const int32_t f = v.def.trackFlags[size_t(k)];
        // A negative flag number ties the title to no flag and leaves it open.
        v.locked[size_t(k)] = f >= 0 && !eFlag(e, f);
    }
    v.hidden = false;
    v.cg = {};
    v.entryFade.fill(0), v.buttonFade.fill(0), v.numberFade.fill(0), v.setFade.fill(0);
    computeEntries(e);
    // 9. The set shown last on this page.
    const auto it = v.lastSets.find(page);
    // The remembered set is held within the defined ones, and a page without sets gets 0.
    v.set = it == v.lastSets.end() ? 0 : std::clamp(it->second, 0, std::max(0, int(v.def.sets.size()) - 1));
    // 10. The page's music.
    if (v.kind != ViewMusic && !v.def.hasTracks && v.def.hasMusicKey) startMusic(e, v.def.music);
    // Music titles and the digit strip.
    for (ViewerPicture& t : v.titles) releaseViewerPicture(e, t);
    v.titles.clear();
    for (const std::string& t : v.def.tracks) v.titles.push_back(loadViewerPicture(e, t));
    releaseViewerPicture(e, v.digits);
    v.digits = loadViewerPicture(e, v.def.digitStrip);
    // 11.-12. Pictures, the caption, the mode.
    if (v.kind == ViewCharacters) PrepareCharacterPage(e);
    else buildPagePicture(e);
    releaseViewerPicture(e, v.caption);
    v.caption.image = e.graphics.makeImage(kCaptionWidth, kCaptionHeight, true);
    v.caption.width = kCaptionWidth, v.caption.height = kCaptionHeight;
    makeViewerDrawable(e, v.caption);
    e.platform.menuBar().enableByName(menu_label::ReturnToTitle, true);
    e.vars.s[sysval::SaveControl] = 2;
    UpdateMenuState(e, 2);
    v.track = 0;
    // viewerMove returns at once unless the viewer is open, so this comes before the call below.
    // The hover code -1 equals no hit code, so that call stores the first result even when it is
    // 0.
    v.open = true;
    v.hovered = v.previousHovered = -1;
    e.game.mode = ModeViewer;
    viewerMove(e);
}

void CloseViewer(Engine& e) {
    ViewerState& v = e.viewer;
    // The character page gives the stage back to the background shown
    // before the viewer opened; the other pages leave on "S000".
    const bool stage = v.open && v.kind == ViewCharacters;
    if (stage) ReleaseCharacterPage(e);
    else removeRecollectionMenuEntry(e);
    // The picture view goes first, because closeCgView can run viewerMove, which still works on
    // the caption released below. The steps after this block run whether or not a page was open.
    if (v.open) {
        closeCgView(e);
        for (ViewerPicture* p : {&v.base, &v.selected, &v.hover, &v.digits, &v.caption}) releaseViewerPicture(e, *p);
        for (ViewerPicture& t : v.titles) releaseViewerPicture(e, t);
        v.titles.clear();
        v.open = false;
    }
    e.vars.s[sysval::SaveControl] = 2;
    UpdateMenuState(e, 2);
    if (!stage) showBackground(e, "S000", 1, false);
    e.game.mode = ModePlay;
    e.vars.s[sysval::PlayKind] = PlayTitle;
}

// Ends a recollection and returns to the page it was started from. The script, position and block
// depth have to be restored before OpenViewer runs, because OpenViewer records the interpreter's
// place anew as the one to return to.
void FinishRecollection(Engine& e) {
    ViewerState& v = e.viewer;
    e.interp.callDepth = 0;
    resetToPlay(e);
    e.vars.s[sysval::PlayKind] = PlayTitle;
    showBackground(e, "S000", -1, false);
    clearSprites(e, 1);
    e.message.skip = e.message.secondSkip = e.message.skipHeldByCtrl = 0;
    e.message.autoMode = 0;
    e.vars.s[sysval::SkipMirror] = 0;
    // The remembered place is restored only when the script could be loaded.
    if (!v.savedScript.empty() && jumpToScript(e, v.savedScript, false) == 0) {
        // Written after jumpToScript, and to the slot and the interpreter alike, so that both hold
        // the noted position.
        e.scriptSlots[size_t(kMainSlot)].position = v.savedPosition;
        e.interp.position = v.savedPosition;
        e.interp.blockDepth = v.recollectionBlockDepth;
    }
    e.game.waitKind = WaitRunning;
    e.vars.s[sysval::WindowSetting] = 0;
    OpenViewer(e, v.lastPage);
}

StepEnd FinishRecollectionByCommand(StepContext& c) {
    FinishRecollection(c.engine);
    // The main slot's position has just been replaced, which a command run from that slot has to
    // report.
    if (c.slotIndex == kMainSlot) c.jumped = true;
    return StepEnd::EndFrame;
}

// ---- Input ----

void viewerFrame(Engine& e) {
    // Refreshes the speed of a running pan even while the mouse rests; drawCgView then moves the
    // picture by it.
    if (e.viewer.cg.open && e.viewer.cg.panRunning) viewerMove(e);
}

// Works out the hover code and the caption, sound and fades that depend on it. It stops early for
// a closed viewer, a character page that handles the move itself, a running pan, where the pointer
// sets the speed instead, and any other open picture view.
void viewerMove(Engine& e) {
    ViewerState& v = e.viewer;
    if (!v.open) return;
    if (v.kind == ViewCharacters && characterScrollMove(e)) return;
    if (v.cg.open && v.cg.panRunning) {
        // Centre minus pointer, so the picture moves away from the pointer: 80 pixels right of the
        // centre gives -80 and moves it 8 pixels to the left per frame.
        v.cg.speedX = panSpeed(e.shell.screenWidth / 2 - e.shell.mouseX);
        v.cg.speedY = panSpeed(e.shell.screenHeight / 2 - e.shell.mouseY);
        return;
    }
    v.pointerX = e.shell.mouseX, v.pointerY = e.shell.mouseY;
    if (v.cg.open) return;
    const int code = hitTest(e, v.pointerX, v.pointerY);
    // An unchanged code ends here, which keeps the sound and the caption from being repeated at
    // each mouse movement.
    if (code == v.hovered) return;
    if (v.kind == ViewGallery || v.kind == ViewRecollection) {
        clearCaption(e);
        if (code >= 1 && code <= kViewEntries) {
            if (const ViewerEntry* en = entryOf(v, code - 1)) {
                char text[40];
                std::snprintf(text, sizeof text, "%d / %d", en->seen, en->total);
                drawCaption(e, v.kind == ViewGallery ? std::string(text) : en->caption);
            }
        }
        // Also needed when nothing was written, so that the old text disappears from the screen.
        makeViewerDrawable(e, v.caption);
    }
    v.previousHovered = v.hovered;
    v.hovered = code;
    if (code != 0) playSystemSound(e, 4);
}

void viewerPress(Engine& e, int bits) {
    if (e.viewer.open) click(e, bits);
}

void viewerRelease(Engine& e, int) {
    if (e.viewer.open && e.viewer.kind == ViewCharacters) characterScrollRelease(e);
}

void viewerWheel(Engine& e) {
    ViewerState& v = e.viewer;
    if (v.open && v.kind == ViewCharacters && v.chars.def.scroll) return characterScrollWheel(e, e.shell.wheel);
    // Only a variant with zoom 2 follows the wheel. The width test also protects the division
    // below.
    if (!v.cg.open || v.cg.pan != 6 || v.cg.zoom != 2 || v.cg.picture.width <= 0) return;
    // Negative steps turn towards the player: each raises the scale by a
    // tenth, to at most 1.0; steps away lower it to the screen's width.
    const int minimum = e.shell.screenWidth * 1000 / v.cg.picture.width;
    // The limit keeps 100 x steps small whatever the wheel reports.
    const int steps = std::clamp(e.shell.wheel, -100, 100);
    // A 2560 wide picture on a 1280 wide screen has the minimum 500. From 1000, two steps away
    // give 800, and six stop at 500 instead of 400.
    if (steps < 0) v.cg.scale = std::min(1000, v.cg.scale - 100 * steps);
    else if (steps > 0) v.cg.scale = std::max(minimum, v.cg.scale - 100 * steps);
}

// ---- Drawing ----

void drawViewer(Engine& e) {
    // Draws from back to front: base, completion figures, caption, and then either the picture
    // view alone or the title, the entries and the buttons. Each call also advances the fade
    // counters, so their speed follows the number of frames drawn.
    ViewerState& v = e.viewer;
    if (!v.open) return;
    if (v.kind == ViewCharacters) return DrawCharacterPage(e);
    Graphics& g = e.graphics;
    const int ox = e.shell.drawOffsetX, oy = e.shell.drawOffsetY;
    g.setBlendMode(BlendMode::Alpha, 255);
    if (v.base.graphic >= 0) g.draw(ox, oy, v.base.graphic, false);
    if ((v.kind == ViewGallery || v.kind == ViewRecollection) && v.def.percentPos.x > 0 && v.digits.graphic >= 0) {
        // A total position of -1 asks for a percentage: 7 of 9 is shown as 77. Otherwise both
        // numbers are drawn as wide as the total, so 7 of 120 has its 7 in the third place.
        if (v.def.percentTotalPos.x == -1) {
            const int p = v.pageTotal > 0 ? int(int64_t(v.pageSeen) * 100 / v.pageTotal) : 0;
            drawDigits(e, p, 3, v.def.percentPos, ox, oy);
        } else {
            const int places = digitsOf(v.pageTotal);
            drawDigits(e, v.pageSeen, places, v.def.percentPos, ox, oy);
            drawDigits(e, v.pageTotal, places, v.def.percentTotalPos, ox, oy);
        }
    }
    if ((v.kind == ViewGallery || v.kind == ViewRecollection) && v.def.captionX != 0 && v.caption.graphic >= 0) {
        g.setBlendMode(BlendMode::Alpha, 255);
        g.draw(v.def.captionX + ox, v.def.captionY + oy, v.caption.graphic, true);
    }
    // While a picture is shown, entries and buttons are not drawn and their fades stand still.
    if (v.cg.open) {
        drawCgView(e, ox, oy);
        g.setBlendMode(BlendMode::Alpha, 255);
        return;
    }
    if (v.def.hasTracks && v.track >= 1 && size_t(v.track) <= v.titles.size()) {
        g.setBlendMode(BlendMode::Alpha, 255);
        const int t = v.titles[size_t(v.track - 1)].graphic;
        if (t >= 0) g.draw(v.def.tracksPos.x + ox, v.def.tracksPos.y + oy, t, true);
    }
    // A page without a hover picture uses the selected one in its place.
    const int hoverG = v.hover.graphic >= 0 ? v.hover.graphic : v.selected.graphic;
    for (int k = 0; k < kViewEntries; ++k) {
        const ViewPoint at = v.def.positions[size_t(k)];
        int32_t& c = v.entryFade[size_t(k)];
        if (at.x < 0) continue;
        const int x2 = at.x + v.def.thumbWidth, y2 = at.y + v.def.thumbHeight;
        // Hovering holds the counter at 16. Once the pointer leaves, the opacity falls by 16 a
        // frame and is gone after sixteen frames; with a non-zero fadeType the lit picture stays
        // for one more frame only.
        if (v.hovered == k + 1) {
            copyRect(e, hoverG, at.x, at.y, x2, y2, 255, ox, oy);
            c = 16;
        } else if (c > 0) {
            copyRect(e, hoverG, at.x, at.y, x2, y2, 16 * c, ox, oy);
            c = v.def.fadeType != 0 ? 0 : c - 1;
        }
    }
    // Serves three groups of rectangles whose codes count up from firstCode, as in hitTest. The
    // two current codes are drawn lit without the pointer, and -1 matches none. These fades lose 2
    // a frame and last eight frames.
    auto buttons = [&](const auto& rects, auto& fades, int firstCode, int currentSelected, int currentHover) {
        for (size_t k = 0; k < rects.size(); ++k) {
            const ViewRect& r = rects[k];
            if (!r.defined()) continue;
            const int code = firstCode + int(k);
            if (code == currentSelected) copyRect(e, v.selected.graphic, r.x1, r.y1, r.x2, r.y2, 255, ox, oy);
            if (code == currentHover) copyRect(e, hoverG, r.x1, r.y1, r.x2, r.y2, 255, ox, oy);
            int32_t& c = fades[k];
            if (v.hovered == code) {
                copyRect(e, hoverG, r.x1, r.y1, r.x2, r.y2, 255, ox, oy);
                c = 16;
            } else if (c > 0) {
                copyRect(e, hoverG, r.x1, r.y1, r.x2, r.y2, 16 * c, ox, oy);
                c = v.def.fadeType != 0 ? 0 : std::max(0, c - 2);
            }
        }
    };
    buttons(v.def.buttons, v.buttonFade, 51, -1, -1);
    // The shown set stays lit from the selected picture and, below, the open page's number from
    // the hover picture. A music page marks no set.
    buttons(v.def.setButtons, v.setFade, 80, v.kind == ViewMusic ? -1 : 80 + v.set, -1);
    buttons(v.def.pageNumbers, v.numberFade, 70, -1, 70 + v.page);
    if (v.kind == ViewMusic) {
        // The counter is folded into a rise and a fall between 0 and 31, so the marks pulse: frame
        // 40 gives t = 23 and opacity 184, and the peak is 248.
        int t = e.shell.frameCounter % 64;
        if (t > 31) t = 63 - t;
        const int a = 8 * t;
        const int32_t playing = e.vars.s[808];
        if (playing >= 1 && playing <= kViewEntries) {
            const ViewPoint at = v.def.positions[size_t(playing - 1)];
            if (at.x >= 0)
                copyRect(e, v.selected.graphic, at.x, at.y, at.x + v.def.thumbWidth, at.y + v.def.thumbHeight, a, ox,
                         oy);
        }
        const int stream = musicStreamState(e);
        if (stream == 1 || stream == 2) {
            const ViewRect& r = v.def.buttons[stream == 1 ? BtnPlay : BtnPause];
            if (r.defined()) copyRect(e, v.selected.graphic, r.x1, r.y1, r.x2, r.y2, a, ox, oy);
        }
    }
    g.setBlendMode(BlendMode::Alpha, 255);
}

void RebuildViewerGraphics(Engine& e) {
    ViewerState& v = e.viewer;
    if (!v.open) return;
    // Every graphic is gone: the old handles are forgotten, not deleted.
    v.cg.picture.graphic = -1;
    closeCgView(e);
    // Each picture still has its image, from which the graphic is made again without loading the
    // file.
    for (ViewerPicture* p : {&v.base, &v.selected, &v.hover, &v.digits, &v.caption}) remakeViewerDrawable(e, *p);
    for (ViewerPicture& t : v.titles) remakeViewerDrawable(e, t);
    if (v.kind == ViewCharacters) RebuildCharacterGraphics(e);
}

bool cgViewOpen(Engine& e) { return e.viewer.open && e.viewer.cg.open; }

void leaveCgView(Engine& e) {
    if (cgViewOpen(e)) closeCgView(e);
}

} // namespace qarn
