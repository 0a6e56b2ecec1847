// What the engine offers players and game makers on a Linux desktop beyond
// the game itself: the text copy for dictionary tools, screenshots, the
// game controller, whole-multiple scaling and the developer mode with its
// script-error reports and the reload of the game folder.
#pragma once

#include <cstdint>
#include <string>

namespace qarn {

struct Engine;

struct PlayerServicesState {
    // Settings for this run ("COPY_TEXT", "INTEGER_SCALE", "QN_DEV", or the
    // command line's --copy-text, --integer-scale, --dev).
    int32_t copyText = 0;
    int32_t integerScale = 0;
    int32_t developer = 0;
    // The last text put on the clipboard (UTF-8) and how many copies so far.
    std::string copiedText;
    int32_t copies = 0;
    // The last screenshot written (its path) and how many so far; the last
    // failure to write one.
    std::string screenshot;
    int32_t screenshots = 0;
    std::string screenshotError;
    // Developer mode: the last script error as shown, the number shown, and
    // how often the game folder was reloaded.
    std::string lastScriptError;
    int32_t scriptErrorsShown = 0;
    int32_t reloads = 0;
    // The game-controller buttons of the last input step.
    int32_t padButtons = 0;
};

// Takes this run's settings from the settings store and the command line;
// called once the settings are read, before the platform starts.
void applyPlayerSettings(Engine& engine);
// Adds the text-copy item to the menu bar.
void addPlayerMenuItems(Engine& engine);
// Acts on the text-copy menu item when it was chosen (not consumed).
void pollPlayerMenuItems(Engine& engine);
// The keys of these services: F12 screenshot, Ctrl+C copy of the current
// message, F5 reload in developer mode. True when the key was one of them.
bool playerServicesKey(Engine& engine, int code);

// The menu-bar labels (Shift-JIS) of the text copy while it is off and on.
std::string copyTextMenuLabel(bool on);

} // namespace qarn
