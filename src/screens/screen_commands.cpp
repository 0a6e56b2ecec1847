// The commands that open or steer screens: saving and loading, name entry,
// the configuration and viewer screens, the battle map, the scene tree, the
// browser (WEB), the end of the game and of a recollection, and the title
// modes.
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
namespace {

// The system value S0: what saving the script allows.
enum SaveRule : int32_t { SaveFree = 0, SaveNoQuickSave = 1, SaveGreyed = 2, SaveNever = 3 };


// What every title mode does to the skip mode and the window setting.
void enterTitleMode(Engine& e, int32_t saveRule) {
    VariableBanks& v = e.vars;
    v.s[sysval::PlayKind] = PlayTitle;
    skipModeOff(e);
    v.s[sysval::WindowSetting] = 0;
    v.s[sysval::SaveControl] = saveRule;
}

} // namespace

// The operand is checked before anything changes, so an unreadable one leaves the old rule in
// force. The script's claim on saving and the new value in S0 are both set before UpdateMenuState
// runs, so the menu is worked out from the new rule.
StepEnd runSAVECTRL(StepContext& c) {
    Engine& e = c.engine;
    int control = c.u8();
    if (!c.ok()) return StepEnd::Normal;
    e.interp.scriptControlsSaving = true;
    e.vars.s[sysval::SaveControl] = control;
    UpdateMenuState(e, 0);
    return StepEnd::Normal;
}

// An open system menu is closed before the battle starts, so the two do not take the screen
// together.
StepEnd runMAP(StepContext& c) {
    Engine& e = c.engine;
    std::string name = c.text();
    if (!c.ok()) return StepEnd::Normal;
    if (e.game.systemMenuState != 0) closeSystemMenu(e);
    startBattle(e, name);
    return StepEnd::EndFrame;
}

// The order matters: E999 is set before the global data is rewritten, and both come before
// resetToPlay, so the rewrite works from the state the finished game left. The shared resources
// are loaded again only after the reset, and the graphics are rebuilt last.
StepEnd runGAMECLR(StepContext& c) {
    Engine& e = c.engine;
    writeVar(e, varaddr::E + 999, 1); // the game has been cleared
    RewriteGlobalData(e);
    resetToPlay(e);
    reloadSharedResources(e);
    rebuildAllGraphics(e);
    return StepEnd::EndFrame;
}

// The global data is rewritten before the question is put, so this happens even when the player
// then answers no. The command itself does not end the program.
StepEnd runEXITGAME(StepContext& c) {
    RewriteGlobalData(c.engine);
    OpenConfirm(c.engine, ConfirmCode::Quit);
    return StepEnd::EndFrame;
}

// Slot 0 opens the load screen; another number loads that file directly. Only Done marks a jump.
// After Refused or Failed the flag stays as it was, and the script carries on behind this command.
StepEnd runLOAD(StepContext& c) {
    int n = c.u8();
    if (!c.ok()) return StepEnd::Normal;
    if (n != 0) {
        // A loaded slot set the main script and its position.
        if (LoadSlot(c.engine, n) == SaveResult::Done) c.jumped = true;
    } else
        OpenLoadScreen(c.engine);
    return StepEnd::EndFrame;
}

StepEnd runSETNAME(StepContext& c) {
    std::string name = c.text();
    int number = c.u8();
    if (!c.ok()) return StepEnd::Normal;
    OpenNameEntry(c.engine, name, number);
    return StepEnd::EndFrame;
}

StepEnd runCONFIG(StepContext& c) {
    OpenConfig(c.engine);
    return StepEnd::EndFrame;
}

// The return position is stored after OpenViewer and only if the viewer did open. A command run
// from another script slot stores none, because its end is not a position in the main script.
StepEnd runVIEWER(StepContext& c) {
    int page = c.u8();
    if (!c.ok()) return StepEnd::Normal;
    OpenViewer(c.engine, page);
    // A recollection started from the page comes back after this command.
    if (c.engine.viewer.open && c.slotIndex == kMainSlot) c.engine.viewer.savedPosition = int32_t(c.end);
    return StepEnd::EndFrame;
}

// Only full screen is left for the browser; a maximized game stays as it is. The mode changes even
// when the address is empty, so an empty address serves just to return to the window.
StepEnd runWEB(StepContext& c) {
    Engine& e = c.engine;
    std::string address = c.text();
    if (!c.ok()) return StepEnd::Normal;
    if (currentScreenMode(e) == ScreenFullScreen) SetScreenMode(e, ScreenWindowed);
    if (!address.empty()) openWebAddress(e, address);
    return StepEnd::EndFrame;
}

StepEnd runGRA_ENTRY(StepContext& c) {
    std::string name = c.text();
    if (c.ok()) registerSeenPicture(c.engine, name);
    return StepEnd::Normal;
}

StepEnd runSAVE_THMB(StepContext& c) {
    std::string name = c.text();
    if (c.ok()) SetSaveThumbnail(c.engine, name);
    return StepEnd::Normal;
}

// Outside a recollection the command has no effect, so a scene shared with normal play can contain
// it.
StepEnd runEXIT_KAISO(StepContext& c) {
    if (c.engine.vars.s[sysval::PlayKind] != PlayRecollection) return StepEnd::Normal;
    return FinishRecollectionByCommand(c);
}

StepEnd runSELTREE(StepContext& c) {
    Engine& e = c.engine;
    std::string text = c.text();
    if (!c.ok()) return StepEnd::Normal;
    // Empty text opens the tree with a position to return to: the end of this command when the
    // main slot runs it, otherwise the position the main slot holds. CONTINUE calls
    // continueSceneTree from whichever slot runs it, but only the main slot reports a jump;
    // swapping the two operands would keep other slots from continuing. Text other than these
    // words opens the tree through openSceneTreeOnly.
    if (text.empty())
        openSceneTree(e, c.slotIndex == kMainSlot ? int32_t(c.end) : e.scriptSlots[size_t(kMainSlot)].position);
    else if (text == "CONTINUE")
        c.jumped = continueSceneTree(e) && c.slotIndex == kMainSlot;
    else if (text == "FULL")
        openWholeSceneTree(e);
    else
        openSceneTreeOnly(e);
    return StepEnd::EndFrame;
}

StepEnd runFULLOPEN(StepContext& c) {
    openAllViewerItems(c.engine);
    return StepEnd::Normal;
}

StepEnd runTITLEMODE(StepContext& c) {
    Engine& e = c.engine;
    int n = c.u8();
    if (!c.ok()) return StepEnd::Normal;
    VariableBanks& v = e.vars;
    // The number is stored even when no case below handles it.
    e.game.titleMode = n;
    switch (n) {
    case TitleModeStory:
        // The reset comes before the assignments in each case that has one, so it cannot undo the
        // values they set.
        resetGameVariables(e);
        v.s[sysval::PlayKind] = PlayStory;
        v.s[sysval::SaveControl] = SaveFree;
        skipModeOff(e);
        v.s[sysval::WindowSetting] = 0;
        UpdateMenuState(e, 0);
        break;
    case TitleModeTitle:
        resetGameVariables(e);
        UpdateNoSaveFlag(e);
        changeWindow(e, 0);
        enterTitleMode(e, SaveNoQuickSave);
        stopEffectChannel(e, kAllSlots);
        showOverlay(e, "OFF", 0);
        UpdateMenuState(e, 0);
        break;
    // Variables, window, effects and overlay stay as they are here; only what enterTitleMode sets
    // is changed, and the menu state is not updated.
    case TitleModeKeep: enterTitleMode(e, SaveNoQuickSave); break;
    // Unlike the plain title, this mode forbids saving altogether and calls playMusic with 0,
    // while the window and the no-save flag are left alone.
    case TitleModeNoClicks:
        resetGameVariables(e);
        enterTitleMode(e, SaveNever);
        playMusic(e, 0);
        stopEffectChannel(e, kAllSlots);
        showOverlay(e, "OFF", 0);
        UpdateMenuState(e, 0);
        break;
    default: break;
    }
    return StepEnd::Normal;
}

} // namespace qarn
