/*
 * Brings the engine back to play mode from whatever state it is in, working inwards: menu and
 * overlay first, then pictures and sounds, then the game mode beneath. The overlay and mode fields
 * choose which close function runs, so each is overwritten only after its switch. Releasing the
 * shared resources is a separate call that resetToPlay does not make.
 */
#include "shell/reset.h"

#include "engine.h"
#include "minigames/battle.h"
#include "presentation/backlog.h"
#include "presentation/image_store.h"
#include "presentation/layers.h"
#include "presentation/manga_symbols.h"
#include "presentation/message_window.h"
#include "presentation/staff_roll.h"
#include "presentation/window_parts.h"
#include "screens/config_screen.h"
#include "screens/extras_viewer.h"
#include "screens/save_load.h"
#include "screens/system_menu.h"
#include "script/choices.h"
#include "script/scene_tree.h"
#include "script/system_values.h"
#include "sound/sound_channels.h"

namespace qarn {

void resetToPlay(Engine& e) {
    GameModeState& gm = e.game;
    closeSystemMenu(e);
    resetWindowParts(e);
    switch (gm.overlay) {
    case OverlayBacklog: closeBacklogScreen(e); break;
    case OverlayWindowBacklog: closeWindowBacklog(e); break;
    case OverlayConfig: CloseConfig(e); break;
    case OverlaySaveLoad: CloseSaveLoad(e); break;
    default: break;
    }
    // Also ends the overlays without a case above, such as the hidden window and the panic
    // picture.
    gm.overlay = OverlayNone;
    releaseBackgroundZoom(e);
    deleteOverlayGraphic(e);
    clearAllSymbols(e);
    clearAllSprites(e);
    gm.extraSteps = 0;
    deleteAllObjects(e);
    removeFacePicture(e);
    stopVoice(e);
    stopEffect(e);
    stopLoops(e);
    stopMusic(e);
    forgetLoopEffectName(e);
    clearChoiceLock(e);
    for (int s : {sysval::WindowSetting, sysval::ColourFilter, sysval::ForcedAuto, sysval::NegativeFlag}) e.vars.s[s] = 0;
    forgetMessageWindowKind(e);
    resetWindowParts(e);
    // During a recollection the viewer is closed whatever gm.mode holds; the switch below reaches
    // it only in ModeViewer.
    if (e.vars.s[sysval::PlayKind] == PlayRecollection) {
        CloseViewer(e);
        e.vars.s[sysval::PlayKind] = PlayTitle;
    }
    switch (gm.mode) {
    case ModeChoice: closeChoice(e); break;
    case ModeClickMap: closeClickMap(e); break;
    case ModeBattle: closeBattle(e); break;
    case ModeViewer: CloseViewer(e); break;
    case ModeStaffRoll: closeStaffRoll(e); break;
    case ModeSceneTree: closeSceneTree(e); break;
    default: break;
    }
    // Set after the close functions, so that whatever they leave in these two fields is
    // overridden.
    gm.mode = ModePlay;
    gm.waitKind = WaitRunning;
    endMessagePage(e);
}

void reloadSharedResources(Engine& e) {
    emptyImageStore(e);
    releaseBackgroundVoices(e);
}

} // namespace qarn
