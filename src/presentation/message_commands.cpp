// The message window's records and commands: message text, speaker names,
// the empty line, the page and click waits, opening and closing the window,
// its type and setting, and the scene title.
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
#include "script/command_handlers.h"
#include "script/command_table.h"
#include "script/interpreter_web.h"
#include "script/scene_tree.h"
#include "script/setting_values.h"
#include "script/system_values.h"
#include "script/variables.h"
#include "engine.h"
#include "shell/reset.h"
#include "sound/sound_channels.h"


namespace qarn {

// In staff-roll mode the text becomes a roll line and the frame ends there, so currentMessage and
// the read mark are left as they were. In other modes the expanded text is stored first and then
// shown in the colour markRead returns. A failed operand read returns before any of this.
StepEnd runMSG(StepContext& c) {
    Engine& e = c.engine;
    std::string text = c.text();
    if (!c.ok()) return StepEnd::Normal;
    std::string expanded = expandMessageText(e, text);
    if (e.game.mode == ModeStaffRoll) {
        addRollLine(e, expanded);
        return StepEnd::EndFrame;
    }
    e.interp.currentMessage = expanded;
    int32_t colour = markRead(c);
    showMessageText(e, expanded, colour);
    // With skip off, extraSteps keeps the value it had.
    if (e.message.skip) e.game.extraSteps = 1;
    return StepEnd::Normal;
}

// Does nothing outside staff-roll mode, and unlike a roll line from runMSG it does not end the
// frame.
StepEnd runEMPTY(StepContext& c) {
    if (c.engine.game.mode == ModeStaffRoll) addRollEmptyLine(c.engine);
    return StepEnd::Normal;
}

// The page-click wait is set whatever textWaitMode is. It is written after messagePageEnd, so this
// value is the one that stands when the frame ends.
StepEnd runPAGE(StepContext& c) {
    Engine& e = c.engine;
    if (e.config.textWaitMode != 0) messagePageEnd(e);
    e.game.waitKind = WaitPageClick;
    return StepEnd::EndFrame;
}

// Waits as runCLICK does, but also calls resetPendingPage once the click wait is set up.
StepEnd runWAIT(StepContext& c) {
    Engine& e = c.engine;
    e.game.waitKind = WaitClick;
    messageClickWait(e, 20);
    resetPendingPage(e);
    return StepEnd::EndFrame;
}

namespace {

// Makes no operand check itself, so callers test c.ok() first. The name is stored as passed:
// already expanded from runNAME, unexpanded from runPLAYER_NAME.
StepEnd showSpeaker(StepContext& c, const std::string& name) {
    Engine& e = c.engine;
    int32_t colour = markRead(c);
    showSpeakerName(e, name, colour);
    e.interp.currentSpeaker = name;
    return StepEnd::Normal;
}

} // namespace

StepEnd runPLAYER_NAME(StepContext& c) {
    Engine& e = c.engine;
    int n = c.u8();
    // Testing c.ok() first keeps a failed read from being reported as a range error as well. Only
    // 0 to 3 get past here to index the two name arrays.
    if (c.ok() && n > 3) c.fail("プレイヤー名の番号が範囲外");
    if (!c.ok()) return StepEnd::Normal;
    std::string name = e.settings.names[static_cast<size_t>(n)];
    // Copied on each run, so a name changed in the settings reaches speakerNames when the command
    // next runs.
    e.interp.speakerNames[static_cast<size_t>(n)] = name;
    return showSpeaker(c, name);
}

StepEnd runNAME(StepContext& c) {
    std::string text = c.text();
    if (!c.ok()) return StepEnd::Normal;
    return showSpeaker(c, expandMessageText(c.engine, text));
}

StepEnd runWIN_OPEN(StepContext& c) {
    int32_t effect = c.s16();
    if (!c.ok()) return StepEnd::Normal;
    openMessageWindow(c.engine, effect);
    return StepEnd::EndFrame;
}

StepEnd runWIN_CLOSE(StepContext& c) {
    int32_t effect = c.s16();
    if (!c.ok()) return StepEnd::Normal;
    closeMessageWindow(c.engine, effect);
    return StepEnd::EndFrame;
}

StepEnd runTITLE(StepContext& c) {
    Engine& e = c.engine;
    std::string title = c.text();
    if (!c.ok()) return StepEnd::Normal;
    // The title shares its array with the player names, so kSceneTitleName has to stay clear of 0
    // to 3 or runPLAYER_NAME would overwrite it.
    e.interp.speakerNames[kSceneTitleName] = title;
    reloadSharedResources(e);
    return StepEnd::Normal;
}

StepEnd runTW_SET(StepContext& c) {
    int value = c.u8();
    if (c.ok()) c.engine.vars.s[sysval::WindowSetting] = value;
    return StepEnd::Normal;
}

StepEnd runCLICK(StepContext& c) {
    Engine& e = c.engine;
    e.game.waitKind = WaitClick;
    messageClickWait(e, 20);
    return StepEnd::EndFrame;
}

StepEnd runCLS(StepContext& c) {
    endMessagePage(c.engine);
    return StepEnd::EndFrame;
}

StepEnd runCHG_TW(StepContext& c) {
    Engine& e = c.engine;
    std::string name = c.text();
    std::array<int, 10> values{};
    // The ten values are read in operand order before the single check, so a failure in any of
    // them leaves the window type unchanged.
    for (int& value : values) value = c.s16();
    if (!c.ok()) return StepEnd::Normal;
    changeMessageWindowType(e, name, values);
    changeWindow(e, 2);
    return StepEnd::Normal;
}

StepEnd runTW_MODE(StepContext& c) {
    int kind = c.u8();
    if (!c.ok()) return StepEnd::Normal;
    selectMessageWindowType(c.engine, kind);
    changeWindow(c.engine, kind);
    return StepEnd::Normal;
}

} // namespace qarn
