// Saving and loading end to end: a small game built by qnd is played
// headless, quick-saved with the S key, ended, started again and loaded by
// its script; the state dump and the picture match. Damaged files are
// refused while play goes on, and an engine killed while it saves leaves
// every file whole.
#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "platform/graphics/image_files.h"
#include "platform/graphics/png_writer.h"
#include "screens/save_files.h"
#include "support/game_fixture.h"
#include "support/headless_home.h"
#include "support/run_process.h"

namespace qarn {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::writeFile;

// The part of a state dump between "\"KEY\": " and the next top-level key.
std::string section(const std::string& json, const std::string& key) {
    const size_t at = json.find("\n  \"" + key + "\": ");
    if (at == std::string::npos) return {};
    const size_t end = json.find("\n  \"", at + 4);
    return json.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

long number(const std::string& json, const std::string& key) {
    const size_t at = json.find("\"" + key + "\": ");
    return at == std::string::npos ? -1 : std::stol(json.substr(at + key.size() + 4));
}

struct SaveGame : testing::Test, test::HeadlessHome {
    fs::path src = home / "src", game = home / "game";

    void SetUp() override {
        writeFile(src / "config.txt", "game_name = \"Saves\"\ngame_title = \"Saves\"\nsize_code = 0\n"
                                      "save_quick_page = 1\nsave_thumbnail = 64, 48, 0, 0\n");
        writeFile(src / "scripts" / "_DEF.S", "; macros\n");
        // A first run sets E5 (global); a later run loads file 1, the newest
        // quick save.
        writeFile(src / "scripts" / "_start.S",
                  "@IF E5 = 1\n{\n@LOAD 1\n}\n!E5 = 1\n@TITLEMODE 0\n!V7 = 1234\n!F3 = 1\n!D9 = -70000\n"
                  "@BG SF80,0\n@SPR A,0\n@OVR S00F8,0\n@TITLE Harbour\n@SLEEP 60000\n@SLEEP 60000\n!V8 = 1\n");
        std::vector<uint32_t> px(40 * 60, 0xFF2040C0u);
        fs::create_directories(src / "pictures");
        ASSERT_TRUE(writePng((src / "pictures" / "A.png").string(), px.data(), 40, 60, 40));
        auto built = test::runProcess(QND_BIN, {"build", "--utf8", src.string(), game.string()});
        ASSERT_EQ(built.exitCode, 0) << built.err << built.out;
    }

    struct Run {
        test::ProcessResult result;
        std::string json;
        std::optional<DecodedImage> shot;
    };
    Run play(const std::string& events, int frames = 30) {
        writeFile(home / "events.txt", events);
        const std::string png = (home / "shot.png").string(), dump = (home / "state.json").string();
        Run r;
        r.result = test::runProcess(QARN_BIN,
                                    {"--headless", "--frames", std::to_string(frames), "--events",
                                     (home / "events.txt").string(), "--screenshot",
                                     std::to_string(frames - 2) + ":" + png, "--dump-state", dump, game.string()},
                                    env());
        r.json = readFile(dump);
        const std::string bytes = readFile(png);
        r.shot = decodePng({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
        return r;
    }
    fs::path saves() const { return game / "save"; }
};

TEST_F(SaveGame, QuickSaveQuitStartAgainAndLoad) {
    // The quick save's "done" message fades out before the screenshot.
    const Run first = play("20 key s\n", 240);
    ASSERT_EQ(first.result.exitCode, 0) << first.result.err;
    ASSERT_TRUE(fs::exists(saves() / "save01.sav")) << first.json;
    ASSERT_TRUE(fs::exists(saves() / "save00.sav"));
    EXPECT_NE(first.json.find("\"lastAction\": \"quick save\""), std::string::npos) << first.json;
    EXPECT_NE(first.json.find("\"failed\": false"), std::string::npos);
    EXPECT_NE(first.json.find("\"slots\": [1]"), std::string::npos);

    const Run second = play("");
    ASSERT_EQ(second.result.exitCode, 0) << second.result.err;
    EXPECT_NE(second.json.find("\"lastAction\": \"load 1\""), std::string::npos) << second.json;
    EXPECT_EQ(section(second.json, "layers"), section(first.json, "layers"));
    EXPECT_EQ(section(second.json, "vars"), section(first.json, "vars"));
    EXPECT_NE(section(second.json, "vars").find("\"V7\": 1234"), std::string::npos);
    EXPECT_NE(second.json.find("\"sceneTitle\": \"HARBOUR\""), std::string::npos);
    // The first run slept in the first SLEEP; the loaded game went on with
    // the second.
    EXPECT_EQ(number(second.json, "line"), number(first.json, "line") + 1);
    ASSERT_TRUE(first.shot && second.shot);
    EXPECT_EQ(second.shot->pixels, first.shot->pixels);

    // The thumbnail is the screen, scaled to 64 x 48.
    auto f = decodeSlotFile(readFile(saves() / "save01.sav"), 64, 48);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->thumbnail[0] & 0xFFFFFF, first.shot->pixels[0] & 0xFFFFFF);
    // qnd save dump shows the slot and the global data.
    auto dump = test::runProcess(QND_BIN, {"save", "dump", (saves() / "save01.sav").string()});
    EXPECT_EQ(dump.exitCode, 0) << dump.err;
    EXPECT_NE(dump.out.find("thumbnail of 3072 pixels"), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("background: \"SF80\""), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("V7 = 1234"), std::string::npos);
    EXPECT_NE(dump.out.find("D9 = -70000"), std::string::npos);
    auto global = test::runProcess(QND_BIN, {"save", "dump", (saves() / "save00.sav").string()});
    EXPECT_EQ(global.exitCode, 0) << global.err;
    EXPECT_NE(global.out.find("checksum good"), std::string::npos) << global.out;
    EXPECT_NE(global.out.find("E: 5"), std::string::npos) << global.out;
}

TEST_F(SaveGame, SingleSpritesAndObjectsComeBackWhereTheyStood) {
    std::string script = readFile(src / "scripts" / "_start.S");
    script.replace(script.find("@SPR A,0\n"), 9,
                   "@CHAR 3,A,100,-20\n@CHAR 20,A,400,0\n@TRANS_SPR 20,128\n@CHAR 33,A,560,0\n"
                   "@ZOOM_SPR 33,150,0\n@POS_SPR 3,250,-50,0\n@OBJ_SET 5,A,10,10,0\n");
    writeFile(src / "scripts" / "_start.S", script);
    auto built = test::runProcess(QND_BIN, {"build", "--utf8", src.string(), game.string()});
    ASSERT_EQ(built.exitCode, 0) << built.err << built.out;
    // The quick save's "done" message fades out before the screenshot.
    const Run first = play("20 key s\n", 240);
    ASSERT_EQ(first.result.exitCode, 0) << first.result.err;
    for (const char* shown : {"\"spriteCount\": -1", "{\"slot\": 3, \"name\": \"A\"", "{\"slot\": 20,",
                              "\"alpha\": 128", "{\"slot\": 33,", "\"zoom\": 150", "{\"object\": 5,"})
        EXPECT_NE(first.json.find(shown), std::string::npos) << shown << first.json;
    const Run second = play("");
    ASSERT_EQ(second.result.exitCode, 0) << second.result.err;
    EXPECT_NE(second.json.find("\"lastAction\": \"load 1\""), std::string::npos) << second.json;
    EXPECT_EQ(section(second.json, "layers"), section(first.json, "layers"));
    ASSERT_TRUE(first.shot && second.shot);
    EXPECT_EQ(second.shot->pixels, first.shot->pixels);
}

TEST_F(SaveGame, DamagedFilesAreRefusedAndPlayGoesOn) {
    ASSERT_EQ(play("20 key s\n").result.exitCode, 0);
    const std::string good = readFile(saves() / "save01.sav");
    std::string badScript = good;
    const size_t name = badScript.find('\0', 2) + 1; // the script name after the summary
    badScript[name] = 'Q';
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut part-way", good.substr(0, 50000)},
        {"wrong size", good + std::string(7, '\0')},
        {"missing saved script", badScript},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(saves() / "save01.sav", c.bytes);
        const Run r = play("");
        EXPECT_EQ(r.result.exitCode, 0);
        EXPECT_NE(r.result.err.find("load 1"), std::string::npos) << r.result.err;
        EXPECT_NE(r.json.find("\"failed\": true"), std::string::npos) << r.json;
        // Play went on along the script's own path.
        EXPECT_NE(r.json.find("\"V7\": 1234"), std::string::npos);
        EXPECT_EQ(readFile(saves() / "save01.sav"), c.bytes); // nothing overwritten
    }
    // A damaged global data file is kept aside and replaced.
    writeFile(saves() / "save00.sav", std::string(kGlobalFileSize, 'x'));
    const Run damaged = play("");
    ASSERT_EQ(damaged.result.exitCode, 0);
    // Said in a dialog (standard error when headless).
    EXPECT_NE(damaged.result.err.find("qarn: 共通データ save00.sav が壊れている"), std::string::npos)
        << damaged.result.err;
    EXPECT_EQ(readFile(saves() / "save00.sav.bad"), std::string(kGlobalFileSize, 'x'));
    EXPECT_TRUE(globalFileValid(readFile(saves() / "save00.sav")));
}

TEST_F(SaveGame, AGlobalWriteThatFailsAtExitIsSaidAndKeepsTheOldFile) {
    ASSERT_EQ(play("").result.exitCode, 0);
    const std::string old = readFile(saves() / "save00.sav");
    ASSERT_TRUE(globalFileValid(old));
    // Files of more than 20 blocks cannot be written, as on a full disk.
    const std::string command = "trap '' XFSZ; ulimit -f 20; exec \"$0\" \"$@\"";
    auto r = test::runProcess("/bin/sh", {"-c", command, QARN_BIN, "--headless", "--frames", "10", game.string()},
                              env());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("qarn: セーブデータ: save 0: "), std::string::npos) << r.err;
    EXPECT_EQ(readFile(saves() / "save00.sav"), old);
}

TEST_F(SaveGame, TheLoadScreenShowsTheSlotsAndThePreview) {
    // One column of two slots of 200 x 60 from (20, 100), 70 apart; the
    // preview of the hovered slot at (500, 100).
    writeFile(src / "config.txt", "game_name = \"Saves\"\ngame_title = \"Saves\"\nsize_code = 0\n"
                                  "save_quick_page = 1\nsave_thumbnail = 64, 48, 500, 100\n"
                                  "save_panel = 200, 60, 20, 100, 0, 70, 4, 4\n"
                                  "save_columns = 1\nsave_rows = 2\nsave_pages = 2\n");
    // The second run opens the load screen instead of loading.
    std::string script = readFile(src / "scripts" / "_start.S");
    script.replace(script.find("@LOAD 1"), 7, "@LOAD 0");
    writeFile(src / "scripts" / "_start.S", script);
    auto fill = [&](const char* name, int w, int h, uint32_t bgra) {
        std::vector<uint32_t> px(size_t(w) * size_t(h), bgra);
        ASSERT_TRUE(writePng((src / "pictures" / (std::string(name) + ".png")).string(), px.data(), w, h, w));
    };
    fill("sys_ld1", 640, 480, 0xFF404040u);
    fill("sys_ld2", 640, 480, 0xFFC0C0C0u);
    fill("sys_sv3", 200, 60, 0xFF0000FFu);
    fill("sys_sv4", 200, 60, 0xFF00FF00u);
    auto built = test::runProcess(QND_BIN, {"build", "--utf8", src.string(), game.string()});
    ASSERT_EQ(built.exitCode, 0) << built.err << built.out;
    // The quick save's "done" message fades out before the screenshot.
    const Run first = play("20 key s\n", 240);
    ASSERT_EQ(first.result.exitCode, 0);
    ASSERT_TRUE(first.shot);
    const Run r = play("10 move 30 110\n");
    ASSERT_EQ(r.result.exitCode, 0) << r.result.err;
    EXPECT_NE(r.json.find("\"screen\": {\"open\": true, \"save\": 0, \"page\": 0, \"hover\": 100"),
              std::string::npos)
        << r.json;
    ASSERT_TRUE(r.shot);
    auto at = [&](int x, int y) { return r.shot->pixels[size_t(y) * 640 + size_t(x)] & 0xFFFFFF; };
    EXPECT_EQ(at(5, 5), 0x404040u);       // the screen's background
    EXPECT_EQ(at(210, 155), 0x00FF00u);   // the hovered slot's frame
    EXPECT_EQ(at(210, 225), 0x0000FFu);   // the empty slot's frame
    // The preview: thumbnail pixel (30, 20) is screen pixel (300, 200) of
    // the saved scene (steps of 10 screen pixels a thumbnail pixel).
    EXPECT_EQ(at(530, 120), first.shot->pixels[200 * 640 + 300] & 0xFFFFFF);
    EXPECT_NE(at(530, 120), 0x404040u);
    EXPECT_EQ(at(600, 120), 0x404040u);   // beside the 64-pixel preview
}

// A game saved while a message waits for its click comes back on that
// message, waiting for the click again; the click then goes on to the next.
TEST_F(SaveGame, AGameSavedAtAMessageWaitsThereAgainAfterALoad) {
    writeFile(src / "scripts" / "_start.S", "@TITLEMODE 0\n@SAVECTRL 0\nあいう\nかきく\n@STOP\n");
    auto built = test::runProcess(QND_BIN, {"build", "--utf8", src.string(), game.string()});
    ASSERT_EQ(built.exitCode, 0) << built.err << built.out;
    const std::string saveAndLoad = "30 key s\n90 key l\n";
    const Run loaded = play(saveAndLoad, 130);
    ASSERT_EQ(loaded.result.exitCode, 0) << loaded.result.err;
    EXPECT_NE(loaded.json.find("\"message\": \"あいう\""), std::string::npos) << loaded.json;
    EXPECT_EQ(number(loaded.json, "waitKind"), 1);
    const Run clicked = play(saveAndLoad + "130 click left\n", 170);
    EXPECT_NE(clicked.json.find("\"message\": \"かきく\""), std::string::npos) << clicked.json;
}

// While the player picks a save to delete, the rectangle the system
// definition names is lit from the lit picture on every frame; without one
// the delete button blinks (lit while bit 3 of the frame counter is set).
TEST_F(SaveGame, DeletingLightsTheDefinitionsRectangleOrBlinksTheButton) {
    writeFile(src / "config.txt", "game_name = \"Saves\"\ngame_title = \"Saves\"\nsize_code = 0\n"
                                  "save_close_delete = 600, 440, 630, 470, 10, 440, 60, 470\n");
    writeFile(src / "scripts" / "_start.S", "@TITLEMODE 0\n@LOAD 0\n@STOP\n");
    for (const auto& [name, bgra] : {std::pair{"sys_ld1", 0xFF404040u}, {"sys_ld2", 0xFFC0C0C0u}}) {
        std::vector<uint32_t> px(640 * 480, bgra);
        ASSERT_TRUE(writePng((src / "pictures" / (std::string(name) + ".png")).string(), px.data(), 640, 480, 640));
    }
    const std::string events = "10 move 30 450\n11 click left\n14 move 300 300\n";
    for (const bool marked : {true, false}) {
        if (marked) writeFile(src / "scripts" / "_system.S", "#RULE_ETC\nSAVE_DEL_RECT,80,10,200,30\n");
        else fs::remove(src / "scripts" / "_system.S");
        auto built = test::runProcess(QND_BIN, {"build", "--utf8", src.string(), game.string()});
        ASSERT_EQ(built.exitCode, 0) << built.err << built.out;
        // Screenshots at frames 38 and 46: bit 3 clear, then set.
        std::vector<uint32_t> mark, button;
        for (int frames : {40, 48}) {
            const Run r = play(events, frames);
            ASSERT_EQ(r.result.exitCode, 0) << r.result.err;
            ASSERT_TRUE(r.shot);
            mark.push_back(r.shot->pixels[20 * 640 + 100] & 0xFFFFFF);
            button.push_back(r.shot->pixels[450 * 640 + 30] & 0xFFFFFF);
        }
        if (marked) {
            EXPECT_EQ(mark, (std::vector<uint32_t>{0xC0C0C0u, 0xC0C0C0u}));
            EXPECT_EQ(button, (std::vector<uint32_t>{0x404040u, 0x404040u}));
        } else {
            EXPECT_EQ(mark, (std::vector<uint32_t>{0x404040u, 0x404040u}));
            EXPECT_EQ(button, (std::vector<uint32_t>{0x404040u, 0xC0C0C0u}));
        }
    }
}

TEST_F(SaveGame, TheMessageTheBacklogTheSymbolAndTheMaskComeBackAfterALoad) {
    // A finished page in the backlog, a speaker's page in the window, a
    // symbol held on slot 1 and a mask picture: quick-saved at the second
    // page's wait, loaded by a new run, which goes on to the click wait
    // after it with the same screen.
    std::vector<uint32_t> px(16 * 16, 0xFF00C800u), rule(64 * 48, 0xFF808080u);
    ASSERT_TRUE(writePng((src / "pictures" / "DOT.png").string(), px.data(), 16, 16, 16));
    ASSERT_TRUE(writePng((src / "pictures" / "RULE.png").string(), rule.data(), 64, 48, 64));
    writeFile(src / "scripts" / "_object.S", "#RULE_ETC\n:TWINKLE\nTYPE:ABS\nGRA:DOT\nX100,Y100,P1,H\n");
    writeFile(src / "scripts" / "_start.S",
              "@IF E5 = 1\n{\n@LOAD 1\n}\n!E5 = 1\n@TITLEMODE 0\n@BG S016,0\n@MASK RULE\n@MANPU TWINKLE,1\n"
              "最初の頁。\n>灯台守\n「[C f84]灯り[C fff]をともそう」\n@CLICK\n");
    auto built = test::runProcess(QND_BIN, {"build", "--utf8", src.string(), game.string()});
    ASSERT_EQ(built.exitCode, 0) << built.err << built.out;

    const Run first = play("30 click left\n70 key s\n", 300); // after the "done" message has faded
    ASSERT_EQ(first.result.exitCode, 0) << first.result.err;
    ASSERT_NE(first.json.find("\"lastAction\": \"quick save\""), std::string::npos) << first.json;
    for (const char* shown : {"\"speaker\": \"灯台守\"", "\"backlog\": 1", "\"rule\": \"RULE\"",
                              "{\"slot\": 1, \"name\": \"TWINKLE\"", "\"text\": \"最初の頁。\""})
        EXPECT_NE(first.json.find(shown), std::string::npos) << shown << first.json;
    auto dump = test::runProcess(QND_BIN, {"save", "dump", (saves() / "save01.sav").string()});
    EXPECT_EQ(dump.exitCode, 0) << dump.err;
    for (const char* saved : {"TWINKLE", "RULE", "最初の頁。", "灯台守"})
        EXPECT_NE(dump.out.find(saved), std::string::npos) << saved << dump.out;

    const Run second = play("", 90);
    ASSERT_EQ(second.result.exitCode, 0) << second.result.err;
    EXPECT_NE(second.json.find("\"lastAction\": \"load 1\""), std::string::npos) << second.json;
    for (const char* key : {"messageWindow", "symbols", "transition", "layers"})
        EXPECT_EQ(section(second.json, key), section(first.json, key)) << key;
    ASSERT_TRUE(first.shot && second.shot);
    EXPECT_EQ(second.shot->pixels, first.shot->pixels);
}

TEST_F(SaveGame, KilledWhileSavingLeavesEveryFileWhole) {
    std::string events;
    for (int f = 10; f < 2000; f += 2) events += std::to_string(f) + " key s\n";
    // A whole run fills the quick-save ring first (each quick save shows its
    // "done" message for 32 frames, so a killed run rarely saves twice); the
    // killed runs then rotate a full ring.
    ASSERT_EQ(play(events.substr(0, events.find("400 key s")), 420).result.exitCode, 0);
    ASSERT_TRUE(fs::exists(saves() / "save10.sav"));
    writeFile(home / "events.txt", events);
    std::mt19937 random(12345);
    for (int run = 0; run < 100; ++run) {
        const int pid = test::startProcess(QARN_BIN,
                                           {"--headless", "--frames", "2100", "--events",
                                            (home / "events.txt").string(), game.string()},
                                           env());
        ASSERT_GT(pid, 0);
        // Once this run has begun saving (the global data file, written by
        // every save, changed), a random moment later.
        const fs::path global = saves() / "save00.sav";
        std::error_code ec;
        const auto before = fs::last_write_time(global, ec);
        for (int wait = 0; wait < 10000; ++wait) {
            const auto now = fs::last_write_time(global, ec);
            if (!ec && now != before) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
        kill(pid, SIGKILL);
        test::waitProcess(pid);
        for (const auto& entry : fs::directory_iterator(saves())) {
            const std::string name = entry.path().filename().string();
            if (name == "save00.sav") {
                EXPECT_TRUE(globalFileValid(readFile(entry.path()))) << "run " << run;
            } else if (name.size() == 10 && name.rfind("save", 0) == 0 && name.ends_with(".sav")) {
                EXPECT_TRUE(decodeSlotFile(readFile(entry.path()), 64, 48)) << name << " run " << run;
            }
        }
    }
    // The runs saved often enough to fill the ring.
    EXPECT_TRUE(fs::exists(saves() / "save01.sav"));
    EXPECT_TRUE(fs::exists(saves() / "save10.sav"));
}

} // namespace
} // namespace qarn
