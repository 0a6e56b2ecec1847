/*
 * Merges the command line and the stored settings into the switches in Engine::players, then lets
 * the menu bar and the keyboard act on them. The menu item is looked up by its label, and the
 * label follows copyText, so the switch and the item on the bar have to change together.
 */
#include "shell/player_services.h"

#include "engine.h"
#include "platform/text_encoding.h"
#include "shell/dev_mode.h"
#include "shell/screenshot.h"
#include "shell/text_hook.h"

namespace qarn {

std::string copyTextMenuLabel(bool on) {
    return sjisLiteral(on ? "テキストのコピーを止める" : "テキストをコピー");
}

void applyPlayerSettings(Engine& e) {
    PlayerServicesState& ps = e.players;
    const EngineOptions& o = e.options;
    const SettingsStore& s = e.settings;
    // Either source can switch a service on; neither can switch off what the other asks for.
    ps.copyText = (o.copyText || s.copyText) ? 1 : 0;
    ps.integerScale = (o.integerScale || s.integerScale) ? 1 : 0;
    ps.developer = (o.developer || s.developer) ? 1 : 0;
    e.windowOptions.integerScale = ps.integerScale != 0;
    startDevReports(e);
}

void addPlayerMenuItems(Engine& e) {
    e.platform.menuBar().add(copyTextMenuLabel(e.players.copyText != 0), Codepage::Cp932);
}

void pollPlayerMenuItems(Engine& e) {
    MenuBar& bar = e.platform.menuBar();
    const bool on = e.players.copyText != 0;
    // The label is built from the state before the toggle, because that is the text now on the
    // bar.
    if (!bar.chosenSinceLastAsk(copyTextMenuLabel(on))) return;
    e.players.copyText = on ? 0 : 1;
    e.settings.storeGameDword("COPY_TEXT", e.players.copyText);
    // The item says what choosing it does next.
    bar.deleteByName(copyTextMenuLabel(on));
    bar.add(copyTextMenuLabel(!on), Codepage::Cp932);
}

bool playerServicesKey(Engine& e, int code) {
    switch (code) {
    case key::F12: saveScreenshot(e); return true;
    case key::C:
        // A plain C is reported as not handled.
        if (!e.shell.ctrlHeld) return false;
        copyCurrentMessage(e);
        return true;
    case key::F5:
        if (!e.players.developer) return false;
        devReload(e);
        return true;
    default: return false;
    }
}

} // namespace qarn
