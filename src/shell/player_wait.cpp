/*
 * Decides from the engine's state alone, changing nothing, whether the next step is up to the
 * player. Anything still running gives a no at once. After that the layers are asked from front to
 * back: dialog, system menu, overlay, and last the game mode. The first one found open gives the
 * answer, and those beneath it are not looked at.
 */
#include "shell/player_wait.h"

#include "engine.h"
#include "presentation/manga_symbols.h"
#include "presentation/message_window.h"
#include "screens/system_menu.h"

namespace qarn {
namespace {

bool somethingRuns(const Engine& e) {
    const GameModeState& gm = e.game;
    if (e.shell.quitRequested || gm.mediaState != MediaNone) return true;
    if (e.animation.sequenceRunning || e.animation.movie) return true;
    // A shake type left set with its count at 0 is over and does not count.
    if (e.transition.effect != 0 || (e.transition.shake.type != 0 && e.transition.shake.count > 0)) return true;
    if (e.interp.sleepMs != 0 || gm.symbolState != SymbolsFree) return true;
    return messageWindowFadeRunning(e);
}

bool storyWaits(const Engine& e) {
    const MessageWindowState& m = e.message;
    // Tested before clickState, so skip and auto mode also rule out a halt at the click mark.
    if (m.skip || m.autoMode) return false;
    if (e.game.clickState == ClickAwaited) return true;
    const bool clickWait = e.game.waitKind == WaitPageClick || e.game.waitKind == WaitClick;
    return clickWait && m.typing == DisplayFinished;
}

bool battleWaits(const Engine& e) {
    const BattleState& s = e.battle.state;
    return e.battle.running && !s.over && s.enemyStep == StepStart && s.playerHp > 0 && s.chargeLevel >= 1;
}

} // namespace

bool waitingForPlayer(const Engine& e) {
    const GameModeState& gm = e.game;
    if (somethingRuns(e)) return false;
    if (gm.confirmOpen)
        return e.system.confirm.animation == ConfirmIdle && e.system.confirm.code != int(ConfirmCode::QuickSaveDone);
    // Other menu states fall through to the overlay and mode checks.
    if (gm.systemMenuState == kSystemMenuOpen) return e.system.popup.slide == 0;
    if (gm.overlay != OverlayNone) return true;
    switch (gm.mode) {
    case ModePlay: return storyWaits(e);
    case ModeChoice:
    case ModeClickMap: return e.choice.count > 0 && e.choice.decideTimer == 0;
    case ModeBattle: return battleWaits(e);
    case ModeViewer: return e.viewer.open && !(e.viewer.cg.open && e.viewer.cg.panRunning);
    case ModeSceneTree: return e.tree.open;
    default: return false;
    }
}

} // namespace qarn
