// The commands that act on the interpreter's and the game's own state:
// waits (STOP, SLEEP, UNTIL, VSYNC, GAME), the game reset, variables and
// flags (OBJ, FLAGSET, FLAGSET2, READFLAG, SEENFLAG) and the commands kept only for
// their operands (DBG_MODE, WATCH, MAINTENANCE, SPECIAL, DICT).
#include <vector>

#include "presentation/image_store.h"
#include "presentation/layers.h"
#include "presentation/staff_roll.h"
#include "presentation/window_parts.h"
#include "screens/save_load.h"
#include "screens/viewer_pictures.h"
#include "script/command_handlers.h"
#include "script/command_table.h"
#include "script/setting_values.h"
#include "script/system_values.h"
#include "script/variables.h"
#include "engine.h"
#include "shell/reset.h"
#include "sound/sound_channels.h"

namespace qarn {

// Carries out script commands that pause the script or change variables, flags and shared game
// state. A handler takes its operands from the step context in the order they are stored, and
// where they decide a change it tests ok() first, so a failed read changes nothing. Waiting never
// blocks here: a handler leaves a sleep time or wait kind in the engine state and returns
// EndFrame. The flag commands only decode operands; clipping to the bank happens in the functions
// they call.
StepEnd runSTOP(StepContext& c) {
    skipModeOff(c.engine);
    return StepEnd::EndFrame;
}

StepEnd runSLEEP(StepContext& c) {
    Engine& e = c.engine;
    int32_t ms = c.u16();
    if (!c.ok()) return StepEnd::Normal;
    // During the staff roll the pause goes to the roll, and interp.sleepMs stays untouched.
    if (e.game.mode == ModeStaffRoll) {
        pauseRoll(e, ms);
        return StepEnd::EndFrame;
    }
    const bool shorten = skipping(e) || e.vars.g[setting::ShortenEffects] != 0;
    // S3 outranks both skip mode and G62: with it set, a sleep of 500 stores 500 even while
    // skipping. A shortened sleep stores nothing but still ends the frame.
    if (!(shorten && e.vars.s[sysval::NoShortening] == 0)) e.interp.sleepMs = ms;
    return StepEnd::EndFrame;
}

StepEnd runUNTIL(StepContext& c) {
    Engine& e = c.engine;
    int what = c.u8();
    // While skipping, no wait is set and the frame is not ended here.
    if (!c.ok() || skipping(e)) return StepEnd::Normal;
    int32_t& wait = e.game.waitKind;
    switch (what) {
    case UntilAll:
        if (voicePlaying(e) || effectPlaying(e)) wait = WaitVoiceAndEffect;
        if (backgroundZoomRunning(e)) wait = WaitLayerFlag;
        break;
    case UntilVoice:
        if (voicePlaying(e)) wait = WaitVoice;
        break;
    case UntilEffect:
        if (effectPlaying(e)) wait = WaitEffect;
        break;
    case UntilZoom:
        if (backgroundZoomRunning(e)) wait = WaitLayerFlag;
        break;
    default: break;
    }
    return StepEnd::EndFrame;
}

StepEnd runGAMEINIT(StepContext& c) {
    resetGameVariables(c.engine);
    // Has to follow the reset, which zeroes all of bank S, including the no-saves value S24.
    UpdateNoSaveFlag(c.engine);
    return StepEnd::Normal;
}

StepEnd runDBG_MODE(StepContext& c) {
    c.u8(); // no effect
    return StepEnd::Normal;
}

StepEnd runWATCH(StepContext& c) {
    int mode = c.u8();
    if (mode != WatchOff && mode != WatchOn) c.u16();
    return StepEnd::Normal; // no effect
}

StepEnd runMAINTENANCE(StepContext& c) {
    c.u8();
    return StepEnd::EndFrame;
}

StepEnd runVSYNC(StepContext& c) {
    c.engine.game.extraSteps = 0;
    c.engine.game.yieldNow = 1;
    return StepEnd::EndFrame;
}

StepEnd runOBJ(StepContext& c) {
    Engine& e = c.engine;
    int count = c.u8();
    std::vector<uint16_t> addresses;
    for (int i = 0; i < count && c.ok(); ++i) addresses.push_back(static_cast<uint16_t>(c.u16()));
    if (!c.ok() || addresses.empty()) return StepEnd::Normal;
    const int32_t object = readOperand(e, addresses[0]);
    // The first operand picks the object and at most seven values follow, for words 1 to 7 of its
    // record; an eighth would spill into the next object's record.
    if (!inRange(c, object, kObjects) || addresses.size() > 8) return StepEnd::Normal;
    std::vector<int32_t> values;
    // All values are read before the first is stored, so an operand that points into the same
    // record still gives its old content.
    for (size_t i = 1; i < addresses.size(); ++i) values.push_back(readOperand(e, addresses[i]));
    // The object's record from its second word (x) on.
    const size_t first = size_t(sysval::ObjectRecords + 8 * object + 1);
    // Object 2 with three values fills S217 to S219 (200 + 8 * 2 + 1 = 217); words without a value
    // keep their content.
    for (size_t i = 0; i < values.size(); ++i) e.vars.s[first + i] = values[i];
    return StepEnd::Normal;
}

StepEnd runSPECIAL(StepContext& c) {
    c.u8();
    return StepEnd::EndFrame;
}

StepEnd runGAME(StepContext&) { return StepEnd::EndFrame; }

StepEnd runMEMCLR(StepContext& c) {
    reloadSharedResources(c.engine);
    rebuildAllGraphics(c.engine);
    return StepEnd::Normal;
}

StepEnd runDICT(StepContext& c) {
    c.s16(); // no effect
    return StepEnd::Normal;
}

StepEnd runREADFLAG(StepContext& c) {
    int set = c.u8();
    // Separate initialisers run from left to right, so from is read before to; as arguments of a
    // single call their order would not be fixed.
    int32_t from = c.s32(), to = c.s32();
    if (c.ok()) setReadFlags(c.engine, set != 0, from, to);
    return StepEnd::Normal;
}

StepEnd runSEENFLAG(StepContext& c) {
    int set = c.u8();
    std::string first = c.text(), last = c.text();
    if (c.ok()) setSeenFlags(c.engine, set != 0, first, last);
    return StepEnd::Normal;
}

StepEnd runFLAGSET(StepContext& c) {
    int bank = c.u8();
    int32_t from = c.s16(), to = c.s16(), value = c.s16();
    if (c.ok()) flagSet(c.engine, bank, from, to, value);
    return StepEnd::Normal;
}

StepEnd runFLAGSET2(StepContext& c) {
    int bank = c.u8();
    int count = c.u8();
    int32_t start = c.s16();
    std::vector<int32_t> values;
    // The count is one byte, so at most 255 values are read; a failed read ends the loop and the
    // whole list is dropped.
    for (int i = 0; i < count && c.ok(); ++i) values.push_back(c.s16());
    if (c.ok()) flagSet2(c.engine, bank, start, values);
    return StepEnd::Normal;
}

} // namespace qarn
