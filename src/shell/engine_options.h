// What the command line tells the engine for this run.
#pragma once

#include <string>
#include <vector>

namespace qarn {

enum class ScreenModeOverride { None, Window, Fullscreen, Maximized };

struct ScreenshotRequest {
    int frame = 0;
    std::string path;
};

struct EngineOptions {
    std::string gameDir = ".";          // the game folder (file-system path)
    std::string settingsFile;           // empty: $XDG_CONFIG_HOME/qarn/settings.reg
    std::string scriptKey;              // empty: the settings store or the built-in key
    ScreenModeOverride screenMode = ScreenModeOverride::None;
    bool copyText = false;              // --copy-text: finished messages go to the clipboard
    bool integerScale = false;          // --integer-scale: whole multiples, sharp pixels
    bool developer = false;             // --dev: script errors shown, F5 reloads
    bool gameDirGiven = false;          // a game folder was named on the command line
    bool installedDemo = false;         // gameDir is the installed demo (shared data)
    // --redraw-every-frame: every frame is drawn in full even when it would
    // come out as the one the screen already shows.
    bool redrawEveryFrame = false;

    bool headless = false;
    long frames = -1;                   // headless: passes to run; -1 = until quit
    int refreshHz = 60;                 // headless: simulated display refresh
    int desktopWidth = 1920, desktopHeight = 1080; // headless: simulated desktop (--desktop WxH)
    std::string eventsFile;             // headless: scripted input
    std::vector<ScreenshotRequest> screenshots;
    std::string dumpStateFile;
    std::string audioOut;
};

} // namespace qarn
