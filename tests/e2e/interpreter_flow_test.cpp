// The interpreter end to end: small games built by qnd from UTF-8 script
// folders, played by the headless engine for a number of frames, checked
// through the state dump and the files the run leaves. What each command
// does is tested on compiled scripts in tests/unit; here it is the chain:
// qnd's archive and macros, scripts found by name across the archive, the
// settings file, the frame count, the files written at exit.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>

#include "platform/text_encoding.h"
#include "support/game_fixture.h"
#include "support/run_process.h"

namespace qarn {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

class InterpreterGame : public testing::Test {
protected:
    TempDir home;
    std::filesystem::path src = home / "src", game = home / "game", dump = home / "state.json";
    std::string json;

    void SetUp() override {
        writeFile(src / "config.txt", "game_name = \"Flow\"\ngame_title = \"Flow\"\nsize_code = 0\n");
        writeFile(src / "scripts" / "_DEF.S", "; macros\n#SETEIGHT !V8 = 8\n");
    }
    void script(const std::string& name, const std::vector<std::string>& lines) {
        std::string text;
        for (const auto& l : lines) text += l + "\n";
        writeFile(src / "scripts" / (name + ".S"), text);
    }
    void seqLogOn() {
        writeFile(home / "settings.reg", "Windows Registry Editor Version 5.00\n\n"
                                         "[HKEY_CURRENT_USER\\Software\\Kestrune\\QARN]\n"
                                         "\"QN_LOG_SEQ\"=dword:00000001\n");
    }
    // Builds the game and plays `frames` passes; the dump lands in `json`.
    void play(int frames) {
        auto built = test::runProcess(QND_BIN, {"build", "--utf8", src.string(), game.string()});
        ASSERT_EQ(built.exitCode, 0) << built.err << built.out;
        std::filesystem::create_directories(home / "run");
        auto run = test::runProcess(QARN_BIN,
                                    {"--headless", "--frames", std::to_string(frames), "--dump-state", dump.string(),
                                     "--settings", (home / "settings.reg").string(), game.string()},
                                    {{"XDG_RUNTIME_DIR", (home / "run").string()},
                                     {"XDG_CONFIG_HOME", (home / "config").string()},
                                     {"XDG_DATA_HOME", (home / "data").string()},
                                     {"XDG_CACHE_HOME", (home / "cache").string()}});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        json = readFile(dump);
        ASSERT_FALSE(json.empty());
    }
    // The text after `"name": ` up to the end of its value.
    std::string field(const std::string& name) const {
        const std::string key = "\"" + name + "\": ";
        size_t at = json.find(key);
        if (at == std::string::npos) return "";
        at += key.size();
        return json.substr(at, json.find_first_of(",\n}]", at) - at);
    }
    int var(const std::string& name) const {
        std::string value = field(name);
        return value.empty() ? 0 : std::stoi(value); // the dump lists only non-zero variables
    }
    void expectVars(const std::map<std::string, int>& expected) const {
        for (const auto& [name, value] : expected) EXPECT_EQ(var(name), value) << name << "\n" << json;
    }
    // The read-mark base of each script, as qnd ls lists them.
    std::map<std::string, int> bases() const {
        auto ls = test::runProcess(QND_BIN, {"ls", (game / "qn_scr.qnd").string()});
        std::map<std::string, int> out;
        std::istringstream in(ls.out);
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream f(line);
            std::string name, size, offset, kind;
            int base = 0;
            if (f >> name >> size >> offset >> kind >> base) out[name] = base;
        }
        return out;
    }
};

struct GameCase {
    const char* name;
    std::map<std::string, std::vector<std::string>> scripts;
    std::map<std::string, int> vars;
    std::map<std::string, std::string> fields; // dump fields and their values
    std::vector<std::string> fragments;        // texts the dump holds
};

class InterpreterGameCases : public InterpreterGame, public testing::WithParamInterface<GameCase> {};

TEST_P(InterpreterGameCases, ReachTheirEndState) {
    for (const auto& [name, lines] : GetParam().scripts) script(name, lines);
    play(5);
    expectVars(GetParam().vars);
    EXPECT_EQ(var("V99"), 1) << "the run did not reach the end of _start";
    EXPECT_EQ(field("waitKind"), "2") << "not waiting at the final click";
    for (const auto& [name, value] : GetParam().fields) EXPECT_EQ(field(name), value) << name << "\n" << json;
    for (const auto& text : GetParam().fragments)
        EXPECT_NE(json.find(text), std::string::npos) << text << "\n" << json;
}

const GameCase kGameCases[] = {
    {"BlocksLoopsAndBranches",
     {{"_start", {"@LOOP V1 < 10", "{", "!V1 = V1 + 1", "!V2 = V2 + V1", "}", "@IF V2 = 55 !V3 = 1",
                  "@IF V2 = 54 !V3 = 2", "@ELSE", "!V3 = 3", "@IF V2 > 50", "{", "!V4 = 1", "}", "@ELSE", "{",
                  "!V4 = 2", "}", "@IF V2 < 50", "{", "!V5 = 1", "}", "@ELSE", "{", "!V5 = 2", "}", "!V99 = 1",
                  "@CLICK"}}},
     {{"V1", 10}, {"V2", 55}, {"V3", 1}, {"V4", 1}, {"V5", 2}},
     {{"blockDepth", "0"}},
     {}},
    // Lower-case names in the sources; qnd stores them upper-cased.
    {"CallsAcrossThreeScriptsAndToALabel",
     {{"_start", {"!V1 = 1", "@CALL middle", "!V1 = V1 + 100", "!V99 = 1", "@CLICK"}},
      {"middle", {"!V2 = 1", "@CALL inner:deep", "!V2 = V2 + 10", "@RETURN"}},
      {"inner", {"!V3 = 5", ":deep", "!V4 = V2", "@RETURN"}}},
     {{"V1", 101}, {"V2", 11}, {"V3", 0}, {"V4", 1}},
     {{"callDepth", "0"}},
     {}},
    {"SubScriptsRunAndTheMainScriptGoesOn",
     {{"_start", {"!V1 = 1", "@CALL2 helper", "!V1 = V1 + 1", "@CALL2 helper:twice", "!V99 = 1", "@CLICK"}},
      {"helper", {"!V2 = V2 + 1", ":twice", "!V3 = V3 + 1", "@END"}}},
     {{"V1", 2}, {"V2", 1}, {"V3", 2}},
     {{"subScriptActive", "0"}},
     {}},
    // Japanese option texts, converted by qnd from UTF-8.
    {"SelectAndBreakInsideChoiceBlocks",
     {{"_start", {"!V3 = 2", "@SELECT V3", "{", "<一つめ", "!V1 = 1", "<二つめ", "!V1 = 2", "@BREAK", "!V1 = 9",
                  "<三つめ", "!V1 = 3", "}", "@LOOP V5 < 4", "{", "!V5 = V5 + 1", "@SWITCH", "{", "<(V5 = 3)",
                  "!V6 = V6 + 100", "@BREAK", "!V7 = 1", "<(V5 <> 3)", "!V6 = V6 + 1", "}", "}", "!V99 = 1",
                  "@CLICK"}}},
     {{"V1", 2}, {"V5", 4}, {"V6", 103}, {"V7", 0}},
     {{"blockDepth", "0"}},
     {}},
    // A macro of the folder's _DEF.S, which qnd reads for every script.
    {"MacrosOfTheDefinitionFile",
     {{"_start", {"#SETEIGHT", "!V9 = V8 * 2", "!V99 = 1", "@CLICK"}}},
     {{"V8", 8}, {"V9", 16}},
     {},
     {}},
    // Headless, an address is recorded, never opened; only web addresses.
    {"WebAddressesAreRecordedNotOpened",
     {{"_start", {"@WEB https://example.org/Qarn", "@WEB file:///etc/passwd", "!V99 = 1", "@CLICK"}}},
     {},
     {},
     {"\"web\": [\"https://example.org/Qarn\"]"}},
};

INSTANTIATE_TEST_SUITE_P(Games, InterpreterGameCases, testing::ValuesIn(kGameCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The switch comes from the settings file given on the command line; without
// it the run leaves no log in the game folder.
TEST_F(InterpreterGame, TheSequenceLogIsWrittenWhenTheSettingsFileSwitchesItOn) {
    script("_start", {"@CALL middle", "!V99 = 1", "@CLICK"});
    script("middle", {"@CALL inner", "@RETURN"});
    script("inner", {"@RETURN"});
    play(5);
    EXPECT_FALSE(std::filesystem::exists(game / "_LOG_SEQ.TXT"));
    seqLogOn();
    play(5);
    EXPECT_EQ(var("V99"), 1);
    std::string log = toUtf8(readFile(game / "_LOG_SEQ.TXT"));
    EXPECT_EQ(log, "_start\r\n_START→MIDDLE\r\n_START→MIDDLE→INNER\r\n_START→MIDDLE\r\n_START\r\n");
}

TEST_F(InterpreterGame, SleepIsMeasuredInFrames) {
    // 800 ms is 50 frames of 16 ms; then one count per frame.
    script("_start", {"@SLEEP 800", ":tick", "!V1 = V1 + 1", "@VSYNC", "@GO tick"});
    play(60);
    const int early = var("V1");
    play(100);
    EXPECT_EQ(var("V1") - early, 40) << json;
    EXPECT_EQ(early, 60 - 51);
}

TEST_F(InterpreterGame, SyncEventsFireInTimeOrder) {
    script("_start", {"@SYNC 50,W", "@CV v01", "@SYNC 600,W", "@SYNC 100,T,face,2,0", "@SYNC 300,B,room,1",
                      "@CLICK"});
    play(24); // about 400 ms after the voice started
    std::vector<std::string> seen;
    for (size_t at = json.find("{\"time\": "); at != std::string::npos; at = json.find("{\"time\": ", at + 1)) {
        std::string event = json.substr(at, json.find('}', at) - at);
        auto value = [&](const std::string& key) {
            size_t p = event.find("\"" + key + "\": ") + key.size() + 4;
            return event.substr(p, event.find_first_of(",}", p) - p);
        };
        seen.push_back(value("time") + ":" + value("kind") + ":" + value("ran"));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"100:1:true", "300:2:true", "600:6:false"})) << json;
    EXPECT_EQ(field("syncQueue"), "3");
}

TEST_F(InterpreterGame, ReadMarksAreSetAtTheScriptsBasePlusLine) {
    script("_start", {">語り手", "一行目\\", "!V1 = 1", "二行目\\", "@JMP b"});
    script("b", {"三行目\\", "@CLICK"});
    play(5);
    auto base = bases();
    ASSERT_TRUE(base.count("_START") && base.count("B"));
    std::vector<int> expected = {base["B"] + 0, base["_START"] + 0, base["_START"] + 1, base["_START"] + 3};
    std::sort(expected.begin(), expected.end());
    std::string list;
    for (size_t i = 0; i < expected.size(); ++i) list += (i ? ", " : "") + std::to_string(expected[i]);
    EXPECT_NE(json.find("\"readFlags\": [" + list + "]"), std::string::npos) << list << "\n" << json;
}

TEST_F(InterpreterGame, ScriptsThatNeverYieldStillEndEveryFrame) {
    // A step credit renewed on every pass, a jump to itself, and a string
    // table of 6000 texts that a jump must not decode again.
    std::vector<std::string> lines = {"!S29 = 32767", "!V1 = V1 + 1", "@IF V1 < 0", "{"};
    for (int k = 0; k < 6000; ++k) lines.push_back("@SE s" + std::to_string(k));
    lines.insert(lines.end(), {"}", "@JMP _start"});
    script("_start", lines);
    play(10); // five records a pass, at most 8192 records a frame
    EXPECT_EQ(field("frame"), "10");
    const int passes = var("V1");
    EXPECT_GT(passes, 10);
    EXPECT_LE(passes, 10 * 8192 / 5) << "more records ran than 10 frames allow";
    EXPECT_EQ(field("mode"), "1");
}

} // namespace
} // namespace qarn
