// The compiler and the interpreter agree on every command's operands: each
// record the compiler writes is read by its handler exactly to its end, and
// every record kind of the command table is among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "script/command_compiler.h"
#include "script/command_table.h"
#include "support/script_world.h"

namespace qarn {
namespace {

using test::ScriptWorld;

// Operand forms beyond the plain numbers every keyword is tried with.
const char* const kForms[] = {
    "@WATCH ON", "@WATCH OFF", "@SET_SPR RESET", "@SET_SPR A,1,2", "@SET_SPR 1,,3",
    "@SYNC 500,T,A,1,2", "@SYNC 500,B,A,3", "@SYNC 500,S,A", "@SYNC 500,M,A,3", "@SYNC 500,F,A",
    "@SYNC 500,W", "@SPR A,B,C", "@BRING SLOW,3", "@FLAGSET2 V,1,2,3,4", "@OBJ V1,V2", "@UNTIL CV",
    "@IF V1 = 1 !V2 = 2", "@SEOFF", "@OBJ_DEL -1", "@BG_ANIM !A,2", "@FACE A",
    // the records of the other source lines
    "text", ">NAME", ">$1", "=", "\\", "!V1 = 1", "#X 1", "; comment", ":LABEL", "",
    "@SELECT V3", "{", "<YES", "<(V1 = 1)NO", "}", "@CLICKMAP A", "{", "<A", "}", "@SWITCH", "{", "<A", "}",
    "@CJMP", "{", "<A", "<B", "}", "@LOOP V1 < 2", "{", "}", "@FOO",
};

TEST(InterpreterRecordLength, EveryCompiledRecordIsReadToItsEnd) {
    std::vector<std::string> lines;
    for (const CommandKeyword& k : commandKeywords()) {
        std::string keyword(k.keyword);
        lines.push_back("@" + keyword);
        lines.push_back("@" + keyword + (keyword.back() == ' ' ? "" : " ") + "1,2,3,4,5,6,7,8,9,10,11");
    }
    for (const char* form : kForms) lines.push_back(form);
    ScriptWorld w;
    w.add("_start", lines);
    ASSERT_TRUE(w.start());

    ScriptSlot& slot = w.e.scriptSlots[kMainSlot];
    const std::vector<uint8_t> code(slot.code.begin(), slot.code.begin() + slot.codeLength);
    const std::string name = slot.name;
    std::set<int> kinds;
    size_t pos = 0;
    while (auto r = recordAt(code, pos)) {
        const int kind = r->bodyLength > 0 ? code[r->bodyStart] : -1;
        pos = r->next();
        if (kind < 0) continue;
        kinds.insert(kind);
        const CommandEntry* command = findCommand(kind);
        ASSERT_NE(command, nullptr) << "kind " << kind << " at " << r->bodyStart;
        // An option record is read by its choice command; a step that
        // reaches one only leaves the choice block.
        if (!command->run || kind == OpOPTION) continue;
        // The record alone, from a running main script.
        w.e.game.mode = ModePlay;
        w.e.game.waitKind = WaitRunning;
        w.e.game.systemMenuState = 0;
        w.e.game.mediaState = 0;
        w.e.interp.subScriptActive = 0;
        w.e.interp.skipNext = 0;
        w.e.interp.blockDepth = 1;
        w.e.interp.callDepth = 0;
        ScriptSlot& main = w.e.scriptSlots[kMainSlot];
        if (main.name != name || !std::equal(code.begin(), code.end(), main.code.begin())) {
            ASSERT_EQ(loadScript(w.e, test::sjis("_start"), kMainSlot), 0);
        }
        main.position = static_cast<int32_t>(r->bodyStart - 3);
        scriptStep(w.e);
        EXPECT_EQ(size_t(w.e.interp.workPosition), pos) << command->name << " at " << r->bodyStart;
    }
    for (const CommandEntry& command : commandTable()) {
        if (command.opcode == OpNOP) continue;
        EXPECT_TRUE(kinds.count(command.opcode)) << command.name << " never compiled";
    }
}

} // namespace
} // namespace qarn
