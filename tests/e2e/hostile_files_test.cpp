// The engine binary against hostile files and ends: settings and
// configuration files that are pipes, devices or huge, missing or wrong game
// folders, a wrong script key, a lock folder another user could plant,
// signals, and outputs that cannot be written. Each fatal problem has its
// own exit status and says so on standard error.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sys/stat.h>
#include <thread>

#include "shell/exit_status.h"
#include "support/game_fixture.h"
#include "support/headless_home.h"
#include "support/run_process.h"

namespace qarn {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

// Gives the engine input and surroundings that it must refuse or survive, and checks the exit
// status by its name from exit_status.h together with the text on standard error. Settings, games,
// lock folders and most outputs lie in the temporary home. The qarn helper puts the headless
// options in front of a test's own arguments, so a run that is not refused ends after three
// passes. Tests that need another frame count, a memory limit or no headless mode start the
// process themselves. Several tests walk a table of cases and name the failing one in the message.
struct HostileFiles : ::testing::Test, test::HeadlessHome {
    // The callers here keep the default key, which has to be the one the engine uses when no
    // --script-key is given. The wrong-key case hands the engine another key and leaves the
    // archive as it is.
    std::string makeGame(std::string_view key = "QARN-Kestrune-2024!") {
        auto game = home / "game";
        test::writeFile(game / "_CONFIG.QND", test::configBytes());
        test::writeFile(game / "qn_scr.qnd",
                        test::archive(ArchiveFamily::Script, {{"_START", test::tinyStartScript()}}, key));
        return game.string();
    }
    test::ProcessResult qarn(std::vector<std::string> args,
                             const std::map<std::string, std::string>& extraEnv = {}) {
        auto e = env();
        // An extra value replaces the one from env(). An empty value leaves the variable set but
        // empty.
        for (const auto& [k, v] : extraEnv) e[k] = v;
        args.insert(args.begin(), {"--headless", "--frames", "3"});
        return test::runProcess(QARN_BIN, args, e);
    }
    // Growing the file by resizing writes no data, so on a file system with sparse files even
    // several gigabytes take almost no disk space.
    std::string sparseFile(const std::string& name, uintmax_t size) {
        const fs::path p = home / name;
        test::writeFile(p, "");
        fs::resize_file(p, size);
        return p.string();
    }
};

// That is 5,368,709,120 bytes, more than a 32-bit size can hold. The ull suffix is needed because
// the shift would overflow an int.
constexpr uintmax_t kFiveGiB = 5ull << 30;

TEST_F(HostileFiles, SettingsFilesThatAreNotSmallRegularFilesAreRefused) {
    const std::string game = makeGame();
    // Nobody writes to this pipe, so a plain open for reading would wait without end.
    ASSERT_EQ(mkfifo((home / "fifo").c_str(), 0600), 0);
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {"/dev/zero", "not a regular file"},
        {(home / "fifo").string(), "not a regular file"}, // must not block
        {sparseFile("big.reg", kFiveGiB), "too large"},
    };
    for (const auto& c : cases) {
        auto start = std::chrono::steady_clock::now();
        auto r = qarn({"--settings", c.path, game});
        // The time limit tells a refusal up front from one that comes after reading through a huge
        // file.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << c.path;
        EXPECT_EQ(r.exitCode, ExitBadSettings) << c.path << ": " << r.err;
        EXPECT_NE(r.err.find("settings file " + c.path + ": " + c.reason), std::string::npos) << r.err;
    }
}

TEST_F(HostileFiles, ConfigurationFileIsReadOnlyAsFarAsItsFormatGoes) {
    const std::string game = makeGame();
    const std::string dump = (home / "d.json").string();
    // Resizing keeps the configuration bytes at the start and adds zeros after them, so the file
    // stays valid as far as the format goes.
    fs::resize_file(fs::path(game) / "_CONFIG.QND", kFiveGiB);
    auto r = qarn({"--dump-state", dump, game});
    EXPECT_EQ(r.exitCode, ExitOk) << r.err;
    // Frame 3 shows that the game really ran, which status 0 alone would not: an empty folder ends
    // with 0 as well.
    EXPECT_NE(test::readFile(dump).find("\"frame\": 3"), std::string::npos);
    // One that is there but is no file is reported, not taken as missing.
    fs::remove(fs::path(game) / "_CONFIG.QND");
    // A pipe takes the place of the file under the same name, so the name exists but there is no
    // regular file to read.
    ASSERT_EQ(mkfifo((fs::path(game) / "_CONFIG.QND").c_str(), 0600), 0);
    r = qarn({game});
    EXPECT_EQ(r.exitCode, ExitNoGameFolder);
    EXPECT_NE(r.err.find("_CONFIG.QND: not a regular file"), std::string::npos) << r.err;
}

// The folder "none" is left unmade, "plain" is a file, and "nostart" has a readable archive
// without _START. The wrong key is tried on the good game: it gives the missing-files message too,
// but the status must be the one for the key, so that the real cause can be told.
TEST_F(HostileFiles, EachFatalProblemHasItsExitStatus) {
    makeGame();
    test::writeFile(home / "plain", "x");
    fs::create_directories(home / "nostart");
    test::writeFile(home / "nostart" / "_CONFIG.QND", test::configBytes());
    test::writeFile(home / "nostart" / "qn_scr.qnd",
                    test::archive(ArchiveFamily::Script, {{"OTHER", test::tinyStartScript()}}));
    const struct {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::vector<std::string> said;
    } cases[] = {
        {"missing game folder", {(home / "none").string()}, ExitNoGameFolder, {"no such game folder"}},
        {"a file as the folder", {(home / "plain").string()}, ExitNoGameFolder, {"not a folder"}},
        {"no start script", {(home / "nostart").string()}, ExitMissingFiles,
         {"起動に必要なファイルがみつかりません。"}},
        {"wrong script key", {"--script-key", "WRONG", (home / "game").string()}, ExitWrongScriptKey,
         {"wrong script key", "起動に必要なファイルがみつかりません。"}},
        {"unknown option", {"--nope"}, ExitUsage, {"unknown option"}},
    };
    for (const auto& c : cases) {
        auto r = qarn(c.args);
        EXPECT_EQ(r.exitCode, c.status) << c.what << ": " << r.err;
        for (const auto& s : c.said) EXPECT_NE(r.err.find(s), std::string::npos) << c.what << ": " << r.err;
    }
}

TEST_F(HostileFiles, NoDisplayIsAFatalError) {
    // Calls runProcess directly because the qarn helper would add --headless, and then no display
    // would be needed.
    auto e = env();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) e[name] = "";
    auto r = test::runProcess(QARN_BIN, {makeGame()}, e);
    EXPECT_EQ(r.exitCode, ExitNoDisplay) << r.err;
    EXPECT_NE(r.err.find("qarn: "), std::string::npos) << r.err;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true; // the sanitizer's shadow memory needs a free address space
#else
constexpr bool kSanitized = false;
#endif

// Tries limits from 20 to 400 MB in steps of 20, because the point at which memory runs out
// differs between systems. Each run falls into one of three groups: it cannot load its libraries,
// it runs out of memory, or it ends normally.
TEST_F(HostileFiles, RunningOutOfMemoryEndsWithItsStatus) {
    if (kSanitized) GTEST_SKIP() << "an address-space limit stops the sanitizer itself";
    const std::string game = makeGame();
    int outOfMemory = 0;
    // The media libraries (FFmpeg and what it links) need about 200 MB of
    // address space before main starts.
    for (int megabytes = 20; megabytes <= 400; megabytes += 20) {
        // ulimit -v counts in units of 1024 bytes, so 20 MB becomes 20480. With exec the engine
        // replaces the shell, and the status read below is its own.
        const std::string command = "ulimit -v " + std::to_string(megabytes * 1024) + "; exec '" +
                                    QARN_BIN + "' --headless --frames 3 '" + game + "'";
        auto r = test::runProcess("/bin/sh", {"-c", command}, env());
        // Here the dynamic loader gave up before main, so the status says nothing about the
        // engine.
        if (r.err.find("error while loading shared libraries") != std::string::npos) continue; // too tight to start
        // Never a crash or an abort: a normal end, or the out-of-memory status.
        EXPECT_TRUE(r.exitCode == ExitOk || r.exitCode == ExitOutOfMemory) << megabytes << " MB: " << r.exitCode << " " << r.err;
        if (r.exitCode == ExitOutOfMemory) {
            ++outOfMemory;
            EXPECT_NE(r.err.find("out of memory"), std::string::npos) << r.err;
        }
    }
    // Without this the test would pass even if no run had met the case it is about.
    EXPECT_GT(outOfMemory, 0) << "no limit ran short";
}

TEST_F(HostileFiles, SigtermEndsTheRunThroughTheExitSteps) {
    const std::string game = makeGame();
    const std::string dump = (home / "d.json").string();
    // So many passes that the run cannot end by itself before the signal comes.
    int pid = test::startProcess(QARN_BIN, {"--headless", "--frames", "1000000000", "--dump-state", dump, game}, env());
    // Wait until it made its private temporary folder (sound start-up).
    auto tempFolders = [&] {
        int n = 0;
        // The search starts at index 5, just after "qarn-", so a second dash is needed:
        // "qarn-1000" is not counted, while "qarn-1000-x" is. This keeps a lock folder named after
        // the user id out of the count.
        for (const auto& e : fs::directory_iterator(home / "tmp"))
            n += e.path().filename().string().find('-', 5) != std::string::npos;
        return n;
    };
    // Waits up to about 20 seconds and goes on as soon as the folder appears.
    for (int i = 0; i < 2000 && tempFolders() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(tempFolders(), 1);
    // Gives the start-up some time to get beyond making the folder before the signal arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(pid, SIGTERM);
    // A process killed by the signal would not end with ExitOk, so the engine must have caught it
    // and shut down in its normal way.
    EXPECT_EQ(test::waitProcess(pid), ExitOk);
    EXPECT_EQ(tempFolders(), 0) << "the private temporary folder is left behind";
    const std::string json = test::readFile(dump);
    // The signal shows up as a request to quit, and the dump is still written after it.
    EXPECT_NE(json.find("\"quitRequested\": 1"), std::string::npos) << json;
}

// The runs have three passes. A screenshot for pass 10 never comes due, which is reported but is
// no failure; one for pass 1 comes due and cannot be written, which is. The state dump into a
// missing folder fails in the same way.
TEST_F(HostileFiles, OutputsNotWrittenAreReported) {
    const std::string game = makeGame();
    const struct {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string said;
    } cases[] = {
        {"screenshot past the last pass", {"--screenshot", "10:" + (home / "s.png").string(), game}, ExitOk,
         "--screenshot 10:" + (home / "s.png").string() + " not taken"},
        {"screenshot into a missing folder", {"--screenshot", "1:" + (home / "no" / "s.png").string(), game},
         ExitOutputFailed, (home / "no" / "s.png").string() + ": No such file or directory"},
        {"state dump into a missing folder", {"--dump-state", (home / "no" / "d.json").string(), game},
         ExitOutputFailed, "cannot write the state dump " + (home / "no" / "d.json").string()},
    };
    for (const auto& c : cases) {
        auto r = qarn(c.args);
        EXPECT_EQ(r.exitCode, c.status) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.what << ": " << r.err;
    }
}

TEST_F(HostileFiles, LockWithoutARuntimeFolderIsInAPrivateFolderOrRefused) {
    const std::string game = makeGame();
    // With no runtime folder the lock goes into a folder under the temporary one, named after the
    // user id.
    const fs::path folder = home / "tmp" / ("qarn-" + std::to_string(getuid()));
    const std::map<std::string, std::string> noRuntime = {{"XDG_RUNTIME_DIR", ""}};
    auto r = qarn({game}, noRuntime);
    EXPECT_EQ(r.exitCode, ExitOk) << r.err;
    struct stat st {};
    // lstat looks at the entry itself, where stat would follow a link and describe its target.
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask takes in the set-id and sticky bits as well, so the mode must be exactly 0700.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_TRUE(fs::exists(folder / "QARN_EXEC.lock"));
    // A folder open to others, or a link planted in its place, is refused.
    fs::permissions(folder, fs::perms(0755));
    r = qarn({game}, noRuntime);
    EXPECT_EQ(r.exitCode, ExitNoLock);
    EXPECT_NE(r.err.find("not private"), std::string::npos) << r.err;
    // The name must be free before the link can be made there.
    fs::remove_all(folder);
    fs::create_directories(home / "elsewhere");
    // The target gets the right mode, so the link itself is the one thing left to refuse.
    fs::permissions(home / "elsewhere", fs::perms(0700));
    fs::create_directory_symlink(home / "elsewhere", folder);
    r = qarn({game}, noRuntime);
    EXPECT_EQ(r.exitCode, ExitNoLock);
    EXPECT_NE(r.err.find("is a link"), std::string::npos) << r.err;
    // The refusal has to come before anything is created through the link.
    EXPECT_FALSE(fs::exists(home / "elsewhere" / "QARN_EXEC.lock"));
}

} // namespace
} // namespace qarn
