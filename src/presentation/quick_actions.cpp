// The actions of the quick buttons, also run by keys and the system menu.
#include <algorithm>

#include "engine.h"
#include "presentation/backlog.h"
#include "presentation/window_parts.h"
#include "resources/movies.h"
#include "screens/config_screen.h"
#include "screens/save_load.h"
#include "screens/system_menu.h"
#include "script/setting_values.h"
#include "script/system_values.h"
#include "sound/sound_channels.h"

namespace qarn {
namespace {

// The fade of the window hidden by its button (16 frames).
constexpr int kHideWindowMs = 1000;
// The character count assumed when auto mode starts while a click wait is already open.
constexpr int kAutoCharacters = 10;

int32_t& sv(Engine& e, int n) { return e.vars.s[size_t(n)]; }

// Any overlay blocks every action, so hiding the window or opening the panic picture locks the
// quick actions until the overlay is cleared.
bool actionsAllowed(Engine& e) {
    const GameModeState& gm = e.game;
    if (gm.overlay != OverlayNone || gm.mode < ModePlay || gm.mode > ModeViewer) return false;
    if (gm.symbolState != 0 || gm.confirmOpen != 0) return false;
    return !movieOpen(e) && !fullScreenAnimationRunning(e);
}

// Toggles skipping under the configured rule, which decides how skip and secondSkip move together
// and whether the script's permission counts.
void skipAction(Engine& e) {
    MessageWindowState& m = e.message;
    const bool permitted = sv(e, sysval::SkipPermission) != 0;
    switch (e.vars.g[setting::SkipRule]) {
    case 1:
        // With permission secondSkip copies the new skip value instead of toggling, so flags that
        // differed agree again: skip 0 and secondSkip 1 become 1 and 1. Without it only secondSkip
        // toggles and skip is forced off.
        if (permitted) {
            m.skip ^= 1;
            m.secondSkip = m.skip;
        } else {
            m.secondSkip ^= 1;
            m.skip = 0;
        }
        break;
    case 2:
        m.skip ^= 1;
        m.secondSkip = 0;
        break;
    default:
        m.skip = permitted ? m.skip ^ 1 : 0;
        m.secondSkip = 0;
        break;
    }
    // Written after every rule, so the script's copy also follows a skip that was forced off.
    sv(e, sysval::SkipMirror) = m.skip;
    if (m.skip != 0) stopVoice(e);
}

// Skip ends whether auto mode goes on or off.
void autoAction(Engine& e) {
    MessageWindowState& m = e.message;
    m.skip = 0;
    sv(e, sysval::SkipMirror) = 0;
    if (m.autoMode != 0) {
        m.autoMode = 0;
        // Only text still appearing changes state; a finished display stays finished.
        if (m.typing == DisplayAppearing) m.typing = DisplayAppearingAutoOff;
        return;
    }
    const int speed = std::clamp(e.vars.g[setting::AutoSpeed], 0, 255);
    const int source = e.config.quickButtonOption623 >> 1 & 3;
    // The level runs from 1 to 16, and the added 1 keeps it from being 0, which means off. Speed
    // 100 gives 100 / 16 + 1 = 7; with source 2 the scale is reversed, giving 155 / 16 + 1 = 10.
    m.autoMode = (source == 2 ? 255 - speed : speed) / 16 + 1;
    if (e.game.waitKind == WaitPageClick || e.game.waitKind == WaitClick)
        m.autoCountdown = autoWaitFrames(m.autoMode, kAutoCharacters);
}

void panicAction(Engine& e) {
    WindowPartsState& w = e.windowParts;
    e.game.overlay = OverlayPanic;
    stopVoice(e);
    stopEffect(e);
    // The old handles are released before the struct is reset, which would otherwise lose them.
    e.graphics.deleteGraphic(w.panic.graphic);
    e.graphics.deleteImage(w.panic.image);
    w.panic = WindowPicture{};
    w.panic.image = e.graphics.loadImage(e.folders.game, "PANIC.BMP");
    // Without the picture the overlay must be taken back, as it would go on blocking every quick
    // action.
    if (w.panic.image < 0) {
        e.game.overlay = OverlayNone;
        return;
    }
    e.graphics.imageSize(w.panic.image, w.panic.width, w.panic.height);
    w.panic.graphic = e.graphics.makeGraphicFromImage(w.panic.image);
}

// Rising values of s0 close more actions: 1 stops both saves, 2 also both loads, 3 also the
// configuration.
void run(Engine& e, QuickAction action) {
    const int s0 = sv(e, sysval::SaveControl), s1 = sv(e, sysval::PlayKind);
    switch (action) {
    case QuickAction::Skip: skipAction(e); return;
    case QuickAction::HideWindow:
        if (sv(e, sysval::WindowSetting) == 0) return;
        UpdateMenuState(e, 3);
        closeMessageWindow(e, kHideWindowMs);
        e.game.overlay = OverlayHidden;
        return;
    case QuickAction::Backlog:
        showAllText(e);
        openBacklogScreen(e);
        return;
    case QuickAction::Auto: autoAction(e); return;
    case QuickAction::QuickSave:
        if (s0 != 0 || s1 != PlayStory) return;
        showAllText(e);
        // "快速保存成功" only for a save that was written.
        if (!QuickSave(e)) OpenConfirm(e, ConfirmCode::QuickSaveDone);
        return;
    case QuickAction::QuickLoad:
        if (s0 > 1) return;
        showAllText(e);
        QuickLoad(e);
        return;
    case QuickAction::Save:
        if (s0 == 0) OpenSaveScreen(e, 1, false);
        return;
    case QuickAction::Load:
        if (s0 > 1) return;
        showAllText(e);
        OpenSaveScreen(e, 0, false);
        return;
    case QuickAction::Config:
        if (s0 <= 2) OpenConfig(e);
        return;
    case QuickAction::ReplayVoice:
        if (!e.windowParts.lastVoice.empty()) playVoice(e, e.windowParts.lastVoice);
        return;
    case QuickAction::ReturnToTitle:
    case QuickAction::ReturnToTitleB:
    case QuickAction::ReturnToTitleC:
        OpenConfirm(e, s1 == PlayRecollection ? ConfirmCode::EndRecollection : ConfirmCode::ReturnToTitle);
        return;
    case QuickAction::GameHookA:
    case QuickAction::GameHookB: showAllText(e); return; // no game hook in this engine
    case QuickAction::Panic:
        showAllText(e);
        panicAction(e);
        return;
    }
}

} // namespace

void quickAction(Engine& e, QuickAction action) {
    if (!actionsAllowed(e)) return;
    // Sounds before run checks the action's own conditions, so an action refused there is still
    // heard, while one refused above is silent.
    playSystemSound(e, 9);
    run(e, action);
    e.windowParts.hovered = 0;
    redrawWindowParts(e);
}

} // namespace qarn
