// The variable banks and the expression evaluator.
#include <gtest/gtest.h>

#include "script/expression_compiler.h"
#include "script/expression_eval.h"
#include "script/variables.h"
#include "support/test_engine.h"

namespace qarn {
namespace {

using test::TestEngine;

// Errors go to a local sink and are dropped, so a mistyped text shows only through the value or
// position that the callers check.
std::vector<uint8_t> compile(const std::string& text) {
    ScriptErrorSink sink;
    std::vector<uint8_t> code;
    compileExpression(text, code, sink);
    return code;
}

// The evaluator advances pos, which must stop exactly at the end of the code; otherwise a caller
// reading on from there would start at the wrong byte. EXPECT is used because ASSERT cannot leave
// a function that returns a value.
bool condition(Engine& e, const std::string& text) {
    auto code = compile(text);
    size_t pos = 0;
    bool r = evaluateCondition(e, code, pos);
    EXPECT_EQ(pos, code.size()) << text;
    return r;
}

void statement(Engine& e, const std::string& text) {
    auto code = compile(text);
    size_t pos = 0;
    executeStatement(e, code, pos);
    EXPECT_EQ(pos, code.size()) << text;
}

struct StatementCase {
    const char* text;
    const char* variable;
    int32_t expected;
};

class StatementTable : public ::testing::TestWithParam<StatementCase> {};

// Each row runs in its own engine with V2 = 7 and V9 = 3, so no row sees what another has written.
TEST_P(StatementTable, Result) {
    TestEngine t;
    Engine& e = *t;
    writeVar(e, encodeVariableRef("V2"), 7);
    writeVar(e, encodeVariableRef("V9"), 3);
    statement(e, GetParam().text);
    EXPECT_EQ(readVar(e, encodeVariableRef(GetParam().variable)), GetParam().expected) << GetParam().text;
}

// Evaluation runs left to right: 2 + 3 * 4 is 5 * 4 = 20. Brackets group, so [V9 + 1] * 2 is 4 * 2
// = 8. V and L hold 16 bits, which turns 70000 into 70000 - 65536 = 4464 in V1, while D5 keeps it.
// R starts at D1000, so R5 is D1005. F3 = 5 reads back as 1 because a flag is one bit. Q1 draws
// from the numbers below 1, which leaves 0.
INSTANTIATE_TEST_SUITE_P(Rules, StatementTable, ::testing::Values(
    StatementCase{"V1 = 2 + 3 * 4", "V1", 20},         // no precedence
    StatementCase{"V1 = 10 - 2 - 3", "V1", 5},
    StatementCase{"V1 = 10 - 2 * 3", "V1", 24},
    StatementCase{"V1 = V2 * -1", "V1", 6},            // the minus replaces the times
    StatementCase{"V1 = V2 2", "V1", 9},               // the pending + stays
    StatementCase{"V1 = 40000", "V1", -25536},         // 16-bit wrap
    StatementCase{"V1 = 70000", "V1", 4464},
    StatementCase{"L5 = 40000", "L5", -25536},
    StatementCase{"D5 = 70000", "D5", 70000},
    StatementCase{"R5 = 70000", "D1005", 70000},       // D and R are one table
    StatementCase{"S24 = -5", "S24", -5},
    StatementCase{"G99 = 123456", "G99", 123456},
    StatementCase{"B5 = 9", "B5", 0},                  // B is read-only
    StatementCase{"F3 = 5", "F3", 1},
    StatementCase{"V1 = V9 / 0", "V1", 0},             // no crash on division by zero
    StatementCase{"V1 = V9 % 0", "V1", 0},
    StatementCase{"V1 = 17 % 5", "V1", 2},
    StatementCase{"V1 = [V9 + 1] * 2", "V1", 8},
    StatementCase{"V1 = Q1", "V1", 0},
    StatementCase{"V1 = $1F", "V1", 31}
));

struct ConditionCase {
    const char* text;
    bool expected;
};

class ConditionTable : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(ConditionTable, Result) {
    TestEngine t;
    Engine& e = *t;
    writeVar(e, encodeVariableRef("V1"), 1);
    writeVar(e, encodeVariableRef("V2"), 2);
    writeVar(e, encodeVariableRef("V3"), 3);
    writeVar(e, encodeVariableRef("V4"), -4);
    EXPECT_EQ(condition(e, GetParam().text), GetParam().expected) << GetParam().text;
}

// The test presets V1 to V4 with 1, 2, 3 and -4. A condition needs a comparison: V1 alone is false
// although it holds 1, and so is the empty text. The & and | do not have their usual precedence:
// with it, the row V1 = 9 & V2 = 2 | V3 = 9 would be false, but here it is true.
INSTANTIATE_TEST_SUITE_P(Rules, ConditionTable, ::testing::Values(
    ConditionCase{"V1 = 1", true},
    ConditionCase{"V1 <> 1", false},
    ConditionCase{"V4 < 0", true},
    ConditionCase{"V4 >= -4", true},
    ConditionCase{"V3 > 3", false},
    ConditionCase{"V3 => 3", true},
    ConditionCase{"V2 =< 1", false},
    ConditionCase{"V1", false},                              // no comparison
    ConditionCase{"V1 + V2 = V3", true},
    ConditionCase{"V1 = 1 && V2 = 2", true},
    ConditionCase{"V1 = 1 & V2 = 9", false},
    ConditionCase{"V1 = 9 || V2 = 2", true},                 // | records nothing when false; the final test decides
    ConditionCase{"V1 = 1 | V2 = 9", true},
    // V1 = 1 & V2 = 2 | V3 = 3 with the three outcomes of the chain rule.
    ConditionCase{"V1 = 9 & V2 = 2 | V3 = 9", true},         // V2 = 2 holds: true whatever V1 is
    ConditionCase{"V1 = 9 & V2 = 9 | V3 = 3", false},        // V1 fails: false
    ConditionCase{"V1 = 1 & V2 = 9 | V3 = 3", true},         // V1 holds: V3 = 3 decides
    ConditionCase{"V1 = 1 & V2 = 9 | V3 = 9", false},
    ConditionCase{"E5 = 0", true},
    ConditionCase{"", false}
));

// An assignment can set an E bit but not clear it; flagSet can, here over the one-element range 5
// to 5. F bits follow assignments both ways. F9 lies in byte 9 / 8 = 1 at bit 9 mod 8 = 1, hence
// 0x02.
TEST(Variables, FlagBanksAndTheirWrites) {
    TestEngine t;
    Engine& e = *t;
    statement(e, "E5 = 1");
    statement(e, "E5 = 0");
    EXPECT_TRUE(condition(e, "E5 = 1")) << "a write of 0 leaves an E bit set";
    flagSet(e, FlagBankE, 5, 5, 0);
    EXPECT_TRUE(condition(e, "E5 = 0"));
    statement(e, "F3 = 1");
    statement(e, "F3 = 0");
    EXPECT_TRUE(condition(e, "F3 = 0"));
    EXPECT_EQ(e.vars.f[0], 0);
    statement(e, "F9 = 1");
    EXPECT_EQ(e.vars.f[1], 0x02) << "bit k is bit k mod 8 of byte k div 8";
}

// Ranges include both ends and are cut to the bank: -5 to 2 writes from S0 to S2, and 524280 to
// 600000 sets read flags up to 524287 = 2^19 - 1. flagSet with 0 leaves V alone, whereas flagSet2
// does write its 0 into V1.
TEST(Variables, RangeCommands) {
    TestEngine t;
    Engine& e = *t;
    for (int i = 1; i <= 3; ++i) e.vars.v[i] = int16_t(i * 10);
    flagSet(e, FlagBankV, 1, 3, 0);
    EXPECT_EQ(e.vars.v[2], 20) << "FLAGSET V with value 0 changes nothing";
    flagSet(e, FlagBankV, 2, 3, 5);
    EXPECT_EQ(e.vars.v[1], 10);
    EXPECT_EQ(e.vars.v[3], 5);
    int32_t values[] = {0, 7};
    flagSet2(e, FlagBankV, 1, values);
    EXPECT_EQ(e.vars.v[1], 0);
    EXPECT_EQ(e.vars.v[2], 7);
    flagSet(e, FlagBankF, 9990, 20000, 1); // past the bank: ignored, no overrun
    EXPECT_TRUE(condition(e, "F9999 = 1"));
    flagSet(e, FlagBankS, -5, 2, 9);
    EXPECT_EQ(e.vars.s[0], 9);
    EXPECT_EQ(e.vars.s[2], 9);
    int32_t bits[] = {1, 0, 1};
    flagSet2(e, FlagBankE, 998, bits);
    EXPECT_TRUE(condition(e, "E998 = 1"));
    EXPECT_TRUE(condition(e, "E999 = 0"));
    setReadFlags(e, true, 524280, 600000);
    EXPECT_TRUE(readFlag(e, 524287));
    EXPECT_FALSE(readFlag(e, 524279));
    EXPECT_FALSE(readFlag(e, 524288));
    setReadFlags(e, false, 524285, 524287);
    EXPECT_FALSE(readFlag(e, 524286));
}

// Q7 reads as a random number from 0 to 6. If the draws are even, one value stays out of all 500
// with probability (6/7)^500, below 10^-33. Read as an operand, the same reference is the constant
// 7, and there 9999 is accepted although readVar already reports Q1900.
TEST(Variables, RandomBankAndOperands) {
    TestEngine t;
    Engine& e = *t;
    uint16_t q7 = encodeVariableRef("Q7");
    bool seen[7] = {};
    for (int i = 0; i < 500; ++i) {
        int32_t r = readVar(e, q7);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 7);
        seen[r] = true;
    }
    for (bool s : seen) EXPECT_TRUE(s);
    EXPECT_EQ(readOperand(e, q7), 7);
    EXPECT_EQ(readOperand(e, 0xFFFF), -1);
    EXPECT_EQ(readOperand(e, uint16_t(55100 + 9999)), 9999);
    EXPECT_EQ(readVar(e, uint16_t(55100)), 0) << "Q0 reads 0";
    int before = e.scriptErrors.count;
    EXPECT_EQ(readVar(e, uint16_t(55100 + 1900)), 0);
    EXPECT_EQ(e.scriptErrors.count, before + 1) << "Q1900 is outside the random range";
    writeVar(e, uint16_t(60000), 5);
    EXPECT_EQ(e.scriptErrors.count, before + 2);
}

// A reset clears V and S but then fills some of them again, so V7 and S30 are not 0 afterwards: V7
// takes the 3 held in G87, and S30 the text colour with 0xFF in its top byte. B is split: B5 is
// cleared, B25000 stays. Once the configured colours are emptied, defaults take their place.
TEST(Variables, GameResetKeepsGlobalBanks) {
    TestEngine t;
    Engine& e = *t;
    e.vars.v[1] = 1;
    e.vars.b[5] = 2;
    e.vars.b[25000] = 3;
    e.vars.e[0] = 1;
    e.vars.g[10] = 4;
    e.vars.s[100] = 5;
    e.config.textColours[0] = 0x123456;
    e.config.gameOptionVars[1] = 7; // option 1 is mirrored into V7
    e.vars.g[87] = 3;
    e.interp.speakerNames[kSceneTitleName] = "scene";
    resetGameVariables(e);
    EXPECT_EQ(e.interp.speakerNames[kSceneTitleName], "") << "the scene title is emptied";
    EXPECT_EQ(e.vars.v[1], 0);
    EXPECT_EQ(e.vars.b[5], 0);
    EXPECT_EQ(e.vars.s[100], 0);
    EXPECT_EQ(e.vars.b[25000], 3);
    EXPECT_EQ(e.vars.e[0], 1);
    EXPECT_EQ(e.vars.g[10], 4);
    EXPECT_EQ(uint32_t(e.vars.s[30]), 0xFF123456u);
    EXPECT_EQ(e.vars.v[7], 3);
    e.config.textColours = {};
    resetGameVariables(e);
    EXPECT_EQ(uint32_t(e.vars.s[30]), 0xFFFFFFFFu);
    EXPECT_EQ(uint32_t(e.vars.s[31]), 0xFFC0C0C0u);
    EXPECT_EQ(uint32_t(e.vars.s[37]), 0xFFFFFF00u);
}

TEST(Evaluator, NeverReadsPastTheRecord) {
    TestEngine t;
    Engine& e = *t;
    // The inputs break off inside a token or right after one: 235 lacks its byte, 236 one of two,
    // 237 one of four, a lone 0x00 the second half of a variable reference, and the assignment its
    // value.
    const std::vector<std::vector<uint8_t>> cut = {
        {}, {0x00}, {235}, {236, 1}, {237, 1, 2, 3}, {0x00, 0x01, 245}, {0x00, 0x01, 245, 236},
    };
    for (const auto& code : cut) {
        size_t pos = 0;
        evaluateCondition(e, code, pos);
        EXPECT_EQ(pos, code.size());
        pos = 0;
        executeStatement(e, code, pos);
        EXPECT_EQ(pos, code.size());
    }
    // At most 256 tokens are evaluated; the position still ends after the end byte.
    std::vector<uint8_t> longer;
    // 300 pairs of a number and a plus make 600 tokens, well past the limit. The 77 plays the part
    // of data behind the end byte: of 902 bytes, the position must be 901, which points at it.
    for (int i = 0; i < 300; ++i) longer.insert(longer.end(), {235, 1, 238});
    longer.push_back(255);
    longer.push_back(77);
    size_t pos = 0;
    evaluateCondition(e, longer, pos);
    EXPECT_EQ(pos, longer.size() - 1);
}

} // namespace
} // namespace qarn
