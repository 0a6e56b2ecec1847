// qnd compile and qnd disasm on the script corpus.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "script/compiled_file.h"
#include "script/script_disassembler.h"
#include "script/script_source.h"
#include "support/run_process.h"

namespace qarn {
namespace {

namespace fs = std::filesystem;

class QndCompile : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qarn-qnd-compile-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        fs::copy(fs::path(QARN_SOURCE_DIR) / "tests/data/scripts", dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    fs::path dir;
};

TEST_F(QndCompile, ReportsErrorsButWritesEveryFileAndListsItBack) {
    auto r = test::runProcess(QND_BIN, {"compile", "--utf8", dir.string()});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("OPENING(27):(COMPILE) Syntax: FOO 1\n"), std::string::npos) << r.err;
    for (const char* name : {"opening", "choices", "defs", "dict"}) {
        fs::path cmp = dir / (std::string(name) + ".CMP");
        ASSERT_TRUE(fs::exists(cmp)) << cmp;
        auto bytes = readWholeFile(cmp.string());
        ASSERT_TRUE(bytes.has_value());
        auto listing = test::runProcess(QND_BIN, {"disasm", cmp.string()});
        EXPECT_EQ(listing.exitCode, 0) << listing.err;
        auto back = assembleScript(listing.out);
        ASSERT_TRUE(back.has_value()) << listing.out;
        auto again = serializeCompiledScript(*back);
        EXPECT_EQ(std::string(again.begin(), again.end()), *bytes) << name;
    }
    auto quiet = test::runProcess(QND_BIN, {"compile", "--utf8", (dir / "choices.S").string()});
    EXPECT_EQ(quiet.exitCode, 0) << "up to date: nothing compiled, nothing reported";
    auto forced = test::runProcess(QND_BIN, {"compile", "--utf8", "--force", (dir / "choices.S").string()});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
}

TEST_F(QndCompile, Utf8RefusesCharactersCp932CannotHold) {
    write("emoji.S", "fine\n\xF0\x9F\x98\x80 smile\n");
    auto r = test::runProcess(QND_BIN, {"compile", "--utf8", (dir / "emoji.S").string()});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("emoji.S(2)"), std::string::npos) << r.err;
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
    auto bad = test::runProcess(QND_BIN, {"disasm", (dir / "twice.S").string()});
    EXPECT_EQ(bad.exitCode, 1);
}

} // namespace
} // namespace qarn
