// The text copy on a real X clipboard: a private Xvfb server, the SDL
// back-end on it, and xclip reading the clipboard as a dictionary tool would.
#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine.h"
#include "platform/sdl_platform.h"
#include "platform/text_encoding.h"
#include "shell/text_hook.h"
#include "support/game_fixture.h"

// POSIX has the program declare this itself. spawn() hands it to the child, so the DISPLAY set in
// SetUp reaches xclip.
extern char** environ;

namespace qarn {
namespace {

// Returns the first executable match in PATH order, or an empty string. An empty PATH entry gives
// the bare name, which is looked up in the current directory.
std::string findProgram(const char* name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The comparison includes the size so that an empty last entry is tried too. With
    // "/usr/bin:/bin", 13 characters long, start goes 0, 9, 14 and the loop ends.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::filesystem::path p = std::filesystem::path(dirs.substr(start, end - start)) / name;
        if (access(p.c_str(), X_OK) == 0) return p.string();
        start = end + 1;
    }
    return "";
}

// Starts a child with its output sent to outFile, or discarded when that is empty, and its error
// output discarded. argv must not be empty and its first item must be a path, since posix_spawn
// does not search PATH. Returns -1 on failure; otherwise the caller has to wait for the child.
pid_t spawn(const std::vector<std::string>& argv, const std::string& outFile = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.empty() ? "/dev/null" : outFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    // The pointers borrow from argv, which outlives the call; the cast is there because
    // posix_spawn takes non-const pointers, though it does not write through them.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns an error number, and pid has no dependable value after a failure, so it
    // is set back to -1.
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

struct XvfbClipboard : ::testing::Test {
    // Stays -1 while there is no server to stop; TearDown depends on that.
    pid_t server = -1;
    std::string display;
    test::TempDir dir;

    // The search starts at a number taken from the process id, so test processes running side by
    // side tend to begin apart: id 1234 gives 70 + 34 = 104. The numbers tried end at 399.
    void SetUp() override {
        const std::string xvfb = findProgram("Xvfb");
        ASSERT_FALSE(xvfb.empty()) << "Xvfb is needed (scripts/install-deps.sh installs it)";
        ASSERT_FALSE(findProgram("xclip").empty()) << "xclip is needed (scripts/install-deps.sh installs it)";
        // A display number no other server uses.
        for (int n = 70 + getpid() % 200; n < 400 && display.empty(); ++n) {
            if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
                std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
                continue;
            const std::string d = ":" + std::to_string(n);
            server = spawn({xvfb, d, "-nolisten", "tcp", "-screen", "0", "320x240x24"});
            ASSERT_GT(server, 0);
            // The server's socket appears once it listens. The wait is at most 100 x 50 ms, five
            // seconds.
            for (int i = 0; i < 100 && display.empty(); ++i) {
                if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) display = d;
                else std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            // The server did not come up on this number, so it is stopped and waited for before
            // the next one is tried.
            if (display.empty()) {
                kill(server, SIGTERM);
                waitpid(server, nullptr, 0);
                server = -1;
            }
        }
        ASSERT_FALSE(display.empty()) << "no Xvfb display could be started";
        // These must be set before the platform starts SDL, which picks its video driver and
        // display from them.
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        unsetenv("WAYLAND_DISPLAY");
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when SetUp failed. Without the check, kill(-1) would
        // signal every process this user may signal.
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
    }
    // Reads the clipboard with xclip while the platform answers the
    // selection request through its event pump.
    std::string readClipboard(SdlPlatform& p) {
        const std::string out = (dir / "clip.txt").string();
        pid_t reader = spawn({findProgram("xclip"), "-o", "-selection", "clipboard"}, out);
        EXPECT_GT(reader, 0);
        int status = -1;
        for (int i = 0; i < 500; ++i) {
            // X keeps clipboard data with the program that owns it. Simply blocking on xclip would
            // leave its request unanswered and both sides waiting.
            p.pump();
            if (waitpid(reader, &status, WNOHANG) == reader) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // waitpid writes the status only once the child has ended, so -1 means the five seconds
        // ran out.
        if (status == -1) {
            kill(reader, SIGKILL);
            waitpid(reader, nullptr, 0);
            ADD_FAILURE() << "xclip did not finish";
        }
        return test::readFile(out);
    }
};

TEST_F(XvfbClipboard, EachFinishedMessageIsOnTheClipboard) {
    SdlPlatform platform;
    WindowOptions options;
    options.width = 64;
    options.height = 48;
    options.titleSjis = fromUtf8("夜明けの灯台").value();
    ASSERT_TRUE(platform.start(options));
    // The window title is the game's title in UTF-8.
    EXPECT_STREQ(SDL_GetWindowTitle(platform.sdlWindow()), "夜明けの灯台");
    Engine e(platform);
    e.players.copyText = 1;
    const std::string speaker = fromUtf8("灯台守").value();
    ASSERT_TRUE(copyFinishedMessage(e, speaker, fromUtf8("「今夜も灯りをともそう」").value()));
    EXPECT_EQ(readClipboard(platform), "灯台守\n「今夜も灯りをともそう」");
    // The next message replaces it; bytes that are not Shift-JIS arrive as U+FFFD.
    ASSERT_TRUE(copyFinishedMessage(e, "", fromUtf8("風が強い").value() + "\xFF"));
    // With an empty speaker the text stands alone, without a leading line break.
    EXPECT_EQ(readClipboard(platform), "風が強い\xEF\xBF\xBD");
    // Closes the connection while the server still runs; TearDown stops the server afterwards.
    platform.shutdown();
}

} // namespace
} // namespace qarn
