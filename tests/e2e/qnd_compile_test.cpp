// qnd compile and qnd disasm on the script corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "script/compiled_file.h"
#include "script/script_disassembler.h"
#include "script/script_source.h"
#include "support/game_fixture.h"
#include "support/run_process.h"

namespace qarn {
namespace {

namespace fs = std::filesystem;

// Runs qnd compile and qnd disasm on a temporary copy of the script corpus and checks exit codes,
// messages and the files written beside the sources. Tests add sources of their own, mostly in a
// subfolder so that the corpus does not take part. The exit codes tell outcomes apart: 0 with or
// without warnings, 1 when a script has errors, 2 when the arguments themselves are refused. The
// folder is removed after each test.
class QndCompile : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qarn-qnd-compile-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        fs::copy(fs::path(QARN_SOURCE_DIR) / "tests/data/scripts", dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Binary mode keeps line ends and Shift-JIS bytes exactly as the test spells them.
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    fs::path dir;
};

TEST_F(QndCompile, ReportsErrorsButWritesEveryFileAndListsItBack) {
    auto r = test::runProcess(QND_BIN, {"compile", "--utf8", dir.string()});
    // Errors in the corpus give exit code 1, yet the loop below finds a compiled file for every
    // script it names.
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("OPENING(27):(COMPILE) Syntax: FOO 1\n"), std::string::npos) << r.err;
    for (const char* name : {"opening", "choices", "defs", "dict"}) {
        fs::path cmp = dir / (std::string(name) + ".CMP");
        ASSERT_TRUE(fs::exists(cmp)) << cmp;
        auto bytes = readWholeFile(cmp.string());
        ASSERT_TRUE(bytes.has_value());
        auto listing = test::runProcess(QND_BIN, {"disasm", cmp.string()});
        EXPECT_EQ(listing.exitCode, 0) << listing.err;
        // The round trip: the listing is assembled and serialized again and must give the compiled
        // file's bytes, so a listing that lost anything the file holds would fail here.
        auto back = assembleScript(listing.out);
        ASSERT_TRUE(back.has_value()) << listing.out;
        auto again = serializeCompiledScript(*back);
        EXPECT_EQ(std::string(again.begin(), again.end()), *bytes) << name;
    }
    auto quiet = test::runProcess(QND_BIN, {"compile", "--utf8", (dir / "choices.S").string()});
    EXPECT_EQ(quiet.exitCode, 0) << "up to date: nothing compiled, nothing reported";
    // --force compiles the file although it is up to date; exit code 0 shows that the errors of
    // the first run came from other scripts of the folder.
    auto forced = test::runProcess(QND_BIN, {"compile", "--utf8", "--force", (dir / "choices.S").string()});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
}

TEST_F(QndCompile, Utf8RefusesCharactersCp932CannotHold) {
    // The emoji stands on the second line, so the expected "(2)" shows that lines are counted and
    // not just the file named.
    write("emoji.S", "fine\n\xF0\x9F\x98\x80 smile\n");
    auto r = test::runProcess(QND_BIN, {"compile", "--utf8", (dir / "emoji.S").string()});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("emoji.S(2)"), std::string::npos) << r.err;
    // Unlike a script error, which still leaves a compiled file, text that cannot be converted
    // leaves none.
    EXPECT_FALSE(fs::exists(dir / "emoji.CMP"));
}

TEST_F(QndCompile, ReadsCp932ByDefaultAndPrintsMessagesAsUtf8) {
    // ":A" twice in Shift-JIS; the report is shown in UTF-8.
    write("twice.S", ":\x83\x65\r\n:\x83\x65\r\n");
    auto r = test::runProcess(QND_BIN, {"compile", "--text-wait", "1", (dir / "twice.S").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("TWICE(2):(COMPILE) 重複定義テ"), std::string::npos) << r.err;
    auto listing = test::runProcess(QND_BIN, {"disasm", (dir / "twice.CMP").string()});
    EXPECT_NE(listing.out.find("label 0 \"テ\""), std::string::npos) << listing.out;
    // Given a source where a compiled file belongs, disasm must report failure and not list
    // nonsense.
    auto bad = test::runProcess(QND_BIN, {"disasm", (dir / "twice.S").string()});
    EXPECT_EQ(bad.exitCode, 1);
}


TEST_F(QndCompile, AFolderGivesOnlyItsScriptSources) {
    fs::path mixed = dir / "mixed";
    fs::create_directories(mixed);
    // c.c, d.h and e.a also have one-letter extensions, so a check of the length alone would let
    // them through; a small .s counts as a script.
    for (const char* name : {"a.S", "b.s", "c.c", "d.h", "e.a", "noext"})
        std::ofstream(mixed / name, std::ios::binary) << "@end\n";
    auto r = test::runProcess(QND_BIN, {"compile", mixed.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> made;
    for (const auto& e : fs::directory_iterator(mixed))
        if (e.path().extension() == ".CMP") made.push_back(e.path().filename().string());
    // The directory lists its files in no fixed order, so they are sorted before the comparison.
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::string>{"a.CMP", "b.CMP"}));
}

TEST_F(QndCompile, TwoSourcesOfOneScriptAndNamesWithoutTheExtensionAreRefused) {
    fs::path both = dir / "both";
    fs::create_directories(both);
    std::ofstream(both / "a.S") << "@end\n";
    // Both files would compile to a.CMP. The case needs a file system that tells capitals from
    // small letters; elsewhere the two names are one file.
    std::ofstream(both / "a.s") << "@end\n";
    std::ofstream(dir / "noext") << "@end\n";
    auto clash = test::runProcess(QND_BIN, {"compile", both.string()});
    EXPECT_EQ(clash.exitCode, 2);
    // a.S is expected first whatever order the directory lists the two in.
    EXPECT_NE(clash.err.find("a.S and " + (both / "a.s").string() + " are the same script A"), std::string::npos)
        << clash.err;
    EXPECT_FALSE(fs::exists(both / "a.CMP"));
    auto noext = test::runProcess(QND_BIN, {"compile", (dir / "noext").string()});
    EXPECT_EQ(noext.exitCode, 2);
    EXPECT_NE(noext.err.find("a script source is a .S file"), std::string::npos) << noext.err;
    // "noexCMP" is the name that comes from replacing the last letter without checking that an
    // extension is there.
    EXPECT_FALSE(fs::exists(dir / "noexCMP"));
}

struct WarningCase {
    const char* source; // bytes of w.S
    const char* def;    // bytes of _DEF.S beside it
    const char* warning; // expected in standard error; "" for none
};

// QndCompile is already a gtest fixture, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class QndCompileWarning : public QndCompile, public ::testing::WithParamInterface<WarningCase> {};

TEST_P(QndCompileWarning, WarnsWithoutFailing) {
    const WarningCase& c = GetParam();
    // In a folder of its own, w.S has only this case's _DEF.S beside it.
    fs::path folder = dir / "w";
    fs::create_directories(folder);
    std::ofstream(folder / "w.S", std::ios::binary) << c.source;
    std::ofstream(folder / "_DEF.S", std::ios::binary) << c.def;
    auto r = test::runProcess(QND_BIN, {"compile", (folder / "w.S").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // A case without a warning demands empty error output, so any stray message fails it; the
    // others need only contain the expected text.
    if (*c.warning) EXPECT_NE(r.err.find(c.warning), std::string::npos) << r.err;
    else EXPECT_EQ(r.err, "");
    EXPECT_TRUE(fs::exists(folder / "w.CMP"));
}

// Most warnings have a harmless neighbour that must stay silent: "(V2 + 1) * 3" stops at the
// bracket and loses "*3", while "(V2 + 1)" alone is complete. The same Japanese word warns in
// UTF-8 and passes in Shift-JIS. In "ab\x81\x20" the byte 0x81 opens a two-byte character that
// 0x20 cannot finish, and after "ab" it stands at column 3.
INSTANTIATE_TEST_SUITE_P(Table, QndCompileWarning, ::testing::Values(
    WarningCase{"!V1 = (V2 + 1) * 3\n", "", "W(1):(WARNING) the expression ends at \")\"; \"*3\" after it is not compiled"},
    WarningCase{"@IF (V1 = 2) x @JMP A\n:A\n", "", "W(1):(WARNING) the expression ends at \")\"; \"X\""},
    WarningCase{"!V1 = (V2 + 1)\n@IF (V1 = 2) @JMP A\n:A\n", "", ""},
    WarningCase{"!F3 = 2\n", "", "W(1):(WARNING) the value 2 does not fit a one-bit variable"},
    WarningCase{"ok\nab\x81\x20\n", "", "W(2):(WARNING) byte 0x81 at column 3 is not valid Shift-JIS"},
    WarningCase{"\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\n", "", "W(1):(WARNING) the file looks like UTF-8"},
    WarningCase{"\xEF\xBB\xBFhello\n", "", "the file looks like UTF-8"},
    WarningCase{"\x83\x65\x83\x58\x83\x67\n", "", ""},
    WarningCase{"WHO\n", "#WHO Taro\n#X y\n", "_DEF(1):(WARNING) the first line of the macro file is never read"},
    WarningCase{"WHO\n", "; macros\n#WHO Taro\n", ""}));

TEST_F(QndCompile, RecompilesWhenTheMacrosOrModesChange) {
    fs::path folder = dir / "stamp";
    fs::create_directories(folder);
    std::ofstream(folder / "a.S") << "say #WHO\nsecond line\n";
    std::ofstream(folder / "_DEF.S") << "; macros\n#WHO Taro\n";
    // Returns the bytes of a.CMP whether or not this call rewrote it, so the tests below see a
    // recompilation by its changed contents.
    auto compile = [&](std::vector<std::string> extra) {
        extra.insert(extra.begin(), "compile");
        extra.push_back((folder / "a.S").string());
        auto r = test::runProcess(QND_BIN, extra);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return test::readFile(folder / "a.CMP");
    };
    const std::string first = compile({});
    EXPECT_NE(first.find("Taro"), std::string::npos);
    // Dated an hour ahead, the compiled file is newer than any later edit, so file times alone
    // would call it up to date; the recompilations below must come from noticing the changed
    // macros or mode.
    fs::last_write_time(folder / "a.CMP", fs::file_time_type::clock::now() + std::chrono::hours(1));
    EXPECT_EQ(compile({}), first) << "up to date";
    std::ofstream(folder / "_DEF.S") << "; macros\n#WHO Jiro\n";
    const std::string jiro = compile({});
    EXPECT_NE(jiro.find("Jiro"), std::string::npos) << "the macros changed";
    // The recompilation gave the file a present time again, so the lead is set anew before the
    // mode changes.
    fs::last_write_time(folder / "a.CMP", fs::file_time_type::clock::now() + std::chrono::hours(1));
    const std::string mode1 = compile({"--text-wait", "1"});
    EXPECT_NE(mode1, jiro) << "the text-wait mode changed";
    // The compiled bytes are those of a forced compilation.
    EXPECT_EQ(compile({"--force", "--text-wait", "1"}), mode1);
}

} // namespace
} // namespace qarn
