// The SDL back-end driven through SDL's "dummy" video driver: a real window
// and software renderer with no display. Input arrives as pushed SDL events.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "platform/sdl_platform.h"
#include "platform/text_encoding.h"
#include "platform/window_icon.h"

namespace qarn {
namespace {

// Holds a platform that is not yet started, so a test can still change the options, scale or menu
// before calling start. The helpers queue SDL events for the window, and these reach the platform
// at the next pump. Several events queued before one pump therefore count as happening within one
// frame.
struct SdlPlatformTest : ::testing::Test {
    SdlPlatform p;
    WindowOptions options;

    void SetUp() override {
        // SDL reads this variable when video is initialised, so it has to be set before start
        // opens the window.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        unsetenv("DISPLAY");         // no message box may reach a real screen
        unsetenv("WAYLAND_DISPLAY");
        options.width = 320;
        options.height = 240;
        options.titleSjis = fromUtf8("テスト").value();
    }
    // The items go in before start, so the window opens with room for the strip. File has one
    // child, Save, and Quit stands beside it.
    void startWithMenu() {
        p.menuBar().add("File", Codepage::Cp932);
        p.menuBar().add("Save", Codepage::Cp932, "File");
        p.menuBar().add("Quit", Codepage::Cp932);
        ASSERT_TRUE(p.start(options));
        p.pump();
    }
    // Needs an open window, so the event helpers that call it can be used after start and not
    // before.
    Uint32 id() const { return SDL_GetWindowID(p.sdlWindow()); }
    // Coordinates are window pixels counted from the top of the strip. SDL_PushEvent copies the
    // event, so a local one is enough.
    void move(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = id();
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
    }
    void button(bool down, uint8_t which, int x, int y) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = id();
        e.button.button = which;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    void keyEvent(bool down, SDL_Scancode sc) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = id();
        e.key.keysym.scancode = sc;
        SDL_PushEvent(&e);
    }
    void windowEvent(uint8_t what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = id();
        e.window.event = what;
        SDL_PushEvent(&e);
    }
    // Returns 0xRRGGBB whatever the surface's own pixel format. Rows are stepped by pitch, as a
    // row may be padded beyond its pixels. A missing surface fails the test and gives 0, which
    // also reads as black.
    uint32_t surfacePixel(int x, int y) {
        SDL_Surface* s = SDL_GetWindowSurface(p.sdlWindow());
        EXPECT_NE(s, nullptr);
        if (!s) return 0;
        uint32_t v = 0;
        const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        SDL_memcpy(&v, row + x * s->format->BytesPerPixel, sizeof v);
        uint8_t r, g, b;
        SDL_GetRGB(v, s->format, &r, &g, &b);
        return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    }
};

TEST_F(SdlPlatformTest, WindowHoldsThePictureAndTheMenuStrip) {
    startWithMenu();
    EXPECT_EQ(p.stripHeight(), MenuStrip::kHeight);
    EXPECT_EQ(p.clientSize(), (ClientSize{320, 240 + MenuStrip::kHeight}));
    EXPECT_STREQ(SDL_GetWindowTitle(p.sdlWindow()), "テスト");
    EXPECT_EQ(p.windowScale(), 1.0);
    EXPECT_TRUE(p.windowed());
    EXPECT_GT(p.desktopSize().width, 0);
    EXPECT_GT(p.workArea().height, 0);
    // Zero is accepted, since a display may not report its rate.
    EXPECT_GE(p.refreshRate(), 0);
}

TEST_F(SdlPlatformTest, AppliedScaleResizesAndReadsBack) {
    startWithMenu();
    p.setWindowScale(1.5);
    // The picture scales and the strip does not: 320 x 240 becomes 480 x 360 with the same strip
    // height added.
    EXPECT_EQ(p.clientSize(), (ClientSize{480, 360 + MenuStrip::kHeight}));
    EXPECT_EQ(p.windowScale(), 1.5);
    p.setWindowScale(0.7321);
    // 240 * 0.7321 is 175.7, not a whole number of pixels, so the exact value can't be recovered
    // from the window size; the scale that was set has to be remembered.
    EXPECT_EQ(p.windowScale(), 0.7321);
    // The user drags the window larger: the picture scale is read.
    SDL_SetWindowSize(p.sdlWindow(), 800, 600);
    // The smaller ratio wins. Width would allow 800 / 320 = 2.5, but the height left under the
    // strip allows about 2.41.
    EXPECT_DOUBLE_EQ(p.windowScale(), double(600 - MenuStrip::kHeight) / 240);
}

TEST_F(SdlPlatformTest, ScaleSetBeforeStartSizesTheWindow) {
    // There is no window to resize yet, so the scale must be kept until start: 320 x 240 doubled
    // is 640 x 480, with no strip as the menu is empty.
    p.setWindowScale(2.0);
    ASSERT_TRUE(p.start(options));
    EXPECT_EQ(p.clientSize(), (ClientSize{640, 480}));
    EXPECT_EQ(p.windowScale(), 2.0);
}

TEST_F(SdlPlatformTest, StripComingAndGoingKeepsThePictureSize) {
    ASSERT_TRUE(p.start(options));
    EXPECT_EQ(p.stripHeight(), 0);
    EXPECT_EQ(p.clientSize(), (ClientSize{320, 240}));
    p.menuBar().add("Quit", Codepage::Cp932);
    // The strip follows the menu at the pump. The window grows or shrinks by the strip's height,
    // so the picture keeps its size and the scale stays 1.
    p.pump();
    EXPECT_EQ(p.clientSize(), (ClientSize{320, 240 + MenuStrip::kHeight}));
    EXPECT_EQ(p.windowScale(), 1.0);
    p.menuBar().deleteAll();
    p.pump();
    EXPECT_EQ(p.clientSize(), (ClientSize{320, 240}));
}

TEST_F(SdlPlatformTest, PointerIsInGameCoordinatesAndNegativeOverTheStrip) {
    startWithMenu();
    p.setWindowScale(1.5);
    struct Case {
        int wx, wy, gx, gy;
    };
    // Window y loses the 22-pixel strip, then both axes are divided by 1.5 and rounded down: 479 /
    // 1.5 = 319.3 gives 319. Over the strip, -22 / 1.5 = -14.7 gives -15. Rounding toward zero
    // instead would turn the strip's lowest row into picture row 0.
    const Case cases[] = {{0, 22, 0, 0}, {240, 22 + 180, 160, 120}, {10, 0, 6, -15},
                          {479, 381, 319, 239}};
    for (const Case& c : cases) {
        move(c.wx, c.wy);
        p.pump();
        // Starting values that no case expects, so a coordinate left unwritten shows up as a
        // failure.
        int x = -99, y = -99;
        p.pointer(x, y);
        EXPECT_EQ(x, c.gx) << c.wx << "," << c.wy;
        EXPECT_EQ(y, c.gy) << c.wx << "," << c.wy;
    }
}

TEST_F(SdlPlatformTest, ButtonsAreBitsAndAQuickClickIsSeenOnce) {
    startWithMenu();
    button(true, SDL_BUTTON_RIGHT, 100, 100);
    button(true, SDL_BUTTON_MIDDLE, 100, 100);
    p.pump();
    // The bits are left 1, right 2 and middle 4, which differs from SDL's own numbering, where
    // middle is 2 and right is 3.
    EXPECT_EQ(p.mouseButtons(), 2 | 4);
    button(false, SDL_BUTTON_RIGHT, 100, 100);
    button(false, SDL_BUTTON_MIDDLE, 100, 100);
    p.pump();
    EXPECT_EQ(p.mouseButtons(), 0);
    button(true, SDL_BUTTON_LEFT, 100, 100);
    button(false, SDL_BUTTON_LEFT, 100, 100);
    p.pump();
    // A press is latched until it is read, so a click that ends before the read isn't lost. The
    // second read shows the real state, which is released.
    EXPECT_EQ(p.mouseButtons(), 1);  // pressed and released within one frame
    EXPECT_EQ(p.mouseButtons(), 0);
}

TEST_F(SdlPlatformTest, MenuClicksChooseItemsAndDoNotReachTheGame) {
    startWithMenu();
    // "File" is the first box, at the left edge of the strip.
    button(true, SDL_BUTTON_LEFT, 3, 10);
    p.pump();
    // The press opened the drop-down, so the strip consumes it and the game sees no button.
    EXPECT_EQ(p.mouseButtons(), 0);
    button(false, SDL_BUTTON_LEFT, 3, 10);
    // Its drop-down's first row lies just below the strip.
    button(true, SDL_BUTTON_LEFT, 10, MenuStrip::kHeight + 10);
    button(false, SDL_BUTTON_LEFT, 10, MenuStrip::kHeight + 10);
    p.pump();
    // The click on the row must not leave a latched press behind either, or the game would act on
    // a menu choice.
    EXPECT_EQ(p.mouseButtons(), 0);
    EXPECT_TRUE(p.menuBar().chosenSinceLastAsk("Save"));
    // With the drop-down closed the same place is the game's again.
    button(true, SDL_BUTTON_LEFT, 10, MenuStrip::kHeight + 10);
    p.pump();
    EXPECT_EQ(p.mouseButtons(), 1);
}

TEST_F(SdlPlatformTest, WheelKeysTextAndDroppedFiles) {
    startWithMenu();
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = id();
    e.wheel.y = 2;
    SDL_PushEvent(&e);
    e.wheel.y = 1;
    // A flipped wheel reports the opposite sign, so this 1 counts as -1 and the total is 2 - 1 + 3
    // = 4. The same event can be reused because each push copies it.
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    SDL_PushEvent(&e);
    e.wheel.y = 3;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&e);
    p.pump();
    EXPECT_EQ(p.takeWheel(), 4);
    EXPECT_EQ(p.takeWheel(), 0);

    uint8_t table[256];
    keyEvent(true, SDL_SCANCODE_RCTRL);
    keyEvent(true, SDL_SCANCODE_RETURN);
    keyEvent(false, SDL_SCANCODE_RETURN); // a tap within one frame
    p.pump();
    // The table is indexed by engine key code: 157 is right ctrl, 28 return and 1 escape. The
    // tapped return shows in one read and is gone in the next, while the held ctrl stays until its
    // release.
    p.keyTable(table);
    EXPECT_EQ(table[157], 1);
    EXPECT_EQ(table[28], 1);
    EXPECT_EQ(table[1], 0);
    p.keyTable(table);
    EXPECT_EQ(table[157], 1);
    EXPECT_EQ(table[28], 0);
    keyEvent(false, SDL_SCANCODE_RCTRL);
    p.pump();
    p.keyTable(table);
    EXPECT_EQ(table[157], 0);

    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    t.text.windowID = id();
    SDL_strlcpy(t.text.text, "あい", sizeof t.text.text);
    SDL_PushEvent(&t);
    // Text from several events joins in order until it is taken.
    SDL_strlcpy(t.text.text, "x", sizeof t.text.text);
    SDL_PushEvent(&t);
    SDL_Event d{};
    d.type = SDL_DROPFILE;
    d.drop.windowID = id();
    // The path must come from SDL's allocator, because whoever handles a drop event has to release
    // it with SDL_free.
    d.drop.file = SDL_strdup("/tmp/some folder/test01.txt");
    SDL_PushEvent(&d);
    d.drop.file = SDL_strdup("/tmp/b.txt");
    SDL_PushEvent(&d);
    p.pump();
    EXPECT_EQ(p.takeTextInput(), "あいx");
    EXPECT_EQ(p.takeTextInput(), "");
    EXPECT_EQ(p.droppedFileCount(), 2);
    std::string path;
    ASSERT_TRUE(p.takeDroppedFile(path));
    EXPECT_EQ(path, "/tmp/some folder/test01.txt");
    EXPECT_EQ(p.droppedFileCount(), 1);
    // One file is still queued here; forgetting drops it, so the next take finds nothing.
    p.forgetDroppedFiles();
    EXPECT_FALSE(p.takeDroppedFile(path));
}

TEST_F(SdlPlatformTest, FocusAndClose) {
    startWithMenu();
    EXPECT_TRUE(p.windowActive());
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_EQ(p.pump(), 0);
    EXPECT_FALSE(p.windowActive());
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    p.pump();
    EXPECT_TRUE(p.windowActive());
    windowEvent(SDL_WINDOWEVENT_CLOSE);
    EXPECT_EQ(p.pump(), -1);
    // Closing is permanent: later pumps keep returning -1 without a new close event.
    EXPECT_EQ(p.pump(), -1);
}

TEST_F(SdlPlatformTest, PresentShowsThePictureUnderTheStrip) {
    startWithMenu();
    std::vector<uint32_t> frame(320 * 240, 0xFFFF0000u); // red, as BGRA bytes
    frame[0] = 0xFF0000FFu;                              // one blue pixel at the origin
    p.present(frame.data(), 320, 240);
    // The odd pixel at the origin proves that the picture starts right below the strip, unshifted
    // and not mirrored.
    EXPECT_EQ(surfacePixel(0, MenuStrip::kHeight), 0x0000FFu);
    EXPECT_EQ(surfacePixel(100, MenuStrip::kHeight + 100), 0xFF0000u);
    EXPECT_EQ(surfacePixel(315, 5), 0xF0F0F0u); // the strip's background

    // A wide window letterboxes left and right.
    SDL_SetWindowSize(p.sdlWindow(), 600, 240 + MenuStrip::kHeight);
    // At scale 1 the picture takes 320 of 600 columns, leaving (600 - 320) / 2 = 140 black ones on
    // each side, so x = 5 and x = 595 are border.
    p.present(frame.data(), 320, 240);
    EXPECT_EQ(surfacePixel(5, 100), 0x000000u);
    EXPECT_EQ(surfacePixel(300, 100), 0xFF0000u);
    EXPECT_EQ(surfacePixel(595, 100), 0x000000u);
}

TEST_F(SdlPlatformTest, NoticeLineLiesOverThePictureInTheWindowOnly) {
    startWithMenu();
    std::vector<uint32_t> frame(320 * 240, 0xFFFFFFFFu);
    p.setNoticeLine("qarn: STORY.S(2): GRA:X がない");
    p.present(frame.data(), 320, 240);
    // Two rows above the window's lower edge, which is picture row 238.
    const int bottom = MenuStrip::kHeight + 240 - 2;
    EXPECT_LT(surfacePixel(300, bottom) & 0xFF, 0x80u);                  // the dark line
    EXPECT_EQ(surfacePixel(300, bottom - MenuStrip::kHeight), 0xFFFFFFu); // the picture above it
    // Same spot in the caller's buffer. The notice must be drawn over the window and leave the
    // engine's picture untouched.
    EXPECT_EQ(frame[size_t(238) * 320 + 300], 0xFFFFFFFFu);               // never drawn into the picture
    p.setNoticeLine("");
    // Clearing the notice shows in the window once a frame is presented again.
    p.present(frame.data(), 320, 240);
    EXPECT_EQ(surfacePixel(300, bottom), 0xFFFFFFu);
}

TEST_F(SdlPlatformTest, WholeMultipleScalingCentresTheDoubledPicture) {
    options.integerScale = true;
    ASSERT_TRUE(p.start(options));
    p.pump();
    // The ratios are 700 / 320 = 2.19 and 500 / 240 = 2.08, so the whole factor is 2. The 640 x
    // 480 result leaves borders of 30 columns and 10 rows.
    SDL_SetWindowSize(p.sdlWindow(), 700, 500); // room for twice 320 x 240, not more
    std::vector<uint32_t> frame(320 * 240, 0xFFFF0000u);
    p.present(frame.data(), 320, 240);
    EXPECT_EQ(surfacePixel(29, 250), 0x000000u); // (700 - 640) / 2 = 30 columns of border
    EXPECT_EQ(surfacePixel(30, 250), 0xFF0000u);
    // Last picture column: 30 + 640 - 1.
    EXPECT_EQ(surfacePixel(669, 250), 0xFF0000u);
    EXPECT_EQ(surfacePixel(670, 250), 0x000000u);
    int x = 0, y = 0;
    move(32, 12); // (32 - 30) / 2, (12 - 10) / 2
    p.pump();
    p.pointer(x, y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
}

TEST_F(SdlPlatformTest, FullScreenHasNoStripAndAFixedScale) {
    options.windowed = false;
    // An item is present, so the missing strip below is due to full screen and not to an empty
    // menu.
    p.menuBar().add("Quit", Codepage::Cp932);
    ASSERT_TRUE(p.start(options));
    p.pump();
    EXPECT_FALSE(p.windowed());
    EXPECT_EQ(p.stripHeight(), 0);
    EXPECT_EQ(p.windowScale(), 1.0);
}

TEST_F(SdlPlatformTest, MessageBoxWithoutADisplayGoesToStandardError) {
    ASSERT_TRUE(p.start(options));
    testing::internal::CaptureStderr();
    // SetUp cleared the display variables, so the text goes to standard error, turned back into
    // UTF-8 and prefixed with the program's name.
    p.messageBox(fromUtf8("起動に必要なファイルがみつかりません。").value(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "qarn: 起動に必要なファイルがみつかりません。\n");
}

TEST_F(SdlPlatformTest, ClockAndDate) {
    const int32_t a = p.nowMs();
    p.sleepMs(5);
    EXPECT_GE(p.nowMs() - a, 5);
    const LocalDateTime d = p.localTime();
    // A year left as an offset from 1900, as in struct tm, would fail here.
    EXPECT_GE(d.year, 2024);
    EXPECT_GE(d.month, 1);
    EXPECT_LE(d.month, 12);
    EXPECT_GE(d.day, 1);
    EXPECT_LE(d.day, 31);
    EXPECT_LE(d.weekday, 6);
    EXPECT_LE(d.hour, 23);
    EXPECT_LE(d.millisecond, 999);
}

TEST(WindowIcon, RoundedTileWithARing) {
    const auto icon = drawWindowIcon();
    ASSERT_EQ(icon.size(), size_t(kWindowIconSize * kWindowIconSize));
    // Pixels are stored row by row, with alpha in the top byte and blue in the lowest.
    auto at = [&](int x, int y) { return icon[size_t(y) * kWindowIconSize + x]; };
    EXPECT_EQ(at(0, 0) >> 24, 0u);                      // transparent corners
    EXPECT_EQ(at(31, 31) >> 24, 0u);
    EXPECT_EQ(at(16, 1) >> 24, 255u);                   // opaque tile
    EXPECT_GT(at(15, 6) & 0xFF, 0xE0u);                 // the light ring (radius 8 above the centre)
    EXPECT_LT(at(15, 14) & 0xFF, 0xC0u);                // the dark hole inside it
}

TEST(WindowIcon, EveryThemeSizeIsTheSameDrawing) {
    EXPECT_EQ(drawIcon(kWindowIconSize), drawWindowIcon());
    for (int n : {16, 24, 48, 64, 128, 256}) {
        const auto icon = drawIcon(n);
        ASSERT_EQ(icon.size(), size_t(n) * n);
        // Points of the 32-unit layout, scaled.
        auto at = [&](double ux, double uy) { return icon[size_t(uy * n / 32) * n + size_t(ux * n / 32)]; };
        EXPECT_EQ(at(0, 0) >> 24, 0u) << n;
        EXPECT_EQ(at(31.9, 31.9) >> 24, 0u) << n;
        EXPECT_EQ(at(16, 1) >> 24, 255u) << n;
        EXPECT_GT(at(15, 6.5) & 0xFF, 0xE0u) << n;
        EXPECT_LT(at(15, 14.5) & 0xFF, 0xC0u) << n;
    }
    // A size of 0 is raised to 1, giving a single pixel.
    EXPECT_EQ(drawIcon(0).size(), 1u); // sizes are clamped
}

} // namespace
} // namespace qarn

namespace qarn {
namespace {

TEST_F(SdlPlatformTest, PadButtonsLatchHidePointerAndParkItInThePicture) {
    startWithMenu();
    // Events carry the controller's id, so the test can play two controllers, 3 and 4, at once.
    auto padButton = [&](bool down, uint8_t button, int which) {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.which = which;
        e.cbutton.button = button;
        e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    };
    move(5, 5); // over the menu strip: above the picture
    p.pump();
    int x = 0, y = 0;
    p.pointer(x, y);
    EXPECT_LT(y, 0);
    // A press and release between two reads still counts once.
    padButton(true, SDL_CONTROLLER_BUTTON_A, 3);
    padButton(false, SDL_CONTROLLER_BUTTON_A, 3);
    padButton(true, SDL_CONTROLLER_BUTTON_DPAD_UP, 4);
    p.pump();
    // One read merges both controllers. A was already released but is latched for this read; Up is
    // still held, so it alone remains in the next.
    EXPECT_EQ(p.padButtons(), pad::A | pad::Up);
    EXPECT_EQ(p.padButtons(), pad::Up);
    EXPECT_TRUE(p.padInUse());
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    p.pointer(x, y);
    EXPECT_EQ(x, 160); // the hidden pointer counts as the picture's centre
    EXPECT_EQ(y, 120);
    // A controller unplugged releases what it held.
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    // Controller 4 is the one holding Up, and no release event will come from it once it is gone.
    removed.cdevice.which = 4;
    SDL_PushEvent(&removed);
    p.pump();
    EXPECT_EQ(p.padButtons(), 0);
    // The mouse takes over again.
    move(10, 30);
    p.pump();
    EXPECT_FALSE(p.padInUse());
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    p.pointer(x, y);
    EXPECT_EQ(x, 10);
    // Window row 30 lies 8 rows into the picture, below the 22-pixel strip.
    EXPECT_EQ(y, 30 - MenuStrip::kHeight);
}

} // namespace
} // namespace qarn
