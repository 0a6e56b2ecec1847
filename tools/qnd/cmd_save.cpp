// qnd save dump FILE: a slot file or the global data file in readable form
// (the text block, the interpreter state, every non-zero variable).
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/file_read.h"
#include "qnd/commands.h"
#include "qnd/printable.h"
#include "screens/save_files.h"

namespace qnd {
namespace {

using namespace qarn;

// Prints a save file in readable form. The file is read whole, its size decides between the global
// data file and a slot file, and the matching dump function decodes it and prints its parts
// through the small helpers. These leave out zero values and empty strings, so what is not listed
// is zero or empty. Errors that stop a slot dump go to standard error, while a bad global file is
// reported within the dump.
template <typename Bank>
void numbers(const char* letter, const Bank& bank, size_t from = 0, size_t count = 0, size_t base = 0) {
    // A count of 0 means up to the end of the bank. "from" picks the first element and "base" its
    // printed number: from 1000 with base 0 shows element 1005 as 5.
    if (count == 0) count = bank.size() - from;
    for (size_t i = 0; i < count; ++i)
        if (bank[from + i] != 0) std::printf("  %s%zu = %ld\n", letter, base + i, long(bank[from + i]));
}

template <typename Bits>
void bits(const char* label, const Bits& bank) {
    size_t set = 0;
    std::printf("%s:", label);
    // Bits are numbered from the lowest of each byte: number 10 is bit 2 of byte 1.
    for (size_t i = 0; i < bank.size() * 8; ++i)
        if ((bank[i / 8] >> (i % 8)) & 1) {
            // Only the first 64 numbers are printed, but counting goes on so that the total after
            // the dots is right.
            if (++set <= 64) std::printf(" %zu", i);
        }
    if (set > 64) std::printf(" ... (%zu set)", set);
    std::printf("\n");
}

void text(const char* label, const std::string& sjis) {
    if (!sjis.empty()) std::printf("  %s: \"%s\"\n", label, printableSjis(sjis).c_str());
}

template <size_t N>
void texts(const char* label, const std::array<std::string, N>& list) {
    for (size_t i = 0; i < N; ++i)
        if (!list[i].empty()) std::printf("  %s %zu: \"%s\"\n", label, i, printableSjis(list[i]).c_str());
}

// A file of the right size is dumped even when it is found invalid; the heading then carries the
// reason and the status is 1.
int dumpGlobal(const std::string& bytes) {
    std::string why;
    const bool valid = globalFileValid(bytes, &why);
    std::printf("global data file, %zu bytes, %s%s\n", bytes.size(), valid ? "checksum good" : "refused: ",
                valid ? "" : why.c_str());
    // Applying the data needs a file of exactly this size, so any other stops after the heading.
    if (bytes.size() != kGlobalFileSize) return 1;
    auto v = std::make_unique<VariableBanks>();
    GlobalExtras x;
    applyGlobalData(*v, x, bytes);
    std::printf("head bytes: %02x %02x %02x %02x\n", x.head[0], x.head[1], x.head[2], x.head[3]);
    bits("read flags", v->readFlags);
    bits("seen flags", v->seenFlags);
    bits("reserved flags", x.reservedFlags);
    bits("E", v->e);
    std::printf("settings and global bytes:\n");
    numbers("G", v->g);
    // Only the bytes from kGlobalByteBase on live in the global file. Passing it as the base too
    // keeps their real numbers; the slot dump lists those below it.
    numbers("B", v->b, kGlobalByteBase, kGlobalByteCount, kGlobalByteBase);
    return valid ? 0 : 1;
}

// The size pair must match the file's number of pixels. When it was worked out and not given, only
// the product is known to be true, so the heading shows that instead of a shape.
int dumpSlot(const std::string& bytes, int w, int h, bool sizeGiven) {
    std::string why;
    auto f = decodeSlotFile(bytes, w, h, &why);
    if (!f) {
        std::fprintf(stderr, "qnd: not a slot file of a %dx%d thumbnail: %s\n", w, h, why.c_str());
        return 1;
    }
    const SlotText& t = f->text;
    if (sizeGiven)
        std::printf("slot file, %zu bytes, thumbnail %dx%d\ntext block:\n", bytes.size(), w, h);
    else
        std::printf("slot file, %zu bytes, thumbnail of %d pixels\ntext block:\n", bytes.size(), w * h);
    text("summary", t.summary);
    text("script", t.script);
    texts("caller", t.callScripts);
    text("background", t.background);
    text("overlay", t.overlay);
    text("mask", t.mask);
    texts("sprite", t.sprites);
    text("name plate", t.namePlate);
    text("last voice", t.lastVoice);
    text("thumbnail picture", t.thumbnail);
    text("window lines", t.windowLines);
    texts("speaker name", t.speakerNames);
    text("loops", t.loops);
    texts("object", t.objects);
    text("face", t.face);
    text("window picture", t.windowPicture);
    text("speaker", t.speaker);
    text("voice", t.voice);
    text("background animation", t.backgroundAnimation);
    text("background voice", t.backgroundVoice);
    texts("symbol", t.symbols);
    texts("previous symbol", t.previousSymbols);
    std::printf("backlog: %zu entries, newest first\n", t.backlog.size());
    for (const SavedBacklogEntry& b : t.backlog)
        std::printf("  [%s | %s | %s] \"%s\"\n", printableSjis(b.sprites).c_str(), printableSjis(b.background).c_str(),
                    printableSjis(b.speakerVoice).c_str(), printableSjis(b.text).c_str());
    const auto& s = f->banks.s;
    std::printf("interpreter: call depth %d, block depth %d, position %d, line %d, window type %d, "
                "name plate %d, sprites %d, music %d\n",
                s[slotval::CallDepth], s[slotval::BlockDepth], s[slotval::Position], s[slotval::Line],
                s[slotval::WindowType], s[slotval::NamePlate], s[slotval::SpriteCount], s[slotval::Music]);
    // A state the loader refuses is still printed in full, and the status stays 0: the dump is
    // there to look at such files too.
    if (!checkSlotState(f->banks, &why)) std::printf("  refused on load: %s\n", why.c_str());
    std::printf("variables:\n");
    const SlotBanks& b = f->banks;
    numbers("V", b.v);
    numbers("B", b.b, 0, kGlobalByteBase);
    // The same bit order as in the flag lists above, but one line per set flag and no limit.
    for (size_t i = 0; i < b.f.size() * 8; ++i)
        if ((b.f[i / 8] >> (i % 8)) & 1) std::printf("  F%zu = 1\n", i);
    // One bank holds both sets: elements 0 to 999 are D, 1000 to 1999 are R, and each is numbered
    // from 0.
    numbers("D", b.dr, 0, 1000);
    numbers("R", b.dr, 1000, 1000);
    numbers("S", b.s);
    numbers("L", b.l);
    return 0;
}

// A thumbnail size that gives a slot file of this size (only the number of
// pixels matters for reading it; --thumb gives the real shape).
bool thumbFor(size_t size, int& w, int& h) {
    // What follows the fixed part is four bytes per pixel, so a shorter file or a remainder cannot
    // be a slot file.
    if (size < kSlotFixedSize || (size - kSlotFixedSize) % 4) return false;
    const size_t n = (size - kSlotFixedSize) / 4;
    // No pixels at all is accepted as a 0 x 0 thumbnail.
    if (n == 0) return w = h = 0, true;
    // Later divisors overwrite earlier ones, so the pair nearest to a square wins: 12 pixels go
    // through 12 x 1 and 6 x 2 to 4 x 3. If no pair fits the side limit, w keeps the caller's -1
    // and the result is false.
    for (size_t a = 1; a * a <= n; ++a)
        if (n % a == 0 && a <= size_t(kMaxThumbSide) && n / a <= size_t(kMaxThumbSide)) w = int(n / a), h = int(a);
    return w > 0;
}

} // namespace

// The loop skips the first word, which is checked after it together with the path. Of several
// paths the last one counts.
int cmdSave(const Args& args) {
    int w = -1, h = -1;
    std::string path;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--thumb" && i + 1 < args.size() && std::sscanf(args[i + 1].c_str(), "%dx%d", &w, &h) == 2) {
            ++i;
        } else {
            path = args[i];
        }
    }
    if (args.empty() || args[0] != "dump" || path.empty()) {
        std::fprintf(stderr, "usage: qnd save dump [--thumb WxH] FILE\n");
        return 2;
    }
    FileReadError why;
    // The cap is the size of a slot file with the largest thumbnail; anything longer is refused.
    auto bytes = readRegularFile(path, slotFileSize(kMaxThumbSide, kMaxThumbSide), PastCap::Refuse, &why);
    if (!bytes) {
        std::fprintf(stderr, "qnd: %s\n", printable(why.message).c_str());
        return 1;
    }
    // The exact size marks the global file, and this is tested before any thumbnail size is worked
    // out.
    if (bytes->size() == kGlobalFileSize) return dumpGlobal(*bytes);
    // w is still -1 here unless --thumb set it, so this must be read before thumbFor fills it in.
    const bool sizeGiven = w >= 0;
    if (!sizeGiven && !thumbFor(bytes->size(), w, h)) {
        std::fprintf(stderr, "qnd: %s: %zu bytes is neither a slot file nor the global data file\n",
                     printable(path).c_str(), bytes->size());
        return 1;
    }
    return dumpSlot(*bytes, w, h, sizeGiven);
}

} // namespace qnd
