// The source reader: definition sections, automatic waits, line kinds,
// labels, blocks, choices, continuation marks and macros.
#include <gtest/gtest.h>

#include "script/definition_sections.h"
#include "script/script_disassembler.h"
#include "support/script_compile_helpers.h"

namespace qarn {
namespace {

using test::bodies;
using test::compileUtf8;
using test::records;
using test::sjis;
using Bytes = std::vector<uint8_t>;

TEST(ScriptSource, DefinitionFileKeepsItsLinesAsData) {
    auto out = compileUtf8({"#RULE_ETC", "name,1 ;; note", "NAME,1 ", "\tta\tb", "; dropped", "", "x//y",
                            "http://a//b", "Name,1 "});
    EXPECT_EQ(out.script.code, Bytes{0});
    std::vector<std::string> expected = {"#RULE_ETC", "NAME,1 ", "NAME,1 ", "TAB", "X", "HTTP://A//B", "NAME,1 "};
    EXPECT_EQ(out.script.strings, expected);
}

// #RULE_ETC2 keeps the case of its lines; #RULE_DIC upper-cases them but keeps empty lines as
// entries. A header counts only on an exact match, so small letters or a trailing blank rule it
// out.
TEST(ScriptSource, SectionsKeepCaseOrEmptyLinesByKind) {
    auto etc2 = compileUtf8({"#RULE_ETC2", "MixedCase"});
    EXPECT_EQ(etc2.script.strings, (std::vector<std::string>{"#RULE_ETC2", "MixedCase"}));
    auto dic = compileUtf8({"#RULE_DIC", "a", "", "b"});
    EXPECT_EQ(dic.script.strings, (std::vector<std::string>{"#RULE_DIC", "A", "", "B"}));
    for (const char* h : {"#RULE_SPR2", "#RULE_BG2", "#RULE_SPR", "#RULE_BG", "#RULE_MAP_OLD", "#RULE_VIEWER"})
        EXPECT_TRUE(sectionHeader(h).has_value()) << h;
    EXPECT_FALSE(sectionHeader("#rule_etc").has_value());
    EXPECT_FALSE(sectionHeader("#RULE_ETC ").has_value());
}

TEST(ScriptSource, EmptyScriptIsTheAppendedEnd) {
    auto out = compileUtf8({});
    // Two bytes of line number, one of body length, the body 31, and the 0 that ends the code.
    EXPECT_EQ(out.script.code, (Bytes{0, 0, 1, 31, 0}));
    EXPECT_EQ(out.script.lineCount, 1);
}

// A message record is 1 and a string index, followed by an automatic wait record: {4} in mode 0,
// {0} in modes 1 and 2. In mode 2 an empty or comment line after a message then gives {4}, where
// mode 0 gives {3}. A final backslash or ￥ suppresses the wait, and a backslash alone is an
// explicit {4}.
TEST(ScriptSource, AutomaticWaitsInEachMode) {
    struct Case {
        int mode;
        std::vector<std::string> lines;
        std::vector<Bytes> bodies;
    } cases[] = {
        {0, {"one", "two"}, {{1, 0, 0}, {4}, {1, 1, 0}, {4}, {31}}},
        {1, {"one", "two"}, {{1, 0, 0}, {0}, {1, 1, 0}, {0}, {31}}},
        {2, {"one", "two"}, {{1, 0, 0}, {0}, {1, 1, 0}, {0}, {31}}},
        {2, {"one", ""}, {{1, 0, 0}, {0}, {4}, {31}}},
        {2, {"one", "  // note"}, {{1, 0, 0}, {0}, {4}, {31}}},
        {0, {"one", ""}, {{1, 0, 0}, {4}, {3}, {31}}},
        {0, {"one\\", "two"}, {{1, 0, 0}, {1, 1, 0}, {4}, {31}}},
        {0, {"one￥", "two"}, {{1, 0, 0}, {1, 1, 0}, {4}, {31}}},
        {0, {"ソ", "two"}, {{1, 0, 0}, {4}, {1, 1, 0}, {4}, {31}}},
        {0, {"\\"}, {{4}, {31}}},
    };
    for (const Case& c : cases) {
        CompilerSettings s;
        s.textWaitMode = c.mode;
        auto out = compileUtf8(c.lines, s);
        EXPECT_EQ(bodies(out.script), c.bodies) << "mode " << c.mode << " first line " << c.lines[0];
    }
    // In Shift-JIS "ソ" is 0x83 0x5C, so its second byte equals a backslash. The check has to go by
    // characters, or the text would lose a byte and the message its wait.
    auto trail = compileUtf8({"ソ", "two"});
    EXPECT_EQ(trail.script.strings[0], sjis("ソ")) << "the trail byte 0x5C stays";
}

// A choice without a condition gets V0 = V0, which holds, so its layout is the same as with
// (V1=2). 0xFFFF stands where there is no text to store.
TEST(ScriptSource, LineKinds) {
    struct Case {
        const char* line;
        Bytes body;
    } cases[] = {
        {"//only a comment", {3}},
        {";one semicolon", {2, 0xFF, 0xFF}},
        {"/slash text", {2, 0xFF, 0xFF}},
        {"=", {5}},
        {"\\", {4}},
        {">$2", {12, 2}},
        {">＄３", {12, 3}},
        {">Taro", {13, 0, 0}},
        {"<choice", {10, 0, 0, 0, 0, 245, 0, 0, 255}},
        {"●choice", {10, 0, 0, 0, 0, 245, 0, 0, 255}},
        {"<(V1=2)choice", {10, 0, 0, 0, 1, 245, 235, 2, 255}},
        {"<(V1=2)", {10, 0xFF, 0xFF, 0, 1, 245, 235, 2, 255}},
        {"  \t!V1=1", {6, 0, 1, 245, 235, 1, 255}},
        {"#M text", {2, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(bodies(compileUtf8({c.line}).script)[0], c.body) << c.line;
}

// The final backslashes suppress the first two waits, so the third message is record 2. Case and
// the trailing blank count, which is why no two of the texts share a string.
TEST(ScriptSource, MessageTextIsPooledExactly) {
    auto out = compileUtf8({"Hello\\", "hello\\", "Hello ;; note"});
    EXPECT_EQ(out.script.strings, (std::vector<std::string>{"Hello", "hello", "Hello "}));
    EXPECT_EQ(bodies(out.script)[2], (Bytes{1, 2, 0}));
}

// Mode 0 keeps the line as a message with its wait. Modes 1 and 2 make it a name record, 13,
// without a wait; mode 1 stores just the name between the brackets, mode 2 the whole line.
TEST(ScriptSource, NameBracketModes) {
    struct Case {
        int mode;
        std::vector<Bytes> bodies;
        const char* text;
    } cases[] = {
        {0, {{1, 0, 0}, {4}, {31}}, "【太郎】「やあ」"},
        {1, {{13, 0, 0}, {31}}, "太郎"},
        {2, {{13, 0, 0}, {31}}, "【太郎】「やあ」"},
    };
    for (const Case& c : cases) {
        CompilerSettings s;
        s.nameBracketMode = c.mode;
        auto out = compileUtf8({"【太郎】「やあ」"}, s);
        EXPECT_EQ(bodies(out.script), c.bodies) << c.mode;
        EXPECT_EQ(out.script.strings[0], sjis(c.text)) << c.mode;
    }
}

// Labels compare without regard to case, so :a repeats :A and its record carries the same index 0.
// The offset stays at 5, which is 3 bytes of head plus the body {7, 0}. The error quotes the
// spelling of the repeat.
TEST(ScriptSource, DuplicateLabelKeepsItsFirstPosition) {
    auto out = compileUtf8({":A", "=", ":a", "@JMP A"});
    ASSERT_EQ(out.script.labelNames.size(), 1u);
    EXPECT_EQ(out.script.labelOffsets[0], 5) << "the record after the first label";
    auto b = bodies(out.script);
    EXPECT_EQ(b[0], (Bytes{7, 0}));
    EXPECT_EQ(b[2], (Bytes{7, 0}));
    ASSERT_EQ(out.errors.size(), 1u);
    EXPECT_EQ(out.errors[0], "重複定義a");
}

// The label index is one byte, so 255 is the highest. The refused line still leaves a record, {0},
// and the 256 labels before it are kept.
TEST(ScriptSource, The257thLabelIsRefused) {
    std::vector<std::string> lines;
    for (int i = 0; i < 257; ++i) lines.push_back(":L" + std::to_string(i));
    auto out = compileUtf8(lines);
    EXPECT_EQ(out.script.labelNames.size(), 256u);
    auto b = bodies(out.script);
    EXPECT_EQ(b[255], (Bytes{7, 255}));
    EXPECT_EQ(b[256], Bytes{0});
    ASSERT_EQ(out.errors.size(), 1u);
    EXPECT_EQ(out.errors[0], "ラベル数が256超L256");
}

// Records 0 to 9 are the opening braces and 10 to 18 the closing ones. As the tenth opening is
// refused, record 10 closes record 8, and in general 18 - d closes d.
TEST(ScriptSource, TenNestedBracesRefuseTheTenth) {
    std::vector<std::string> lines(10, "{");
    for (int i = 0; i < 9; ++i) lines.push_back("}");
    auto out = compileUtf8(lines);
    auto r = records(out.script);
    EXPECT_EQ(r[8].body[0], 8);
    EXPECT_EQ(r[9].body, Bytes{0});
    ASSERT_EQ(out.errors.size(), 1u);
    EXPECT_EQ(out.errors[0], "ブロックネストが10段を超えた。{");
    // Each "{" holds the position after its "}", each "}" the one after its "{".
    for (int d = 0; d < 9; ++d) {
        const auto& open = r[d].body;
        const auto& close = r[18 - d].body;
        size_t afterClose = 0, afterOpen = 0;
        size_t pos = 0;
        for (size_t k = 0; k < r.size(); ++k) {
            // A record takes 3 bytes of head plus its body, so pos is now where the next one
            // starts. The refused brace counts too, with 4 bytes.
            pos += 3 + r[k].body.size();
            if (k == size_t(18 - d)) afterClose = pos;
            if (k == size_t(d)) afterOpen = pos;
        }
        EXPECT_EQ(open[2] | (open[3] << 8), int(afterClose)) << d;
        EXPECT_EQ(close[2] | (close[3] << 8), int(afterOpen)) << d;
    }
}

// A stray "}" is reported where it stands and its record becomes {0}. An open "{" shows only at
// the appended @end, which the message therefore names.
TEST(ScriptSource, UnbalancedBracesAreReported) {
    auto stray = compileUtf8({"}"});
    EXPECT_EQ(bodies(stray.script)[0], Bytes{0});
    ASSERT_EQ(stray.errors.size(), 1u);
    EXPECT_EQ(stray.errors[0], "ブロック { } がおかしい。}");
    auto open = compileUtf8({"{"});
    ASSERT_EQ(open.errors.size(), 1u);
    EXPECT_EQ(open.errors[0], "ブロック { } がおかしい。@end");
}

// The wait is turned into {0} rather than removed, so SELECT is still record 2. Its body has the
// opcode, two bytes of variable, the option count at 3 and then one position more than there are
// options: 4 + 3 * 2 = 10 bytes. Records 4 and 5 are the options, 6 the closing brace.
TEST(ScriptSource, SelectAfterMessageSwitchesTheWaitOff) {
    auto out = compileUtf8({"Which?", "@SELECT", "{", "<yes", "<no", "}"});
    auto r = records(out.script);
    EXPECT_EQ(r[1].body, Bytes{0});
    EXPECT_EQ(r[1].line, 1);
    // The option table points at the option records and the closing brace.
    const auto& sel = r[2].body;
    ASSERT_EQ(sel.size(), 10u);
    EXPECT_EQ(sel[0], 33);
    EXPECT_EQ(sel[3], 2);
    std::vector<size_t> starts;
    size_t pos = 0;
    for (auto& rec : r) {
        starts.push_back(pos);
        pos += 3 + rec.body.size();
    }
    EXPECT_EQ(sel[4] | (sel[5] << 8), int(starts[4]));
    EXPECT_EQ(sel[6] | (sel[7] << 8), int(starts[5]));
    EXPECT_EQ(sel[8] | (sel[9] << 8), int(starts[6]));
    auto clickmap = compileUtf8({"Which?", "@CLICKMAP m", "{", "}"});
    EXPECT_EQ(records(clickmap.script)[1].body, Bytes{4}) << "only SELECT switches the wait off";
}

// SWITCH has no variable operand, so its count follows the opcode directly instead of standing at
// 3 as in SELECT. Tabs before "<" are allowed, blanks are not.
TEST(ScriptSource, ChoiceScanSeesOnlyOptionsOfItsOwnBlock) {
    auto out = compileUtf8({"@SWITCH", "{", "\t<a", "\t{", "\t<inner", "\t}", "  <indented", "●b", "}", "<after"});
    auto sw = records(out.script)[0].body;
    EXPECT_EQ(sw[1], 2) << "<a and ●b; the inner option and the blank-indented line are not counted";
}

// The second byte of a brace record is the kind of its block: 2 under LOOP, 1 under IF and ELSE. A
// loop's closing brace points at the LOOP record itself, whereas in a plain block it points behind
// the "{".
TEST(ScriptSource, LoopAndIfSetTheKindOfTheirBlock) {
    auto out = compileUtf8({"@LOOP V1<3", "{", "}", "@IF V1=1", "{", "}", "@ELSE", "{", "}"});
    auto r = records(out.script);
    EXPECT_EQ(r[1].body[1], 2);
    EXPECT_EQ(r[2].body[1], 2);
    EXPECT_EQ(r[2].body[2] | (r[2].body[3] << 8), 0) << "loops back to the LOOP record";
    EXPECT_EQ(r[4].body[1], 1);
    EXPECT_EQ(r[7].body[1], 1);
}

// The macro lines take strings 0 and 1 themselves, so the message is string 2. A macro's name ends
// at the first blank or tab; the rest, later tabs included, is the replacement.
TEST(ScriptSource, MacrosFromDefAndFromTheScript) {
    auto out = compileUtf8({"#M hello", "#N\tworld", "say #M #N #M"}, {}, {"first line is ignored", "#G global", "x"});
    EXPECT_EQ(out.script.strings[2], "say hello world #M") << "only the first occurrence is replaced";
    auto global = compileUtf8({"#G here"}, {}, {"ignored", "#G global"});
    EXPECT_EQ(global.script.strings[0], "global here") << "macros apply before the line is classified";
    EXPECT_EQ(bodies(global.script)[0][0], 1) << "so the line has become message text";
    EXPECT_FALSE(parseMacroLine("#NOTAB").has_value());
    auto blank = parseMacroLine("#A b\tc");
    ASSERT_TRUE(blank.has_value());
    EXPECT_EQ(blank->name, "#A");
    EXPECT_EQ(blank->replacement, "b\tc");
}

// The length of a body has to fit in one byte. 150 options would need 4 + 151 * 2 = 306 bytes, and
// 100 times " + V2" adds 300. In the last part each line takes 3 + 10 = 13 bytes, so 7000 lines
// come to 91000; the error must still appear just once and the shortened result stay readable.
TEST(ScriptSource, OversizedInputGivesErrorsNotBadRecords) {
    // More options than a record holds, more than 100 look-ahead patches.
    std::vector<std::string> many = {"@SELECT", "{"};
    for (int i = 0; i < 150; ++i) many.push_back("<o" + std::to_string(i));
    many.push_back("}");
    auto out = compileUtf8(many);
    auto r = records(out.script);
    EXPECT_EQ(r[0].body, Bytes{0});
    EXPECT_NE(std::find(out.errors.begin(), out.errors.end(), "コマンドが長すぎる"), out.errors.end());
    EXPECT_NE(std::find(out.errors.begin(), out.errors.end(), "選択肢の先読みが100件を超えた"), out.errors.end());

    // A statement longer than a record.
    std::string expr = "!V1 = 0";
    for (int i = 0; i < 100; ++i) expr += " + V2";
    auto longLine = compileUtf8({expr});
    EXPECT_EQ(bodies(longLine.script)[0], Bytes{0});

    // Code past 60000 bytes.
    std::vector<std::string> big(7000, "!V1 = V2 + 1");
    auto huge = compileUtf8(big);
    records(huge.script);
    EXPECT_EQ(huge.errors, std::vector<std::string>{"コードが60000バイトを超えた"});
    // Both temporaries live until the end of the full expression, so the view stays valid during
    // the parse.
    auto again = parseCompiledScript(std::string_view(
        reinterpret_cast<const char*>(serializeCompiledScript(huge.script).data()),
        serializeCompiledScript(huge.script).size()));
    EXPECT_TRUE(again.has_value());
}

TEST(CompiledFile, LayoutAndReadBack) {
    auto out = compileUtf8({":L", "hi", "@JMP L"});
    std::vector<uint8_t> bytes = serializeCompiledScript(out.script);
    const auto& s = out.script;
    // After the code come one two-byte label position, the strings "hi" and "L", and the label
    // name "L", each text with its terminator.
    size_t payload = s.code.size() + 2 + (3 + 2) + 2;
    ASSERT_EQ(bytes.size(), 16 + payload);
    // The header holds the payload size at 0, the code length at 4, and the counts of strings,
    // labels and lines at 8, 10 and 12. Three source lines give 4 because the appended end counts
    // as one.
    EXPECT_EQ(bytes[0] | (bytes[1] << 8), int(payload));
    EXPECT_EQ(bytes[4] | (bytes[5] << 8), int(s.code.size()));
    EXPECT_EQ(bytes[8], 2);
    EXPECT_EQ(bytes[10], 1);
    EXPECT_EQ(bytes[12], 4);
    EXPECT_EQ(bytes[14] | bytes[15], 0);
    std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    auto back = parseCompiledScript(view);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->code, s.code);
    EXPECT_EQ(back->strings, s.strings);
    EXPECT_EQ(back->labelNames, s.labelNames);
    EXPECT_EQ(back->labelOffsets, s.labelOffsets);
    // Every truncation is refused, never read past.
    for (size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(parseCompiledScript(view.substr(0, n)).has_value()) << n;
}

} // namespace
} // namespace qarn

namespace qarn {
namespace {

TEST(ScriptSource, LineEndsAtANulByte) {
    ScriptErrorSink sink;
    ScriptCompiler compiler(sink);
    compiler.setGlobalMacros({});
    // The length is passed because the literal would otherwise end at its zero byte, and the test
    // would prove nothing.
    auto s = compiler.compileLines("NUL", {std::string("ab\0cd", 5)});
    EXPECT_EQ(s.strings, std::vector<std::string>{"ab"});
}

} // namespace
} // namespace qarn
