// The screen modes on a real window: an X server in memory (Xvfb) with a
// 1920 x 1080 screen, the SDL back-end on it, and the engine's switch from
// windowed to maximized and back. What the window shows is read back from
// the renderer at each present and saved as PNG files.
#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdlib>
#include <filesystem>

#include "engine.h"
#include "platform/graphics/png_writer.h"
#include "platform/sdl_platform.h"
#include "screens/screen_modes.h"
#include "screens/system_menu.h"
#include "support/game_fixture.h"

extern char** environ;

namespace qarn {
namespace {

class VirtualDisplay {
public:
    bool start() {
        if (access("/usr/bin/Xvfb", X_OK) != 0) return false;
        for (int n = 70 + getpid() % 50; n < 200; ++n) {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            if (std::filesystem::exists(socket) || std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
                continue;
            display_ = ":" + std::to_string(n);
            std::vector<std::string> args = {"Xvfb", display_, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"};
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
            const int rc = posix_spawn(&pid_, "/usr/bin/Xvfb", &actions, nullptr, argv.data(), environ);
            posix_spawn_file_actions_destroy(&actions);
            if (rc != 0) return false;
            for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i) usleep(50000);
            return std::filesystem::exists(socket);
        }
        return false;
    }
    ~VirtualDisplay() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& name() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

struct XvfbScreenModes : testing::Test {
    VirtualDisplay display;
    test::TempDir dir;
    // The screenshots go to QARN_KEEP_SHOTS when it names a folder, else
    // they go with the temporary folder.
    std::filesystem::path shots() const {
        const char* keep = std::getenv("QARN_KEEP_SHOTS");
        return keep && *keep ? std::filesystem::path(keep) : dir.path();
    }
    void SetUp() override {
        if (!display.start()) GTEST_SKIP() << "no Xvfb";
        setenv("DISPLAY", display.name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        // The software renderer: no GL driver is loaded (and left behind).
        setenv("SDL_RENDER_DRIVER", "software", 1);
        unsetenv("WAYLAND_DISPLAY");
    }
};

// Draws the scene (a red game area), presents it and reads the window back.
std::vector<uint32_t> showFrame(Engine& e, SdlPlatform& p, int& w, int& h) {
    Graphics& g = e.graphics;
    g.setDrawTargetBackBuffer();
    g.clear();
    g.drawBox(e.shell.drawOffsetX, e.shell.drawOffsetY, e.shell.drawOffsetX + e.shell.screenWidth,
              e.shell.drawOffsetY + e.shell.screenHeight, 0xE02020, true);
    drawMarginBars(e);
    for (int i = 0; i < 3; ++i) p.pump();
    p.captureNextPresent();
    p.present(g.backBuffer(), g.width(), g.height());
    return p.captured(w, h);
}

uint32_t rgb(const std::vector<uint32_t>& px, int w, int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFF; }

TEST_F(XvfbScreenModes, MaximizedAndBackKeepsTheWindowAndLetterboxesThePicture) {
    // SDL unloads the X libraries it opened when its video goes down, and
    // the leak checker of the sanitizer build cannot name what they kept:
    // the test holds one use of SDL's video for the rest of the process.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SdlPlatform platform;
    auto owned = std::make_unique<Engine>(platform);
    Engine& e = *owned;
    e.shell.screenWidth = 640;
    e.shell.screenHeight = 480;
    e.graphics.resize(640, 480);
    e.interp.scriptControlsSaving = true;
    e.settings.file.load((dir / "settings.reg").string(), nullptr);
    WindowOptions o;
    o.width = 640;
    o.height = 480;
    BuildWindowMenu(e, true);
    ASSERT_TRUE(platform.start(o));
    int w = 0, h = 0;
    auto px = showFrame(e, platform, w, h);
    ASSERT_FALSE(px.empty());
    const ClientSize before = platform.clientSize();
    const int strip = platform.stripHeight();
    EXPECT_GT(strip, 0);
    EXPECT_EQ(before, (ClientSize{640, 480 + strip}));
    EXPECT_EQ(rgb(px, w, 10, strip + 10), 0xE02020u);
    writePng((shots() / "windowed.png").string(), px.data(), w, h, w);

    ASSERT_EQ(SwitchScreenMode(e, ScreenMaximized), 0);
    EXPECT_EQ(e.graphics.width(), 853);
    px = showFrame(e, platform, w, h);
    ASSERT_FALSE(px.empty());
    writePng((shots() / "maximized.png").string(), px.data(), w, h, w);
    EXPECT_EQ(platform.clientSize(), (ClientSize{1920, 1080}));
    EXPECT_EQ(platform.stripHeight(), 0);
    // 853 x 480 drawn at 2.25 into 1920 x 1080: the game area from x 106 x 2.25.
    EXPECT_EQ(rgb(px, w, 200, 540), 0u);
    EXPECT_EQ(rgb(px, w, 250, 540), 0xE02020u);
    EXPECT_EQ(rgb(px, w, 960, 5), 0xE02020u);
    EXPECT_EQ(rgb(px, w, 1670, 540), 0xE02020u);
    EXPECT_EQ(rgb(px, w, 1720, 540), 0u);

    ASSERT_EQ(SwitchScreenMode(e, ScreenWindowed), 0);
    px = showFrame(e, platform, w, h);
    ASSERT_FALSE(px.empty());
    writePng((shots() / "windowed_again.png").string(), px.data(), w, h, w);
    EXPECT_EQ(platform.clientSize(), before);
    EXPECT_EQ(platform.stripHeight(), strip);
    EXPECT_EQ(rgb(px, w, 10, strip + 10), 0xE02020u);
    EXPECT_EQ(rgb(px, w, 630, strip + 470), 0xE02020u);
    platform.shutdown();
}

} // namespace
} // namespace qarn
