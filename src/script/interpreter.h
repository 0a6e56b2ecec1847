// The script interpreter: runs the compiled scripts of the code slots one
// record at a time, keeps the call stack, the run-time block depth and the
// timed events of SYNC, and hands every presentation, sound and screen
// command to the module that owns it.
//
// Slot 0 holds the main script, slot 1 the CALL2 sub-script, slot 2 the
// definition files, slot 3 the scratch code of text conditions.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "script/choice_state.h"

namespace qarn {

struct Engine;

inline constexpr int kCallLevels = 10;
inline constexpr int kMaxSyncEvents = 16;
inline constexpr int kSpeakerNames = 10;
// Entry of the speaker-name table that holds the scene title (TITLE).
inline constexpr int kSceneTitleName = 9;
inline constexpr int kMainSlot = 0, kSubSlot = 1, kDefinitionSlot = 2, kConditionSlot = 3;

enum SyncEventKind : int32_t {
    SyncNothing = 0,
    SyncSprite = 1,     // T: sprite name at a group position, shown again
    SyncBackground = 2, // B: background with an effect
    SyncSound = 3,      // S: an additional voice or effect
    SyncSymbol = 4,     // M: a manga symbol
    SyncFace = 5,       // F: the face picture
    SyncWait = 6,       // W: no action
};

// InterpreterState::skipNext.
enum SkipNextState : int32_t {
    SkipNone = 0,       // the next record runs
    SkipNextRecord = 1, // a false IF or LOOP: the next record (or block) is skipped
    SkipBlockDone = 2,  // a block was just skipped (an ELSE after it runs)
};

struct SyncEvent {
    int32_t time = 0;   // ms after the start of the current voice
    int32_t kind = SyncNothing;
    int32_t first = 0, second = 0;
    std::string text;   // Shift-JIS
    bool ran = false;
};

struct InterpreterState {
    // The main slot as the state dump shows it (kept up to date by every step).
    std::string scriptName;  // the script in slot 0 (Shift-JIS)
    int32_t line = 0;        // source line of the record being run
    int32_t position = 0;    // code position in slot 0
    int32_t sleepMs = 0;     // the script's timed wait in milliseconds
    int32_t callDepth = 0;   // frames on the call stack (0-10)

    int32_t workPosition = 0;    // inside the record being run
    int32_t subScriptActive = 0; // 1 while a CALL2 sub-script runs in slot 1
    int32_t skipNext = 0;        // 0 none, 1 skip the next record, 2 a block was just skipped
    int32_t blockDepth = 0;      // entered blocks at run time
    int32_t choiceBlockDepth = 0; // blockDepth as the last choice command left it (saved games)
    // Per depth: position of the closing "}" of the choice block entered
    // there, -1 when no choice command set it.
    std::array<int32_t, kMaxBlockDepth + 1> blockEnd;

    std::array<std::string, kCallLevels> callScript; // the caller's script per frame
    std::array<int32_t, kCallLevels> callReturn{};   // where the caller continues
    std::array<int32_t, kCallLevels + 1> callBlockDepth{}; // per depth 1-10

    std::vector<SyncEvent> syncEvents; // sorted by time, at most 16
    int32_t voiceStartMs = 0;          // clock when the last voice started
    int32_t voicedLine = 0;            // line of the last CV, for SYNC

    // Speaker names: 0-3 the player names as last shown, 9 the scene title.
    std::array<std::string, kSpeakerNames> speakerNames;
    std::string currentMessage; // the message text being shown (expanded)
    std::string currentSpeaker;
    std::string currentVoice;   // for the backlog
    int32_t lastReadState = -1; // read state of the last marked line, -1 none

    bool scriptControlsSaving = false; // SAVECTRL was run
    int32_t lastAnimKind = 0;          // G52 when the last ANIM ran
    // Addresses WEB handed to the browser (or, headless, would have).
    std::vector<std::string> webRequests;

    InterpreterState() { blockEnd.fill(-1); }
};

// Runs one record of the current slot (1 while a sub-script runs, else 0).
// 0 = a command ran (continue if the frame budget allows), 1 = stop
// stepping this frame.
int scriptStep(Engine& engine);
// Runs the SYNC events that are due, in time order.
void runSyncEvents(Engine& engine);
// Empties the SYNC queue (a voice started or stopped).
void clearSyncEvents(Engine& engine);
// The timed wait that the frame step counts down.
int32_t& timedWaitMs(Engine& engine);
// Empties the call stack.
void clearCallStack(Engine& engine);

// Jumps to "NAME" or "NAME:LABEL" in slot 0; with asCall a call frame is
// pushed first. 0 on success; 1 when the script is missing (the running
// script then goes on unchanged) or the call stack is full.
int jumpToScript(Engine& engine, const std::string& targetSjis, bool asCall = false);
// Loads a compiled script into a slot: position 0, the upper-cased name;
// for slot 0 the call chain goes to the sequence log. 0 on success, 1 when
// the script is missing ("スクリプト" + name + "がない").
int loadScript(Engine& engine, const std::string& nameSjis, int slot);
// The sequence log's line for a script entering slot 0: the first
// `chainDepth` callers' names, each followed by "→", then `nameSjis`.
void logCallChain(Engine& engine, const std::string& nameSjis, int chainDepth);
// Sets slot 0's position to a label of its script. 0 on success, 1 when
// the label is missing ("ラベル:" + label).
int jumpToLabel(Engine& engine, const std::string& labelSjis);
// Sets slot 0's position to the first record whose line is at least `line`
// (the end of the code when there is none).
void seekLine(Engine& engine, int32_t line);

// Compiles a condition text into slot 3 and evaluates it there; the running
// script's work position is kept.
bool evalTextCondition(Engine& engine, const std::string& textSjis);

} // namespace qarn
