/*
 * Loads the settings file and fills a SettingsStore from it. The section names are built first
 * because every lookup needs them, and the font size comes last because it uses the adjusted
 * FONT_ADJ. Later changes go through the two store methods, which save the file at once but leave
 * the matching field of the struct alone, so the caller has to update its own copy.
 */
#include "shell/settings.h"

#include <algorithm>

#include "platform/text_encoding.h"
#include "resources/script_scramble.h"

namespace qarn {

bool validPlayerName(const std::string& s) {
    // At most six two-byte characters. Refusing odd lengths also keeps s[i + 1] inside the string
    // below.
    if (s.empty() || s.size() > 12 || s.size() % 2) return false;
    for (size_t i = 0; i < s.size(); i += 2) {
        unsigned char lead = static_cast<unsigned char>(s[i]);
        unsigned char trail = static_cast<unsigned char>(s[i + 1]);
        // The range of Shift-JIS second bytes, 0x40 to 0xFC without 0x7F. The bytes 82 A0 pass,
        // while "AB" fails because "A" is no lead byte.
        if (!isSjisLead(lead) || trail < 0x40 || trail == 0x7F || trail > 0xFC) return false;
    }
    return true;
}

void readSettings(SettingsStore& s, const GameConfig& c, const std::string& path,
                  const std::string& scriptKeyOption, std::string* error) {
    s.file.load(path.empty() ? SettingsFile::defaultPath() : path, error);
    s.developerSection = kDeveloperSection;
    s.gameSection = "HKEY_CURRENT_USER\\Software\\" + c.settingsKeyName() + "\\" +
                    c.settingsSectionName();
    const SettingsFile& f = s.file;
    const std::string& dev = s.developerSection;
    const std::string& game = s.gameSection;

    s.logInit = f.dwordOr(dev, "QN_LOG_INIT", 0);
    s.logSeq = f.dwordOr(dev, "QN_LOG_SEQ", 0);
    s.initLog = f.dwordOr(game, "INIT_LOG", 0);
    s.cdDir = f.textOr(game, "CDDir", "");
    // Stored values that index or size something are clamped to what the
    // engine can use; the file itself keeps what was written.
    s.screenMode = f.dwordOr(game, "CFG_SCR", c.defaultScreenMode());
    // An unknown mode becomes windowed instead of the nearest valid one: 7 does not turn into
    // maximized.
    if (s.screenMode < ScreenWindowed || s.screenMode > ScreenMaximized) s.screenMode = ScreenWindowed;
    s.soundGlobal = f.dwordOr(game, "SOUND_GLOBAL", c.defaultSoundGlobal()) != 0 ? 1 : 0;
    s.fullScreenX = std::clamp(f.dwordOr(game, "FS_X", 0), 0, 16384);
    s.fullScreenY = std::clamp(f.dwordOr(game, "FS_Y", 0), 0, 16384);
    s.fontPrimitive = f.dwordOr(game, "FONT_PRIMITIVE", 0);
    s.fontName = f.textOr(game, "FONT_NAME", "");
    s.fontBold = f.dwordOr(game, "FONT_BOLD", 0);
    s.fontAdjust = std::clamp(f.dwordOr(game, "FONT_ADJ", 0), -kMaxFontAdjust, kMaxFontAdjust);
    s.fontYAdjust = std::clamp(f.dwordOr(game, "FONT_Y_ADJ", 0), -64, 64);
    s.namesChanged = 0;
    for (size_t i = 0; i < 4; ++i) {
        std::string key = "NAME" + std::to_string(i + 1);
        auto stored = f.text(game, key);
        // A rejected name is replaced by the default before the comparison, so it does not count
        // as changed.
        s.names[i] = (stored && validPlayerName(*stored)) ? *stored : c.playerNames[i];
        if (s.names[i] != c.playerNames[i]) s.namesChanged = 1;
    }
    s.movieType = f.dwordOr(game, "MOVIE_TYPE", MovieTypePictures);
    if (s.movieType < MovieTypePictures || s.movieType > MovieTypeFile) s.movieType = MovieTypePictures;
    s.animSafe = std::clamp(f.dwordOr(game, "ANIM_SAFE", 3), 0, 100);
    s.latestSave = f.dwordOr(game, "LATEST_SAVE", -1);
    // An out-of-range value is forgotten, not clamped, as clamping would point at a different
    // save: 500 gives -1, not 200.
    if (s.latestSave < -1 || s.latestSave > 200) s.latestSave = -1;
    s.latestSavePage = f.dwordOr(game, "LATEST_SAVE_PAGE", -1);
    if (s.latestSavePage < -1 || s.latestSavePage > 19) s.latestSavePage = -1;

    // The developer section only supplies the default, so a 0 stored for the game wins over a 1
    // there.
    s.copyText = f.dwordOr(game, "COPY_TEXT", f.dwordOr(dev, "COPY_TEXT", 0)) != 0 ? 1 : 0;
    s.integerScale = f.dwordOr(game, "INTEGER_SCALE", f.dwordOr(dev, "INTEGER_SCALE", 0)) != 0 ? 1 : 0;
    s.developer = f.dwordOr(dev, "QN_DEV", 0) != 0 ? 1 : 0;

    if (!scriptKeyOption.empty()) {
        s.scriptKey = scriptKeyOption;
    } else {
        auto key = f.text(game, "SCRIPT_KEY");
        // An empty stored key counts as absent, so the search goes on to the developer section and
        // then the built-in key.
        if (!key || key->empty()) key = f.text(dev, "SCRIPT_KEY");
        s.scriptKey = (key && !key->empty()) ? *key : std::string(kDefaultScriptKey);
    }
    // The sum is clamped again, since a valid adjustment can still push the base size out of
    // range.
    s.fontSize = std::clamp(static_cast<int32_t>(c.baseFontSize) + s.fontAdjust, kMinFontSize, kMaxFontSize);
}

// The result is that of the save; the value in memory is set even when saving fails.
bool SettingsStore::storeGameDword(const char* name, int32_t value) {
    file.setDword(gameSection, name, value);
    return file.save();
}

bool SettingsStore::storeGameText(const char* name, const std::string& sjis) {
    file.setText(gameSection, name, sjis);
    return file.save();
}

} // namespace qarn
