#include "shell/startup.h"

#include <cstdio>
#include <sys/statfs.h>
#include <unistd.h>

#include "devtools/logs.h"
#include "engine.h"
#include "minigames/battle.h"
#include "platform/file_read.h"
#include "platform/text_encoding.h"
#include "presentation/backlog.h"
#include "presentation/glyph_atlas.h"
#include "presentation/image_store.h"
#include "presentation/layers.h"
#include "presentation/message_window.h"
#include "presentation/window_parts.h"
#include "resources/script_entry.h"
#include "resources/set_expansion.h"
#include "screens/config_screen.h"
#include "screens/extras_viewer.h"
#include "screens/global_data.h"
#include "screens/save_load.h"
#include "screens/screen_modes.h"
#include "screens/system_menu.h"
#include "script/game_reset_values.h"
#include "script/setting_values.h"
#include "script/variables.h"
#include "shell/bitmap_font.h"
#include "shell/exit_status.h"
#include "shell/frame_loop.h"
#include "shell/installed_demo.h"
#include "shell/reset.h"
#include "script/interpreter.h"
#include "script/system_values.h"
#include "sound/sound_channels.h"

namespace fs = std::filesystem;

namespace qarn {
namespace {

// Texts of the engine are Shift-JIS; the literals here are written in UTF-8.
void label(Engine& e, const char* utf8) { logStartupLabel(e, sjisLiteral(utf8)); }

void fatal(Engine& e, const char* utf8, ExitStatus status) {
    e.platform.messageBox(sjisLiteral(utf8), e.config.gameTitle);
    e.shell.quitRequested = 1;
    e.shell.exitStatus = status;
}

// Problems met before the platform starts go to standard error.
bool refuse(Engine& e, ExitStatus status, const std::string& what) {
    std::fprintf(stderr, "qarn: %s\n", what.c_str());
    e.shell.exitStatus = status;
    return false;
}

// An optical drive is recognised by the file system type of its folder
// (ISO 9660 or UDF) and must be readable.
bool isOpticalFolder(const std::string& path) {
    struct statfs st {};
    if (path.empty() || statfs(path.c_str(), &st) != 0) return false;
    const auto type = static_cast<unsigned long>(st.f_type);
    const bool optical = type == 0x9660ul || type == 0x15013346ul;
    return optical && access(path.c_str(), R_OK | X_OK) == 0;
}

// Loads a script into a slot as the interpreter's loader does: the entry,
// position 0 and the upper-cased name.
bool loadIntoSlot(Engine& e, const char* name, int slot) {
    if (loadScriptEntry(e, name, slot) != 0) return false;
    ScriptSlot& s = e.scriptSlots[static_cast<size_t>(slot)];
    s.position = 0;
    s.line = 0;
    s.name = sjisUpper(name);
    return true;
}

// The lines of an expanded set list that name sets: those beginning with
// "#", other than the two rule headers, up to "#END".
std::vector<std::string> collectSetNames(const std::vector<std::string>& lines,
                                         const char* rule1, const char* rule2) {
    std::vector<std::string> names;
    for (const std::string& l : lines) {
        if (l == "#END") break;
        if (l.empty() || l[0] != '#' || l == rule1 || l == rule2) continue;
        names.push_back(l);
    }
    return names;
}

void loadSets(Engine& e, const char* script, bool sprites) {
    // Definition files get their own slot (2), so that reading one never
    // replaces a running sub-script.
    constexpr int kDefinitionSlot = 2;
    if (!loadIntoSlot(e, script, kDefinitionSlot)) return;
    const ScriptSlot& slot = e.scriptSlots[kDefinitionSlot];
    if (sprites)
        e.sets.spriteSetNames =
            collectSetNames(expandSpriteSets(e, slot), "#RULE_SPR", "#RULE_SPR2");
    else
        e.sets.backgroundSetNames =
            collectSetNames(expandBackgroundSets(e, slot), "#RULE_BG", "#RULE_BG2");
}

void chooseFontFace(Engine& e) {
    SettingsStore& s = e.settings;
    std::string face = sjisLiteral(e.config.defaultFont == FontGothic ? "ＭＳ ゴシック" : "ＭＳ 明朝");
    if (e.config.preferMeiryo && fontFaceInstalled(e, sjisLiteral("メイリオ"))) face = sjisLiteral("メイリオ");
    s.fontFace = s.fontName.empty() ? face : s.fontName;
    // A chosen face that is no longer installed gives way to the default
    // one (the names of the data's own faces always map to one).
    if (!s.fontName.empty() && s.fontName != face && !knownFaceName(s.fontName) && !fontFaceInstalled(e, s.fontName)) {
        std::fprintf(stderr, "qarn: the font \"%s\" is not installed; using the default face\n",
                     toUtf8(s.fontName).c_str());
        s.fontFace = face;
    }
    s.glyphCellWidth = s.fontSize + 12;
    s.glyphCellHeight = s.fontSize + 22;
}

} // namespace

bool loadSettings(Engine& e) {
    // 1. The game's own subfolder, when it exists, is the game folder.
    const fs::path dir(e.options.gameDir.empty() ? "." : e.options.gameDir);
    std::error_code dirError;
    const fs::file_status dirStatus = fs::status(dir, dirError);
    if (!fs::exists(dirStatus))
        return refuse(e, ExitNoGameFolder, dir.string() + ": no such game folder");
    if (!fs::is_directory(dirStatus))
        return refuse(e, ExitNoGameFolder, dir.string() + ": not a folder");
    openGameRoot(e.folders.game, dir);
    // The installed demo is shared: saves and caches go to the player's folders.
    e.folders.game.setShared(e.options.installedDemo);
    // 2. The configuration file.
    // A missing one ends the program without a message; one that is there
    // but cannot be read is reported. Only the 4096 bytes of the format are
    // read, whatever the file's size.
    auto configPath = e.folders.game.find("_CONFIG.QND");
    if (!configPath) return false;
    FileReadError why;
    auto bytes = readRegularFile(configPath->string(), kConfigFileSize, PastCap::Cut, &why);
    if (!bytes) return refuse(e, ExitNoGameFolder, why.message);
    e.config = decodeGameConfig(*bytes);
    const GameConfig& c = e.config;
    // 3. The settings store; a file that is there but refused stops the
    // program rather than be replaced by the defaults at the first write.
    std::string settingsError;
    readSettings(e.settings, c, e.options.settingsFile, e.options.scriptKey, &settingsError);
    if (!settingsError.empty())
        return refuse(e, ExitBadSettings, "settings file " + settingsError);
    switch (e.options.screenMode) {
    case ScreenModeOverride::Window: e.settings.screenMode = ScreenWindowed; break;
    case ScreenModeOverride::Fullscreen: e.settings.screenMode = ScreenFullScreen; break;
    case ScreenModeOverride::Maximized: e.settings.screenMode = ScreenMaximized; break;
    default: break;
    }
    // 4. Values derived from both.
    ShellState& sh = e.shell;
    sh.screenWidth = c.screenWidth();
    sh.screenHeight = c.screenHeight();
    sh.resizePolicy = c.resizePolicy;
    for (int i = 0; i < 6; ++i) sh.keyLocks[i] = c.keyLocks[static_cast<size_t>(i)];
    e.windowOptions.width = sh.screenWidth;
    e.windowOptions.height = sh.screenHeight;
    e.windowOptions.titleSjis = c.gameTitle;
    return true;
}

void runStartup(Engine& e) {
    // 1. The random seed from the local time.
    LocalDateTime t = e.platform.localTime();
    const uint32_t seed = static_cast<uint32_t>(t.day * 86400 + t.hour * 3600 + t.minute * 60 + t.second);
    e.random.seed(seed);
    // 2. The logs.
    startLogs(e);
    label(e, "初期化開始");
    // 3. The platform. Without it nothing later may run, and nothing may be
    // stored at exit. The platform says why it could not start.
    if (!e.platform.start(e.windowOptions)) {
        e.shell.quitRequested = 1;
        e.shell.exitStatus = ExitNoDisplay;
        return;
    }
    label(e, "DXLIB初期化成功");
    // 4. Pacing.
    choosePacingMode(e);
    // 5. Folders.
    e.folders.save = chooseSaveFolder(e.folders.game, e.config.settingsKeyName());
    std::error_code ec;
    fs::create_directories(e.folders.save, ec);
    // 6. The optical-drive folder is kept only when it is one.
    e.folders.cdDir = toUtf8(e.settings.cdDir);
    if (!isOpticalFolder(e.folders.cdDir)) e.folders.cdDir.clear();
    // 7. Global data; the auto and text speeds start unset.
    label(e, "共通データ読み込み開始");
    e.vars.g[setting::AutoSpeed] = setting::Unset;
    e.vars.g[setting::TextSpeed] = setting::Unset;
    {
        const int32_t movieType = e.settings.movieType;
        e.globalData.loaded = loadGlobalData(e);
        e.settings.movieType = movieType;
    }
    prepareSaveLayout(e);
    // 8. Shift held: back to windowed for good, and stop.
    uint8_t keys[256] = {};
    e.platform.keyTable(keys);
    if (keys[key::LeftShift] || keys[key::RightShift]) {
        e.settings.screenMode = ScreenWindowed;
        e.settings.storeGameDword("CFG_SCR", ScreenWindowed);
        fatal(e, "全画面モードを解除しました。\n全画面で問題が生じる環境では最大化をご利用ください。", ExitOk);
        return;
    }
    // 9. Screen mode.
    label(e, "スクリーンモード変更");
    if (e.settings.screenMode != ScreenWindowed) SetScreenMode(e, e.settings.screenMode);
    // 10. The private temporary folder and sound.
    if (e.folders.temp.empty())
        if (auto temp = makePrivateTempFolder()) e.folders.temp = *temp;
    label(e, "DXサウンド初期化開始");
    if (!startSound(e)) label(e, "DXサウンド初期化失敗");
    // 11. Archives.
    label(e, "FAT読み込み開始");
    if (mountArchives(e.archives, e.folders.game, e.folders.cdDir) != 0) {
        fatal(e, "起動に必要なファイルがみつかりません。", ExitMissingFiles);
        return;
    }
    label(e, "FAT読み込み終了");
    // 12. Code slots.
    e.random.seed(seed);
    label(e, "バッファ作成開始");
    for (ScriptSlot& slot : e.scriptSlots) slot.create();
    // 13. The system definition file; unset speeds take their defaults, and
    // at the first start the volumes those of the definition file.
    readSystemDefinition(e);
    if (e.globalData.startedAnew) setDefinitionDefaults(e);
    if (menuBarSwitchedOff(e)) e.platform.menuBar().deleteAll();
    if (e.vars.g[setting::AutoSpeed] == setting::Unset) e.vars.g[setting::AutoSpeed] = e.config.autoSpeedDefault();
    if (e.vars.g[setting::TextSpeed] == setting::Unset) e.vars.g[setting::TextSpeed] = e.config.textSpeedDefault();
    // 14. The start script.
    label(e, "初期スクリプト");
    // A start script that does not unscramble to a whole compiled script
    // means the key is wrong; its code is never run.
    const bool wrongKey = scriptKeyLooksWrong(e.archives, e.settings.scriptKey, "_start");
    if (wrongKey || !loadIntoSlot(e, "_start", 0)) {
        if (wrongKey)
            std::fputs("qarn: wrong script key: the start script does not unscramble with it "
                       "(see --script-key)\n", stderr);
        fatal(e, "起動に必要なファイルがみつかりません。", wrongKey ? ExitWrongScriptKey : ExitMissingFiles);
        return;
    }
    addSequenceLine(e, "_start");
    // 15. Glyph buffers and window parts.
    label(e, "フォント1");
    createGlyphBuffers(e);
    label(e, "ウィンドウ関係");
    buildWindowParts(e);
    // 16. The font face.
    chooseFontFace(e);
    // 17. The glyph atlas.
    label(e, "フォント2");
    loadGlyphAtlas(e);
    // 18. Viewer lists, graphics, play mode and a new game.
    label(e, "鑑賞データ");
    BuildViewLists(e);
    emptyImageStore(e);
    rebuildAllGraphics(e, false);
    e.game.mode = ModePlay;
    newGameReset(e);
    // 19. Built-in font and the battle.
    label(e, "フォント3");
    buildBitmapFont(e);
    label(e, "タイトル初期化");
    initBattle(e);
    // 20, 21. Sprite and background sets.
    label(e, " _SPRSET");
    loadSets(e, "_sprset", true);
    label(e, " _BGSET");
    loadSets(e, "_bgset", false);
    // 22. Done.
    label(e, "初期化完了");
    endStartupLog(e);
}

bool reloadGameFolder(Engine& e, std::string* why) {
    // The new archives are mounted aside first: a folder caught half-built
    // leaves the running game as it was.
    ArchiveSet fresh;
    if (mountArchives(fresh, e.folders.game, e.folders.cdDir) != 0) {
        if (why) *why = "the game's archives are missing";
        return false;
    }
    if (scriptKeyLooksWrong(fresh, e.settings.scriptKey, "_start")) {
        if (why) *why = "the start script does not unscramble with the script key";
        return false;
    }
    resetToPlay(e);
    clearCallStack(e);
    e.archives = std::move(fresh);
    for (ScriptSlot& slot : e.scriptSlots) slot.create();
    readSystemDefinition(e);
    if (!loadIntoSlot(e, "_start", 0)) {
        // Checked above; a folder changed in between ends play until the next reload.
        e.game.mode = ModeStopped;
        if (why) *why = "the start script is missing";
        return false;
    }
    addSequenceLine(e, "_start");
    emptyImageStore(e);
    rebuildAllGraphics(e, false);
    e.game.mode = ModePlay;
    e.vars.s[sysval::PlayKind] = PlayTitle;
    newGameReset(e);
    loadSets(e, "_sprset", true);
    loadSets(e, "_bgset", false);
    return true;
}

void newGameReset(Engine& e) {
    // The new-game reset is the variables' reset plus the window opacity.
    resetGameVariables(e);
    applyWindowOpacity(e);
}

} // namespace qarn
