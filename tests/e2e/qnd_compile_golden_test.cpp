// qnd compile and qnd disasm against checked-in outputs: every compiled file
// of the corpus byte for byte, and its listing line for line.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "script/script_source.h"
#include "support/run_process.h"

namespace qarn {
namespace {

namespace fs = std::filesystem;

// Compiles copies of the checked-in script corpora with qnd and compares each compiled file, and
// the listing made from it, with golden files. An entry joins a source folder, the compile options
// and the golden folder that holds the expected results. Several entries share sources under
// different options, so the golden folder's name tells them apart and also becomes the test's
// name.
struct Corpus {
    const char* golden;  // folder under tests/data/golden
    const char* sources; // folder of the sources, from the source tree
    std::vector<std::string> options;
};

class QndCompileGolden : public ::testing::TestWithParam<Corpus> {};

// Gives the names without the suffix, so "x.CMP" with ".CMP" becomes "x". A set makes the
// comparison independent of the order in which the directory lists its files.
std::set<std::string> filesEndingIn(const fs::path& dir, const std::string& suffix) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (name.ends_with(suffix)) names.insert(name.substr(0, name.size() - suffix.size()));
    }
    return names;
}

TEST_P(QndCompileGolden, CompilesAndListsAsCheckedIn) {
    const Corpus& c = GetParam();
    const fs::path source = fs::path(QARN_SOURCE_DIR);
    const fs::path golden = source / "tests/data/golden" / c.golden;
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/qarn-qnd-golden-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    // The compiler writes its output beside the sources, so it works on copies and the source tree
    // stays unchanged.
    for (const auto& entry : fs::directory_iterator(source / c.sources))
        if (entry.path().extension() == ".S") fs::copy(entry.path(), dir);

    std::vector<std::string> args = {"compile", "--utf8"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(dir.string());
    auto r = test::runProcess(QND_BIN, args);
    EXPECT_LE(r.exitCode, 1) << r.err; // 1: the corpus holds lines that report errors

    const std::set<std::string> expected = filesEndingIn(golden, ".CMP");
    // With no golden files the loop below would check nothing and the test would pass.
    EXPECT_FALSE(expected.empty());
    // Equal sets catch both a file that was not compiled and one that has no golden counterpart.
    EXPECT_EQ(filesEndingIn(dir, ".CMP"), expected);
    for (const std::string& name : expected) {
        auto want = readWholeFile((golden / (name + ".CMP")).string());
        auto got = readWholeFile((dir / (name + ".CMP")).string());
        ASSERT_TRUE(want && got) << name;
        // EXPECT_TRUE on the comparison keeps the binary contents out of the failure message.
        EXPECT_TRUE(*want == *got) << c.golden << "/" << name << ".CMP differs";
        auto listing = test::runProcess(QND_BIN, {"disasm", (dir / (name + ".CMP")).string()});
        auto wantListing = readWholeFile((golden / (name + ".lst")).string());
        ASSERT_TRUE(wantListing) << name;
        EXPECT_EQ(listing.out, *wantListing) << c.golden << "/" << name << ".lst";
    }
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Corpora, QndCompileGolden,
    ::testing::Values(Corpus{"scripts", "tests/data/scripts", {}}, // The demo with its configuration's modes, as qnd build compiles it.
                      Corpus{"demo", "games/demo/scripts", {"--text-wait", "0", "--name-bracket", "1"}},
                      Corpus{"commands", "tests/data/commands", {}},
                      Corpus{"scripts-wait2-bracket1", "tests/data/scripts", {"--text-wait", "2", "--name-bracket", "1"}},
                      Corpus{"scripts-wait1-bracket2", "tests/data/scripts", {"--text-wait", "1", "--name-bracket", "2"}}),
    [](const ::testing::TestParamInfo<Corpus>& info) {
        std::string name = info.param.golden;
        // Test names may hold only letters, digits and underscores, so "scripts-wait2-bracket1"
        // becomes "scripts_wait2_bracket1".
        for (char& ch : name)
            if (ch == '-') ch = '_';
        return name;
    });

} // namespace
} // namespace qarn
