#include <gtest/gtest.h>

#include "devtools/logs.h"
#include "engine.h"
#include "platform/headless_platform.h"
#include "shell/startup.h"
#include "support/game_fixture.h"

namespace qarn {
namespace {

using test::archive;
using test::sjis;
using test::TempDir;
using test::writeFile;

// Sound cannot start (no sound channels are built), which the log records.
const char* kLabels[] = {"初期化開始", "DXLIB初期化成功", "共通データ読み込み開始", "スクリーンモード変更",
                         "DXサウンド初期化開始", "DXサウンド初期化失敗", "FAT読み込み開始", "FAT読み込み終了",
                         "バッファ作成開始", "初期スクリプト", "フォント1", "ウィンドウ関係", "フォント2", "鑑賞データ",
                         "フォント3", "タイトル初期化", " _SPRSET", " _BGSET", "初期化完了"};

class RecordingBoxes : public HeadlessPlatform {
public:
    void messageBox(const std::string& text, const std::string&) override { boxes.push_back(text); }
    std::vector<std::string> boxes;
};

struct StartupGame {
    TempDir dir, config;
    RecordingBoxes platform;
    std::unique_ptr<Engine> engine = std::make_unique<Engine>(platform);
    std::filesystem::path game = dir.path();

    StartupGame() {
        engine->options.gameDir = dir.path().string();
        engine->options.settingsFile = (config / "settings.reg").string();
    }
    void writeGame(bool withScripts = true, bool withStart = true) {
        writeFile(game / "_CONFIG.QND", test::configBytes("GAME", "Title"));
        if (!withScripts) return;
        std::vector<PackEntry> scripts;
        if (withStart) scripts.push_back({"_start", test::tinyStartScript()});
        scripts.push_back({"other", test::tinyStartScript()});
        writeFile(game / "qn_scr.qnd", archive(ArchiveFamily::Script, scripts));
    }
    void settings(const char* section, const char* name, int value) {
        SettingsFile f;
        f.load(engine->options.settingsFile);
        f.setDword(section, name, value);
        ASSERT_TRUE(f.save());
    }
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
    bool run() {
        if (!loadSettings(*engine)) return false;
        runStartup(*engine);
        return true;
    }
};

TEST(Startup, FullSequenceLogsEveryLabelInOrder) {
    StartupGame g;
    g.writeGame();
    g.settings(kDeveloperSection, "QN_LOG_INIT", 1);
    ASSERT_TRUE(g.run());
    EXPECT_EQ(g.engine->shell.quitRequested, 0);
    EXPECT_EQ(g.startupLog(), std::vector<std::string>(std::begin(kLabels), std::end(kLabels)));
    EXPECT_EQ(g.engine->scriptSlots[0].name, "_START");
    EXPECT_EQ(g.engine->scriptSlots[0].codeLength, 5);
    EXPECT_EQ(g.engine->game.mode, ModePlay);
    EXPECT_TRUE(std::filesystem::is_directory(g.game / "save"));
    EXPECT_TRUE(g.platform.boxes.empty());
    // Unset speeds take the configuration defaults.
    EXPECT_EQ(g.engine->vars.g[69], 127);
    EXPECT_EQ(g.engine->vars.g[58], 100);
}

TEST(Startup, GameSwitchAlsoTurnsTheLogOnAndNoSwitchWritesNone) {
    StartupGame g;
    g.writeGame();
    ASSERT_TRUE(g.run());
    EXPECT_FALSE(std::filesystem::exists(g.game / "起動ログ.txt"));
    StartupGame h;
    h.writeGame();
    h.settings("HKEY_CURRENT_USER\\Software\\GAME\\Title", "INIT_LOG", 1);
    ASSERT_TRUE(h.run());
    EXPECT_EQ(h.startupLog().back(), "初期化完了");
}

struct FailureCase {
    const char* what;
    bool scripts, start;
    const char* lastLabel;
};

TEST(Startup, MissingFilesEndWithTheMessage) {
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
    SettingsFile f;
    f.load(g.engine->options.settingsFile);
    EXPECT_EQ(f.dword("HKEY_CURRENT_USER\\Software\\GAME\\Title", "CFG_SCR"), 0);
}

TEST(Startup, NewGameResetClearsGameBanksAndSetsColours) {
    StartupGame g;
    g.writeGame();
    ASSERT_TRUE(loadSettings(*g.engine));
    Engine& e = *g.engine;
    e.vars.v[5] = 3;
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
    e.config.textColours[1] = 0xAB000001;
    newGameReset(e);
    EXPECT_EQ(static_cast<uint32_t>(e.vars.s[30]), 0xFF123456u);
    EXPECT_EQ(static_cast<uint32_t>(e.vars.s[31]), 0xFF000001u);
}

TEST(Logs, SequenceLogIsWrittenOnlyWhenSwitchedOn) {
    StartupGame g;
    g.writeGame();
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
    EXPECT_EQ(test::readFile(h.game / "_LOG_SEQ.TXT"), "_start\r\n" + sjis("A→B→C") + "\r\n");
}

TEST(Logs, AFailingLogNeverThrows) {
    StartupGame g;
    g.writeGame();
    g.settings(kDeveloperSection, "QN_LOG_SEQ", 1);
    ASSERT_TRUE(g.run());
    std::filesystem::create_directory(g.game / "_LOG_SEQ.TXT"); // cannot be replaced by a file
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(writeLogs(*g.engine));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("_LOG_SEQ.TXT"), std::string::npos);
}

} // namespace
} // namespace qarn
