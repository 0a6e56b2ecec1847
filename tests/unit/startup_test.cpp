/*
 * Runs the engine's start-up, archive reload, new-game reset and log writing against throwaway
 * game folders on a headless platform. Tests build a StartupGame, write a configuration and
 * archives into its folder, set switches where they need them, and only then call run(), which
 * loads the settings and goes through the start-up sequence. A switch has to be saved before
 * run(), because that is where the settings are loaded. Results are read back from the engine's
 * state, from the message boxes the platform recorded and from the files left in the folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "devtools/logs.h"
#include "engine.h"
#include "platform/headless_platform.h"
#include "shell/startup.h"
#include "script/interpreter.h"
#include "support/game_fixture.h"
#include "support/script_compile_helpers.h"

namespace qarn {
namespace {

using test::archive;
using test::sjis;
using test::TempDir;
using test::writeFile;

// Keeps the text of each box in order and drops the title, so a test can count the boxes as well
// as compare them. The text stays in the encoding the engine passed, which is why tests convert
// one side before comparing.
class RecordingBoxes : public HeadlessPlatform {
public:
    void messageBox(const std::string& text, const std::string&) override { boxes.push_back(text); }
    std::vector<std::string> boxes;
};

// Member order matters: the engine is constructed on the platform and the game path on dir, so
// both must be declared first. Destruction runs the other way, so the engine goes before the
// platform and the temporary folders.
struct StartupGame {
    TempDir dir, config;
    RecordingBoxes platform;
    std::unique_ptr<Engine> engine = std::make_unique<Engine>(platform);
    // Where the helpers write and read files. A test may point it at a subfolder before
    // writeGame(), while options.gameDir keeps naming the parent.
    std::filesystem::path game = dir.path();

    // The settings file lies in a second temporary folder, so the game folder holds just what
    // writeGame() and the engine put there.
    StartupGame() {
        engine->options.gameDir = dir.path().string();
        engine->options.settingsFile = (config / "settings.reg").string();
    }
    // The configuration is written in either case. Without scripts there is no archive at all;
    // without the start script the archive exists but lacks "_start", which makes a different
    // failure.
    void writeGame(bool withScripts = true, bool withStart = true) {
        writeFile(game / "_CONFIG.QND", test::configBytes("GAME", "Title"));
        if (!withScripts) return;
        std::vector<PackEntry> scripts;
        if (withStart) scripts.push_back({"_start", test::tinyStartScript()});
        scripts.push_back({"other", test::tinyStartScript()});
        // Set definitions: the names are the "#" lines of the expansion up
        // to "#END", without the rule headers.
        const std::string code("\x00\x00\x01\x03\x00", 5);
        // Body A combined with faces 1 and 2 gives "#A1" and "#A2". "#LATE" stands after "#END"
        // and must not show up among the names.
        scripts.push_back({"_sprset", test::compiledScript(code, {"#RULE_SPR", "r", "{", "BODY:A,a", "FACE:1,f",
                                                                  "FACE:2,g", "}", "#END", "#LATE"})});
        // The prefix takes part in the name: BG, body X and part 1 give "#BGX1". There is no
        // "#END" here, so the list simply runs out.
        scripts.push_back({"_bgset", test::compiledScript(code, {"PREFIX:BG,", "{", "BODY:X,x", "PARTS:1,p", "}"})});
        writeFile(game / "qn_scr.qnd", archive(ArchiveFamily::Script, scripts));
    }
    // Loads the file before changing it, so several calls add up instead of the last one wiping
    // the others. A failed ASSERT leaves only this helper; the calling test goes on, marked as
    // failed.
    void settings(const char* section, const char* name, int value) {
        SettingsFile f;
        f.load(engine->options.settingsFile);
        f.setDword(section, name, value);
        ASSERT_TRUE(f.save());
    }
    // Splits the log at CRLF and converts each line to UTF-8. A last line without CRLF gets a
    // prefix, so it cannot match an expected label: "A\r\nB" becomes "A" and "UNTERMINATED:B".
    std::vector<std::string> startupLog() {
        std::string bytes = test::readFile(game / "起動ログ.txt");
        std::vector<std::string> lines;
        size_t pos = 0;
        while (pos < bytes.size()) {
            size_t e = bytes.find("\r\n", pos);
            if (e == std::string::npos) {
                lines.push_back("UNTERMINATED:" + bytes.substr(pos));
                break;
            }
            lines.push_back(toUtf8(bytes.substr(pos, e - pos)));
            pos = e + 2;
        }
        return lines;
    }
    // False means only that the settings did not load. A start-up that gives up halfway still
    // returns true, so tests look at quitRequested for that.
    bool run() {
        if (!loadSettings(*engine)) return false;
        runStartup(*engine);
        return true;
    }
};

// No audio output opens: the failure is logged once, sound stays off and
// the start-up carries on to the end.
TEST(Startup, NoAudioOutputLogsTheFailureOnceAndRunsOnSilent) {
    StartupGame g;
    g.writeGame();
    g.settings(kDeveloperSection, "QN_LOG_INIT", 1);
    g.platform.refuseAudioOutput(true);
    ASSERT_TRUE(g.run());
    EXPECT_EQ(g.engine->shell.quitRequested, 0);
    EXPECT_FALSE(g.engine->sound.ready);
    const std::vector<std::string> log = g.startupLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "DXサウンド初期化失敗"), 1);
    EXPECT_EQ(log.back(), "初期化完了");
}

TEST(Startup, FullSequenceLogsEachStepOnceAndInItsPlace) {
    StartupGame g;
    g.writeGame();
    g.settings(kDeveloperSection, "QN_LOG_INIT", 1);
    ASSERT_TRUE(g.run());
    EXPECT_EQ(g.engine->shell.quitRequested, 0);
    EXPECT_TRUE(g.platform.boxes.empty());

    // The log is complete: opened before the platform starts, closed at the
    // end, every step once and no failure label.
    const std::vector<std::string> log = g.startupLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "初期化開始");
    EXPECT_EQ(log.back(), "初期化完了");
    const std::set<std::string> steps = {"初期化開始", "DXLIB初期化成功", "共通データ読み込み開始",
                                         "スクリーンモード変更", "DXサウンド初期化開始", "FAT読み込み開始",
                                         "FAT読み込み終了", "バッファ作成開始", "初期スクリプト", "フォント1",
                                         "ウィンドウ関係", "フォント2", "鑑賞データ", "フォント3",
                                         "タイトル初期化", " _SPRSET", " _BGSET", "初期化完了"};
    // Comparing sets shows that no label is missing or foreign but hides repeats; the size check
    // that follows catches those. Order is left to the table of pairs.
    EXPECT_EQ(std::set<std::string>(log.begin(), log.end()), steps);
    EXPECT_EQ(log.size(), steps.size()) << "a step logged twice";

    // The orders that matter: what a step reads must be there before it.
    struct Before {
        const char *first, *then, *why;
    };
    const Before orders[] = {
        {"共通データ読み込み開始", "スクリーンモード変更", "Shift is looked at after the global data"},
        {"DXサウンド初期化開始", "DXサウンド初期化失敗", "the failure follows the attempt"},
        {"FAT読み込み終了", "初期スクリプト", "scripts come from the mounted archives"},
        {"バッファ作成開始", "初期スクリプト", "the start script goes into a created slot"},
        {"フォント1", "フォント2", "the atlas is loaded into the glyph buffers"},
        {"フォント2", "鑑賞データ", "graphics are rebuilt with the atlas loaded"},
        {"初期スクリプト", " _SPRSET", "set files use their own slot after the start script"},
        {"初期スクリプト", " _BGSET", "set files use their own slot after the start script"},
    };
    // Gives a label's index in the log, or log.size() when it is absent. An absent label therefore
    // counts as later than the real ones: a row fails when its first label is missing, while a
    // failure label that was never logged satisfies its row.
    auto at = [&](const char* label) { return std::find(log.begin(), log.end(), label) - log.begin(); };
    for (const Before& o : orders) EXPECT_LT(at(o.first), at(o.then)) << o.why;

    // What the steps leave behind.
    Engine& e = *g.engine;
    EXPECT_TRUE(std::filesystem::is_directory(g.game / "save"));
    // The archive entry is called "_start"; the slot reports the name in capitals.
    EXPECT_EQ(e.scriptSlots[0].name, "_START") << "reading the set files replaced the start script";
    EXPECT_EQ(e.scriptSlots[0].codeLength, 5);
    EXPECT_EQ(e.scriptSlots[0].position, 0);
    EXPECT_EQ(e.sets.spriteSetNames, (std::vector<std::string>{"#A1", "#A2"}));
    EXPECT_EQ(e.sets.backgroundSetNames, (std::vector<std::string>{"#BGX1"}));
    EXPECT_FALSE(e.glyphs.file.empty());
    EXPECT_EQ(e.glyphs.style.faceName, e.settings.fontFace) << "the atlas was made before the face was chosen";
    EXPECT_TRUE(e.bitmapFont.built());
    EXPECT_EQ(e.game.mode, ModePlay);
    // Unset speeds take the configuration defaults.
    EXPECT_EQ(e.vars.g[69], 127);
    EXPECT_EQ(e.vars.g[58], 100);
}

TEST(Startup, GameSwitchAlsoTurnsTheLogOnAndNoSwitchWritesNone) {
    StartupGame g;
    g.writeGame();
    ASSERT_TRUE(g.run());
    EXPECT_FALSE(std::filesystem::exists(g.game / "起動ログ.txt"));
    StartupGame h;
    h.writeGame();
    // The section path is made of the "GAME" and "Title" strings that writeGame() puts into the
    // configuration. This switch belongs to one game, unlike the one in the developer section.
    h.settings("HKEY_CURRENT_USER\\Software\\GAME\\Title", "INIT_LOG", 1);
    ASSERT_TRUE(h.run());
    EXPECT_EQ(h.startupLog().back(), "初期化完了");
}

// The two flags go straight to writeGame(); lastLabel is the step at which the log must break off.
struct FailureCase {
    const char* what;
    bool scripts, start;
    const char* lastLabel;
};

TEST(Startup, MissingFilesEndWithTheMessage) {
    // Without the archive the log stops where reading it begins. Without "_start" the archive is
    // read, and the log stops at the start script.
    const FailureCase cases[] = {{"no qn_scr.qnd", false, true, "FAT読み込み開始"},
                                 {"no _start", true, false, "初期スクリプト"}};
    for (const auto& c : cases) {
        StartupGame g;
        g.writeGame(c.scripts, c.start);
        g.settings(kDeveloperSection, "QN_LOG_INIT", 1);
        ASSERT_TRUE(g.run()) << c.what;
        EXPECT_EQ(g.engine->shell.quitRequested, 1) << c.what;
        ASSERT_EQ(g.platform.boxes.size(), 1u) << c.what;
        EXPECT_EQ(g.platform.boxes[0], sjis("起動に必要なファイルがみつかりません。")) << c.what;
        EXPECT_EQ(g.startupLog().back(), c.lastLabel) << c.what;
    }
}

TEST(Startup, NoConfigurationEndsSilently) {
    StartupGame g;
    EXPECT_FALSE(loadSettings(*g.engine));
    EXPECT_TRUE(g.platform.boxes.empty());
}

TEST(Startup, SubfolderOfTheGameIsUsedWhenPresent) {
    StartupGame g;
    // Redirected before writeGame(), so the parent folder named in the options has no
    // configuration of its own.
    g.game = g.dir / "ヴォルネルSE7";
    g.writeGame();
    ASSERT_TRUE(g.run());
    EXPECT_EQ(g.engine->folders.game.root(), g.game);
    EXPECT_EQ(g.engine->shell.quitRequested, 0);
}

TEST(Startup, ShiftHeldResetsTheScreenModeAndStops) {
    StartupGame g;
    g.writeGame();
    g.settings("HKEY_CURRENT_USER\\Software\\GAME\\Title", "CFG_SCR", 2);
    g.platform.setKey(54, true);
    ASSERT_TRUE(g.run());
    EXPECT_EQ(g.engine->shell.quitRequested, 1);
    ASSERT_EQ(g.platform.boxes.size(), 1u);
    EXPECT_EQ(toUtf8(g.platform.boxes[0]).find("全画面モードを解除しました。\n"), 0u);
    // Reads the file again from disk, which shows that the reset was saved and not just applied in
    // memory.
    SettingsFile f;
    f.load(g.engine->options.settingsFile);
    EXPECT_EQ(f.dword("HKEY_CURRENT_USER\\Software\\GAME\\Title", "CFG_SCR"), 0);
}

TEST(Startup, ReloadStartsOverWithTheNewArchivesOrKeepsTheGame) {
    StartupGame g;
    g.writeGame();
    ASSERT_TRUE(g.run());
    Engine& e = *g.engine;
    // A marker: a reload that starts a new game must bring it back to 0.
    e.vars.v[3] = 9;
    // The game maker rebuilds: a start script that sets V1.
    auto compiled = test::compileUtf8({"!V1 = 7", "@STOP"});
    ASSERT_TRUE(compiled.errors.empty());
    const auto bytes = serializeCompiledScript(compiled.script);
    // The new archive has neither "_sprset" nor "_bgset", so the reload also has to succeed
    // without set files.
    writeFile(g.game / "qn_scr.qnd",
              archive(ArchiveFamily::Script, {{"_start", std::string(bytes.begin(), bytes.end())}}));
    std::string why;
    ASSERT_TRUE(reloadGameFolder(e, &why)) << why;
    EXPECT_EQ(e.scriptSlots[0].name, "_START");
    EXPECT_EQ(e.vars.v[3], 0); // a new game
    for (int i = 0; i < 5; ++i) scriptStep(e);
    EXPECT_EQ(e.vars.v[1], 7);

    // A folder caught without its scripts: the game goes on as it was.
    std::filesystem::remove(g.game / "qn_scr.qnd");
    // A fresh marker and a snapshot of mode and position, taken before the reload that must fail
    // and leave all three alone.
    e.vars.v[3] = 5;
    const int32_t mode = e.game.mode, position = e.scriptSlots[0].position;
    EXPECT_FALSE(reloadGameFolder(e, &why));
    EXPECT_EQ(why, "the game's archives are missing");
    EXPECT_EQ(e.vars.v[3], 5);
    EXPECT_EQ(e.scriptSlots[0].name, "_START");
    EXPECT_EQ(e.scriptSlots[0].position, position);
    EXPECT_EQ(e.game.mode, mode);
}

TEST(Startup, NewGameResetClearsGameBanksAndSetsColours) {
    StartupGame g;
    g.writeGame();
    ASSERT_TRUE(loadSettings(*g.engine));
    Engine& e = *g.engine;
    e.vars.v[5] = 3;
    // 19999 and 20000 are the two sides of the border in this bank: the first is cleared, the
    // second survives.
    e.vars.b[19999] = 1;
    e.vars.b[20000] = 9;  // global part stays
    e.vars.g[3] = 4;
    e.vars.s[7] = 1;
    newGameReset(e);
    EXPECT_EQ(e.vars.v[5], 0);
    EXPECT_EQ(e.vars.b[19999], 0);
    EXPECT_EQ(e.vars.b[20000], 9);
    EXPECT_EQ(e.vars.g[3], 4);
    EXPECT_EQ(e.vars.s[7], 0);
    EXPECT_EQ(static_cast<uint32_t>(e.vars.s[31]), 0xFFC0C0C0u);
    e.config.textColours[0] = 0x123456;
    // The top byte is replaced by FF, so 0xAB000001 arrives as 0xFF000001. Colour 0 goes to s[30]
    // and colour 1 to s[31].
    e.config.textColours[1] = 0xAB000001;
    newGameReset(e);
    EXPECT_EQ(static_cast<uint32_t>(e.vars.s[30]), 0xFF123456u);
    EXPECT_EQ(static_cast<uint32_t>(e.vars.s[31]), 0xFF000001u);
}

TEST(Logs, SequenceLogIsWrittenOnlyWhenSwitchedOn) {
    StartupGame g;
    g.writeGame();
    // Old content shows that a log which is switched off neither rewrites nor empties the file.
    writeFile(g.game / "_LOG_SEQ.TXT", "old");
    ASSERT_TRUE(g.run());
    addSequenceLine(*g.engine, "A");
    writeLogs(*g.engine);
    EXPECT_EQ(test::readFile(g.game / "_LOG_SEQ.TXT"), "old");

    StartupGame h;
    h.writeGame();
    h.settings(kDeveloperSection, "QN_LOG_SEQ", 1);
    ASSERT_TRUE(h.run());
    addSequenceLine(*h.engine, sjis("A→B→C"));
    writeLogs(*h.engine);
    // The start script's own line comes first, in the archive's spelling, and each line ends in
    // CRLF.
    EXPECT_EQ(test::readFile(h.game / "_LOG_SEQ.TXT"), "_start\r\n" + sjis("A→B→C") + "\r\n");
}

TEST(Logs, AFailingLogNeverThrows) {
    StartupGame g;
    g.writeGame();
    g.settings(kDeveloperSection, "QN_LOG_SEQ", 1);
    ASSERT_TRUE(g.run());
    std::filesystem::create_directory(g.game / "_LOG_SEQ.TXT"); // cannot be replaced by a file
    // Capturing has to begin before writeLogs(), since the failure is reported on stderr and must
    // name the file.
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(writeLogs(*g.engine));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("_LOG_SEQ.TXT"), std::string::npos);
}

} // namespace
} // namespace qarn
