// Compiled scripts are outside data: every broken record is reported and
// skipped (or the script ends), never read past its bounds.
#include <gtest/gtest.h>

#include "support/script_world.h"

namespace qarn {
namespace {

using test::ScriptWorld;

// Builds one record: the line number in two bytes, low byte first, then the body length in one
// byte, then the body. rec({83}) gives the four bytes 0, 0, 1, 83. A body must stay below 256
// bytes, or its length no longer fits.
std::string rec(std::initializer_list<int> body, int line = 0) {
    std::string r;
    r += static_cast<char>(line & 0xFF);
    r += static_cast<char>(line >> 8);
    r += static_cast<char>(body.size());
    for (int b : body) r += static_cast<char>(b);
    return r;
}

// V1 = 1, then a click wait: where a script goes on after a skipped record.
const std::string kSetV1 = rec({6, 0x00, 0x01, 245, 235, 1, 255});
const std::string kClick = rec({83});
// The closing zero byte needs the count constructor, as a plain "\0" literal would add nothing.
// These strings must stay above kCases, which is built from them in order of declaration.
const std::string kTail = kSetV1 + kClick + std::string(1, '\0');

struct BadCase {
    const char* name;
    std::string code;
    // Label names with their offsets into the code.
    std::vector<std::pair<std::string, uint16_t>> labels;
    int v1;         // V1 after the run
    int mode;       // game mode after the run
    int errors;     // run-time reports
};

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Rows with V1 = 1 and ModePlay reached kTail and wait at its click; mode 0 means the script
// ended. In LabelInsideARecord, offset 1 falls within the first record's line number.
// RecordRunningPastTheEnd announces a body of 0x30 = 48 bytes, but only one follows.
// EndOfCodeReached shows that running off the end is itself reported.
const BadCase kCases[] = {
    {"StringIndexPastTheTable", rec({1, 5, 0}) + kTail, {}, 1, ModePlay, 1},
    {"TruncatedOperands", rec({26}) + rec({20, 1}) + kTail, {}, 1, ModePlay, 2},
    {"EmptyBodyIsANoOperation", rec({}) + kTail, {}, 1, ModePlay, 0},
    {"BlockSkipTargetOutsideTheCode",
     rec({29, 235, 0, 245, 235, 1, 255}) + rec({8, 1, 0xFF, 0xFF}) + kTail, {}, 1, ModePlay, 1},
    {"LoopBackNotAtARecordStart", rec({8, 2, 0, 0}) + rec({9, 2, 1, 0}) + kTail, {}, 1, ModePlay, 1},
    {"ChoiceTableOutsideTheCode", rec({33, 0xFF, 0xFF, 1, 0x34, 0x12, 0x00, 0x00}) + kTail, {}, 1, ModePlay, 1},
    {"ChoiceTableNotAtOptions", rec({42, 1, 0, 0, 0, 0}) + kTail, {}, 1, ModePlay, 1},
    {"OptionWithoutAChoiceBlock", rec({10, 0xFF, 0xFF, 255}) + kTail, {}, 1, ModePlay, 1},
    {"BreakWithoutAChoiceBlock", rec({67}) + kTail, {}, 1, ModePlay, 1},
    {"LabelInsideARecord", rec({28, 0, 0}) + kTail, {{"X", 1}}, 1, ModePlay, 2},
    {"RecordRunningPastTheEnd", kSetV1 + rec({6}).substr(0, 2) + std::string("\x30\x06", 2), {}, 1, 0, 1},
    {"StrayClosingBrace", rec({9, 0, 0, 0}) + kTail, {}, 0, 0, 1},
    {"BlocksDeeperThanTheTables", repeat(rec({8, 0, 0, 0}), 101) + kTail, {}, 0, 0, 1},
    {"EndOfCodeReached", kSetV1 + std::string(1, '\0'), {}, 1, 0, 1},
};

class InterpreterBadCode : public testing::TestWithParam<BadCase> {};

TEST_P(InterpreterBadCode, IsReportedAndSkipped) {
    const BadCase& c = GetParam();
    ScriptWorld w;
    std::vector<std::string> strings = {"X"};
    w.addCompiled("_start", test::compiledScript(c.code, strings, c.labels));
    ASSERT_TRUE(w.start());
    std::vector<std::string> reports;
    w.e.scriptErrors.onReport = [&](const ScriptError& e) { reports.push_back(toUtf8(e.message)); };
    w.frames(3);
    EXPECT_EQ(w.V(1), c.v1);
    EXPECT_EQ(w.e.game.mode, c.mode);
    EXPECT_EQ(w.errors(), c.errors) << (reports.empty() ? "" : reports.front());
    // Broken block records must not push the depth below zero or past the block tables.
    EXPECT_GE(w.e.interp.blockDepth, 0);
    EXPECT_LE(w.e.interp.blockDepth, kMaxBlockDepth);
}

// The row names become test names, so they must be unique and use only letters and digits.
INSTANTIATE_TEST_SUITE_P(Records, InterpreterBadCode, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InterpreterBadCode, SelectValueOutsideTheOptionsAsksInstead) {
    ScriptWorld w;
    w.add("_start", {"!V3 = 7", "@SELECT V3", "{", "<a", "!V1 = 1", "<b", "!V1 = 2", "}", "@CLICK"});
    ASSERT_TRUE(w.start());
    w.frames(1);
    EXPECT_EQ(w.errors(), 1);
    EXPECT_EQ(w.V(1), 0);
    // The value 7 fits neither option, so after the report both are listed for the player and no
    // branch has run.
    EXPECT_EQ(w.e.choice.listed[1].size(), 2u);
}

TEST(InterpreterBadCode, ChoiceJumpValueOutsideTheOptionsGoesPastTheBlock) {
    ScriptWorld w;
    w.add("_start", {"!V3 = 5", "@CJMP V3", "{", "<", "!V1 = 1", "}", "!V2 = 1", "@CLICK"});
    ASSERT_TRUE(w.start());
    w.frames(1);
    EXPECT_EQ(w.errors(), 1);
    EXPECT_EQ(w.V(1), 0);
    // The script goes on behind the closing brace, and the depth of 0 below shows that the skipped
    // block was not left open.
    EXPECT_EQ(w.V(2), 1);
    EXPECT_EQ(w.e.interp.blockDepth, 0);
}

} // namespace
} // namespace qarn
