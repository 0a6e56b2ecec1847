// Exact byte encodings of command lines, statements and expressions.
#include <gtest/gtest.h>

#include "support/script_compile_helpers.h"

namespace qarn {
namespace {

using test::bodies;
using test::compileUtf8;
using Bytes = std::vector<uint8_t>;

// The whole string table is compared, so a row with {} also proves that its line pooled no string.
struct EncodingCase {
    const char* line;
    Bytes body;                       // the first record's body
    std::vector<const char*> strings; // the string table afterwards
};

class CommandEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(CommandEncoding, FirstRecordBody) {
    const EncodingCase& c = GetParam();
    auto out = compileUtf8({c.line});
    auto b = bodies(out.script);
    // The line's own record and the appended end make at least two. ASSERT stops here because b[0]
    // and b.back() would be invalid on an empty list and the same record in a list of one.
    ASSERT_GE(b.size(), 2u);
    EXPECT_EQ(b[0], c.body);
    EXPECT_EQ(b.back(), Bytes{31}) << "the appended @end";
    std::vector<std::string> expected(c.strings.begin(), c.strings.end());
    EXPECT_EQ(out.script.strings, expected);
    EXPECT_TRUE(out.errors.empty());
}

// Plain operands are little-endian, but variable references in expressions are big-endian: V9 is
// 9, 0 in @WATCH, V5 is 0x00, 0x05 in a statement. A reference is the bank's base plus the index:
// F3 is 40000 + 3 = 0x9C43, L99 is 54000 + 99 = 0xD353. Numbers grow with size: 1 takes 235 and
// one byte, 300 takes 236 and two, 70000 takes 237 and four, as does $FFFF. @OBJ writes the
// constant 3 as 55100 + 3 = 0xD73F. A skipped argument is 0xFFFF in @SPR and 0x7FFF in @SET_SPR,
// while @OBJ stops there.
INSTANTIATE_TEST_SUITE_P(Table, CommandEncoding, ::testing::Values(
    EncodingCase{"@BGKEEP room01,30", {17, 30, 0, 0}, {"ROOM01"}},
    EncodingCase{"@bgkeep ROOM01,30", {17, 30, 0, 0}, {"ROOM01"}},
    EncodingCase{"@BG x,1000", {16, 137, 0, 0}, {"X"}},
    EncodingCase{"@BG x,20000", {16, 255, 0, 0}, {"X"}},
    EncodingCase{"@BG x,128", {16, 128, 0, 0}, {"X"}},
    EncodingCase{"@BG x", {16, 1, 0, 0}, {"X"}},
    EncodingCase{"@GRA x,0", {16, 0, 0, 0}, {"X"}},
    EncodingCase{"@SE a b", {21, 0, 0}, {"AB"}},
    EncodingCase{"@SELOOP rain,2", {22, 0, 0, 2}, {"RAIN"}},
    EncodingCase{"@SEOFF", {23, 255}, {}},
    EncodingCase{"@SEOFF 3", {23, 3}, {}},
    EncodingCase{"!V5 = V5 + 1", {6, 0x00, 0x05, 245, 0x00, 0x05, 238, 235, 1, 255}, {}},
    EncodingCase{"!F3 = 1", {6, 0x9C, 0x43, 245, 235, 1, 255}, {}},
    EncodingCase{"!V1 = 300", {6, 0, 1, 245, 236, 0x2C, 0x01, 255}, {}},
    EncodingCase{"!V1 = $FFFF", {6, 0, 1, 245, 237, 0xFF, 0xFF, 0, 0, 255}, {}},
    EncodingCase{"!V1 = 70000", {6, 0, 1, 245, 237, 0x70, 0x11, 0x01, 0, 255}, {}},
    EncodingCase{"!V1 => 2 & V2 =< 3 | V3 <> 4", {6, 0, 1, 248, 235, 2, 251, 0, 2, 250, 235, 3, 252, 0, 3, 246, 235, 4, 255}, {}},
    EncodingCase{"!Q7 + G99 * L99 - S999 / R999 % D999 ;; cut", {6, 0xD7, 0x43, 238, 0xD7, 0x3B, 240, 0xD3, 0x53, 239, 0xD2, 0xEF, 241, 0xCF, 0x07, 244, 0xCB, 0x1F, 255}, {}},
    EncodingCase{"!E4999 = [B29999]", {6, 0xD6, 0xD7, 245, 253, 0x9C, 0x3F, 254, 255}, {}},
    EncodingCase{"@SYNC 500,M,NAME,3", {116, 0xF4, 0x01, 4, 0, 0, 3, 0}, {"NAME"}},
    EncodingCase{"@SYNC 0,M,NAME,3", {116, 0, 0, 0}, {}},
    EncodingCase{"@SYNC 9,W", {116, 9, 0, 6}, {}},
    EncodingCase{"@SYNC 9,T,t,1,2", {116, 9, 0, 1, 0, 0, 1, 0, 2, 0}, {"T"}},
    EncodingCase{"@SPR a,b,1000", {18, 137, 2, 0, 0, 1, 0}, {"A", "B"}},
    EncodingCase{"@SPR a,,b", {18, 1, 3, 0, 0, 0xFF, 0xFF, 1, 0}, {"A", "B"}},
    EncodingCase{"@CLRS", {19, 1}, {}},
    EncodingCase{"@JMP start", {26, 0, 0, 0}, {"START"}},
    EncodingCase{"@CHAIN next", {26, 1, 0, 0}, {"NEXT"}},
    EncodingCase{"@CALL2 sub", {108, 0, 0}, {"SUB"}},
    EncodingCase{"@CALL sub", {27, 0, 0}, {"SUB"}},
    EncodingCase{"@TITLEMODE 1", {115, 1}, {}},
    EncodingCase{"@TITLE First Day", {44, 0, 0}, {"FIRSTDAY"}},
    EncodingCase{"@UNTIL cv", {39, 1}, {}},
    EncodingCase{"@UNTIL BGZ", {39, 3}, {}},
    EncodingCase{"@UNTIL x", {39, 0}, {}},
    EncodingCase{"@WATCH ON", {57, 255}, {}},
    EncodingCase{"@WATCH OFF", {57, 254}, {}},
    EncodingCase{"@WATCH 2,V9", {57, 2, 9, 0}, {}},
    EncodingCase{"@OBJ V1,Q7,3", {73, 3, 1, 0, 0x43, 0xD7, 0x3F, 0xD7}, {}},
    EncodingCase{"@OBJ V1,V2,V3,V4,,V6", {73, 4, 1, 0, 2, 0, 3, 0, 4, 0}, {}},
    EncodingCase{"@OBJ_DEL -1", {60, 255}, {}},
    EncodingCase{"@OBJ_MOV 1,2,3,4,5", {61, 2, 1, 2, 0, 3, 0, 4, 0, 5, 0}, {}},
    EncodingCase{"@BRING SLOW,1,2", {43, 2, 3, 0, 1, 2}, {}},
    EncodingCase{"@BRING 4,5", {43, 1, 2, 4, 5}, {}},
    EncodingCase{"@SET_SPR X,1,,3", {104, 0, 3, 1, 0, 0xFF, 0x7F, 3, 0}, {}},
    EncodingCase{"@SET_SPR A:5", {104, 2, 1, 5, 0}, {}},
    EncodingCase{"@SET_SPR R", {104, 3}, {}},
    EncodingCase{"@FLAGSET E,5,5,0", {111, 0, 5, 0, 5, 0, 0, 0}, {}},
    EncodingCase{"@FLAGSET2 V,1,0,7", {112, 2, 2, 1, 0, 0, 0, 7, 0}, {}},
    EncodingCase{"@FACE f1,5", {71, 5, 0, 0}, {"F1"}},
    EncodingCase{"@FACE", {71, 1, 0xFF, 0xFF}, {}},
    EncodingCase{"@WEB http://Example.com/A", {70, 0, 0}, {"http://Example.com/A"}},
    EncodingCase{"@SCROLL s,2", {75, 0, 0, 2, 1}, {"S"}},
    EncodingCase{"@ROLLMODE 1,2,0", {76, 1, 2, 0, 0, 0, 40}, {}},
    EncodingCase{"@READFLAG 1,2,70000", {102, 1, 2, 0, 0, 0, 0x70, 0x11, 0x01, 0}, {}},
    EncodingCase{"@BG_ANIM !anim,2", {105, 0, 0, 2, 0}, {"ANIM"}},
    EncodingCase{"@LOOP", {41, 0, 0, 245, 0, 0, 255}, {}},
    EncodingCase{"@MUSIC 3", {25, 3, 0}, {}},
    EncodingCase{"@GAMECLR", {49}, {}},
    EncodingCase{"@GAME", {78}, {}},
    EncodingCase{"@UPDATE 300", {79, 130}, {}},
    EncodingCase{"@OBJECT sym,2", {109, 0, 0, 2}, {"SYM"}},
    EncodingCase{"@ELSE", {30}, {}},
    EncodingCase{"@CJMP", {52, 0x0E, 0xCF, 0, 0, 0}, {}},
    EncodingCase{"@SELECT V3", {33, 3, 0, 0, 0, 0}, {}},
    EncodingCase{"@SWITCH", {42, 0, 0, 0}, {}}
));

// Condition and action become separate records that share the line number of their source line.
// Two records for each IF line plus the appended end make five, so r[2] is the second IF and r[3]
// its action.
TEST(CommandEncoding, IfWithAnActionMakesTwoRecordsOfOneLine) {
    auto out = compileUtf8({"@IF V1 = 2 @JMP LABEL", "@IF V1 = 2 !V2 = 1"});
    auto r = test::records(out.script);
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0].line, 0);
    EXPECT_EQ(r[0].body, (Bytes{29, 0, 1, 245, 235, 2, 255}));
    EXPECT_EQ(r[1].line, 0);
    EXPECT_EQ(r[1].body, (Bytes{26, 0, 0, 0}));
    EXPECT_EQ(out.script.strings[0], "LABEL");
    EXPECT_EQ(r[3].line, 1);
    EXPECT_EQ(r[3].body, (Bytes{6, 0, 2, 245, 235, 1, 255}));
}

// A line with no matching keyword is not dropped: it becomes opcode 14 with the index of its text,
// without the @, and adds one error. A repeated bad line is reported again, hence three errors.
TEST(CommandEncoding, UnknownKeywordIsReportedAndKeptAsText) {
    auto out = compileUtf8({"@FOO 1", "@FOO 1", "@SE"});
    auto b = bodies(out.script);
    EXPECT_EQ(b[0], (Bytes{14, 0, 0}));
    EXPECT_EQ(b[1], (Bytes{14, 1, 0})) << "appended again, not merged";
    EXPECT_EQ(out.script.strings[0], "FOO 1");
    ASSERT_EQ(out.errors.size(), 3u);
    EXPECT_EQ(out.errors[0], "Syntax: FOO 1");
    EXPECT_EQ(out.errors[2], "Syntax: SE") << "\"SE \" needs its blank";
}

// A missing name is an error, whereas the missing time in "@BG x" has a default. The line keeps
// its place as a record whose body is the single byte 0.
TEST(CommandEncoding, BackgroundWithoutNameIsRefused) {
    auto out = compileUtf8({"@BG ,5"});
    EXPECT_EQ(bodies(out.script)[0], Bytes{0});
    ASSERT_EQ(out.errors.size(), 1u);
    EXPECT_EQ(out.errors[0], "パラメータ不正");
}

// An index outside its bank is reported and written without the bank's base: L150 becomes 0x00,
// 150 and not 54000 + 150. V99999 keeps its low 16 bits, 99999 - 65536 = 34463 = 0x869F. V60500
// would be 0xEC54, whose first byte, 236, is the token of a two-byte number; the expected 0xEAFF
// is the highest value whose first byte stays below 235, the one-byte number token.
TEST(CommandEncoding, OutOfRangeVariableKeepsTheBareIndex) {
    struct Case {
        const char* line;
        Bytes body;
        const char* error;
    } cases[] = {
        {"!V12000 = 1", {6, 0x2E, 0xE0, 245, 235, 1, 255}, "変数範囲外 V12000"},
        {"!L150 = 1", {6, 0x00, 150, 245, 235, 1, 255}, "変数範囲外 L150"},
        {"!E4000 = 1", {6, 0xD2, 0xF0, 245, 235, 1, 255}, nullptr}, // E4000 reaches L0
        {"!Q0 = 1", {6, 0, 0, 245, 235, 1, 255}, "変数範囲外 Q0"},
        {"!V99999 = 1", {6, 0x86, 0x9F, 245, 235, 1, 255}, "変数範囲外 V99999"},
        {"!V60500 = 1", {6, 0xEA, 0xFF, 245, 235, 1, 255}, "変数範囲外 V60500"},
    };
    for (const Case& c : cases) {
        auto out = compileUtf8({c.line});
        EXPECT_EQ(bodies(out.script)[0], c.body) << c.line;
        // A null error means the line must compile without one. It has to be tested first, as
        // comparing a std::string with a null pointer is undefined.
        if (c.error) {
            ASSERT_EQ(out.errors.size(), 1u) << c.line;
            EXPECT_EQ(out.errors[0], c.error);
        } else {
            EXPECT_TRUE(out.errors.empty()) << c.line;
        }
    }
}

// Only the opcode is compared, because a shorter keyword matched too early would show there:
// @CALL2 must give 108, not the 27 of @CALL. *END gives the same 31 as the appended end.
TEST(CommandEncoding, KeywordsMatchInTableOrder) {
    // "SE " must not catch SELOOP, "TITLE " not TITLEMODE, "GAMEINIT"
    // before "GAME", "OBJ_SET " before "OBJ ".
    struct Case {
        const char* line;
        uint8_t opcode;
    } cases[] = {{"@SELOOP a,1", 22}, {"@TITLEMODE 2", 115}, {"@GAMEINIT", 40}, {"@GAMECLR", 49},
                 {"@GAME", 78},       {"@OBJ_SET 1,a", 59},  {"@OBJ 1", 73},     {"@CALL2 a", 108},
                 {"@GRA_ENTRY a", 77}, {"@FLAGSET2 V,1", 112}, {"@FLAGSET V,1", 111}, {"*END", 31}};
    for (const Case& c : cases) EXPECT_EQ(bodies(compileUtf8({c.line}).script)[0][0], c.opcode) << c.line;
}

// Times up to 128 are stored as they are; larger ones become 127 + t / 100 in integer division,
// capped at 255. So 129 gives 127 + 1 = 128, 1000 gives 137, and 12899 gives 127 + 128 = 255,
// while 12900 would be 256 and needs the cap. The byte can't be turned back exactly: 128 and 129
// share one.
TEST(CommandEncoding, TimeOperand) {
    struct Case {
        int t;
        uint8_t byte;
    } cases[] = {{0, 0}, {1, 1}, {128, 128}, {129, 128}, {1000, 137}, {12899, 255}, {12900, 255}, {20000, 255}};
    for (const Case& c : cases) {
        auto out = compileUtf8({"@CLRS " + std::to_string(c.t)});
        EXPECT_EQ(bodies(out.script)[0], (Bytes{19, c.byte})) << c.t;
    }
}

} // namespace
} // namespace qarn
