#include "shell/engine_main.h"

#include <exception>

#include "devtools/logs.h"
#include "devtools/not_built.h"
#include "engine.h"
#include "platform/game_folder.h"
#include "platform/instance_lock.h"
#include "platform/text_encoding.h"
#include "presentation/image_store.h"
#include "screens/global_data.h"
#include "screens/screen_modes.h"
#include "screens/system_menu.h"
#include "shell/frame_loop.h"
#include "shell/startup.h"

namespace qarn {
namespace {

// Entry steps 4-7: what the window is asked for before the platform starts.
void prepareWindow(Engine& e) {
    ShellState& sh = e.shell;
    WindowOptions& w = e.windowOptions;
    w.width = sh.screenWidth;
    w.height = sh.screenHeight;
    e.graphics.resize(sh.screenWidth, sh.screenHeight);
    w.resizable = sh.resizePolicy != 1;
    w.iconResource = 186;
    sh.windowScale = 1.0;
    DisplayRect work = e.platform.workArea();
    if (sh.resizePolicy == 0 && work.height > 0 && work.height < sh.screenHeight + 64) {
        sh.windowScale = static_cast<double>(work.height) / (sh.screenHeight + 64);
        e.platform.setWindowScale(sh.windowScale);
    }
    w.scale = sh.windowScale;
    w.windowed = true;
    buildMenuBar(e);
}

void exitSteps(Engine& e) {
    // The global data goes first: a log that cannot be written must not
    // cost the player's progress.
    storeGlobalData(e);
    writeLogs(e);
    RestoreDesktop(e);
    e.platform.shutdown();
    if (!e.folders.temp.empty()) removePrivateTempFolder(e.folders.temp);
}

} // namespace

int engineMain(Engine& e) {
    e.notBuilt.on = notBuiltLogWanted();
    DisplayRect desktop = e.platform.desktopSize();
    e.shell.desktopWidth = desktop.width;
    e.shell.desktopHeight = desktop.height;

    InstanceLock lock;
    if (!lock.acquire("QARN_EXEC")) return 0;
    if (!loadSettings(e)) return 0;

    try {
        prepareWindow(e);
        runStartup(e);
        e.platform.setSurfaceLostHandler([&e] { rebuildAllGraphics(e); });
        choosePacingMode(e);
        if (!e.shell.quitRequested) mainLoop(e);
    } catch (const std::exception& ex) {
        e.platform.messageBox(std::string(ex.what()), "QARN");
    }
    try {
        exitSteps(e);
    } catch (const std::exception& ex) {
        e.platform.messageBox(std::string(ex.what()), "QARN");
    }
    return 0;
}

} // namespace qarn
