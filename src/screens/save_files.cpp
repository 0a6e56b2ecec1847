/*
 * Turns the variable banks and a game's texts into the bytes of the two save formats and back,
 * without touching the disk. Global data has to pass globalFileValid before applyGlobalData, which
 * looks at the length alone. A slot file is one run of blocks: text block, thumbnail, then the
 * banks with S last. encodeSlotFile and decodeSlotFile walk it with an offset that putWords and
 * getWords advance, so both must keep the same order. checkSlotState then judges the interpreter
 * values before a caller uses them.
 */
#include "screens/save_files.h"

#include <algorithm>
#include <cstring>

#include "platform/text_encoding.h"
#include "script/choice_state.h"
#include "script/script_slot.h"
#include "shell/fields.h"

namespace qarn {
namespace {

// Stores the low byte first whatever the host's order: 0x01020304 becomes 04 03 02 01. Going byte
// by byte also allows odd offsets, which the global file needs, as its settings start at 68225.
void putU32(std::string& out, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) out[at + size_t(k)] = static_cast<char>((v >> (8 * k)) & 0xFF);
}
uint32_t getU32(std::string_view in, size_t at) {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= uint32_t(static_cast<uint8_t>(in[at + size_t(k)])) << (8 * k);
    return v;
}
uint16_t getU16(std::string_view in, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(in[at]) | static_cast<uint8_t>(in[at + 1]) << 8);
}

void copyIn(std::string& out, size_t at, const uint8_t* bytes, size_t n) {
    std::memcpy(out.data() + at, bytes, n);
}
void orIn(std::string& out, size_t at, const uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) out[at + i] = static_cast<char>(static_cast<uint8_t>(out[at + i]) | bytes[i]);
}
void orOut(std::string_view in, size_t at, uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(bytes[i] | static_cast<uint8_t>(in[at + i]));
}

// The length of the longest prefix of `s` within `room` bytes that does not
// end inside a double-byte character.
size_t wholeCharacters(std::string_view s, size_t room) {
    // A lead byte takes its trail byte along and counts two; one that ends the string counts one.
    // With two double-byte characters and room for 3 bytes the loop stops at 2, because the second
    // would end at 4.
    size_t i = 0;
    while (i < s.size()) {
        const size_t step = isSjisLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
        if (i + step > room) break;
        i += step;
    }
    return i;
}

// The bounded writer of the text block: every string ends with its NUL and
// nothing passes `limit` bytes.
struct BlockWriter {
    std::string block = std::string(kTextBlockSize, '\0');
    size_t pos = 2;
    static constexpr size_t limit = kTextBlockSize - 1; // the last byte stays 0
    // A string that leaves `reserve` bytes for the strings after it (or, when
    // they do not fit either, at least one byte for each of the `after` ones).
    void put(std::string_view s, size_t reserve, size_t after) {
        // Needs pos <= limit, else the unsigned difference wraps. That holds because the fallback
        // keeps a byte for each later string. With 100 bytes left and 40 reserved the string may
        // take 59, since its own NUL costs one.
        const size_t avail = limit - pos;
        size_t room = 0;
        if (avail > reserve)
            room = avail - reserve - 1;
        else if (avail > after)
            room = avail - after - 1;
        const size_t n = s.size() <= room ? s.size() : wholeCharacters(s, room);
        std::memcpy(block.data() + pos, s.data(), n);
        pos += n + 1;
    }
};

// The reader of the text block: a string must end inside the block.
struct BlockReader {
    std::string_view block;
    size_t pos = 2;
    bool next(std::string& out) {
        if (pos >= block.size()) return false;
        const size_t end = block.find('\0', pos);
        if (end == std::string_view::npos) return false;
        out.assign(block.data() + pos, end - pos);
        pos = end + 1;
        return true;
    }
};

// Visits the strings before the backlog in file order.
template <typename Text, typename F>
void visitFixed(Text& t, F&& f) {
    // This order is the file format, used by encodeTextBlock with const texts and by
    // decodeTextBlock with writable ones. It visits 114 strings; moving or adding one shifts those
    // after it and makes existing slot files read wrongly.
    f(t.summary);
    f(t.script);
    for (auto& s : t.callScripts) f(s);
    f(t.background);
    f(t.overlay);
    f(t.mask);
    for (auto& s : t.sprites) f(s);
    f(t.namePlate);
    f(t.lastVoice);
    f(t.thumbnail);
    f(t.windowLines);
    for (auto& s : t.speakerNames) f(s);
    f(t.loops);
    for (auto& s : t.objects) f(s);
    f(t.face);
    f(t.windowPicture);
    f(t.speaker);
    f(t.voice);
    f(t.backgroundAnimation);
    f(t.backgroundVoice);
    for (auto& s : t.symbols) f(s);
    for (auto& s : t.previousSymbols) f(s);
}

void fail(std::string* why, const char* text) {
    if (why) *why = text;
}

} // namespace

uint32_t globalChecksum(std::string_view file) {
    // Stops in front of the stored checksum at 68625, so the global bytes behind it are not
    // covered. The min keeps a shorter input from being read past its end.
    const size_t n = std::min(file.size(), kGlobalChecksum);
    return crcUpdate(reinterpret_cast<const uint8_t*>(file.data()), n, 0);
}

bool globalFileValid(std::string_view file, std::string* why) {
    if (file.size() != kGlobalFileSize) {
        if (why) *why = "size " + std::to_string(file.size()) + ", not " + std::to_string(kGlobalFileSize);
        return false;
    }
    if (globalChecksum(file) != getU32(file, kGlobalChecksum)) {
        fail(why, "checksum mismatch");
        return false;
    }
    return true;
}

std::string encodeGlobalData(const VariableBanks& v, const GlobalExtras& extras, std::string_view base,
                             bool orFlags) {
    std::string out(kGlobalFileSize, '\0');
    // A base of another length counts as no base: the file then starts from zeros with the head of
    // `extras`, and the flags are plainly copied even with orFlags set.
    const bool haveBase = base.size() == kGlobalFileSize;
    if (haveBase)
        out.assign(base.data(), base.size());
    else
        copyIn(out, 0, extras.head.data(), extras.head.size());
    auto flags = orFlags && haveBase ? orIn : copyIn;
    flags(out, kGlobalReadFlags, v.readFlags.data(), v.readFlags.size());
    flags(out, kGlobalSeenFlags, v.seenFlags.data(), v.seenFlags.size());
    flags(out, kGlobalReservedFlags, extras.reservedFlags.data(), extras.reservedFlags.size());
    flags(out, kGlobalEFlags, v.e.data(), v.e.size());
    for (size_t i = 0; i < v.g.size(); ++i) putU32(out, kGlobalSettings + 4 * i, static_cast<uint32_t>(v.g[i]));
    putU32(out, kGlobalChecksum, globalChecksum(out));
    copyIn(out, kGlobalBytes, v.b.data() + kGlobalByteBase, kGlobalByteCount);
    return out;
}

void applyGlobalData(VariableBanks& v, GlobalExtras& extras, std::string_view f) {
    // Checks the length alone; the checksum is left to globalFileValid. Flags already set in
    // memory survive the ORing, while the head, the settings and the global bytes are replaced.
    if (f.size() != kGlobalFileSize) return;
    std::memcpy(extras.head.data(), f.data(), extras.head.size());
    orOut(f, kGlobalReadFlags, v.readFlags.data(), v.readFlags.size());
    orOut(f, kGlobalSeenFlags, v.seenFlags.data(), v.seenFlags.size());
    orOut(f, kGlobalReservedFlags, extras.reservedFlags.data(), extras.reservedFlags.size());
    orOut(f, kGlobalEFlags, v.e.data(), v.e.size());
    for (size_t i = 0; i < v.g.size(); ++i) v.g[i] = static_cast<int32_t>(getU32(f, kGlobalSettings + 4 * i));
    std::memcpy(v.b.data() + kGlobalByteBase, f.data() + kGlobalBytes, kGlobalByteCount);
}

size_t slotFileSize(int thumbW, int thumbH) {
    const size_t w = size_t(std::clamp(thumbW, 0, kMaxThumbSide)), h = size_t(std::clamp(thumbH, 0, kMaxThumbSide));
    return kSlotFixedSize + 4 * w * h;
}

std::string encodeTextBlock(const SlotText& t) {
    BlockWriter w;
    // What the strings after each one need, so that one long text does not
    // crowd out the names after it.
    std::vector<size_t> sizes;
    visitFixed(t, [&](const std::string& s) { sizes.push_back(s.size() + 1); });
    std::vector<size_t> after(sizes.size() + 1, 0);
    // Sums from the back: sizes 5, 3 and 2 give after = 10, 5, 2, 0. The second visit raises i
    // before calling put, so the first string reserves after[1] = 5, the bytes of those behind it.
    for (size_t i = sizes.size(); i-- > 0;) after[i] = after[i + 1] + sizes[i];
    size_t i = 0;
    visitFixed(t, [&](const std::string& s) {
        ++i;
        w.put(s, after[i], sizes.size() - i);
    });
    uint16_t count = 0;
    for (const SavedBacklogEntry& b : t.backlog) {
        const size_t after = w.pos + b.sprites.size() + b.background.size() + b.speakerVoice.size() +
                             b.text.size() + 4;
        // The 4 added above counts the NULs of an entry. An entry is written whole or not at all,
        // and the first that does not fit ends the list, so the older ones are dropped. 0xFFFF is
        // the most that the two count bytes hold.
        if (after > BlockWriter::limit || count == 0xFFFF) break;
        for (const std::string* s : {&b.sprites, &b.background, &b.speakerVoice, &b.text}) w.put(*s, 0, 0);
        ++count;
    }
    w.block[0] = static_cast<char>(count & 0xFF);
    w.block[1] = static_cast<char>(count >> 8);
    return w.block;
}

std::optional<SlotText> decodeTextBlock(std::string_view block, std::string* why) {
    if (block.size() != kTextBlockSize) {
        fail(why, "text block of the wrong size");
        return std::nullopt;
    }
    SlotText t;
    BlockReader r{block};
    bool ok = true;
    visitFixed(t, [&](std::string& s) { ok = ok && r.next(s); });
    if (!ok) {
        fail(why, "a text of the text block has no end");
        return std::nullopt;
    }
    const uint16_t count = getU16(block, 0);
    // A string ending on the last byte leaves pos at 32768, which ends the loop. Damage in the
    // backlog costs the entry being read and those after it, not the whole slot.
    for (uint16_t i = 0; i < count && r.pos <= kTextBlockSize - 1; ++i) {
        SavedBacklogEntry b;
        if (!r.next(b.sprites) || !r.next(b.background) || !r.next(b.speakerVoice) || !r.next(b.text)) break;
        t.backlog.push_back(std::move(b));
    }
    return t;
}

std::string slotSummaryOf(std::string_view head) {
    head = head.substr(0, std::min<size_t>(head.size(), 256));
    if (head.size() <= 2) return {};
    head.remove_prefix(2);
    return std::string(head.substr(0, head.find('\0')));
}

namespace {

// Little-endian words, whatever the host's order.
template <typename T, size_t N>
void putWords(std::string& out, size_t& at, const std::array<T, N>& a) {
    using U = std::make_unsigned_t<T>;
    for (const T value : a) {
        const U u = static_cast<U>(value);
        for (size_t k = 0; k < sizeof(T); ++k) out[at++] = static_cast<char>((u >> (8 * k)) & 0xFF);
    }
}

// Reads back what putWords wrote and moves `at` on. The word is gathered in 32 bits, so T may have
// at most four bytes. There is no bounds check; decodeSlotFile compares the file size before it
// calls this.
template <typename T, size_t N>
void getWords(std::string_view in, size_t& at, std::array<T, N>& a) {
    using U = std::make_unsigned_t<T>;
    for (T& value : a) {
        uint32_t u = 0;
        for (size_t k = 0; k < sizeof(T); ++k) u |= uint32_t(static_cast<uint8_t>(in[at++])) << (8 * k);
        value = static_cast<T>(static_cast<U>(u));
    }
}

} // namespace

std::string encodeSlotFile(const SlotText& t, const std::vector<uint32_t>& thumbnail, int thumbW, int thumbH,
                           const SlotBanks& b) {
    std::string out(slotFileSize(thumbW, thumbH), '\0');
    const std::string block = encodeTextBlock(t);
    std::memcpy(out.data(), block.data(), block.size());
    size_t at = kTextBlockSize;
    // Taken from the clamped file size, not from thumbW * thumbH, so the loop cannot run into the
    // banks. A thumbnail with too few pixels, or none, is filled up with zeros.
    const size_t pixels = (out.size() - kSlotFixedSize) / 4;
    for (size_t i = 0; i < pixels; ++i, at += 4) putU32(out, at, i < thumbnail.size() ? thumbnail[i] : 0);
    putWords(out, at, b.v);
    putWords(out, at, b.b);
    putWords(out, at, b.f);
    std::array<int32_t, 1000> d{}, r{};
    std::copy(b.dr.begin(), b.dr.begin() + 1000, d.begin());
    std::copy(b.dr.begin() + 1000, b.dr.end(), r.begin());
    putWords(out, at, d);
    putWords(out, at, r);
    putWords(out, at, b.l);
    // The L block's second half repeats the first 2000 bytes of the S block.
    const size_t sStart = at + 2000;
    putWords(out, at = sStart, b.s);
    // S has to be written first, as the repeat is copied from it. Without a thumbnail L starts at
    // 92018, the repeat at 94018 and S at 96018, ending at 100018.
    std::memcpy(out.data() + sStart - 2000, out.data() + sStart, 2000);
    return out;
}

std::optional<SlotFile> decodeSlotFile(std::string_view file, int thumbW, int thumbH, std::string* why) {
    const size_t size = slotFileSize(thumbW, thumbH);
    // An exact match is required: a file saved with a thumbnail of another area has its banks at
    // other offsets and is refused here.
    if (file.size() != size) {
        if (why) *why = "size " + std::to_string(file.size()) + ", not " + std::to_string(size);
        return std::nullopt;
    }
    auto text = decodeTextBlock(file.substr(0, kTextBlockSize), why);
    if (!text) return std::nullopt;
    SlotFile f;
    f.text = std::move(*text);
    f.thumbnail = slotThumbnailOf(file, thumbW, thumbH);
    size_t at = kTextBlockSize + 4 * f.thumbnail.size();
    SlotBanks& b = f.banks;
    getWords(file, at, b.v);
    getWords(file, at, b.b);
    getWords(file, at, b.f);
    std::array<int32_t, 1000> d{}, r{};
    getWords(file, at, d);
    getWords(file, at, r);
    std::copy(d.begin(), d.end(), b.dr.begin());
    std::copy(r.begin(), r.end(), b.dr.begin() + 1000);
    getWords(file, at, b.l);
    at += 2000; // the repeat, ignored
    getWords(file, at, b.s);
    return f;
}

std::vector<uint32_t> slotThumbnailOf(std::string_view file, int thumbW, int thumbH) {
    const size_t n = (slotFileSize(thumbW, thumbH) - kSlotFixedSize) / 4;
    std::vector<uint32_t> px;
    if (file.size() < kTextBlockSize + 4 * n) return px;
    px.resize(n);
    for (size_t i = 0; i < n; ++i) px[i] = getU32(file, kTextBlockSize + 4 * i);
    return px;
}

void banksToSlot(const VariableBanks& v, SlotBanks& out) {
    out.v = v.v;
    out.b = v.b;
    out.f = v.f;
    out.dr = v.dr;
    out.l = v.l;
    out.s = v.s;
}

void slotToBanks(const SlotBanks& in, VariableBanks& v) {
    constexpr int kNamesChanged = 6;
    const int32_t keptS6 = v.s[kNamesChanged];
    v.v = in.v;
    std::copy(in.b.begin(), in.b.begin() + kGlobalByteBase, v.b.begin());
    v.f = in.f;
    v.dr = in.dr;
    v.l = in.l;
    v.s = in.s;
    v.s[kNamesChanged] = keptS6;
}

bool checkSlotState(const SlotBanks& b, std::string* why) {
    const auto& s = b.s;
    // These ranges guard later indexing: a call depth of at most 10 keeps readAndCheck inside the
    // ten call scripts, and a sprite count of at most 5 keeps restoreSprites inside the saved
    // names. A sprite count of -1 is valid and selects sprites placed one by one.
    auto inside = [&](int index, int64_t lo, int64_t hi) { return s[size_t(index)] >= lo && s[size_t(index)] <= hi; };
    const int64_t codeEnd = int64_t(kCodeBufferSize);
    if (!inside(slotval::CallDepth, 0, 10)) return fail(why, "call depth out of range"), false;
    if (!inside(slotval::BlockDepth, 0, kMaxBlockDepth)) return fail(why, "block depth out of range"), false;
    if (!inside(slotval::Position, 0, codeEnd - 1)) return fail(why, "script position out of range"), false;
    if (!inside(slotval::WindowType, -1, 2)) return fail(why, "message-window type out of range"), false;
    if (!inside(slotval::SpriteCount, -1, 5)) return fail(why, "sprite count out of range"), false;
    if (!inside(slotval::Line, 0, 0x7FFF)) return fail(why, "line number out of range"), false;
    // The ten entries are checked whatever the call depth is, because restoreInterpreter copies
    // the ten of them regardless.
    for (int i = 0; i < 10; ++i) {
        if (!inside(slotval::CallReturns + i, 0, codeEnd - 1)) return fail(why, "return position out of range"), false;
        if (!inside(slotval::CallBlockDepths + i, 0, kMaxBlockDepth))
            return fail(why, "block depth of a call out of range"), false;
        if (!inside(slotval::BlockEnds + i, -1, codeEnd - 1)) return fail(why, "block end out of range"), false;
    }
    return true;
}

std::vector<std::string> wrapSummary(std::string_view r, int wrapBytes) {
    std::vector<std::string> lines;
    // Each round adds one line, so the result has ten entries, blank ones at the end for a short
    // text; what is left after the tenth is dropped.
    for (int k = 0; k < 10; ++k) {
        if (r.empty() || r == "(null)") {
            lines.emplace_back();
            r = {};
            continue;
        }
        const size_t mark = r.find("\\N");
        if (mark != std::string_view::npos) {
            lines.emplace_back(r.substr(0, mark));
            r.remove_prefix(mark + 2);
        } else if (wrapBytes > 0 && r.size() > size_t(wrapBytes)) {
            size_t n = size_t(wrapBytes);
            // With wrapBytes 20, thirty plain letters give a first line of 19, while double-byte
            // text with a lead byte at offset 20 keeps its 20 bytes.
            if (!isSjisLead(static_cast<unsigned char>(r[n]))) n -= 1;
            // Never cut a double-byte character in two.
            n = wholeCharacters(r, n);
            // wrapBytes 1 on plain text brings n down to 0; taking up to two bytes makes sure that
            // the rest shrinks.
            if (n == 0) n = std::min<size_t>(r.size(), 2);
            lines.emplace_back(r.substr(0, n));
            r.remove_prefix(n);
        } else {
            lines.emplace_back(r);
            r = {};
        }
    }
    return lines;
}

} // namespace qarn
