// The byte layouts of the global data file and the slot files: what is
// written where, what a damaged file gives, the bounded text block and the
// summary wrapping.
#include <gtest/gtest.h>

#include <cstring>

#include "screens/save_files.h"
#include "screens/save_load.h"
#include "shell/fields.h"
#include "support/game_fixture.h"

namespace qarn {
namespace {

// Reads four bytes as a little-endian number: FE FF FF FF gives 0xFFFFFFFE, which is -2 as a
// signed value. The cast through uint8_t keeps bytes from 0x80 up from being sign-extended into
// the higher bits. The caller must make sure that four bytes are there.
uint32_t u32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= uint32_t(uint8_t(s[at + size_t(k)])) << (8 * k);
    return v;
}

// The offsets follow from the block sizes: 4 head bytes, the read flags up to 65540, 2048 bytes of
// seen flags, 512 reserved bytes from 67588, 125 bytes of E bits from 68100 and 100 four-byte G
// values from 68225. The checksum stands at 68625, and the bytes from B20000 on follow it.
TEST(GlobalDataFile, LayoutChecksumAndTheBlocksOfMemory) {
    auto v = std::make_unique<VariableBanks>();
    GlobalExtras x;
    x.head = {1, 2, 3, 4};
    x.reservedFlags[5] = 0x40;
    v->readFlags[0] = 0x81;
    v->seenFlags[2047] = 0x80;
    // Flags are packed eight to a byte: byte 124, bit 7 is 124 * 8 + 7 = 999.
    v->e[124] = 0x80; // E999
    v->g[99] = -2;
    v->b[20000] = 7;
    v->b[29999] = 9;
    v->b[19999] = 5; // per game: not global
    const std::string f = encodeGlobalData(*v, x, "", true);
    ASSERT_EQ(f.size(), kGlobalFileSize);
    EXPECT_EQ(f.substr(0, 4), std::string("\1\2\3\4", 4));
    EXPECT_EQ(uint8_t(f[4]), 0x81);
    EXPECT_EQ(uint8_t(f[65540 + 2047]), 0x80);
    EXPECT_EQ(uint8_t(f[67588 + 5]), 0x40);
    EXPECT_EQ(uint8_t(f[68100 + 124]), 0x80);
    EXPECT_EQ(u32(f, 68225 + 4 * 99), 0xFFFFFFFEu);
    // The checksum covers everything in front of itself, the head bytes included, and starts from
    // 0.
    EXPECT_EQ(u32(f, 68625), crcUpdate(reinterpret_cast<const uint8_t*>(f.data()), 68625, 0));
    EXPECT_EQ(uint8_t(f[68629]), 7);
    EXPECT_EQ(uint8_t(f[78628]), 9);
    EXPECT_TRUE(globalFileValid(f));

    // Read back into empty banks.
    auto w = std::make_unique<VariableBanks>();
    GlobalExtras y;
    applyGlobalData(*w, y, f);
    EXPECT_EQ(w->readFlags, v->readFlags);
    EXPECT_EQ(w->g, v->g);
    EXPECT_EQ(w->b[20000], 7);
    // B19999 was 5 when the file was written, but the file does not hold it, so the empty bank
    // keeps its 0.
    EXPECT_EQ(w->b[19999], 0);
    EXPECT_EQ(y.head, x.head);
    EXPECT_EQ(y.reservedFlags, x.reservedFlags);

    // ORed into the file (a save) or written exactly (a rewrite); the head
    // bytes of the file on disk are kept as found.
    w->readFlags[0] = 0x02;
    GlobalExtras other;
    other.head = {9, 9, 9, 9};
    // The third argument is the file as it stands on disk. The flags in it are 0x81 and those in
    // memory 0x02, so merging gives 0x83, while the exact form below gives 0x02.
    const std::string ored = encodeGlobalData(*w, other, f, true);
    EXPECT_EQ(uint8_t(ored[4]), 0x83);
    EXPECT_EQ(ored.substr(0, 4), f.substr(0, 4));
    const std::string exact = encodeGlobalData(*w, other, f, false);
    EXPECT_EQ(uint8_t(exact[4]), 0x02);
    EXPECT_TRUE(globalFileValid(ored) && globalFileValid(exact));
}

TEST(GlobalDataFile, DamagedFilesAreRefused) {
    auto v = std::make_unique<VariableBanks>();
    const std::string good = encodeGlobalData(*v, {}, "", true);
    std::string badCrc = good;
    // Byte 100 lies among the read flags and so within the checksummed part.
    badCrc[100] ^= 1;
    std::string outsideCrc = good;
    outsideCrc[kGlobalBytes] ^= 1; // B20000+ lies outside the checksum
    const struct {
        const char* what;
        std::string bytes;
        bool valid;
    } cases[] = {
        {"good", good, true},
        {"bad checksum", badCrc, false},
        {"global bytes changed", outsideCrc, true},
        {"cut", good.substr(0, good.size() - 1), false},
        {"longer", good + "x", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(globalFileValid(c.bytes, &why), c.valid) << c.what;
        // The reason is filled in for refused files only.
        EXPECT_EQ(why.empty(), c.valid) << c.what;
    }
}

// Puts short, mostly different texts into scattered places and leaves the rest empty, so that a
// string written or read one place off shows up as a mismatch in the round trip.
SlotText sampleText() {
    SlotText t;
    t.summary = "2026/12/19 06:30:00\nTitle";
    t.script = "NIGHT";
    t.callScripts[0] = "STITLE";
    t.background = "BG01";
    t.overlay = "OV";
    t.sprites[0] = "A";
    t.sprites[39] = "Z";
    t.windowLines = "line one\nline two";
    t.speakerNames[5] = "T";
    t.loops = "R1.R2.......";
    t.objects[31] = "OB";
    t.face = "F1";
    t.speaker = "S";
    t.voice = "V1";
    t.symbols[4] = "M";
    t.previousSymbols[0] = "P";
    for (int i = 0; i < 3; ++i) t.backlog.push_back({"SP", "BG", "name,voice", "text " + std::to_string(i)});
    return t;
}

TEST(SlotTextBlock, RoundTripInFileOrder) {
    const SlotText t = sampleText();
    const std::string block = encodeTextBlock(t);
    ASSERT_EQ(block.size(), kTextBlockSize);
    // The block opens with the backlog count in two bytes, low byte first. The strings follow from
    // offset 2, each closed by a zero byte, with the summary first and the script name second.
    EXPECT_EQ(uint8_t(block[0]), 3);
    EXPECT_EQ(block.substr(2, t.summary.size() + 1), t.summary + '\0');
    EXPECT_EQ(block.substr(2 + t.summary.size() + 1, 6), std::string("NIGHT\0", 6));
    auto back = decodeTextBlock(block);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, t);
    EXPECT_EQ(slotSummaryOf(block), t.summary);
}

TEST(SlotTextBlock, TheBacklogKeepsTheNewestEntriesThatFit) {
    SlotText t;
    // 40 entries of 1000 bytes: only the newest that fit in 32767 bytes.
    for (int i = 0; i < 40; ++i) t.backlog.push_back({"", "", "", std::string(996, char('a' + i % 26))});
    const std::string block = encodeTextBlock(t);
    auto back = decodeTextBlock(block);
    ASSERT_TRUE(back);
    const size_t fixed = 2 + 114; // the count and 114 empty strings
    // (32767 - 116) / 1000 gives 32 entries.
    const size_t fit = (32767 - fixed) / 1000;
    EXPECT_EQ(back->backlog.size(), fit);
    EXPECT_EQ(uint8_t(block[0]) | uint8_t(block[1]) << 8, int(fit));
    // The newest entry stands at the front of the list, so the oldest ones at the back are the
    // ones dropped.
    EXPECT_EQ(back->backlog.front().text, t.backlog.front().text);
    // Nothing of the entry that did not fit is written.
    EXPECT_EQ(block.find_first_not_of('\0', fixed + fit * 1000), std::string::npos);
}

TEST(SlotTextBlock, OverlongTextsAreCutAndTheBlockStillReads) {
    SlotText t;
    t.windowLines = std::string(40000, 'x');
    t.background = "BG";
    t.face = "FACE";
    auto back = decodeTextBlock(encodeTextBlock(t));
    ASSERT_TRUE(back);
    // The cut has to leave room for the closing zero bytes and for the strings that come later, or
    // the block could not be read back.
    EXPECT_LT(back->windowLines.size(), kTextBlockSize);
    EXPECT_EQ(back->background, "BG");
    EXPECT_EQ(back->face, "FACE"); // the strings after the cut one are all there
    // A double-byte character is never cut in two.
    t.windowLines.clear();
    for (int i = 0; i < 20000; ++i) t.windowLines += "\x82\xa0";
    back = decodeTextBlock(encodeTextBlock(t));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->windowLines.size() % 2, 0u);
}

TEST(SlotTextBlock, DamagedBlocksAreRefusedOrCutShort) {
    // Without a single zero byte no string ever ends, so the block is refused although its size is
    // right.
    std::string noEnd(kTextBlockSize, 'x');
    std::string why;
    EXPECT_FALSE(decodeTextBlock(noEnd, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(decodeTextBlock("short"));
    // A backlog count past what is there: the entries that are whole.
    std::string block = encodeTextBlock(sampleText());
    block[0] = char(0xFF);
    // The count now claims 65535 entries. The reader must stop at the end of the block and still
    // deliver the three real ones.
    block[1] = char(0xFF);
    auto back = decodeTextBlock(block);
    ASSERT_TRUE(back);
    EXPECT_GE(back->backlog.size(), 3u);
    // The last string of the block running to its end.
    std::string tail = encodeTextBlock(sampleText());
    std::memset(tail.data() + 200, 'y', kTextBlockSize - 200);
    back = decodeTextBlock(tail);
    // Two outcomes pass: the block is refused, or it is read with no more entries than were
    // written.
    EXPECT_FALSE(back && back->backlog.size() > 3);
}

TEST(SlotFileLayout, SizeBlocksAndTheRepeatedHalf) {
    EXPECT_EQ(slotFileSize(0, 0), 100018u);
    // Each thumbnail pixel takes four bytes: 160 * 120 * 4 adds 76800 to the fixed part.
    EXPECT_EQ(slotFileSize(160, 120), 100018u + 4 * 160 * 120);
    EXPECT_EQ(slotFileSize(-5, 10), 100018u); // clamped, never negative
    auto b = std::make_unique<SlotBanks>();
    b->v[0] = -2;
    b->b[29999] = 3;
    b->f[1249] = 0x80;
    b->dr[0] = 11;   // D0
    b->dr[1000] = 12; // R0
    b->l[999] = -1;
    b->s[0] = 0x01020304;
    b->s[999] = -7;
    const std::vector<uint32_t> thumb(4 * 3, 0x80FF0000u);
    const std::string f = encodeSlotFile(sampleText(), thumb, 4, 3, *b);
    ASSERT_EQ(f.size(), slotFileSize(4, 3));
    // The variable banks start after the text block and the 12 thumbnail pixels.
    const size_t banks = kTextBlockSize + 4 * 12;
    EXPECT_EQ(u32(f, kTextBlockSize), 0x80FF0000u);
    EXPECT_EQ(uint8_t(f[banks]), 0xFE);
    // V takes 20000 bytes and B the next 30000. F fills the 1250 bytes up to 51250, where D
    // starts; R follows 4000 bytes later, after 1000 four-byte values.
    EXPECT_EQ(uint8_t(f[banks + 20000 + 29999]), 3);
    EXPECT_EQ(u32(f, banks + 51250), 11u);
    EXPECT_EQ(u32(f, banks + 55250), 12u);
    // S starts 4000 bytes after L. The second half of that stretch is a copy of the first 2000
    // bytes of S.
    const size_t l = banks + 59250, s = l + 4000;
    EXPECT_EQ(f.substr(l + 2000, 2000), f.substr(s, 2000));
    EXPECT_EQ(u32(f, s), 0x01020304u);
    auto back = decodeSlotFile(f, 4, 3);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->banks.v, b->v);
    EXPECT_EQ(back->banks.b, b->b);
    EXPECT_EQ(back->banks.f, b->f);
    EXPECT_EQ(back->banks.dr, b->dr);
    EXPECT_EQ(back->banks.l, b->l);
    EXPECT_EQ(back->banks.s, b->s);
    EXPECT_EQ(back->thumbnail, thumb);
    EXPECT_EQ(back->text, sampleText());
    std::string why;
    EXPECT_FALSE(decodeSlotFile(f.substr(0, f.size() - 1), 4, 3, &why));
    EXPECT_NE(why.find("size"), std::string::npos);
    // The size depends on the thumbnail: 5 x 3 needs 60 bytes for pixels where this file has 48,
    // so the size alone gives it away.
    EXPECT_FALSE(decodeSlotFile(f, 5, 3)); // a file of another thumbnail size
}

TEST(SlotFileLayout, LoadingKeepsS6AndTheGlobalBytes) {
    auto slot = std::make_unique<SlotBanks>();
    slot->s[6] = 1;
    slot->b[20000] = 9;
    slot->b[100] = 4;
    auto v = std::make_unique<VariableBanks>();
    v->s[6] = 0;
    v->b[20000] = 2;
    // Loading a slot must not bring back old values of what is shared between games: S6 and the
    // bytes from B20000 on keep what memory holds, while B100 comes from the slot.
    slotToBanks(*slot, *v);
    EXPECT_EQ(v->s[6], 0);
    EXPECT_EQ(v->b[20000], 2);
    EXPECT_EQ(v->b[100], 4);
}

// These values are used as positions and depths after a load, so the cases stand on both sides of
// each limit: a call depth of 10 passes and 11 does not, a position must stay below 60000. For
// some fields -1 is valid, as for the window type and the block ends.
TEST(SlotState, EveryRestoredIndexIsChecked) {
    const struct {
        int index;
        int32_t value;
        bool ok;
    } cases[] = {
        {slotval::CallDepth, 10, true},      {slotval::CallDepth, 11, false},
        {slotval::CallDepth, -1, false},     {slotval::BlockDepth, 100, true},
        {slotval::BlockDepth, 101, false},   {slotval::Position, 59999, true},
        {slotval::Position, 60000, false},   {slotval::Position, -1, false},
        {slotval::WindowType, -1, true},     {slotval::WindowType, 3, false},
        {slotval::SpriteCount, -1, true},    {slotval::SpriteCount, 5, true},
        {slotval::SpriteCount, 6, false},    {slotval::SpriteCount, -2, false},
        {slotval::CallReturns + 9, -1, false}, {slotval::CallBlockDepths + 3, 1000, false},
        {slotval::BlockEnds + 2, -1, true},  {slotval::BlockEnds + 2, -2, false},
        {slotval::Line, -5, false},
    };
    for (const auto& c : cases) {
        auto b = std::make_unique<SlotBanks>();
        // The block ends get the accepted value -1 first. The tested value is written afterwards,
        // since it may itself be one of them.
        for (int i = 0; i < 10; ++i) b->s[size_t(slotval::BlockEnds + i)] = -1;
        b->s[size_t(c.index)] = c.value;
        std::string why;
        EXPECT_EQ(checkSlotState(*b, &why), c.ok) << "S" << c.index << " = " << c.value;
        EXPECT_EQ(why.empty(), c.ok);
    }
}

// The expected lengths fit a line that ends once it holds wrap - 1 = 19 bytes. Nineteen single
// bytes fill it; with pairs, 18 bytes are still too few, so a tenth pair makes 20. In the mixed
// text one byte and nine pairs give exactly 19, then come 20 and the remaining 12.
TEST(SlotSummary, WrappingByBytesAndMarks) {
    const std::string dbcs = [] {
        std::string s;
        for (int i = 0; i < 25; ++i) s += "\x82\xa0"; // あ
        return s;
    }();
    const struct {
        const char* what;
        std::string text;
        int wrap;
        std::vector<size_t> lengths; // of the non-empty lines
    } cases[] = {
        {"ASCII: 19 a line", std::string(45, 'a'), 20, {19, 19, 7}},
        {"double-byte: 10 a line", dbcs, 20, {20, 20, 10}},
        {"short texts are not cut", std::string(20, 'a'), 20, {20}},
        {"no wrapping", std::string(45, 'a'), 0, {45}},
        {"\\N breaks", "ab\\Ncd\\Ne", 20, {2, 2, 1}},
        {"mixed: never half a character", "a" + dbcs, 20, {19, 20, 12}},
    };
    for (const auto& c : cases) {
        const auto lines = wrapSummary(c.text, c.wrap);
        // Ten lines come back in each case, the unused ones empty.
        EXPECT_EQ(lines.size(), 10u) << c.what;
        std::vector<size_t> got;
        std::string joined;
        for (const auto& l : lines)
            if (!l.empty()) got.push_back(l.size()), joined += l;
        EXPECT_EQ(got, c.lengths) << c.what;
        // Wrapping loses no byte, so the joined lines give the text again. The \N marks are taken
        // out, which is why texts with them are left aside.
        if (c.text.find("\\N") == std::string::npos) {
            EXPECT_EQ(joined, c.text) << c.what;
        }
    }
}

// The last argument is the number of fraction bits of the step. From 4 columns to 2 with 8 bits
// the step is 4 * 256 / 2 = 512, so the second pixel comes from column 512 >> 8 = 2, which holds
// 3.
TEST(Thumbnail, NearestNeighbourWithFractionalSteps) {
    // A 4 x 2 source scaled to 2 x 1 takes pixels (0, 0) and (2, 0).
    const uint32_t src[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(scaleThumbnail(src, 4, 2, 4, 2, 1, 8), (std::vector<uint32_t>{1, 3}));
    EXPECT_EQ(scaleThumbnail(src, 4, 2, 4, 4, 2, 4), (std::vector<uint32_t>(src, src + 8)));
    // 3 source columns onto 2 with 4 bits: step 24, columns 0 and 1.
    EXPECT_EQ(scaleThumbnail(src, 3, 1, 4, 2, 1, 4), (std::vector<uint32_t>{1, 2}));
    EXPECT_TRUE(scaleThumbnail(src, 4, 2, 4, 0, 5, 8).empty()); // no division by a zero size
}

} // namespace
} // namespace qarn
