#include "shell/engine_main.h"

#include <cstdio>
#include <exception>
#include <new>

#include "devtools/logs.h"
#include "devtools/not_built.h"
#include "engine.h"
#include "platform/game_folder.h"
#include "platform/instance_lock.h"
#include "platform/quit_signal.h"
#include "platform/text_encoding.h"
#include "presentation/image_store.h"
#include "screens/save_load.h"
#include "screens/screen_modes.h"
#include "screens/system_menu.h"
#include "shell/exit_status.h"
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
    // A frame that would come out as the one shown is not drawn again.
    e.graphics.setFrameJournal(!e.options.redrawEveryFrame);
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
    addPlayerMenuItems(e);
}

void exitSteps(Engine& e) {
    // The global data goes first: a log that cannot be written must not
    // cost the player's progress. A failed write is said.
    SaveSlot(e, 0);
    writeLogs(e);
    RestoreDesktop(e);
    e.platform.shutdown();
    if (!e.folders.temp.empty()) removePrivateTempFolder(e.folders.temp);
}

} // namespace

int engineMain(Engine& e) {
    e.notBuilt.on = notBuiltLogWanted();
    installQuitSignalHandlers();
    DisplayRect desktop = e.platform.desktopSize();
    e.shell.desktopWidth = desktop.width;
    e.shell.desktopHeight = desktop.height;

    InstanceLock lock;
    if (!lock.acquire("QARN_EXEC")) {
        // Another copy runs: end silently, as the original does.
        if (lock.error().empty()) return ExitOk;
        std::fprintf(stderr, "qarn: cannot make the single-instance lock: %s\n", lock.error().c_str());
        return ExitNoLock;
    }
    try {
        if (!loadSettings(e)) return e.shell.exitStatus;
        applyPlayerSettings(e);
    } catch (const std::bad_alloc&) {
        std::fputs("qarn: out of memory while reading the settings\n", stderr);
        return ExitOutOfMemory;
    }

    // A fatal problem keeps the first status it set; the exit steps run
    // whatever happened.
    auto failed = [&e](int status, const std::string& what) {
        e.platform.messageBox(what, "QARN");
        if (e.shell.exitStatus == ExitOk) e.shell.exitStatus = status;
    };
    try {
        prepareWindow(e);
        runStartup(e);
        e.platform.setSurfaceLostHandler([&e] { rebuildAllGraphics(e); });
        choosePacingMode(e);
        if (!e.shell.quitRequested) mainLoop(e);
    } catch (const std::bad_alloc&) {
        failed(ExitOutOfMemory, "out of memory");
    } catch (const std::exception& ex) {
        failed(ExitFatalError, ex.what());
    }
    try {
        exitSteps(e);
    } catch (const std::bad_alloc&) {
        failed(ExitOutOfMemory, "out of memory");
    } catch (const std::exception& ex) {
        failed(ExitFatalError, ex.what());
    }
    return e.shell.exitStatus;
}

} // namespace qarn
