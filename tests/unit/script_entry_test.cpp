/*
 * Checks how a compiled script gets from an archive entry into a ScriptSlot, and how damaged
 * entries or a wrong key show up. Entries are built in memory with compiledScript, then either
 * decoded directly or packed into archives in a temporary folder; the archives are written first,
 * then mounted, then searched by loadScriptEntry. An entry is a 16-byte header followed by code,
 * label positions, strings and label names, and scrambling changes only what follows the header.
 * The last case covers the message bases given to a list of scripts.
 */
#include <gtest/gtest.h>

#include "resources/script_entry.h"
#include "resources/script_scramble.h"
#include "support/game_fixture.h"

namespace qarn {
namespace {

using test::archive;
using test::compiledScript;
using test::TempDir;
using test::writeFile;

// Takes the entry by value, so the good entry passed in stays intact for the next case. The fields
// overwritten here are the code length at 4, the string count at 8 and the label count at 10.
std::string withHeader(std::string entry, size_t at, uint32_t value, int width) {
    if (width == 4) writeU32(entry, at, value);
    else writeU16(entry, at, value);
    return entry;
}

TEST(ScriptEntry, DecodesCodeLabelsAndStrings) {
    // The explicit length is needed because the code holds zero bytes, at which a plain literal
    // would end.
    std::string code("\x00\x00\x01\x03\x01\x00\x03\x07\x00", 9);
    std::string entry = compiledScript(code, {"ONE", "TWO"}, {{"TOP", 0}, {"NEXT", 4}});
    ScriptSlot slot;
    ASSERT_TRUE(decodeScriptEntry(entry, slot));
    EXPECT_EQ(slot.codeLength, 9);
    // The buffer has its full size however short the script is; codeLength tells how much of it is
    // script.
    ASSERT_EQ(slot.code.size(), kCodeBufferSize);
    EXPECT_EQ(std::string(slot.code.begin(), slot.code.begin() + 9), code);
    EXPECT_EQ(slot.strings, (std::vector<std::string>{"ONE", "TWO"}));
    EXPECT_EQ(slot.labelNames, (std::vector<std::string>{"TOP", "NEXT"}));
    EXPECT_EQ(slot.labelOffsets[1], 4);
}

TEST(ScriptEntry, EntryWithoutStringsLoadsEmptyLists) {
    ScriptSlot slot;
    slot.strings = {"old"};
    std::string entry = compiledScript(std::string("\x00\x00\x01\x03\x00", 5), {}, {{"L", 0}});
    entry.resize(16 + 5 + 2 + 2); // code, one position and its name only
    ASSERT_TRUE(decodeScriptEntry(entry, slot));
    EXPECT_TRUE(slot.strings.empty());
    EXPECT_EQ(slot.labelNames, std::vector<std::string>{"L"});
}

struct BadEntry {
    const char* what;
    std::string bytes;
};

// The good entry has 26 bytes: 16 of header, 4 of code, 2 for the label position, then "S" and "L"
// with their terminators. Cutting 3 bytes therefore takes the terminator of "S", cutting 1 that of
// "L". A label must point inside the code, so position 2 is fine in 4 bytes of code and refused in
// 2.
TEST(ScriptEntry, HostileEntriesAreRefusedAndLeaveTheSlot) {
    const std::string good = compiledScript("\x01\x02\x03\x04", {"S"}, {{"L", 2}});
    std::vector<std::pair<std::string, uint16_t>> tooMany;
    for (int i = 0; i < 257; ++i) tooMany.push_back({"L", 0});
    const std::vector<BadEntry> cases = {
        {"shorter than the header", good.substr(0, 15)},
        {"negative code length", withHeader(good, 4, 0xFFFFFFFF, 4)},
        {"code longer than the buffer", withHeader(good, 4, 60001, 4)},
        {"code longer than the entry", withHeader(good, 4, 400, 4)},
        {"more than 256 labels", compiledScript(std::string(10, '\0'), {}, tooMany)},
        {"label table past the end", withHeader(good, 10, 40, 2)},
        {"label position outside the code", compiledScript("\x01\x02", {}, {{"L", 2}})},
        {"string without a terminator", good.substr(0, good.size() - 3)},
        {"more strings than present", withHeader(good, 8, 5, 2)},
        {"label name without a terminator", good.substr(0, good.size() - 1)},
    };
    for (const auto& c : cases) {
        ScriptSlot slot;
        slot.strings = {"KEEP"};
        EXPECT_FALSE(decodeScriptEntry(c.bytes, slot)) << c.what;
        EXPECT_EQ(slot.strings, std::vector<std::string>{"KEEP"}) << c.what;
        EXPECT_EQ(slot.codeLength, 0) << c.what;
    }
}

// The 40 code bytes exceed the key's 19, so the key has to repeat. Its index counts from the start
// of the entry, header included, which is why the first scrambled byte uses key byte 16 and not 0.
TEST(ScriptScramble, LeavesTheHeaderAndRoundTrips) {
    std::string entry = compiledScript(std::string(40, '\x05'));
    std::string scrambled = entry;
    scrambleEntry(scrambled, kDefaultScriptKey);
    EXPECT_EQ(scrambled.substr(0, 16), entry.substr(0, 16));
    EXPECT_NE(scrambled, entry);
    // Byte 16 + i gets key byte (16 + i) mod 19 added when unscrambled.
    EXPECT_EQ(static_cast<unsigned char>(scrambled[16] + kDefaultScriptKey[16 % 19]), 0x05);
    unscrambleEntry(scrambled, kDefaultScriptKey);
    EXPECT_EQ(scrambled, entry);
}

// Declaration order matters: folder is built from dir.path(), so dir has to be constructed first.
struct SearchGame {
    TempDir dir;
    GameFolder folder{dir.path()};
    ArchiveSet set;
};

// The string names the archive the script is put in, so that a load reveals where it was found.
// The line count matters only to the message bases.
std::string scriptWithString(const std::string& s, uint16_t lines = 1) {
    return compiledScript(std::string(1, '\0'), {s}, {}, lines);
}

// "a" is in the append archive and in qn_scr, and the append archive wins. "B" is in both script
// archives; the higher slot wins and brings its base of 77. "pic" is only a picture in the append
// archive, so it is passed over and the script in qn_scr is found. Names match without regard to
// case.
TEST(ScriptEntry, SearchOrderAppendFirstThenScriptSlotsDownwards) {
    SearchGame g;
    writeFile(g.dir / "qn_scr.qnd", archive(ArchiveFamily::Script,
                                            {{"A", scriptWithString("scr0")}, {"B", scriptWithString("scr0")},
                                             {"PIC", scriptWithString("scr0")}}));
    writeFile(g.dir / "qn_scr2.qnd", archive(ArchiveFamily::Script, {{"b", scriptWithString("scr1"), 0, 77}}));
    writeFile(g.dir / "qn_apnd3.qnd",
              archive(ArchiveFamily::Append, {{"a", scriptWithString("append"), EntryScript, 5},
                                              {"PIC", scriptWithString("append"), EntryPicture}}));
    ASSERT_EQ(mountArchives(g.set, g.folder, ""), 0);
    struct Case {
        const char* name;
        const char* from;
        int32_t base;
    } cases[] = {{"a", "append", 5}, {"B", "scr1", 77}, {"pic", "scr0", 0}};
    for (const auto& c : cases) {
        ScriptSlot slot;
        ASSERT_EQ(loadScriptEntry(g.set, kDefaultScriptKey, c.name, slot), 0) << c.name;
        EXPECT_EQ(slot.strings, std::vector<std::string>{c.from}) << c.name;
        EXPECT_EQ(slot.messageBase, c.base) << c.name;
    }
    ScriptSlot slot;
    EXPECT_EQ(loadScriptEntry(g.set, kDefaultScriptKey, "MISSING", slot), 1);
}

TEST(ScriptEntry, AnotherKeyCannotReadTheScripts) {
    SearchGame g;
    writeFile(g.dir / "qn_scr.qnd",
              archive(ArchiveFamily::Script, {{"A", scriptWithString("text")}}, "another-key"));
    ASSERT_EQ(mountArchives(g.set, g.folder, ""), 0);
    ScriptSlot slot;
    EXPECT_EQ(loadScriptEntry(g.set, "another-key", "A", slot), 0);
    EXPECT_EQ(slot.strings, std::vector<std::string>{"text"});
    ScriptSlot other;
    // With the wrong key the load may fail or may yield other data that still decodes. Both are
    // accepted, as long as the real text does not come out.
    bool wrongKeyGaveSameText =
        loadScriptEntry(g.set, kDefaultScriptKey, "A", other) == 0 && other.strings == slot.strings;
    EXPECT_FALSE(wrongKeyGaveSameText);
}

TEST(ScriptEntry, AWrongKeyIsTold) {
    SearchGame g;
    writeFile(g.dir / "qn_scr.qnd",
              archive(ArchiveFamily::Script,
                      {{"A", scriptWithString("text")}, {"TINY", test::tinyStartScript()}}, "another-key"));
    ASSERT_EQ(mountArchives(g.set, g.folder, ""), 0);
    for (const char* name : {"A", "TINY"}) {
        EXPECT_FALSE(scriptKeyLooksWrong(g.set, "another-key", name)) << name;
        // Even a script without strings, which a wrong key would still let
        // load, shows it: its code no longer ends in the end byte.
        EXPECT_TRUE(scriptKeyLooksWrong(g.set, kDefaultScriptKey, name)) << name;
        EXPECT_TRUE(scriptKeyLooksWrong(g.set, "WRONG", name)) << name;
    }
    EXPECT_FALSE(scriptKeyLooksWrong(g.set, "WRONG", "MISSING"));
    // The check on plain entries.
    EXPECT_TRUE(looksLikeCompiledScript(test::tinyStartScript()));
    EXPECT_TRUE(looksLikeCompiledScript(scriptWithString("text")));
    // This code ends in 1 instead of the end byte 0. The two cases after the next have no last
    // code byte to look at: the code is empty, or the entry is shorter than its header.
    std::string noEnd = compiledScript(std::string("\x00\x00\x01\x03\x01", 5));
    EXPECT_FALSE(looksLikeCompiledScript(noEnd));
    EXPECT_FALSE(looksLikeCompiledScript(compiledScript("")));
    EXPECT_FALSE(looksLikeCompiledScript(std::string(15, '\0')));
}

// The list is sorted by name in place, and each base is the sum of the line counts before it:
// ALPHA 0, MID 10, ZED 10 + 3 = 13. A change in one script's line count thus shifts the bases of
// those after it.
TEST(ScriptEntry, MessageBasesFollowNameOrderAndLineCounts) {
    std::vector<PackEntry> scripts = {{"ZED", scriptWithString("z", 7)},
                                      {"ALPHA", scriptWithString("a", 10)},
                                      {"MID", scriptWithString("m", 3)}};
    assignMessageBases(scripts);
    ASSERT_EQ(scripts[0].name, "ALPHA");
    EXPECT_EQ(scripts[0].messageBase, 0);
    EXPECT_EQ(scripts[1].name, "MID");
    EXPECT_EQ(scripts[1].messageBase, 10);
    EXPECT_EQ(scripts[2].messageBase, 13);
}

} // namespace
} // namespace qarn
