// The interpreter on small compiled scripts: blocks, conditions, loops,
// choice jump tables, calls and returns, sub-scripts, waits and read marks.
#include <gtest/gtest.h>

#include "script/choices.h"
#include "script/variables.h"
#include "support/script_world.h"

namespace qarn {
namespace {

using test::ScriptWorld;
using test::sjis;

// Scripts are given as lists of source lines to a ScriptWorld, which compiles them, starts
// "_start" and advances the engine a chosen number of frames; the tests then read the variables,
// the interpreter's state and the error count. The table-driven cases share one body and differ in
// source and expected V values, while the later tests reach into the engine between frames to set
// modes or end waits. Scripts must be added before start(), and most end in @CLICK so that the run
// comes to rest in a known wait. Variables a script has not set read as 0, which is how a skipped
// statement is detected.
struct FlowCase {
    const char* name;
    std::vector<std::string> source;
    std::vector<std::pair<int, int>> expected; // V index, value
};

// The fixture holds no state; each case builds its own world, so variables cannot leak from one
// script into the next.
class InterpreterFlow : public testing::TestWithParam<FlowCase> {};

TEST_P(InterpreterFlow, SetsTheVariables) {
    ScriptWorld w;
    w.add("_start", GetParam().source);
    // A compile error ends the case here with its text, because the variable checks below would
    // say nothing useful about a script that did not compile.
    ASSERT_TRUE(w.compileErrors.empty()) << w.compileErrors.front();
    ASSERT_TRUE(w.start());
    // Twenty frames is an upper bound, not a timing: a script that reaches its @CLICK earlier
    // stays in that wait for the remaining frames.
    w.frames(20);
    for (auto [index, value] : GetParam().expected) EXPECT_EQ(w.V(index), value) << "V" << index;
    // A block left open would still give the right values in many cases, so the depth is checked
    // separately: jumps, skipped branches and finished loops must all bring it back to 0.
    EXPECT_EQ(w.e.interp.blockDepth, 0);
    EXPECT_EQ(w.errors(), 0);
    EXPECT_EQ(w.e.game.waitKind, WaitClick) << "the script did not reach its final click wait";
}

// The two selectors count differently: @SELECT V3 with V3 = 2 takes the second option, while @CJMP
// with S6 = 1 also takes the second, since it counts from 0. In the @BREAK case the passes add 1,
// 10 and 1 to V3, giving 12. V5 still reaches 3, because @BREAK leaves the choice block and not
// the loop around it.
const FlowCase kFlowCases[] = {
    {"IfOnOneLine",
     {"!V1 = 1", "@IF V1 = 1 !V2 = 7", "@IF V1 = 2 !V3 = 7", "@IF V1 = 1 @GO Done", "!V4 = 1", ":Done", "@CLICK"},
     {{2, 7}, {3, 0}, {4, 0}}},
    {"IfFalseRunsTheElseBlock",
     {"@IF V1 = 5", "{", "!V4 = 1", "}", "@ELSE", "{", "!V4 = 2", "}", "@CLICK"},
     {{4, 2}}},
    {"IfTrueSkipsTheElseBlock",
     {"@IF V1 = 0", "{", "!V4 = 1", "}", "@ELSE", "{", "!V4 = 2", "}", "!V5 = 1", "@CLICK"},
     {{4, 1}, {5, 1}}},
    {"ElseAfterAOneLineIfSkipsBothBranches",
     {"@IF V1 = 5 !V6 = 1", "@ELSE", "!V6 = 2", "!V7 = 3", "@CLICK"},
     {{6, 0}, {7, 3}}},
    {"NestedBlocks",
     {"!V1 = 3", "@IF V1 > 1", "{", "@IF V1 > 2", "{", "!V2 = 1", "}", "@ELSE", "{", "!V2 = 2", "}", "}", "@CLICK"},
     {{2, 1}}},
    {"LoopSumsNumbers",
     {"@LOOP V1 < 10", "{", "!V1 = V1 + 1", "!V2 = V2 + V1", "}", "@CLICK"},
     {{1, 10}, {2, 55}}},
    {"LoopWithAFalseConditionSkipsItsBlock",
     {"!V1 = 9", "@LOOP V1 < 5", "{", "!V2 = 1", "}", "!V3 = 1", "@CLICK"},
     {{2, 0}, {3, 1}}},
    {"SelectWithItsVariableSet",
     {"!V3 = 2", "@SELECT V3", "{", "<first", "!V1 = 1", "<second", "!V1 = 2", "<third", "!V1 = 3", "}", "!V2 = 1",
      "@CLICK"},
     {{1, 2}, {2, 1}}},
    {"SwitchTakesTheFirstTrueOption",
     {"!V9 = 4", "@SWITCH", "{", "<(V9 = 1)", "!V1 = 1", "<(V9 > 2)", "!V1 = 2", "<(V9 > 3)", "!V1 = 3", "}",
      "@CLICK"},
     {{1, 2}}},
    {"SwitchWithNoTrueOptionGoesOn",
     {"@SWITCH", "{", "<(V9 = 1)", "!V1 = 1", "}", "!V2 = 1", "@CLICK"},
     {{1, 0}, {2, 1}}},
    {"ChoiceJumpDispatchesOnS6",
     {"!S6 = 1", "@CJMP", "{", "<", "!V1 = 1", "<", "!V1 = 2", "}", "@CJMP V5", "{", "<", "!V2 = 1", "<", "!V2 = 2",
      "}", "@CLICK"},
     {{1, 2}, {2, 1}}},
    {"BreakInAChoiceBlockInsideALoop",
     {"@LOOP V1 < 3", "{", "!V1 = V1 + 1", "@SWITCH", "{", "<(V1 = 2)", "!V3 = V3 + 10", "@BREAK", "!V4 = 99",
      "<(V1 <> 2)", "!V3 = V3 + 1", "}", "!V5 = V5 + 1", "}", "@CLICK"},
     {{3, 12}, {4, 0}, {5, 3}}},
    {"GoFindsALabelWhateverItsCase",
     {"@GO later", "!V1 = 1", ":Later", "!V2 = 1", "@CLICK"},
     {{1, 0}, {2, 1}}},
};

// The case name becomes part of the test name, so it must be unique in the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Scripts, InterpreterFlow, testing::ValuesIn(kFlowCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each caller adds to its variable after the call, so 101 and 11 show that both returns resumed at
// the record behind the @CALL and not at the top of the script.
TEST(InterpreterCalls, NestedCallsAcrossThreeScriptsReturnAndLogTheChain) {
    ScriptWorld w;
    w.add("_start", {"!V1 = 1", "@CALL b", "!V1 = V1 + 100", "@CLICK"});
    w.add("b", {"!V2 = 1", "@CALL c", "!V2 = V2 + 10", "@RETURN"});
    w.add("c", {"!V3 = 1", "@RETURN"});
    // Switched on before start(), so that the log includes the entry for the opening script.
    w.e.logs.sequenceOn = true;
    ASSERT_TRUE(w.start());
    w.frames(10);
    EXPECT_EQ(w.V(1), 101);
    EXPECT_EQ(w.V(2), 11);
    EXPECT_EQ(w.V(3), 1);
    EXPECT_EQ(w.e.interp.callDepth, 0);
    // Slot 0 held B and C in turn during the calls; after the last return it must hold the
    // outermost script again.
    EXPECT_EQ(w.e.scriptSlots[0].name, "_START");
    const std::string arrow = sjis("→");
    // The chain grows by one name with a call and shrinks by one with a return, and a return is
    // logged as well. The first entry keeps the spelling passed at the start, the later ones are
    // in upper case.
    std::vector<std::string> expected = {"_start", "_START" + arrow + "B", "_START" + arrow + "B" + arrow + "C",
                                         "_START" + arrow + "B", "_START"};
    EXPECT_EQ(w.e.logs.sequenceLines, expected);
}

// The call from _start is the first level and sets V1 to 1; r then calls itself until the tenth
// level sets V1 to 10. The eleventh call is reported and play continues in the same copy of r,
// which sets V2 and waits.
TEST(InterpreterCalls, AnEleventhNestedCallIsRefused) {
    ScriptWorld w;
    w.add("_start", {"@CALL r", "@CLICK"});
    w.add("r", {"!V1 = V1 + 1", "@CALL r", "!V2 = 1", "@CLICK"});
    ASSERT_TRUE(w.start());
    w.frames(5);
    EXPECT_EQ(w.e.interp.callDepth, kCallLevels);
    EXPECT_EQ(w.V(1), 10);
    EXPECT_EQ(w.V(2), 1) << "the refused call goes on after its record";
    EXPECT_EQ(w.errors(), 1);
}

// With no caller to go back to, @RETURN reports an error and sets the mode to 0, so the statement
// behind it is not reached.
TEST(InterpreterCalls, ReturnInTheOutermostScriptStopsPlay) {
    ScriptWorld w;
    w.add("_start", {"!V1 = 1", "@RETURN", "!V2 = 1"});
    ASSERT_TRUE(w.start());
    w.frames(3);
    EXPECT_EQ(w.e.game.mode, 0);
    EXPECT_EQ(w.V(2), 0);
    EXPECT_EQ(w.errors(), 1);
}

// b was entered by a call, yet after its @JMP the way back to _start is gone: V9 stays 0 and the
// depth is 0. V1 stays 0 because play enters c at the label, behind that statement.
TEST(InterpreterCalls, JumpToAScriptLabelDropsTheCallStack) {
    ScriptWorld w;
    w.add("_start", {"@CALL b", "!V9 = 1"});
    w.add("b", {"@JMP c:there"});
    w.add("c", {"!V1 = 1", ":there", "!V2 = 1", "@CLICK"});
    ASSERT_TRUE(w.start());
    w.frames(5);
    EXPECT_EQ(w.V(1), 0);
    EXPECT_EQ(w.V(2), 1);
    EXPECT_EQ(w.e.interp.callDepth, 0);
    EXPECT_EQ(w.V(9), 0);
}

// Each failed jump must fall through to the next record, so all four variables end as 1. V1 also
// depends on the @RETURN in b finding its caller after the failed @JMP.
TEST(InterpreterCalls, AMissingScriptLeavesTheCurrentOneRunning) {
    ScriptWorld w;
    w.add("_start", {"@CALL b", "!V1 = 1", "@JMP nowhere", "!V2 = 1", "@GO nolabel", "!V3 = 1", "@CLICK"});
    w.add("b", {"@JMP missing", "!V4 = 1", "@RETURN"});
    ASSERT_TRUE(w.start());
    w.frames(5);
    for (int v : {1, 2, 3, 4}) EXPECT_EQ(w.V(v), 1) << v;
    EXPECT_EQ(w.e.interp.callDepth, 0) << "a failed plain jump keeps the call stack";
}

// V3 copies V1 while it is still 1, which shows that the main script is held until the
// sub-script's @END. V2 stays 0 because the entry is at :part, and slot 1 is emptied at the end.
TEST(InterpreterCalls, SubScriptRunsInItsOwnSlotAndReturns) {
    ScriptWorld w;
    w.add("_start", {"!V1 = 1", "@CALL2 sub:part", "!V1 = V1 + 1", "@CLICK"});
    w.add("sub", {"!V2 = 1", ":part", "!V3 = V1", "@END"});
    ASSERT_TRUE(w.start());
    w.frames(3);
    EXPECT_EQ(w.V(1), 2);
    EXPECT_EQ(w.V(2), 0);
    EXPECT_EQ(w.V(3), 1);
    EXPECT_EQ(w.e.interp.subScriptActive, 0);
    EXPECT_EQ(w.e.scriptSlots[1].name, "");
}

TEST(InterpreterChoices, SelectWithoutValueListsTheShownOptions) {
    ScriptWorld w;
    w.add("_start", {"!G62 = 1", "!V5 = 1", "@SELECT", "{", "<first", "!V1 = 1", "<(V5 = 0)hidden", "!V1 = 2", "<cancel",
                     "!V1 = 3", "<(V5 = 1)last", "!V1 = 4", "}", "@CLICK"});
    ASSERT_TRUE(w.start());
    w.frames(1);
    const ChoiceState& ch = w.e.choice;
    // The lists are indexed by block depth, so this must hold before listed[1] is read.
    ASSERT_EQ(w.e.interp.blockDepth, 1);
    const auto& listed = ch.listed[1];
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].text, "first");
    EXPECT_EQ(listed[1].text, "last");
    // These flags follow the options in source order, unlike the compact list above: index 1 is
    // off because V5 = 0 is false, and "last" has index 3 here but 1 in the list.
    EXPECT_EQ(ch.optionEnabled[0], 1);
    EXPECT_EQ(ch.optionEnabled[1], 0);
    EXPECT_EQ(ch.optionEnabled[2], 0) << "the cancel option is not listed";
    EXPECT_EQ(ch.optionEnabled[3], 1);
    EXPECT_NE(ch.cancelTarget, 0);
    // The script waits on the choice record in choice mode; a decision sets
    // the position and returns to play.
    ScriptSlot& main = w.e.scriptSlots[0];
    EXPECT_EQ(w.e.game.mode, ModeChoice);
    EXPECT_EQ(w.e.interp.blockEnd[1] > main.position, true);
    // Hover counts the listed options from 1, so 2 means listed[1], the option "last", although it
    // is the fourth in the source.
    w.e.choice.hover = 2;
    choicePress(w.e, ButtonLeft);
    // The press itself moves the script to the option's entry; its statement runs in the frames
    // that follow.
    EXPECT_EQ(main.position, listed[1].entry);
    EXPECT_EQ(w.e.game.mode, ModePlay);
    w.frames(2);
    EXPECT_EQ(w.V(1), 4);
    EXPECT_EQ(w.e.interp.blockDepth, 0);
}

// At 16 ms a frame, 160 ms is ten frames. The first frame runs the @SLEEP, the next ten are spent
// waiting, and the twelfth goes on to the assignment.
TEST(InterpreterWaits, SleepHoldsTheScriptForItsFrames) {
    ScriptWorld w;
    w.add("_start", {"@SLEEP 160", "!V1 = 1", "@CLICK"});
    ASSERT_TRUE(w.start());
    w.frames(11);
    EXPECT_EQ(w.V(1), 0);
    w.frames(1);
    EXPECT_EQ(w.V(1), 1);
}

// 1600 ms would be about a hundred frames, so reaching V1 = 1 within three shows that the wait was
// passed over. With S3 at 1 the same script is still held.
TEST(InterpreterWaits, SleepDoesNotWaitInSkipModeUnlessS3IsSet) {
    for (int s3 : {0, 1}) {
        ScriptWorld w;
        w.add("_start", {"@SLEEP 1600", "!V1 = 1", "@CLICK"});
        ASSERT_TRUE(w.start());
        w.e.message.skip = 1;
        w.e.vars.s[3] = s3;
        w.frames(3);
        EXPECT_EQ(w.V(1), s3 == 0 ? 1 : 0) << "S3 " << s3;
    }
}

TEST(InterpreterWaits, SingleStepRunsOneRecordPerFrame) {
    ScriptWorld w;
    w.add("_start", {"!V1 = 1", "!V2 = 1", "!V3 = 1", "@CLICK"});
    ASSERT_TRUE(w.start());
    // S10 switches single stepping on. It is set before the first frame, which would otherwise run
    // all the statements up to @CLICK.
    w.e.vars.s[10] = 1;
    w.frames(1);
    EXPECT_EQ(w.V(1), 1);
    EXPECT_EQ(w.V(2), 0);
    w.frames(1);
    EXPECT_EQ(w.V(2), 1);
    EXPECT_EQ(w.V(3), 0);
}

// The first line has no closing backslash, so play runs on to the second, whose backslash ends the
// page and the frame. The "=" then makes a click wait of its own, which is why V1 is still 0.
TEST(InterpreterWaits, PageEndAndClickWaitStopTheFrame) {
    ScriptWorld w;
    w.add("_start", {"text one", "text two\\", "=", "!V1 = 1", "@CLICK"});
    ASSERT_TRUE(w.start());
    w.frames(1);
    EXPECT_EQ(w.e.game.waitKind, WaitPageClick);
    // Ends the page wait by hand, in place of a click.
    w.e.game.waitKind = WaitRunning;
    w.frames(1);
    EXPECT_EQ(w.e.game.waitKind, WaitClick);
    EXPECT_EQ(w.V(1), 0);
    EXPECT_EQ(toUtf8(w.e.interp.currentMessage), "text two");
}

TEST(InterpreterReadMarks, MessageAndSpeakerLinesAreMarkedAtTheBase) {
    ScriptWorld w;
    // Lines: 0 speaker, 1 text, (wait), 2 statement, 3 text.
    w.add("_start", {">語り手", "はじめの行\\", "!V1 = 1", "二つめの行\\", "@CLICK"}, 100);
    ASSERT_TRUE(w.start());
    w.frames(2);
    // A line's flag index is the script's base plus its line number. Index 102 stays clear because
    // a statement is not text, and index 0 shows that the base was applied.
    for (int line : {0, 1, 3}) EXPECT_TRUE(readFlag(w.e, 100 + line)) << line;
    EXPECT_FALSE(readFlag(w.e, 102));
    EXPECT_FALSE(readFlag(w.e, 0));
    EXPECT_EQ(toUtf8(w.e.interp.currentSpeaker), "語り手");
}

// A line with a negative base has no flag of its own, so the test also checks that nothing was
// written to the table.
TEST(InterpreterReadMarks, ANegativeBaseCountsEveryLineAsRead) {
    ScriptWorld w;
    w.add("_start", {"一行\\", "@CLICK"}, -5);
    ASSERT_TRUE(w.start());
    w.e.message.skip = 1;
    w.frames(1);
    EXPECT_EQ(w.e.message.skip, 1) << "read text does not stop skipping";
    for (uint8_t byte : w.e.vars.readFlags) ASSERT_EQ(byte, 0);
}

// Both values start at 1 so that the unread line has something to clear. The line is marked as
// read in the same frame.
TEST(InterpreterReadMarks, UnreadTextStopsSkippingAndReadTextTakesTheReadColour) {
    ScriptWorld w;
    w.add("_start", {"一行\\", "@CLICK"}, 10);
    ASSERT_TRUE(w.start());
    w.e.message.skip = 1;
    w.e.vars.s[8] = 1;
    w.frames(1);
    EXPECT_EQ(w.e.message.skip, 0);
    EXPECT_EQ(w.e.vars.s[8], 0);
    EXPECT_TRUE(readFlag(w.e, 10));
}

TEST(InterpreterReadMarks, AnIndexPastTheFlagTableIsReportedNotWritten) {
    ScriptWorld w;
    w.add("_start", {"!V1 = 1", "一行\\", "@CLICK"}, 524287);
    ASSERT_TRUE(w.start());
    w.frames(1);
    EXPECT_EQ(w.errors(), 1);
    EXPECT_EQ(w.e.game.waitKind, WaitClick);
}

// The lines are given as 300, 100, 200 to show that insertion sorts them. Times count in
// milliseconds from the start of the voice, so the @SYNC ahead of @CV has nothing to count from
// and is dropped.
TEST(InterpreterSync, EventsAreQueuedInTimeOrderAndRunWhenDue) {
    ScriptWorld w;
    w.add("_start", {"@SYNC 50,W", "@CV voice01", "@SYNC 300,W", "@SYNC 100,T,face,1,2", "@SYNC 200,B,room,3",
                     "@CLICK"});
    ASSERT_TRUE(w.start());
    w.frames(1);
    // A reference, so the ran flags read further down are the live ones.
    const auto& q = w.e.interp.syncEvents;
    ASSERT_EQ(q.size(), 3u) << "the event before its voice is lost";
    EXPECT_EQ(q[0].time, 100);
    EXPECT_EQ(q[0].kind, SyncSprite);
    EXPECT_EQ(q[0].text, "FACE");
    EXPECT_EQ(q[0].first, 1);
    EXPECT_EQ(q[0].second, 2);
    EXPECT_EQ(q[1].time, 200);
    EXPECT_EQ(q[1].first, 3);
    EXPECT_EQ(q[2].time, 300);
    const int32_t start = w.e.interp.voiceStartMs;
    while (w.e.platform.nowMs() < start + 150) w.frames(1);
    EXPECT_TRUE(q[0].ran);
    EXPECT_FALSE(q[1].ran);
    // Each event's layer change runs its transition (the face fades in with
    // effect 2, the background with effect 3) and the frame work that runs
    // the events waits for it, so the later events come after the fades.
    EXPECT_EQ(w.e.transition.effect, 2);
    // The frame limit makes an event that never runs fail the check below instead of hanging the
    // test.
    for (int i = 0; i < 200 && !q[1].ran; ++i) w.frames(1);
    EXPECT_TRUE(q[1].ran);
    EXPECT_GE(w.e.platform.nowMs(), start + 200);
    EXPECT_EQ(w.e.transition.effect, 3);
    for (int i = 0; i < 200 && !q[2].ran; ++i) w.frames(1);
    EXPECT_TRUE(q[2].ran);
}

// The lines run from 170 down to 10. The first sixteen fill the queue, and the limit goes by
// arrival: the last line is refused even though its time is the earliest.
TEST(InterpreterSync, ASeventeenthEventIsDropped) {
    std::vector<std::string> source = {"@CV v"};
    for (int i = 17; i >= 1; --i) source.push_back("@SYNC " + std::to_string(i * 10) + ",W");
    source.push_back("@CLICK");
    ScriptWorld w;
    w.add("_start", source);
    ASSERT_TRUE(w.start());
    w.frames(1);
    ASSERT_EQ(w.e.interp.syncEvents.size(), 16u);
    EXPECT_EQ(w.e.interp.syncEvents.front().time, 20) << "the 17th line (time 10) came too late";
    EXPECT_EQ(w.e.interp.syncEvents.back().time, 170);
}

// The order of the lines matters: V1 is set before @TITLEMODE 0 to show the reset, and @FLAGSET
// comes after it so that V3 and V4 survive.
TEST(InterpreterState, TitleModeAndGameCommandsSetTheSystemValues) {
    ScriptWorld w;
    w.add("_start", {"!V1 = 5", "@TITLEMODE 0", "@SAVECTRL 2", "@TW_SET 1", "@FLAGSET V,3,4,9", "@READFLAG 1,7,8",
                     "@OBJ 2,100,200", "@OBJ Q40,1", "@SET_SPR X 10,20", "@TITLE scene", "@CLICK"});
    ASSERT_TRUE(w.start());
    w.frames(2);
    EXPECT_EQ(w.V(1), 0) << "TITLEMODE 0 resets the game variables";
    EXPECT_EQ(w.e.vars.s[1], PlayStory);
    EXPECT_EQ(w.e.vars.s[0], 2);
    EXPECT_EQ(w.e.vars.s[14], 1);
    EXPECT_TRUE(w.e.interp.scriptControlsSaving);
    EXPECT_EQ(w.V(3), 9);
    EXPECT_EQ(w.V(4), 9);
    EXPECT_TRUE(readFlag(w.e, 7) && readFlag(w.e, 8));
    // Object records start at S200 with eight values each, so object 2 begins at 200 + 16; its x
    // and y are the second and third values.
    EXPECT_EQ(w.e.vars.s[200 + 16 + 1], 100);
    EXPECT_EQ(w.e.vars.s[200 + 16 + 2], 200);
    // The rejected @OBJ does not end the script, as the values set by the lines after it show.
    EXPECT_EQ(w.errors(), 1) << "OBJ Q40 names object 40, past the 32 objects";
    EXPECT_EQ(w.e.vars.s[71], 10);
    EXPECT_EQ(w.e.vars.s[72], 20);
    EXPECT_EQ(w.e.interp.speakerNames[kSceneTitleName], "SCENE");
}

// The scheme is matched whatever its case, while the recorded address keeps its spelling,
// including the ";" that would begin a comment on a line of its own. Each of the two refused
// addresses adds one error.
TEST(InterpreterWeb, OnlyHttpAddressesAreRecordedAndNothingIsLaunchedHeadless) {
    ScriptWorld w;
    w.e.options.headless = true;
    w.add("_start", {"@WEB https://example.com/Page", "@WEB file:///etc/passwd", "@WEB javascript:alert(1)",
                     "@WEB HTTP://X.ORG/?a=1;b", "@CLICK"});
    ASSERT_TRUE(w.start());
    w.frames(5);
    ASSERT_EQ(w.e.interp.webRequests.size(), 2u);
    EXPECT_EQ(w.e.interp.webRequests[0], "https://example.com/Page");
    EXPECT_EQ(w.e.interp.webRequests[1], "HTTP://X.ORG/?a=1;b");
    EXPECT_EQ(w.errors(), 2);
}


TEST(InterpreterEntryPoints, SeekLineJumpToLabelAndTextConditions) {
    ScriptWorld w;
    w.add("_start", {"!V1 = 1", ":Here", "!V2 = 1", "", "!V3 = V3 + 1", "@CLICK"});
    ASSERT_TRUE(w.start());
    ScriptSlot& main = w.e.scriptSlots[0];
    seekLine(w.e, 3);
    // Copied, because main is a reference and the next seek changes its position.
    const int32_t atLine3 = main.position;
    EXPECT_GT(atLine3, 0);
    seekLine(w.e, 4);
    EXPECT_GT(main.position, atLine3);
    w.frames(1);
    EXPECT_EQ(w.V(1), 0);
    EXPECT_EQ(w.V(2), 0);
    EXPECT_EQ(w.V(3), 1);

    EXPECT_EQ(jumpToLabel(w.e, sjis("HERE")), 0);
    // The script is resting at @CLICK from the frame before, and moving its position does not end
    // that wait.
    w.e.game.waitKind = WaitRunning;
    w.frames(1);
    EXPECT_EQ(w.V(2), 1);
    EXPECT_EQ(w.V(3), 2);
    EXPECT_EQ(jumpToLabel(w.e, sjis("nowhere")), 1);

    // An arbitrary marker: evaluating a condition uses this field, so it has to be put back for
    // the record being run.
    w.e.interp.workPosition = 7;
    EXPECT_TRUE(evalTextCondition(w.e, "V3 = 2 & V1 = 0"));
    EXPECT_FALSE(evalTextCondition(w.e, "V3 > 2"));
    EXPECT_EQ(w.e.interp.workPosition, 7) << "the running script's work position is kept";
}

// One step handles the first text line and returns 1, which ends the frame before the second line.
// In this mode the text neither becomes the current message nor marks a line as read.
TEST(InterpreterStaffRoll, TextLinesGoToTheRollAndEachEndsTheFrame) {
    ScriptWorld w;
    w.add("_start", {"一行\\", "二行\\", "@CLICK"});
    ASSERT_TRUE(w.start());
    w.e.game.mode = ModeStaffRoll;
    EXPECT_EQ(scriptStep(w.e), 1);
    EXPECT_EQ(w.e.interp.currentMessage, "") << "roll lines are not message text";
    for (uint8_t byte : w.e.vars.readFlags) ASSERT_EQ(byte, 0);
}

} // namespace
} // namespace qarn
