// The commands of the interpreter that are not control flow: those that act
// on the interpreter's and the engine's own state (waits, SLEEP, UNTIL, the
// game resets, flags, OBJ, SET_SPR, WEB ...) and those handed, with their
// operands decoded, to the module that owns them (layers, message window,
// transitions, sound, screens).
#include <algorithm>
#include <array>
#include <vector>

#include "minigames/battle.h"
#include "presentation/backlog.h"
#include "presentation/image_store.h"
#include "presentation/layers.h"
#include "presentation/manga_symbols.h"
#include "presentation/message_window.h"
#include "presentation/staff_roll.h"
#include "presentation/transitions.h"
#include "presentation/window_parts.h"
#include "resources/movies.h"
#include "screens/config_screen.h"
#include "screens/extras_viewer.h"
#include "screens/global_data.h"
#include "screens/save_load.h"
#include "screens/screen_modes.h"
#include "screens/system_menu.h"
#include "screens/viewer_pictures.h"
#include "script/interpreter_record.h"
#include "script/interpreter_web.h"
#include "script/scene_tree.h"
#include "script/variables.h"
#include "engine.h"
#include "shell/reset.h"
#include "sound/sound_channels.h"

namespace qarn {
namespace {

// The handlers here share one pattern: read the operands in record order, test c.ok(), check the
// numbers that index a table, and only then touch engine state or call the owning module. A record
// that turns out bad therefore changes nothing, and play goes on after it. runOtherCommand is the
// entry point; it picks the handler by opcode and passes back how the step ends. The handlers
// influence pacing through that result and through e.game: waitKind names what to wait for,
// yieldNow asks for a yield and extraSteps for another step. The three sizes below bound the slot
// and object operands.
constexpr int kSpriteSlots = 40;
constexpr int kGroupSlots = 5;
constexpr int kObjects = 32;

bool skipping(const Engine& e) { return e.message.skip != 0; }

// A slot or object number that would leave its table.
bool inRange(StepContext& c, int value, int count, int all = -1) {
    // The default of -1 switches the "all" value off, because only a non-negative one is compared.
    // With count 32, value 31 passes and 32 is reported, while 255 passes only for callers that
    // give 255 as `all`. Those callers hand the 255 on unchanged.
    if ((value >= 0 && value < count) || (all >= 0 && value == all)) return true;
    reportRuntime(c.engine, "番号が範囲外");
    return false;
}

// Opcodes 16 and 17 share this handler. Opcode 16 clears the sprites first if there are any on
// stage; 17 leaves them and tells showBackground so through its last argument.
StepEnd background(StepContext& c, int opcode) {
    Engine& e = c.engine;
    int effect = c.u8();
    std::string name = c.text();
    if (!c.ok()) return StepEnd::Normal;
    // During the staff roll the picture goes to the roll instead, so held text, sprites and the
    // normal background stay untouched.
    if (e.game.mode == ModeStaffRoll) {
        setRollBackground(e, name);
        return StepEnd::EndFrame;
    }
    clearHeldText(e);
    // With G62 set and S3 zero, whatever effect the script asked for becomes effect 4. Effect 0 is
    // exempt, so it stays 0 and also skips the yield below.
    if (e.vars.g[62] != 0 && effect != 0 && e.vars.s[3] == 0) effect = 4;
    if (opcode == 16 && spritesOnStage(e)) clearAllSprites(e);
    showBackground(e, name, effect, opcode == 17);
    if (effect != 0) e.game.yieldNow = 1;
    return StepEnd::EndFrame;
}

StepEnd spriteGroup(StepContext& c) {
    Engine& e = c.engine;
    int effect = c.u8();
    int count = c.u8();
    std::vector<std::string> names;
    // The loop also stops on a bad read, so a count larger than the record holds ends at the first
    // failure rather than adding empty names.
    for (int i = 0; i < count && c.ok(); ++i) names.push_back(c.text());
    if (!c.ok()) return StepEnd::Normal;
    // The count is checked after the names are read and before anything is shown. A group of six
    // is reported and dropped whole, not cut down to five.
    if (count > kGroupSlots) {
        reportRuntime(e, "番号が範囲外");
        return StepEnd::Normal;
    }
    rememberBacklogPosition(e, c.line);
    clearHeldText(e);
    showSpriteGroup(e, names, effect);
    return StepEnd::Normal;
}

StepEnd voice(StepContext& c) {
    Engine& e = c.engine;
    std::string name = c.text();
    if (!c.ok()) return StepEnd::Normal;
    // In skip mode nothing is played and the queue and voice clock keep their values. The name,
    // the backlog entry and the voiced line below are still recorded, so the backlog and SYNC see
    // the same data either way.
    if (!skipping(e)) {
        // Event times count from this clock value, so it has to be renewed with each voice that
        // starts.
        e.interp.voiceStartMs = e.platform.nowMs();
        // Starting a voice empties the timed events of the one before.
        clearSyncEvents(e);
        playVoice(e, name);
    }
    e.interp.currentVoice = name;
    setBacklogVoice(e, name);
    e.interp.voicedLine = c.line;
    return StepEnd::Normal;
}

StepEnd shake(StepContext& c) {
    Engine& e = c.engine;
    // The stored kind counts from 0 and startShake gets it counted from 1.
    int kind = c.u8() + 1;
    // Only the low byte counts, and the defaults are applied after the mask. A stored 256 thus
    // becomes 0 and then amplitude 10; the duration below works the same way with 80.
    int amplitude = c.u16() & 0xFF;
    int duration = c.u16() & 0xFF;
    if (!c.ok()) return StepEnd::Normal;
    if (amplitude == 0) amplitude = 10;
    if (duration == 0) duration = 80;
    // Skip mode halves the frame count: duration 80 gives 8 frames normally and 4 while skipping.
    // A duration too short for one frame, such as 5, divides to 0 and is raised to 2.
    int frames = duration / (skipping(e) ? 20 : 10);
    if (frames == 0) frames = 2;
    startShake(e, kind, amplitude, frames);
    return StepEnd::Normal;
}

// Sets the timed wait, or pauses the roll for that time when the staff roll is running. The frame
// ends in both cases.
StepEnd sleep(StepContext& c) {
    Engine& e = c.engine;
    int32_t ms = c.u16();
    if (!c.ok()) return StepEnd::Normal;
    if (e.game.mode == ModeStaffRoll) {
        pauseRoll(e, ms);
        return StepEnd::EndFrame;
    }
    const bool shorten = skipping(e) || e.vars.g[62] != 0;
    // Skip mode or a non-zero G62 drops the wait, but a non-zero S3 overrules both and keeps it.
    // When it is dropped, sleepMs is left as it was rather than zeroed, and the frame still ends.
    if (!(shorten && e.vars.s[3] == 0)) e.interp.sleepMs = ms;
    return StepEnd::EndFrame;
}

// Picks the wait kind from what is running at this moment. If the thing asked for has already
// finished, waitKind is not changed and the command costs only the rest of the frame. In skip mode
// there is no wait and the frame does not end here.
StepEnd until(StepContext& c) {
    Engine& e = c.engine;
    int what = c.u8();
    if (!c.ok() || skipping(e)) return StepEnd::Normal;
    int32_t& wait = e.game.waitKind;
    switch (what) {
    case 0:
        if (voicePlaying(e) || effectPlaying(e)) wait = WaitVoiceAndEffect;
        // Tested second so that it wins: with a voice and a zoom both running, case 0 waits for
        // the zoom.
        if (backgroundZoomRunning(e)) wait = WaitLayerFlag;
        break;
    case 1:
        if (voicePlaying(e)) wait = WaitVoice;
        break;
    case 2:
        if (effectPlaying(e)) wait = WaitEffect;
        break;
    case 3:
        if (backgroundZoomRunning(e)) wait = WaitLayerFlag;
        break;
    default: break;
    }
    return StepEnd::EndFrame;
}

// The flag of the message window and S8 are cleared together; changing one alone would let them
// disagree.
void skipModeOff(Engine& e) {
    e.message.skip = 0;
    e.vars.s[8] = 0;
}

StepEnd titleMode(StepContext& c) {
    Engine& e = c.engine;
    int n = c.u8();
    if (!c.ok()) return StepEnd::Normal;
    VariableBanks& v = e.vars;
    // The number is stored before the switch, so a value without a case is remembered too, though
    // it changes nothing else.
    e.game.titleMode = n;
    switch (n) {
    case 0:
        // The reset comes first in each case that has one, so the S values written after it are
        // the ones that stand. UpdateMenuState comes last, when S0 has its new value.
        resetGameVariables(e);
        v.s[1] = PlayStory;
        v.s[0] = 0;
        skipModeOff(e);
        v.s[14] = 0;
        UpdateMenuState(e, 0);
        break;
    case 1:
        resetGameVariables(e);
        UpdateNoSaveFlag(e);
        changeWindow(e, 0);
        v.s[1] = PlayTitle;
        skipModeOff(e);
        v.s[14] = 0;
        v.s[0] = 1;
        stopEffectChannel(e, 255);
        showOverlay(e, "OFF", 0);
        UpdateMenuState(e, 0);
        break;
    // The light variant of case 1: it sets the same four S values and turns skip mode off, but
    // keeps the game variables, window, overlay and effects, and does not update the menu.
    case 2:
        v.s[1] = PlayTitle;
        skipModeOff(e);
        v.s[14] = 0;
        v.s[0] = 1;
        break;
    case 3:
        resetGameVariables(e);
        v.s[1] = PlayTitle;
        skipModeOff(e);
        v.s[14] = 0;
        // S0 is 3 here where cases 1 and 2 use 1. This case also calls playMusic with 0, and
        // unlike case 1 it leaves the window and the no-save flag alone.
        v.s[0] = 3;
        playMusic(e, 0);
        stopEffectChannel(e, 255);
        showOverlay(e, "OFF", 0);
        UpdateMenuState(e, 0);
        break;
    default: break;
    }
    return StepEnd::Normal;
}

// G52 chooses how the animation is played: 0 as an image sequence, 2 as a movie. For other values
// nothing is played, yet voice and effect are still stopped and the frame ends.
StepEnd animation(StepContext& c) {
    Engine& e = c.engine;
    std::string name = c.text();
    if (!c.ok()) return StepEnd::Normal;
    VariableBanks& v = e.vars;
    stopVoice(e);
    stopEffect(e);
    // S39 gives the frame rate of the image sequence; zero means 30. The movie branch does not use
    // it.
    const int fps = v.s[39] != 0 ? v.s[39] : 30;
    const int kind = v.g[52];
    e.interp.lastAnimKind = kind;
    if (kind == 0) {
        // The name is cut at its first dot, so "op.ogv" becomes "op". Without a dot, find gives
        // npos and substr keeps the whole name.
        playImageSequence(e, name.substr(0, name.find('.')), fps);
    } else if (kind == 2) {
        std::string file = name.find('.') == std::string::npos ? name + ".ogv" : name;
        // The product is taken in 64 bits so that two large settings cannot overflow before the
        // division. With 100 and 100, 10000 / 2048 gives level 4 and volume 4 * 120 + 6280 = 6760.
        // Products below 2048 give level 0, which is passed on as volume 0 and not as 6280.
        const int64_t level = int64_t(v.g[90]) * v.g[93] / 2048;
        const int volume = level == 0 ? 0 : static_cast<int>(level * 120 + 6280);
        // The plain name is tried first, and the qn_anim folder only when that fails to open. If
        // both fail, mediaState stays as it was and the script goes on after the yield.
        if (openMovie(e, file, volume) || openMovie(e, "qn_anim\\" + file, volume)) {
            e.game.mediaState = 1;
            startMovie(e);
        }
    }
    e.game.yieldNow = 1;
    return StepEnd::EndFrame;
}

// The operands are addresses, not values: the first one yields the object number, the others the
// values for that object's row in the S bank.
StepEnd objectValues(StepContext& c) {
    Engine& e = c.engine;
    int count = c.u8();
    std::vector<uint16_t> addresses;
    for (int i = 0; i < count && c.ok(); ++i) addresses.push_back(static_cast<uint16_t>(c.u16()));
    if (!c.ok() || addresses.empty()) return StepEnd::Normal;
    const int32_t object = readOperand(e, addresses[0]);
    // Eight addresses at most means seven values, which is what fits into a row of eight behind
    // its first entry. An eighth value would run into the next object's row.
    if (!inRange(c, object, kObjects) || addresses.size() > 8) return StepEnd::Normal;
    std::vector<int32_t> values;
    // All values are read before the first is written, so an operand that names a cell of the same
    // row still gives its old content.
    for (size_t i = 1; i < addresses.size(); ++i) values.push_back(readOperand(e, addresses[i]));
    // Object 2 with three values writes S217 to S219. The row's first entry, S216 here, is not
    // touched.
    for (size_t i = 0; i < values.size(); ++i) e.vars.s[size_t(200 + 8 * object + 1) + i] = values[i];
    return StepEnd::Normal;
}

StepEnd groupLayout(StepContext& c) {
    Engine& e = c.engine;
    int kind = c.u8();
    // Kind 3 has no count and no values, so it must be handled before the next operand is read.
    if (kind == 3) {
        if (c.ok()) resetGroupLayout(e);
        return StepEnd::Normal;
    }
    int count = c.u8();
    std::vector<int32_t> values;
    for (int i = 0; i < count && c.ok(); ++i) values.push_back(c.s16());
    if (!c.ok()) return StepEnd::Normal;
    // The count is checked before it indexes kGroupOffset, which has entries for 0 to 5.
    if (count < 1 || count > kGroupSlots || kind > 2) {
        reportRuntime(e, "番号が範囲外");
        return StepEnd::Normal;
    }
    // x table S70-S84 and y table S55-S69 hold the positions of every group
    // size one after another; S170-S174 the initial alphas.
    static constexpr int kGroupOffset[6] = {0, 0, 1, 3, 6, 10};
    // A group of n starts after the entries of all smaller groups. For three sprites the offset is
    // 1 + 2 = 3, so x goes to S73-S75 and y to S58-S60. Kind 2 starts at S170 for every group
    // size.
    const int first = kind == 0 ? 70 + kGroupOffset[count] : kind == 1 ? 55 + kGroupOffset[count] : 170;
    // The value 32767 means "leave this one", so a script can change one position of a group and
    // keep the others.
    for (int i = 0; i < count; ++i)
        if (values[size_t(i)] != 32767) e.vars.s[size_t(first + i)] = values[size_t(i)];
    return StepEnd::Normal;
}

// Opcode 111 gives one value to a range of flags; the other form takes a start and a counted list
// of values. The bank byte comes first in both.
StepEnd flagCommand(StepContext& c, int opcode) {
    Engine& e = c.engine;
    int bank = c.u8();
    if (opcode == 111) {
        int32_t from = c.s16(), to = c.s16(), value = c.s16();
        if (c.ok()) flagSet(e, bank, from, to, value);
        return StepEnd::Normal;
    }
    int count = c.u8();
    int32_t start = c.s16();
    std::vector<int32_t> values;
    for (int i = 0; i < count && c.ok(); ++i) values.push_back(c.s16());
    if (c.ok()) flagSet2(e, bank, start, values);
    return StepEnd::Normal;
}

StepEnd sceneTree(StepContext& c) {
    Engine& e = c.engine;
    std::string text = c.text();
    if (!c.ok()) return StepEnd::Normal;
    // The words must match exactly. An unknown text opens nothing, but the frame ends all the
    // same.
    if (text.empty())
        openSceneTree(e);
    else if (text == "CONTINUE")
        continueSceneTree(e);
    else if (text == "FULL")
        openWholeSceneTree(e);
    return StepEnd::EndFrame;
}

StepEnd webCommand(StepContext& c) {
    Engine& e = c.engine;
    std::string address = c.text();
    if (!c.ok()) return StepEnd::Normal;
    // Screen mode 1 is left before the address is opened. This happens for an empty address too,
    // where it is the only effect.
    if (currentScreenMode(e) == 1) SetScreenMode(e, 0);
    if (!address.empty()) openWebAddress(e, address);
    return StepEnd::EndFrame;
}

// Asks for one more step this frame, so that a run of placing commands is not spread over several
// frames. Opcode 72 takes the request back.
StepEnd extra(Engine& e) {
    e.game.extraSteps = 1;
    return StepEnd::Normal;
}

} // namespace

// Returns true when the opcode belongs here, even if its operands were bad: that failure travels
// in the context, and r then stays Normal. Operands are read into variables one after another and
// not inside the call, because C++ does not fix the order in which call arguments are evaluated.
bool runOtherCommand(StepContext& c, int op, StepEnd& r) {
    Engine& e = c.engine;
    VariableBanks& v = e.vars;
    r = StepEnd::Normal;
    switch (op) {
    case 16:
    case 17: r = background(c, op); return true;
    case 18: r = spriteGroup(c); return true;
    case 19: {
        int effect = c.u8();
        if (c.ok()) clearSprites(e, effect);
        return true;
    }
    case 20: r = voice(c); return true;
    case 21: {
        std::string name = c.text();
        // A non-zero G57 lets the effect play even when soundOn says no.
        if (c.ok() && (v.g[57] != 0 || soundOn(e))) playEffect(e, name);
        return true;
    }
    case 22: {
        std::string name = c.text();
        int channel = c.u8();
        // A script writes "0" for no sound, which is handed on as an empty name.
        if (c.ok()) playLoopEffect(e, name == "0" ? std::string() : name, channel);
        return true;
    }
    case 23: {
        int channel = c.u8();
        if (c.ok()) stopEffectChannel(e, channel);
        return true;
    }
    case 24: return true; // XFADE: no operation
    case 25: {
        int32_t n = c.s16();
        if (!c.ok()) return true;
        // The sign selects the action: 5 plays music 5, -20 calls fadeOutMusic with 20. Zero
        // counts as a music number.
        if (n >= 0)
            playMusic(e, n);
        else
            fadeOutMusic(e, -n);
        return true;
    }
    case 32:
        skipModeOff(e);
        r = StepEnd::EndFrame;
        return true;
    case 35: r = shake(c); return true;
    case 36:
    case 37: {
        int32_t effect = c.s16();
        if (!c.ok()) return true;
        if (op == 36)
            openMessageWindow(e, effect);
        else
            closeMessageWindow(e, effect);
        r = StepEnd::EndFrame;
        return true;
    }
    case 38: r = sleep(c); return true;
    case 39: r = until(c); return true;
    case 40:
        resetGameVariables(e);
        UpdateNoSaveFlag(e);
        return true;
    case 43: {
        int speed = c.u8();
        int count = c.u8();
        std::vector<int> levels;
        for (int i = 0; i < count && c.ok(); ++i) levels.push_back(c.u8());
        if (c.ok()) setGroupBrightness(e, speed, levels);
        return true;
    }
    case 44: {
        std::string title = c.text();
        if (!c.ok()) return true;
        // The title is stored before the reload, so the reloaded resources can already rely on it.
        e.interp.speakerNames[kSceneTitleName] = title;
        reloadSharedResources(e);
        return true;
    }
    case 45: {
        int control = c.u8();
        if (!c.ok()) return true;
        // Set for either value of the operand: it records that the script has taken charge of
        // saving, while S0 holds the setting itself.
        e.interp.scriptControlsSaving = true;
        v.s[0] = control;
        UpdateMenuState(e, 0);
        return true;
    }
    case 46: {
        std::string name = c.text();
        if (c.ok()) loadTransitionMask(e, name);
        return true;
    }
    case 47: {
        std::string name = c.text();
        if (!c.ok()) return true;
        if (e.game.systemMenuState != 0) closeSystemMenu(e);
        startBattle(e, name);
        r = StepEnd::EndFrame;
        return true;
    }
    case 48: c.u8(); return true; // DBG_MODE: no effect
    case 49:
        // The order matters: the E flag is set before RewriteGlobalData so that the call sees it,
        // and resources and graphics are rebuilt only after the state has been reset.
        writeVar(e, varaddr::E + 999, 1);
        RewriteGlobalData(e);
        resetToPlay(e);
        reloadSharedResources(e);
        rebuildAllGraphics(e);
        r = StepEnd::EndFrame;
        return true;
    case 50:
        // Done before the question is put, so it takes place whichever way the player answers.
        RewriteGlobalData(e);
        OpenConfirm(e, ConfirmCode::Quit);
        r = StepEnd::EndFrame;
        return true;
    case 51: {
        int n = c.u8();
        if (!c.ok()) return true;
        // Slot 0 is not a slot to load: it opens the load screen, and other numbers load directly.
        if (n != 0)
            LoadSlot(e, n);
        else
            OpenLoadScreen(e);
        r = StepEnd::EndFrame;
        return true;
    }
    case 53: {
        std::string name = c.text();
        int number = c.u8();
        if (!c.ok()) return true;
        OpenNameEntry(e, name, number);
        r = StepEnd::EndFrame;
        return true;
    }
    case 54:
        OpenConfig(e);
        r = StepEnd::EndFrame;
        return true;
    case 55: {
        int page = c.u8();
        if (!c.ok()) return true;
        OpenViewer(e, page);
        r = StepEnd::EndFrame;
        return true;
    }
    case 56: {
        int effect = c.u8();
        std::string name = c.text();
        if (c.ok()) showOverlay(e, name, effect);
        return true;
    }
    case 57: {
        int mode = c.u8();
        // Modes 254 and 255 carry no further operand. For the others the word is read and dropped,
        // which keeps the bounds check on the record.
        if (mode != 254 && mode != 255) c.u16();
        return true; // WATCH: no effect
    }
    case 59: {
        int n = c.u8();
        std::string name = c.text();
        int32_t x = c.s16(), y = c.s16();
        int flag = c.u8();
        // ok() is tested first so that a number from a failed read is neither range-checked nor
        // reported a second time. The other cases with a slot or object number follow the same
        // order.
        if (!c.ok() || !inRange(c, n, kObjects)) return true;
        setObject(e, n, name, x, y, flag);
        r = extra(e);
        return true;
    }
    case 60: {
        int n = c.u8();
        if (!c.ok() || !inRange(c, n, kObjects, 255)) return true;
        deleteObject(e, n);
        r = extra(e);
        return true;
    }
    case 61: {
        int kind = c.u8();
        int n = c.u8();
        int32_t time = c.s16(), x = c.s16(), y = c.s16(), fourth = c.s16();
        // Kinds 0 to 2 exist; a higher one is ignored without a report, unlike a bad object
        // number.
        if (!c.ok() || !inRange(c, n, kObjects) || kind > 2) return true;
        moveObject(e, kind, n, time, x, y, fourth);
        return true;
    }
    case 65: r = animation(c); return true;
    case 66:
        c.u8();
        r = StepEnd::EndFrame;
        return true;
    case 68: {
        int n = c.u8();
        if (c.ok()) makeTransitionMask(e, n);
        return true;
    }
    case 69: {
        int value = c.u8();
        if (c.ok()) v.s[14] = value;
        return true;
    }
    case 70: r = webCommand(c); return true;
    case 71: {
        int effect = c.u8();
        std::string name = c.text();
        if (!c.ok()) return true;
        showFace(e, name, effect);
        // Only effect 0 goes straight on to another step; with other effects the step ends
        // normally.
        if (effect == 0) r = extra(e);
        return true;
    }
    case 72:
        // Cancels an extra step that an earlier command of this frame asked for; otherwise the
        // drive could run on past this point.
        e.game.extraSteps = 0;
        e.game.yieldNow = 1;
        r = StepEnd::EndFrame;
        return true;
    case 73: r = objectValues(c); return true;
    case 74:
        c.u8();
        r = StepEnd::EndFrame;
        return true;
    case 75: {
        std::string name = c.text();
        int speed = c.u8(), step = c.u8();
        if (c.ok()) scrollPicture(e, name, speed, step);
        return true;
    }
    case 76: {
        int on = c.u8();
        int32_t a = c.s16(), b = c.s16();
        int pitch = c.u8();
        if (!c.ok()) return true;
        // All four operands are read even for stopping, so the stop form of the command carries
        // them as well.
        if (on != 0)
            startStaffRoll(e, a, b, pitch);
        else
            stopStaffRoll(e);
        return true;
    }
    case 77: {
        std::string name = c.text();
        if (c.ok()) registerSeenPicture(e, name);
        return true;
    }
    case 78: r = StepEnd::EndFrame; return true;
    case 79: {
        int effect = c.u8();
        if (!c.ok()) return true;
        updateScreen(e, effect);
        r = StepEnd::EndFrame;
        return true;
    }
    case 80:
    case 81:
    case 82: {
        int slot = c.u8();
        int32_t time = c.s16(), x = c.s16(), y = c.s16();
        if (!c.ok() || !inRange(c, slot, kGroupSlots)) return true;
        // Opcodes 80, 81 and 82 become move kinds 0, 1 and 2.
        moveGroupSlot(e, op - 80, slot, time, x, y);
        r = StepEnd::EndFrame;
        return true;
    }
    case 83:
        e.game.waitKind = WaitClick;
        messageClickWait(e, 20);
        r = StepEnd::EndFrame;
        return true;
    case 84:
        endMessagePage(e);
        r = StepEnd::EndFrame;
        return true;
    case 85: {
        int slot = c.u8();
        int32_t x = c.s16(), y = c.s16(), z = c.s16();
        if (!c.ok() || !inRange(c, slot, kSpriteSlots)) return true;
        positionSprite(e, slot, x, y, z);
        r = extra(e);
        return true;
    }
    case 86: {
        int32_t n = c.s16();
        std::string name = c.text();
        // Skip mode drops the fade altogether, and then the frame does not end here either.
        if (!c.ok() || skipping(e)) return true;
        maskedFade(e, n, name);
        r = StepEnd::EndFrame;
        return true;
    }
    case 87: {
        int slot = c.u8();
        std::string name = c.text();
        int32_t x = c.s16(), y = c.s16();
        if (!c.ok() || !inRange(c, slot, kSpriteSlots)) return true;
        showCharacter(e, slot, name, x, y);
        r = extra(e);
        return true;
    }
    case 88: {
        int slot = c.u8();
        if (!c.ok() || !inRange(c, slot, kSpriteSlots, 255)) return true;
        deleteCharacter(e, slot);
        r = extra(e);
        return true;
    }
    case 89:
        reloadSharedResources(e);
        rebuildAllGraphics(e);
        return true;
    case 90: {
        std::string names = c.text();
        if (c.ok()) playMulti(e, names);
        return true;
    }
    case 91: {
        std::string name = c.text();
        std::array<int, 10> values{};
        // The record has to hold all ten numbers; if it is shorter, neither the window type nor
        // the window changes.
        for (int& value : values) value = c.s16();
        if (!c.ok()) return true;
        changeMessageWindowType(e, name, values);
        changeWindow(e, 2);
        return true;
    }
    case 92: {
        int kind = c.u8();
        if (c.ok()) changeWindow(e, kind);
        return true;
    }
    case 93: {
        int slot = c.u8(), alpha = c.u8();
        if (!c.ok() || !inRange(c, slot, kSpriteSlots)) return true;
        setSpriteAlpha(e, slot, alpha);
        r = extra(e);
        return true;
    }
    case 94: {
        int slot = c.u8();
        int32_t percent = c.s16();
        c.s16(); // a second number is accepted and not used
        if (!c.ok() || !inRange(c, slot, kSpriteSlots)) return true;
        setSpriteZoom(e, slot, percent);
        r = extra(e);
        return true;
    }
    case 95: c.s16(); return true; // DICT: no effect
    case 96: {
        std::string name = c.text();
        if (c.ok()) SetSaveThumbnail(e, name);
        return true;
    }
    case 97: {
        int32_t time = c.s16();
        int channel = c.u8();
        if (c.ok()) fadeOutLoop(e, time, channel);
        return true;
    }
    case 99: {
        int32_t factor = c.s16(), time = c.s16(), x = c.s16(), y = c.s16();
        if (!c.ok()) return true;
        zoomBackground(e, factor, time, x, y);
        // A zoom without duration needs no frames of its own, so the next record may follow at
        // once.
        if (time == 0) r = extra(e);
        return true;
    }
    case 100: {
        std::string name = c.text();
        int32_t time = c.s16();
        int channel = c.u8();
        if (c.ok()) fadeInLoop(e, name, time, channel);
        return true;
    }
    case 101: {
        std::string name = c.text();
        int32_t time = c.s16();
        if (c.ok()) crossFadeLoop(e, name, time);
        return true;
    }
    case 102: {
        int set = c.u8();
        // These limits are 32-bit, wider than the 16-bit numbers of the flag commands.
        int32_t from = c.s32(), to = c.s32();
        if (c.ok()) setReadFlags(e, set != 0, from, to);
        return true;
    }
    case 103: {
        int set = c.u8();
        std::string first = c.text(), last = c.text();
        if (c.ok()) setSeenFlags(e, set != 0, first, last);
        return true;
    }
    case 104: r = groupLayout(c); return true;
    case 105: {
        std::string name = c.text();
        int effect = c.u8();
        int flag = c.u8();
        if (!c.ok()) return true;
        showBackgroundAnimation(e, name, flag);
        // The animation is set up first so that this update already includes it. Unlike opcode 79,
        // the frame does not end here.
        updateScreen(e, effect);
        return true;
    }
    case 106: {
        std::string name = c.text();
        if (!c.ok()) return true;
        if (name.empty() || name == "OFF")
            stopBackgroundVoice(e);
        else
            playBackgroundVoice(e, name);
        return true;
    }
    case 107:
        // Outside a recollection the command does nothing, so a scene can carry it and still run
        // on in the normal story.
        if (v.s[1] == PlayRecollection) {
            FinishRecollection(e);
            r = StepEnd::EndFrame;
        }
        return true;
    case 109: {
        std::string name = c.text();
        int number = c.u8();
        if (c.ok()) runSymbolCommand(e, name, number);
        return true;
    }
    case 110: r = sceneTree(c); return true;
    case 111:
    case 112: r = flagCommand(c, op); return true;
    case 113: openAllViewerItems(e); return true;
    case 115: r = titleMode(c); return true;
    // Tells the caller that the opcode is not handled here; no operand has been read at this
    // point.
    default: return false;
    }
}

} // namespace qarn
