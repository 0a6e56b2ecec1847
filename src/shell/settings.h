// The values the engine keeps in the settings store, with their defaults,
// read once before the platform starts. Developer switches lie in the
// section "HKEY_CURRENT_USER\Software\Kestrune\QARN"; the game's values in
// "HKEY_CURRENT_USER\Software\" + key name + "\" + section name, both names
// taken from the game configuration (used only as text).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/settings_store.h"
#include "resources/game_config.h"

namespace qarn {

// SettingsStore::screenMode ("CFG_SCR"), also the screen modes of the
// screen-mode code.
enum ScreenMode : int32_t {
    ScreenWindowed = 0,
    ScreenFullScreen = 1,
    ScreenMaximized = 2,
};

// SettingsStore::movieType ("MOVIE_TYPE"): how ANIM commands play.
enum MovieType : int32_t {
    MovieTypePictures = 0,
    MovieTypeNone = 1,
    MovieTypeFile = 2,
};

struct SettingsStore {
    SettingsFile file;
    std::string developerSection;   // Shift-JIS
    std::string gameSection;

    // Developer values.
    int32_t logInit = 0;            // "QN_LOG_INIT"
    int32_t logSeq = 0;             // "QN_LOG_SEQ"
    // Game values.
    int32_t initLog = 0;            // "INIT_LOG"
    std::string cdDir;              // "CDDir" (Shift-JIS as stored)
    int32_t screenMode = ScreenWindowed; // "CFG_SCR": a ScreenMode
    int32_t soundGlobal = 0;        // "SOUND_GLOBAL"
    int32_t fullScreenX = 0, fullScreenY = 0; // "FS_X", "FS_Y"
    int32_t fontPrimitive = 0;      // "FONT_PRIMITIVE"
    std::string fontName;           // "FONT_NAME"
    int32_t fontBold = 0;           // "FONT_BOLD"
    int32_t fontAdjust = 0;         // "FONT_ADJ"
    int32_t fontYAdjust = 0;        // "FONT_Y_ADJ"
    std::array<std::string, 4> names; // "NAME1"-"NAME4"
    int32_t movieType = MovieTypePictures; // "MOVIE_TYPE": a MovieType
    int32_t animSafe = 3;           // "ANIM_SAFE" (10-ms units)
    int32_t latestSave = -1;        // "LATEST_SAVE" (-1: not stored)
    int32_t latestSavePage = -1;    // "LATEST_SAVE_PAGE"
    std::string scriptKey;          // "SCRIPT_KEY", or --script-key, or the built-in key
    // Desktop services (game values, else the developer section's as the
    // default for every game; "QN_DEV" is a developer value only).
    int32_t copyText = 0;           // "COPY_TEXT": finished messages go to the clipboard
    int32_t integerScale = 0;       // "INTEGER_SCALE": whole-multiple window scaling
    int32_t developer = 0;          // "QN_DEV": developer mode

    // Derived values.
    int32_t fontSize = 0;           // config byte 518 + FONT_ADJ, clamped
    int32_t namesChanged = 0;       // a player name differs from its default
    std::string fontFace;           // the face in use: FONT_NAME or the default face
    int32_t glyphCellWidth = 0, glyphCellHeight = 0; // font size + 12, + 22

    // Writes one value of the game section and saves the file.
    bool storeGameDword(const char* name, int32_t value);
    bool storeGameText(const char* name, const std::string& sjis);
};

constexpr const char* kDeveloperSection = "HKEY_CURRENT_USER\\Software\\Kestrune\\QARN";

// Reads every value (defaults from `config` where the table says so).
// `path` empty: the default settings file. `scriptKeyOption`: the command
// line's key, which wins over the stored one. A settings file that is there
// but refused reads as empty, and `error` (when given) says why.
void readSettings(SettingsStore& s, const GameConfig& config, const std::string& path,
                  const std::string& scriptKeyOption, std::string* error = nullptr);

// A valid player name: 1-12 bytes of double-byte characters (as the name
// entry makes them); anything else falls back to the default name.
bool validPlayerName(const std::string& sjis);

} // namespace qarn
