/*
 * Runs the game's window, renderer, input and sound device on SDL 2. pump() drains SDL's event
 * queue into member state (held and latched buttons, key tables, wheel sum, text, dropped paths),
 * and the input getters read that state later, clearing what counts as consumed. present() uploads
 * a game picture, draws it with the menu strip and notice line, and sleeps as the pacer tells it.
 * The strip's height enters the window size, the picture rectangle and the pointer mapping, so
 * pump() and present() both bring it up to date through syncStrip(). SDL subsystems open on
 * demand, and shutdown() releases what was opened.
 */
#include "platform/sdl_platform.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include "platform/menu_font.h"
#include "platform/quit_signal.h"
#include "platform/sdl_keymap.h"
#include "platform/text_encoding.h"
#include "platform/window_icon.h"

namespace qarn {
namespace {

// Gives 0 for a button without a pad:: bit. handleEvent drops such a press entirely, so it does
// not switch the pointer to pad mode either.
int padButtonBit(uint8_t sdlButton) {
    switch (sdlButton) {
    case SDL_CONTROLLER_BUTTON_A: return pad::A;
    case SDL_CONTROLLER_BUTTON_B: return pad::B;
    case SDL_CONTROLLER_BUTTON_X: return pad::X;
    case SDL_CONTROLLER_BUTTON_Y: return pad::Y;
    case SDL_CONTROLLER_BUTTON_BACK: return pad::Back;
    case SDL_CONTROLLER_BUTTON_START: return pad::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return pad::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return pad::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return pad::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return pad::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return pad::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return pad::Right;
    default: return 0;
    }
}

// SDL numbers the buttons left 1, middle 2, right 3. The engine wants separate bits, with right
// before middle. Side buttons give 0 and are ignored.
int buttonBit(uint8_t sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    default: return 0;
    }
}

// The steady clock keeps a change of the system time from disturbing the pacer. Its values only
// mean something when compared with each other.
int64_t nowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A window-pixel rectangle in renderer output pixels (they differ on a
// high-density display).
SDL_Rect toOutput(const PictureRect& r, const ClientSize& client, int outW, int outH) {
    // A window size of 0 would divide by zero, hence the minimum of 1. Both edges are scaled and
    // the size is their difference, so neighbouring rectangles meet without gaps. With 100 window
    // pixels on 150 output pixels, x 0 width 1 becomes 0 to 1, and x 1 width 1 becomes 1 to 3.
    const int64_t cw = std::max(client.width, 1), ch = std::max(client.height, 1);
    const int64_t x0 = r.x * int64_t(outW) / cw, y0 = r.y * int64_t(outH) / ch;
    const int64_t x1 = (r.x + int64_t(r.width)) * outW / cw;
    const int64_t y1 = (r.y + int64_t(r.height)) * outH / ch;
    return SDL_Rect{int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
}

// Uploads a canvas into a texture, making a new one when the size changed.
bool upload(SDL_Renderer* renderer, SDL_Texture*& texture, int& texW, int& texH,
            const std::vector<uint32_t>& pixels, int w, int h) {
    // An empty canvas fails without touching the texture. texW and texH are written only when a
    // texture is made, so the caller must keep them together with it.
    if (w <= 0 || h <= 0) return false;
    if (texture && (texW != w || texH != h)) {
        SDL_DestroyTexture(texture);
        texture = nullptr;
    }
    if (!texture) {
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    w, h);
        if (!texture) return false;
        // A new texture replaces what lies under it, alpha ignored. A caller that wants
        // transparency sets its blend mode after the upload, as drawNotice does.
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        texW = w;
        texH = h;
    }
    // The pitch is in bytes, four for each pixel: 640 pixels make 2560.
    return SDL_UpdateTexture(texture, nullptr, pixels.data(), w * 4) == 0;
}

} // namespace

SdlPlatform::SdlPlatform() = default;

SdlPlatform::~SdlPlatform() { shutdown(); }

// --- clock ---

int32_t SdlPlatform::nowMs() { return static_cast<int32_t>(SDL_GetTicks64()); }

// The test also stops a negative time, which as an unsigned value would become a wait of weeks.
void SdlPlatform::sleepMs(int ms) {
    if (ms > 0) SDL_Delay(static_cast<Uint32>(ms));
}

LocalDateTime SdlPlatform::localTime() {
    // Seconds and milliseconds both come from this one reading, so they cannot fall on different
    // sides of a second.
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    LocalDateTime d;
    // tm counts years from 1900 and months from 0. The weekday is passed on as it is, with 0 for
    // Sunday.
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    d.weekday = tm.tm_wday;
    d.hour = tm.tm_hour;
    d.minute = tm.tm_min;
    d.second = std::min(tm.tm_sec, 59); // a leap second reads as :59
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    // Before 1970 the remainder is negative: -250 becomes 750.
    d.millisecond = static_cast<int>(ms < 0 ? ms + 1000 : ms);
    return d;
}

// --- life cycle and window ---

bool SdlPlatform::ensureVideo() {
    // Callers may ask for video before any window exists. The first call opens it and later ones
    // return the remembered result.
    if (videoUp_) return true;
    if (videoFailed_) return false;
    // Failure is assumed until the end, so each early return leaves the flag set. Later calls then
    // fail at once without trying again or repeating the message.
    videoFailed_ = true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "qarn: cannot open the game window: %s\n", SDL_GetError());
        return false;
    }
    // Without a display SDL falls back to drivers that show nothing; a player
    // would be left with an invisible game. Only an explicit choice of such a
    // driver (SDL_VIDEODRIVER) runs on one.
    const char* driver = SDL_GetCurrentVideoDriver();
    // A variable that is set but empty does not count as a choice.
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")) &&
        !(chosen && *chosen)) {
        std::fprintf(stderr,
                     "qarn: no display to open the game window on (set DISPLAY or WAYLAND_DISPLAY, "
                     "or run with --headless)\n");
        // The subsystem did start here, so it must be closed again. videoUp_ is still false and
        // shutdown() would not do it.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    videoFailed_ = false;
    videoUp_ = true;
    return true;
}

// Before the window exists, or when SDL cannot place it, display 0 stands in, so the size and mode
// queries work ahead of start().
int SdlPlatform::displayIndex() const {
    if (window_) {
        const int i = SDL_GetWindowDisplayIndex(window_);
        if (i >= 0) return i;
    }
    return 0;
}

bool SdlPlatform::start(const WindowOptions& options) {
    // With a window already open the call succeeds and the new options are ignored.
    if (window_) return true;
    // A title given through setTitle() before the start is kept when the options bring none.
    const std::string pendingTitle = options_.titleSjis;
    options_ = options;
    if (options_.titleSjis.empty()) options_.titleSjis = pendingTitle;
    options_.width = std::max(options_.width, 1);
    options_.height = std::max(options_.height, 1);
    // A scale applied before the window existed counts unless the options
    // name one of their own.
    if (!scaleSetBeforeStart_ || options.scale != 1.0)
        appliedScale_ = options.scale > 0.0 ? options.scale : 1.0;
    // The options are stored before this can fail, so a failed start still leaves them for later
    // calls to read.
    if (!ensureVideo()) return false;

    // SDL reads these hints when the renderer and the textures are created, so they have to be set
    // before either.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");

    // The strip's height has to be known first because the client size includes it. Outside
    // windowed mode it is 0.
    stripHeight_ = shownStripHeight();
    const ClientSize size =
        clientSizeForScale(appliedScale_, options_.width, options_.height, stripHeight_);
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (options_.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (!options_.windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const std::string title = toUtf8(options_.titleSjis);
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               size.width, size.height, flags);
    if (!window_) return false;

    // The surface only borrows these pixels, so the vector must outlive it. SDL_SetWindowIcon
    // takes its own copy, after which both can go.
    std::vector<uint32_t> icon = drawWindowIcon();
    if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
            icon.data(), kWindowIconSize, kWindowIconSize, 32, kWindowIconSize * 4,
            SDL_PIXELFORMAT_ARGB8888)) {
        SDL_SetWindowIcon(window_, s);
        SDL_FreeSurface(s);
    }
    // The window may shrink to a quarter of the picture each way, plus the strip. A 640 by 480
    // picture under a strip of 20 gives 160 by 140.
    SDL_SetWindowMinimumSize(window_, std::max(options_.width / 4, 1),
                             std::max(options_.height / 4, 1) + stripHeight_);

    // A software renderer is the second choice. If that fails too the window is destroyed and
    // window_ cleared, since start() takes a set window_ as already running.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    // Until the first present the pointer mapping uses this size.
    pictureWidth_ = options_.width;
    pictureHeight_ = options_.height;
    // This needs window_ set, because the rate is read from the display that the window is on.
    pacer_.setRefreshHz(refreshRate());
    openControllers();
    SDL_StartTextInput();
    SDL_PumpEvents(); // the keyboard state of the new window
    closed_ = false;
    active_ = true;
    stripDirty_ = true;
    return true;
}

// Besides freeing the textures this resets the values the drawing code compares, so the next
// present makes them all again. It must run before the renderer is destroyed: SDL frees a
// renderer's textures with it, and these pointers would then be stale.
void SdlPlatform::destroyTextures() {
    for (SDL_Texture** t : {&picture_, &stripTexture_, &dropTexture_, &noticeTexture_}) {
        if (*t) SDL_DestroyTexture(*t);
        *t = nullptr;
    }
    stripTextureWidth_ = 0;
    dropTextureRect_ = {};
    dropGeneration_ = ~0u;
    noticeDirty_ = true;
}

void SdlPlatform::openControllers() {
    if (padsUp_) return;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return; // play goes on without pads
    padsUp_ = true;
    // Controllers present now arrive as device-added events as well.
}

// Each handle is closed while the subsystem is still up. Held and latched bits go too, so no
// button stays pressed after the pads are gone.
void SdlPlatform::closeControllers() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
    pads_.clear();
    padHeld_.clear();
    padLatched_ = 0;
    if (padsUp_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    padsUp_ = false;
}

// A press on a pad turns this on and mouse movement turns it off. pointer() also reads the flag,
// to place a pointer that rests outside the picture.
void SdlPlatform::usePad(bool on) {
    if (on == padInUse_) return;
    padInUse_ = on;
    // The pointer is hidden while the game is played with the pad.
    if (videoUp_) SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);
}

namespace {

// SDL calls this on its own audio thread, so the mixer works while the game thread runs. The
// length is in bytes and a stereo frame of 16-bit samples takes 4, so 4096 bytes ask for 1024
// frames.
void mixCallback(void* mixer, Uint8* stream, int length) {
    static_cast<SoundMixer*>(mixer)->mix(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(length) / 4);
}

} // namespace

bool SdlPlatform::openAudio() {
    // An open device counts as success, so the subsystem is started once for each closeAudio()
    // that ends it.
    if (audioDevice_ != 0) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "qarn: no sound: %s\n", SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = SoundMixer::kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kAudioBufferFrames;
    want.callback = mixCallback;
    want.userdata = &mixer_;
    SDL_AudioSpec have{};
    // The last argument allows no change of format, so SDL converts where the hardware differs and
    // the callback gets exactly what `want` names. That is why `have` is not read.
    audioDevice_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audioDevice_ == 0) {
        std::fprintf(stderr, "qarn: no sound: %s\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // SDL opens devices paused. The callback begins to run from here on.
    SDL_PauseAudioDevice(audioDevice_, 0);
    return true;
}

void SdlPlatform::closeAudio() {
    // Without an open device there is nothing to undo. openAudio() has already closed the
    // subsystem itself when it failed.
    if (audioDevice_ == 0) return;
    // After this returns the callback no longer runs, so the mixer is free of the audio thread.
    SDL_CloseAudioDevice(audioDevice_);
    audioDevice_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Can be called more than once, and the destructor calls it again: each step checks its own handle
// or flag. The order matters, with textures before their renderer, the renderer before its window,
// and the video subsystem last.
void SdlPlatform::shutdown() {
    closeControllers();
    closeAudio();
    destroyTextures();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (window_) {
        SDL_StopTextInput();
        SDL_DestroyWindow(window_);
    }
    window_ = nullptr;
    font_.reset();
    // Lets font() try again after a new start.
    fontTried_ = false;
    if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoUp_ = false;
}

void SdlPlatform::setTitle(const std::string& titleSjis) {
    // Stored even without a window, so that start() can pick it up.
    options_.titleSjis = titleSjis;
    if (window_) SDL_SetWindowTitle(window_, toUtf8(titleSjis).c_str());
}

void SdlPlatform::setResizable(bool resizable) {
    options_.resizable = resizable;
    if (window_) SDL_SetWindowResizable(window_, resizable ? SDL_TRUE : SDL_FALSE);
}

ClientSize SdlPlatform::clientSize() const {
    ClientSize c;
    if (window_) SDL_GetWindowSize(window_, &c.width, &c.height);
    return c;
}

double SdlPlatform::windowScale() {
    // A window without the windowed layout has no meaningful scale of its own, so the last one
    // asked for is given. Otherwise it is worked out from the real size, which takes in a resize
    // by the player.
    if (!window_ || !options_.windowed) return appliedScale_;
    const ClientSize c = clientSize();
    return windowScaleOf(c.width, c.height, options_.width, options_.height, stripHeight_,
                         appliedScale_);
}

void SdlPlatform::setWindowScale(double scale) {
    // Written this way round so that NaN is refused as well as zero and negative values.
    if (!(scale > 0.0)) return;
    // Stored before the returns below: in a full-screen presentation nothing is resized now, but
    // setPresentation() uses the value when the window comes back.
    appliedScale_ = scale;
    if (!window_) {
        scaleSetBeforeStart_ = true;
        return;
    }
    if (!options_.windowed) return;
    // Leaves the maximized state first, so that the size set next can take effect.
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) SDL_RestoreWindow(window_);
    const ClientSize c = clientSizeForScale(scale, options_.width, options_.height, stripHeight_);
    SDL_SetWindowSize(window_, c.width, c.height);
    // A window that grew past the work area is moved back onto it.
    SDL_Rect work;
    if (SDL_GetDisplayUsableBounds(displayIndex(), &work) == 0) {
        int x = 0, y = 0, top = 0, left = 0, bottom = 0, right = 0;
        SDL_GetWindowPosition(window_, &x, &y);
        if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0)
            top = left = bottom = right = 0;
        // SDL's position is that of the client area, while the whole frame has to fit. With side
        // borders of 4 and a client width of 800, the span tested starts at x - 4 and is 808 wide.
        // Adding the border back gives the client position again.
        const int nx = keepSpanInside(x - left, c.width + left + right, work.x, work.w) + left;
        const int ny = keepSpanInside(y - top, c.height + top + bottom, work.y, work.h) + top;
        if (nx != x || ny != y) SDL_SetWindowPosition(window_, nx, ny);
    }
}

DisplayRect SdlPlatform::desktopSize() {
    DisplayRect d;
    SDL_Rect r;
    // On failure the caller gets a default DisplayRect.
    if (ensureVideo() && SDL_GetDisplayBounds(displayIndex(), &r) == 0) d = {r.x, r.y, r.w, r.h};
    return d;
}

DisplayRect SdlPlatform::workArea() {
    DisplayRect d;
    SDL_Rect r;
    if (ensureVideo() && SDL_GetDisplayUsableBounds(displayIndex(), &r) == 0)
        d = {r.x, r.y, r.w, r.h};
    return d;
}

int SdlPlatform::refreshRate() {
    SDL_DisplayMode mode;
    // 0 means that the rate is not known.
    if (!ensureVideo() || SDL_GetCurrentDisplayMode(displayIndex(), &mode) != 0) return 0;
    return std::max(mode.refresh_rate, 0);
}

// --- screen modes ---

bool SdlPlatform::displayMode(int index, DisplayModeInfo& mode) {
    SDL_DisplayMode m;
    // SDL fails for an index past the last mode, so a caller can count up from 0 until this
    // returns false.
    if (!ensureVideo() || index < 0 || SDL_GetDisplayMode(displayIndex(), index, &m) != 0) return false;
    // The depth counts the bits in use, not the storage: RGB888 gives 24 although a pixel takes 4
    // bytes.
    mode = {m.w, m.h, int(SDL_BITSPERPIXEL(m.format)), m.refresh_rate};
    return true;
}

// Window managers resize in their own time. This waits up to 50 rounds of 10 ms, half a second,
// and then goes on with whatever size there is. Pumping only queues the events, so the next pump()
// still handles them.
void SdlPlatform::settleSize(const ClientSize& wanted) {
    for (int i = 0; i < 50 && clientSize() != wanted; ++i) {
        SDL_PumpEvents();
        SDL_Delay(10);
    }
}

bool SdlPlatform::setPresentation(Presentation p, int width, int height) {
    if (!window_) return false;
    if (p == Presentation::Windowed) {
        // Nothing is moved or resized when the window is already in this mode.
        if (options_.windowed) return true;
        if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) && SDL_SetWindowFullscreen(window_, 0) != 0)
            return false;
        SDL_SetWindowBordered(window_, SDL_TRUE);
        // Must be set before shownStripHeight(), which gives 0 as long as the window does not
        // count as windowed.
        options_.windowed = true;
        stripHeight_ = shownStripHeight();
        const ClientSize c = clientSizeForScale(appliedScale_, options_.width, options_.height, stripHeight_);
        SDL_SetWindowSize(window_, c.width, c.height);
        // A game started in full screen has no earlier position, and the window then stays where
        // the system puts it.
        if (haveWindowedPosition_) SDL_SetWindowPosition(window_, windowedX_, windowedY_);
        settleSize(c);
        stripDirty_ = true;
        return true;
    }
    // Saved only when leaving windowed mode. A switch between the two full-screen kinds would
    // otherwise replace the player's position with that of the covering window.
    if (options_.windowed) {
        SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
        haveWindowedPosition_ = true;
    }
    if (p == Presentation::FullScreen) {
        SDL_DisplayMode want{};
        want.w = width;
        want.h = height;
        SDL_DisplayMode closest{};
        // SDL may answer with a larger mode, so anything but the exact size is refused. The
        // refresh rate is left to SDL. options_.windowed has not changed yet on this path.
        if (!SDL_GetClosestDisplayMode(displayIndex(), &want, &closest) || closest.w != width ||
            closest.h != height)
            return false;
        if (SDL_SetWindowDisplayMode(window_, &closest) != 0 ||
            SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0)
            return false;
    } else {
        // The maximized presentation: a borderless window over the desktop,
        // which needs nothing of the window manager.
        SDL_Rect d;
        if (SDL_GetDisplayBounds(displayIndex(), &d) != 0) return false;
        // Real full screen and the maximized state are left first, so that the border, position
        // and size set below can apply.
        if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) SDL_SetWindowFullscreen(window_, 0);
        if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) SDL_RestoreWindow(window_);
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, d.x, d.y);
        SDL_SetWindowSize(window_, d.w, d.h);
        SDL_RaiseWindow(window_);
    }
    // Set only once the switch has gone through. The strip is shown in windowed mode only, so an
    // open menu closes and its height drops to 0.
    options_.windowed = false;
    strip_.close();
    stripHeight_ = 0;
    stripDirty_ = true;
    SDL_Rect bounds{0, 0, width, height};
    // The desktop kind covers the whole display, whatever picture size was passed in, so that is
    // the size to wait for.
    if (p == Presentation::Desktop) SDL_GetDisplayBounds(displayIndex(), &bounds);
    settleSize({bounds.w, bounds.h});
    return true;
}

// --- events ---

int SdlPlatform::pump() {
    // Without video there are no events to read, but a quit signal is still reported below.
    if (videoUp_) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) handleEvent(event);
        // Runs after the events, so that the strip matches the menu bar and window size they leave
        // behind.
        syncStrip();
    }
    // closed_ stays set until the next start(), so every later call reports the end too.
    return closed_ || quitSignalReceived() ? -1 : 0;
}

// The position is kept in window pixels. pointer() converts it when asked, so a resize in between
// is taken into account.
void SdlPlatform::updatePointer(int x, int y) {
    pointerX_ = x;
    pointerY_ = y;
    if (stripHeight_ > 0) strip_.move(x, y);
}

void SdlPlatform::handleEvent(const SDL_Event& e) {
    // Set for every event, even those ignored below, because an uncovered window for instance
    // needs a real redraw. present() clears it after drawing.
    eventSinceRender_ = true;
    // SDL window numbers start at 1, so 0 matches no window.
    const Uint32 ourWindow = window_ ? SDL_GetWindowID(window_) : 0;
    switch (e.type) {
    case SDL_QUIT: closed_ = true; break;
    case SDL_WINDOWEVENT:
        if (e.window.windowID != ourWindow) break;
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: closed_ = true; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: active_ = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // A button let go over another window sends no release here, so the held bits are
            // dropped at once. A latched press is still delivered.
            active_ = false;
            strip_.close();
            heldButtons_ = menuButtons_ = 0;
            break;
        // A point outside the window takes the hover off the strip. The stored pointer position
        // stays as it was.
        case SDL_WINDOWEVENT_LEAVE: strip_.move(-1, -1); break;
        // The new display may refresh at another rate.
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: pacer_.setRefreshHz(refreshRate()); break;
        default: break;
        }
        break;
    case SDL_MOUSEMOTION:
        usePad(false);
        updatePointer(e.motion.x, e.motion.y);
        break;
    case SDL_CONTROLLERDEVICEADDED:
        // For an added device `which` is a device index, while the other controller events carry
        // the instance id. The map is therefore keyed by the instance id. SDL counts opens, so a
        // second open of the same pad is closed again.
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
            const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            if (pads_.count(id)) SDL_GameControllerClose(pad); // already open
            else pads_[id] = pad;
        }
        break;
    case SDL_CONTROLLERDEVICEREMOVED: {
        auto it = pads_.find(e.cdevice.which);
        if (it != pads_.end()) {
            SDL_GameControllerClose(it->second);
            pads_.erase(it);
        }
        padHeld_.erase(e.cdevice.which); // its buttons count as released
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const int bit = padButtonBit(e.cbutton.button);
        if (!bit) break;
        // Held bits are kept for each pad, so that letting go of A on one does not release A held
        // on another.
        int& held = padHeld_[e.cbutton.which];
        if (e.type == SDL_CONTROLLERBUTTONDOWN) {
            held |= bit;
            // Keeps a press that is released again before padButtons() is next called.
            padLatched_ |= bit;
            usePad(true);
        } else {
            held &= ~bit;
        }
        break;
    }
    case SDL_MOUSEBUTTONDOWN: {
        updatePointer(e.button.x, e.button.y);
        const int bit = buttonBit(e.button.button);
        if (!bit) break;
        // The menu may have changed since the last pass, and the press has to be tested against
        // the current layout.
        syncStrip();
        if (stripHeight_ > 0 &&
            strip_.press(menuBar_, e.button.x, e.button.y, e.button.button == SDL_BUTTON_LEFT)) {
            // A press that the strip takes is noted apart and never reaches the game. Any other is
            // both held and latched, so a quick click is still seen by mouseButtons().
            menuButtons_ |= bit;
        } else {
            heldButtons_ |= bit;
            latchedButtons_ |= bit;
        }
        break;
    }
    case SDL_MOUSEBUTTONUP: {
        updatePointer(e.button.x, e.button.y);
        const int bit = buttonBit(e.button.button);
        // The release goes to the side that got the press. A button pressed on the menu and let go
        // over the picture clears only its menu bit.
        if (menuButtons_ & bit) menuButtons_ &= ~bit;
        else heldButtons_ &= ~bit;
        break;
    }
    case SDL_MOUSEWHEEL: {
        int notches = e.wheel.y;
        // SDL reports reversed values under natural scrolling. Turning them back keeps one
        // direction for the game.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        wheel_ += notches;
        break;
    }
    case SDL_KEYDOWN:
        // Code 0 means that the engine has no such key. The latch keeps a tap that ends before
        // keyTable() reads it.
        if (const int code = engineKeyCode(e.key.keysym.scancode)) {
            keys_[code] = 1;
            keyLatch_[code] = 1;
        }
        break;
    case SDL_KEYUP:
        if (const int code = engineKeyCode(e.key.keysym.scancode)) keys_[code] = 0;
        break;
    // Text can come in several events between two reads, so it is joined in order.
    case SDL_TEXTINPUT: text_ += e.text.text; break;
    case SDL_DROPFILE:
        if (e.drop.file) {
            dropped_.emplace_back(e.drop.file);
            // SDL 2 leaves the path to the program to free. The queue holds its own copy.
            SDL_free(e.drop.file);
        }
        break;
    case SDL_RENDER_DEVICE_RESET:
        // Every texture went with the device: they are made again at the
        // next present, and the engine rebuilds its graphics.
        destroyTextures();
        stripDirty_ = true;
        if (surfaceLost_) surfaceLost_();
        break;
    case SDL_DROPTEXT:
        // Dropped text is not used, but its buffer has to be freed all the same.
        if (e.drop.file) SDL_free(e.drop.file);
        break;
    default: break;
    }
}

// --- menu strip ---

int SdlPlatform::shownStripHeight() const {
    return options_.windowed ? MenuStrip::height(menuBar_) : 0;
}

MenuFont* SdlPlatform::font() {
    // The face is opened at the first need and a failure is remembered until shutdown(), so it is
    // not tried at each draw. Callers must expect null.
    if (!fontTried_) {
        fontTried_ = true;
        font_ = std::make_unique<MenuFont>();
        if (!font_->open(MenuStrip::kFontPixels)) font_.reset();
    }
    return font_.get();
}

int SdlPlatform::measureLabel(const std::string& utf8) {
    MenuFont* f = font();
    // Labels are measured with the same face that draws them. The fallback counts decoded
    // characters, not bytes: at a font size of 15, ten characters take 10 * 15 * 3 / 5 = 90
    // pixels.
    if (f) return f->measure(utf8);
    // No face at all: boxes sized by the character count.
    return int(decodeUtf8(utf8).size()) * MenuStrip::kFontPixels * 3 / 5;
}

// Brings the strip's height and layout in line with the menu bar. It runs at each pump, before a
// mouse press is tested and before each present, so it does little when nothing has changed.
void SdlPlatform::syncStrip() {
    if (!window_) return;
    const int height = shownStripHeight();
    if (height != stripHeight_) {
        // The old height is needed below to tell whether the window still has the exact size of
        // its scale.
        const int old = stripHeight_;
        stripHeight_ = height;
        const ClientSize c = clientSize();
        // A maximized window keeps its size, and the picture gives up the room instead.
        if (options_.windowed && !(SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED)) {
            // Keep the picture as it was: the window grows or shrinks by the strip.
            if (c == clientSizeForScale(appliedScale_, options_.width, options_.height, old)) {
                const ClientSize n =
                    clientSizeForScale(appliedScale_, options_.width, options_.height, height);
                SDL_SetWindowSize(window_, n.width, n.height);
            } else {
                // A size the player chose changes only by the strip: 900 by 700 becomes 900 by 720
                // when a strip of 20 appears.
                SDL_SetWindowSize(window_, c.width, std::max(c.height + height - old, 1));
            }
        }
        SDL_SetWindowMinimumSize(window_, std::max(options_.width / 4, 1),
                                 std::max(options_.height / 4, 1) + height);
        stripDirty_ = true;
    }
    // With no strip an open menu would have nothing to hang from.
    if (stripHeight_ == 0) {
        strip_.close();
        return;
    }
    if (strip_.update(menuBar_, clientSize().width,
                      [this](const std::string& s) { return measureLabel(s); }))
        stripDirty_ = true;
}

void SdlPlatform::drawMenu(int outW, int outH, const ClientSize& client) {
    const int width = std::max(client.width, 1);
    // The strip is drawn in window pixels and scaled to the output when copied, so it is drawn
    // again only when its content or width changes.
    if (stripDirty_ || stripTextureWidth_ != width || !stripTexture_) {
        stripPixels_.assign(size_t(width) * MenuStrip::kHeight, 0);
        MenuCanvas canvas{stripPixels_.data(), width, MenuStrip::kHeight};
        strip_.drawStrip(canvas, font());
        int h = 0;
        // The dirty flag is cleared only when the upload worked, so a failed one is tried again at
        // the next draw.
        if (upload(renderer_, stripTexture_, stripTextureWidth_, h, stripPixels_, width,
                   MenuStrip::kHeight))
            stripDirty_ = false;
    }
    if (stripTexture_) {
        const SDL_Rect dst = toOutput({0, 0, client.width, MenuStrip::kHeight}, client, outW, outH);
        SDL_RenderCopy(renderer_, stripTexture_, nullptr, &dst);
    }
    if (strip_.isOpen()) {
        const PictureRect r = strip_.dropRect();
        // The generation number tells whether the open menu differs from the one in the texture.
        // It too is stored only after a successful upload.
        if (dropGeneration_ != strip_.dropGeneration() || !dropTexture_) {
            dropPixels_.assign(size_t(std::max(r.width, 0)) * std::max(r.height, 0), 0);
            MenuCanvas canvas{dropPixels_.data(), r.width, r.height};
            strip_.drawDrop(canvas, font());
            if (upload(renderer_, dropTexture_, dropTextureRect_.width, dropTextureRect_.height,
                       dropPixels_, r.width, r.height))
                dropGeneration_ = strip_.dropGeneration();
        }
        if (dropTexture_) {
            const SDL_Rect dst = toOutput(r, client, outW, outH);
            SDL_RenderCopy(renderer_, dropTexture_, nullptr, &dst);
        }
    }
    // Highlights are blended over the copied textures, so moving the pointer needs no new upload.
    const auto marks = strip_.highlights();
    if (!marks.empty()) {
        constexpr uint32_t c = MenuStrip::kHighlight;
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        // The colour is packed as ARGB and SDL takes the parts singly: 0x80FF0000 would be red 255
        // with alpha 128.
        SDL_SetRenderDrawColor(renderer_, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, c >> 24);
        for (const PictureRect& m : marks) {
            const SDL_Rect dst = toOutput(m, client, outW, outH);
            SDL_RenderFillRect(renderer_, &dst);
        }
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    }
}

// --- presenting ---

bool SdlPlatform::unchangedPicture(const uint32_t* bgra, int width, int height) {
    // Tells whether drawing would give what the window already shows. Anything that affects the
    // result must be compared here, or a change to it would not appear until something else forces
    // a redraw.
    const size_t n = size_t(width) * size_t(height);
    // An open menu is always drawn, and a capture needs a real draw to read from. The size test
    // also ensures that the comparison below stays inside shownPicture_.
    if (eventSinceRender_ || !picture_ || pictureWidth_ != width || pictureHeight_ != height || captureNext_ ||
        stripDirty_ || strip_.isOpen() || notice_ != shownNotice_ || options_.integerScale != shownIntegerScale_ ||
        !(clientSize() == shownClient_) || shownPicture_.size() != n)
        return false;
    // The output can change while the window size does not, for example when the pixel density
    // changes.
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    if (outW != lastOutputW_ || outH != lastOutputH_) return false;
    // The costliest test comes last: a 640 by 480 picture means comparing 1,228,800 bytes.
    return std::memcmp(shownPicture_.data(), bgra, n * sizeof(uint32_t)) == 0;
}

void SdlPlatform::present(const uint32_t* bgra, int width, int height) {
    if (!renderer_ || !bgra || width <= 0 || height <= 0) return;
    // Must come before the comparison, since it can resize the window or mark the strip for
    // drawing.
    syncStrip();
    if (unchangedPicture(bgra, width, height)) {
        // The window already shows this: wait for the refresh as a present would.
        const int64_t sleepUs = pacer_.withoutPresent(nowUs());
        if (sleepUs > 0) std::this_thread::sleep_for(std::chrono::microseconds(sleepUs));
        return;
    }
    // A texture cannot change its size, so a new picture size needs a new one.
    if (picture_ && (pictureWidth_ != width || pictureHeight_ != height)) {
        SDL_DestroyTexture(picture_);
        picture_ = nullptr;
    }
    if (!picture_) {
        // This format names the byte order in memory, which matches the `bgra` buffer on any
        // processor.
        picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_BGRA32, SDL_TEXTUREACCESS_STREAMING,
                                     width, height);
        if (!picture_) return;
        // The back buffer's alpha means nothing on screen.
        SDL_SetTextureBlendMode(picture_, SDL_BLENDMODE_NONE);
    }
    pictureWidth_ = width;
    pictureHeight_ = height;
    SDL_UpdateTexture(picture_, nullptr, bgra, width * 4);

    const ClientSize client = clientSize();
    int outW = client.width, outH = client.height;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    // A switch to or from a full-screen presentation can leave the drawing
    // viewport at the old size (the renderer misses the size change when
    // the size was set directly): a new output size sets it afresh.
    if (outW != lastOutputW_ || outH != lastOutputH_) {
        // The small viewport comes first so that going back to the full one is a real change for
        // the renderer.
        const SDL_Rect one{0, 0, 1, 1};
        SDL_RenderSetViewport(renderer_, &one);
        SDL_RenderSetViewport(renderer_, nullptr);
        lastOutputW_ = outW;
        lastOutputH_ = outH;
    }
    // The colour has to be set each time because drawMenu leaves the highlight colour behind. The
    // clear also gives the black bars around the picture.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const PictureRect r = shownPictureRect(client);
    const SDL_Rect dst = toOutput(r, client, outW, outH);
    // Sharp pixels when every game pixel is a whole square of the output.
    const bool whole = dst.w > 0 && dst.h > 0 && dst.w % width == 0 && dst.h % height == 0 &&
                       dst.w / width == dst.h / height;
    // A 640 by 480 picture shown at 1280 by 960 is exactly twice as large both ways and is drawn
    // sharp if integer scaling is on. At 960 by 720 the division leaves a remainder and it is
    // smoothed.
    SDL_SetTextureScaleMode(picture_, options_.integerScale && whole ? SDL_ScaleModeNearest
                                                                     : SDL_ScaleModeLinear);
    SDL_RenderCopy(renderer_, picture_, nullptr, &dst);
    if (stripHeight_ > 0) drawMenu(outW, outH, client);
    if (!notice_.empty() && options_.windowed) drawNotice(outW, outH, client, r);
    // Has to be read before SDL_RenderPresent, after which the back buffer's content is undefined.
    // The capture has the output's size and includes the strip and the notice. An empty captured_
    // means that reading failed.
    if (captureNext_) {
        captureNext_ = false;
        captured_.assign(size_t(std::max(outW, 0)) * size_t(std::max(outH, 0)), 0);
        capturedW_ = outW;
        capturedH_ = outH;
        if (captured_.empty() ||
            SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, captured_.data(), outW * 4) != 0)
            captured_.clear();
    }
    SDL_RenderPresent(renderer_);
    // From here to the end of the block is what unchangedPicture() compares the next call with. It
    // is stored only after a full draw.
    shownPicture_.assign(bgra, bgra + size_t(width) * size_t(height));
    shownNotice_ = notice_;
    shownIntegerScale_ = options_.integerScale;
    shownClient_ = client;
    eventSinceRender_ = false;

    // The pacer gets the time after the present, so any wait for the display is already counted.
    const int64_t sleepUs = pacer_.afterPresent(nowUs());
    if (sleepUs > 0) std::this_thread::sleep_for(std::chrono::microseconds(sleepUs));
}

// --- input ---

void SdlPlatform::pointer(int& x, int& y) {
    // Uses the same rectangle as present(), so the pointer agrees with what is on screen.
    const ClientSize c = clientSize();
    const int w = pictureWidth_ > 0 ? pictureWidth_ : options_.width;
    const int h = pictureHeight_ > 0 ? pictureHeight_ : options_.height;
    windowToGame(pictureRect(c.width, c.height, w, h, stripHeight_, options_.integerScale), w, h,
                 pointerX_, pointerY_, x, y);
    // With the pad in use the hidden pointer may rest anywhere; one outside
    // the picture is taken as its centre, so that the pad's presses reach
    // the game.
    if (padInUse_ && (x < 0 || y < 0 || x >= w || y >= h)) {
        // For a 640 by 480 picture this is 320, 240.
        x = w / 2;
        y = h / 2;
    }
}

PictureRect SdlPlatform::shownPictureRect(const ClientSize& client) const {
    const int w = pictureWidth_ > 0 ? pictureWidth_ : options_.width;
    const int h = pictureHeight_ > 0 ? pictureHeight_ : options_.height;
    return pictureRect(client.width, client.height, w, h, stripHeight_, options_.integerScale);
}

int SdlPlatform::padButtons() {
    // Reading uses up the latched presses, so a short press is reported once. A second call in the
    // same pass gives only the buttons still held.
    int bits = padLatched_;
    for (const auto& [id, held] : padHeld_) bits |= held;
    padLatched_ = 0;
    return bits;
}

void SdlPlatform::warpPointer(int x, int y) {
    if (!window_) return;
    const ClientSize c = clientSize();
    const int w = pictureWidth_ > 0 ? pictureWidth_ : options_.width;
    const int h = pictureHeight_ > 0 ? pictureHeight_ : options_.height;
    const PictureRect r = pictureRect(c.width, c.height, w, h, stripHeight_);
    if (w <= 0 || h <= 0) return;
    // The centre of the game pixel, in window pixels.
    const int wx = r.x + static_cast<int>((int64_t(x) * 2 + 1) * r.width / (int64_t(w) * 2));
    // Doubling keeps the half pixel in whole numbers. For y = 10 in a picture 480 high and shown
    // 960 high, 21 * 960 / 960 gives 21, within the shown rows 20 and 21.
    const int wy = r.y + static_cast<int>((int64_t(y) * 2 + 1) * r.height / (int64_t(h) * 2));
    SDL_WarpMouseInWindow(window_, wx, wy);
    // Stored at once, so that pointer() gives the new place before SDL's motion event arrives.
    pointerX_ = wx;
    pointerY_ = wy;
}

int SdlPlatform::mouseButtons() {
    // The latched bits add clicks that were over before this call, and each is reported once.
    const int bits = heldButtons_ | latchedButtons_;
    latchedButtons_ = 0;
    return bits;
}

int SdlPlatform::takeWheel() {
    // Gives the sum since the last call: two notches up and one down make 1.
    const int n = wheel_;
    wheel_ = 0;
    return n;
}

void SdlPlatform::keyTable(uint8_t table[256]) {
    // A key counts as down if it is held or was tapped since the last call. The latch is then
    // cleared, so a tap shows in one table only.
    for (int i = 0; i < 256; ++i) table[i] = (keys_[i] | keyLatch_[i]) ? 1 : 0;
    keyLatch_.fill(0);
    // Keys SDL knows to be held without having sent an event for them (held
    // when the window appeared or got the focus back).
    int count = 0;
    // These keys are added to the table alone and not to keys_, so they vanish as soon as SDL no
    // longer reports them. The array belongs to SDL and must not be freed.
    if (const Uint8* state = videoUp_ ? SDL_GetKeyboardState(&count) : nullptr)
        for (int s = 0; s < count; ++s)
            if (state[s])
                if (const int code = engineKeyCode(SDL_Scancode(s))) table[code] = 1;
}

bool SdlPlatform::takeDroppedFile(std::string& pathUtf8) {
    // Files come out in the order they were dropped, one a call. With none left, the caller's
    // string is untouched.
    if (dropped_.empty()) return false;
    pathUtf8 = std::move(dropped_.front());
    dropped_.pop_front();
    return true;
}

std::string SdlPlatform::takeTextInput() {
    std::string out;
    // The swap hands over the text and leaves text_ empty in one step.
    out.swap(text_);
    return out;
}

bool SdlPlatform::setClipboardText(const std::string& utf8) {
    if (!videoUp_) return false;
    return SDL_SetClipboardText(utf8.c_str()) == 0;
}

void SdlPlatform::setNoticeLine(const std::string& utf8) {
    // Setting the same text again keeps the texture. A change makes unchangedPicture() ask for a
    // redraw.
    if (utf8 == notice_) return;
    notice_ = utf8;
    noticeDirty_ = true;
}

void SdlPlatform::setIntegerScale(bool on) { options_.integerScale = on; }

// The notice line lies over the bottom of the picture, in the window only:
// it is never part of the game picture that screenshots save.
void SdlPlatform::drawNotice(int outW, int outH, const ClientSize& client, const PictureRect& picture) {
    constexpr int kHeight = MenuStrip::kHeight;
    const int width = std::max(picture.width, 1);
    // The bar is as wide as the shown picture, so a resize makes it again even when the text is
    // the same.
    if (noticeDirty_ || !noticeTexture_ || noticeTextureWidth_ != width) {
        std::vector<uint32_t> pixels(size_t(width) * kHeight, 0);
        MenuCanvas canvas{pixels.data(), width, kHeight};
        // The alpha of 0xE0 lets a little of the picture show through.
        canvas.fill(0, 0, width, kHeight, 0xE0201010u);
        // Without a font the bar appears with no text.
        if (MenuFont* f = font())
            f->draw(canvas, 6, (kHeight + f->ascent()) / 2 - 1, notice_, 0xFFFFD0D0u);
        if (upload(renderer_, noticeTexture_, noticeTextureWidth_, noticeTextureHeight_, pixels, width,
                   kHeight)) {
            // upload() makes textures without blending, so this is set again after each upload.
            SDL_SetTextureBlendMode(noticeTexture_, SDL_BLENDMODE_BLEND);
            noticeDirty_ = false;
        }
    }
    // The texture is missing if it could not be made. The flag stays dirty and the next draw tries
    // again.
    if (!noticeTexture_) return;
    // With the picture at y 20, 480 high and a bar of 20, the bar starts at 480. In a picture
    // lower than the bar it starts at the picture's top.
    const PictureRect at{picture.x, picture.y + std::max(picture.height - kHeight, 0), width, kHeight};
    const SDL_Rect dst = toOutput(at, client, outW, outH);
    SDL_RenderCopy(renderer_, noticeTexture_, nullptr, &dst);
}

void SdlPlatform::messageBox(const std::string& textSjis, const std::string& titleSjis) {
    const std::string text = toUtf8(textSjis), title = toUtf8(titleSjis);
    // The call returns when the player closes the box. SDL accepts a null window, so messages work
    // before start() too.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), window_) ==
        0)
        return;
    // If no box can be shown the text still reaches the terminal, without its title.
    std::fprintf(stderr, "qarn: %s\n", text.c_str());
    std::fflush(stderr);
}

} // namespace qarn
