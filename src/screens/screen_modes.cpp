/*
 * Moves the game between window, full screen and maximized presentation, and works out the sizes
 * each needs. SwitchScreenMode hands over to one switchTo function, which first leaves the old
 * mode, then sets presentation, back buffer, draw offsets and scale, and records the new mode
 * through storeMode near the end. The graph size and mode live in ScreenModeState, the offsets and
 * scale in the shell, and drawMarginBars and reapplyScreenMode later work from these values. The
 * size calculations take plain numbers and touch no engine state.
 */
#include "screens/screen_modes.h"

#include <cmath>
#include <cstdlib>

#include "engine.h"
#include "screens/system_menu.h"
#include "shell/frame_loop.h"

namespace qarn {
namespace {

constexpr size_t kMaxDisplayModes = 1000;
// Bounds the loop over platform modes, since merged entries do not count towards the list's own
// limit.
constexpr int kMaxModeQueries = 5000;

ScreenModeState& screen(Engine& e) { return e.system.screen; }

// A zero size means no graph mode has been recorded yet; the game size then stands in for it, so
// later comparisons have something real to compare with.
void initGraph(Engine& e) {
    ScreenModeState& s = screen(e);
    if (s.graphWidth == 0 || s.graphHeight == 0) {
        s.graphWidth = e.shell.screenWidth;
        s.graphHeight = e.shell.screenHeight;
    }
}

// The graph mode: the back buffer's size. It is always 32 bits here; a size
// the drawing library refuses fails at both depths alike.
bool setGraphMode(Engine& e, int width, int height) {
    // The size is recorded only after the resize succeeded, so a refused size leaves the record
    // describing the buffer still in use.
    if (width <= 0 || height <= 0 || !e.graphics.resize(width, height)) return false;
    ScreenModeState& s = screen(e);
    s.graphWidth = width;
    s.graphHeight = height;
    s.depth = 32;
    return true;
}

void setOffsets(Engine& e, int x, int y) {
    e.shell.drawOffsetX = x;
    e.shell.drawOffsetY = y;
}

void updateLetterbox(Engine& e) {
    // Bit 1 stands for margins at the sides, bit 2 for margins above and below; offsets of 170 and
    // 0 give 1.
    screen(e).letterbox = (e.shell.drawOffsetX != 0 ? 1 : 0) | (e.shell.drawOffsetY != 0 ? 2 : 0);
}

void applyScale(Engine& e, double scale) {
    e.shell.windowScale = scale;
    e.platform.setWindowScale(scale);
}

// Keeps the running mode, the settings copy and the stored CFG_SCR value in step. Changing one
// alone would make the next start differ from what was on screen.
void storeMode(Engine& e, int mode) {
    screen(e).mode = mode;
    e.settings.screenMode = mode;
    e.settings.storeGameDword("CFG_SCR", mode);
}

// The maximized presentation's own leaving: the game size, no offsets, the
// window scale back to 1 (or to what fits the work area).
void leaveMaximizedPresentation(Engine& e) {
    // The mode field is not touched here, so the caller must set it afterwards.
    ScreenModeState& s = screen(e);
    s.taskbarHidden = false;
    const int gw = e.shell.screenWidth, gh = e.shell.screenHeight;
    e.platform.setPresentation(Presentation::Windowed, gw, gh);
    if (s.graphWidth != gw || s.graphHeight != gh) setGraphMode(e, gw, gh);
    setOffsets(e, 0, 0);
    s.letterbox = 0;
    // The 64 added to the game height leaves room beyond the picture itself. With a game height of
    // 600 and a work area of 560, the scale becomes 560 / 664, about 0.84. Under another resize
    // policy it stays 1.
    double scale = 1.0;
    const DisplayRect work = e.platform.workArea();
    if (e.config.resizePolicy == 0 && work.height > 0 && work.height < gh + 64)
        scale = double(work.height) / (gh + 64);
    applyScale(e, scale);
}

// Common way out once a switch has already disturbed the display: it goes back to a window and
// stores that mode. It returns 1 so that callers can pass the failure straight on.
int finishFailure(Engine& e) {
    const int gw = e.shell.screenWidth, gh = e.shell.screenHeight;
    e.platform.setPresentation(Presentation::Windowed, gw, gh);
    if (screen(e).graphWidth != gw || screen(e).graphHeight != gh) setGraphMode(e, gw, gh);
    setOffsets(e, 0, 0);
    storeMode(e, ScreenWindowed);
    BuildWindowMenu(e, true);
    MeasureRefresh(e);
    updateLetterbox(e);
    return 1;
}

// Modes of 24 bits are entered as 32, because the choice of size looks for 32 first and would
// otherwise pass them over.
void listDisplayModes(Engine& e) {
    std::vector<DisplayModeEntry>& list = screen(e).modes;
    list.clear();
    DisplayModeInfo m;
    for (int i = 0; i < kMaxModeQueries && e.platform.displayMode(i, m); ++i)
        addDisplayMode(list, {m.width, m.height, m.bitsPerPixel == 24 ? 32 : m.bitsPerPixel});
}

int switchToMaximized(Engine& e) {
    if (screen(e).mode == ScreenFullScreen) LeaveFullScreen(e);
    const DisplayRect d = e.platform.desktopSize();
    const int gw = e.shell.screenWidth, gh = e.shell.screenHeight;
    const GraphShape g = graphForDisplay(gw, gh, d.width, d.height);
    setOffsets(e, g.offsetX, g.offsetY);
    if (!setGraphMode(e, g.width, g.height)) {
        updateLetterbox(e);
        return 1;
    }
    if (!e.platform.setPresentation(Presentation::Desktop, d.width, d.height)) return finishFailure(e);
    e.platform.menuBar().deleteAll();
    e.shell.standardSizeShown = false;
    screen(e).mode = ScreenMaximized;
    // The scale follows the side that was not stretched by more than rounding. A 1024 x 768 game
    // on 1920 x 1080 gets a graph 1365 wide with offset 170, and the scale is 1920 / 1365, about
    // 1.41. A heightened graph uses the height ratio.
    if (d.width > 0 && d.height > 0)
        applyScale(e, g.heightened ? double(d.height) / g.height : double(d.width) / g.width);
    MeasureRefresh(e);
    screen(e).taskbarHidden = true;
    storeMode(e, ScreenMaximized);
    updateLetterbox(e);
    return 0;
}

int switchToFullScreen(Engine& e) {
    if (screen(e).mode == ScreenMaximized) leaveMaximizedPresentation(e);
    const DisplayRect d = e.platform.desktopSize();
    const int gw = e.shell.screenWidth, gh = e.shell.screenHeight;
    std::optional<DisplayModeEntry> chosen;
    // The list is read only when it can matter: a stored size or an 800 x 600 game settles the
    // choice without it.
    if (e.settings.fullScreenX == 0 && !(gw == 800 && gh == 600)) listDisplayModes(e);
    chosen = chooseFullScreenSize(gw, gh, d.width, d.height, e.settings.fullScreenX, e.settings.fullScreenY,
                                  screen(e).modes);
    if (!chosen) {
        updateLetterbox(e);
        return 1;
    }
    const int w = chosen->width, h = chosen->height;
    // The presentation is tried first and the buffer follows. If the platform refuses, the order
    // is reversed: back to a window, resize the buffer, then ask for full screen once more.
    if (e.platform.setPresentation(Presentation::FullScreen, w, h)) {
        if (!setGraphMode(e, w, h)) {
            setGraphMode(e, gw, gh);
            return finishFailure(e);
        }
    } else {
        e.platform.setPresentation(Presentation::Windowed, gw, gh);
        if (!(d.width == w && d.height == h) && !setGraphMode(e, w, h)) return finishFailure(e);
        if (!e.platform.setPresentation(Presentation::FullScreen, w, h)) {
            setGraphMode(e, gw, gh);
            return finishFailure(e);
        }
        // Catches up on the resize that was skipped above because the desktop already had the
        // chosen size.
        if (screen(e).graphWidth != w || screen(e).graphHeight != h) setGraphMode(e, w, h);
    }
    e.platform.menuBar().deleteAll();
    e.shell.standardSizeShown = false;
    // Centres the game: 1024 on a width of 1366 gives an offset of 171. A display no larger than
    // the game gives 0, never a negative offset.
    setOffsets(e, w > gw ? (w - gw) / 2 : 0, h > gh ? (h - gh) / 2 : 0);
    applyScale(e, 1.0);
    MeasureRefresh(e);
    storeMode(e, ScreenFullScreen);
    updateLetterbox(e);
    return 0;
}

int switchToWindowed(Engine& e) {
    const int gw = e.shell.screenWidth, gh = e.shell.screenHeight;
    // Both tests need the old mode, so the field may change only after them.
    if (screen(e).mode == ScreenFullScreen) LeaveFullScreen(e);
    if (screen(e).mode == ScreenMaximized) leaveMaximizedPresentation(e);
    e.platform.setPresentation(Presentation::Windowed, gw, gh);
    setOffsets(e, 0, 0);
    screen(e).mode = ScreenWindowed;
    BuildWindowMenu(e, true);
    MeasureRefresh(e);
    storeMode(e, ScreenWindowed);
    updateLetterbox(e);
    return 0;
}

} // namespace

// Ratios closer than 0.05 count as equal and leave the graph at the game size. A 1280 x 720 game
// on 1280 x 1024 is heightened to 1024 with offset 152. Sizes of zero or less return early, before
// the divisions.
GraphShape graphForDisplay(int gw, int gh, int dw, int dh) {
    GraphShape g{gw, gh, 0, 0, false};
    if (gw <= 0 || gh <= 0 || dw <= 0 || dh <= 0) return g;
    const double rd = double(dw) / dh, rg = double(gw) / gh;
    if (int(std::fabs(rd - rg) * 100) < 5) return g;
    if (rd > rg) {
        g.width = int(gw * rd / rg + 0.5);
        g.offsetX = (g.width - gw) / 2;
    } else {
        g.height = int(gh * rg / rd + 0.5);
        g.offsetY = (g.height - gh) / 2;
        g.heightened = true;
    }
    return g;
}

// Only one side grows, so the whole game picture still fits: 1024 x 768 asks for 1365 x 768.
DisplayModeEntry wantedSixteenByNine(int gw, int gh) {
    DisplayModeEntry want{gw, gh, 32};
    if (gw <= 0 || gh <= 0) return want;
    const double a = 16.0 / 9.0, rg = double(gw) / gh;
    if (int(std::fabs(a - rg) * 100) >= 5) {
        if (a > rg) want.width = int(gw * a / rg + 0.5);
        else want.height = int(gh * rg / a + 0.5);
    }
    return want;
}

void addDisplayMode(std::vector<DisplayModeEntry>& list, const DisplayModeEntry& mode) {
    if (!list.empty() && list.back() == mode) return;
    if (list.size() >= kMaxDisplayModes) return;
    list.push_back(mode);
}

std::optional<DisplayModeEntry> chooseFullScreenSize(int gw, int gh, int dw, int dh, int storedX, int storedY,
                                                     const std::vector<DisplayModeEntry>& list) {
    // A stored size is used without looking it up in the list, so it is up to the platform to
    // accept or refuse it.
    if (storedX != 0) return DisplayModeEntry{storedX, storedY, 32};
    if (gw == 800 && gh == 600) return DisplayModeEntry{800, 600, 32};
    if (gw == 1024 && gh == 768 && dw == 1920 && dh == 1080) {
        // Searched from the end, so the last matching entry wins, whatever the order of the three
        // widths in the test.
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if (it->depth == 32 && it->height == 768 && (it->width == 1366 || it->width == 1360 || it->width == 1280))
                return *it;
    }
    const DisplayModeEntry want = wantedSixteenByNine(gw, gh);
    // The whole list is searched at 32 bits before a 16-bit mode is considered.
    for (int depth : {32, 16})
        for (const DisplayModeEntry& m : list)
            if (m.width == want.width && m.height == want.height && m.depth == depth) return m;
    // With no exact match, the smallest fitting 32-bit mode is sought, starting below twice the
    // wanted size. Each new candidate must be smaller than the last in both directions. For 1365 x
    // 768, an entry of 1920 x 1080 is taken first and 1366 x 768 then replaces it, while 1360 x
    // 768 is too narrow.
    std::optional<DisplayModeEntry> best;
    int64_t boundW = int64_t(want.width) * 2, boundH = int64_t(want.height) * 2;
    for (const DisplayModeEntry& m : list) {
        if (m.depth != 32 || m.width < want.width || m.height < want.height) continue;
        if (m.width < boundW && m.height < boundH) {
            best = m;
            boundW = m.width;
            boundH = m.height;
        }
    }
    return best;
}

int currentScreenMode(const Engine& e) { return e.system.screen.mode; }

int SwitchScreenMode(Engine& e, int target) {
    initGraph(e);
    if (target < ScreenWindowed || target > ScreenMaximized) return 1;
    if (target == screen(e).mode) return 0;
    switch (target) {
    case ScreenMaximized: return switchToMaximized(e);
    case ScreenFullScreen: return switchToFullScreen(e);
    default: return switchToWindowed(e);
    }
}

// If the platform refuses the window at first, the buffer is resized before it is asked again. The
// mode, the stored value and the letterbox flags are left for the caller to bring up to date.
void LeaveFullScreen(Engine& e) {
    const int gw = e.shell.screenWidth, gh = e.shell.screenHeight;
    if (e.platform.setPresentation(Presentation::Windowed, gw, gh)) {
        setGraphMode(e, gw, gh);
    } else {
        setGraphMode(e, gw, gh);
        e.platform.setPresentation(Presentation::Windowed, gw, gh);
    }
    setOffsets(e, 0, 0);
}

void LeaveMaximized(Engine& e) {
    if (screen(e).mode != ScreenMaximized) return;
    leaveMaximizedPresentation(e);
    // The window is a window again: the mode, its menu bar and the stored
    // value follow.
    screen(e).mode = ScreenWindowed;
    BuildWindowMenu(e, true);
    MeasureRefresh(e);
    storeMode(e, ScreenWindowed);
}

void MeasureRefresh(Engine& e) { choosePacingMode(e); }

void drawMarginBars(Engine& e) {
    const int ox = e.shell.drawOffsetX, oy = e.shell.drawOffsetY;
    if (ox == 0 && oy == 0) return;
    Graphics& g = e.graphics;
    // The target and blend mode set here are not put back afterwards, so later drawing must set
    // its own.
    g.setDrawTargetBackBuffer();
    g.setBlendMode(BlendMode::Alpha, 255);
    const int W = g.width(), H = g.height();
    // The far edges are measured from the game area, not from the offset, so an odd remainder is
    // covered too: in a graph 1365 wide, 1024 at offset 170 ends at 1194 and leaves 171 on the
    // right.
    const int right = ox + e.shell.screenWidth, bottom = oy + e.shell.screenHeight;
    constexpr uint32_t kBlack = 0xFF000000u;
    if (ox > 0) g.drawBox(0, 0, ox, H, kBlack, true);
    if (right < W) g.drawBox(right, 0, W, H, kBlack, true);
    if (oy > 0) g.drawBox(0, 0, W, oy, kBlack, true);
    if (bottom < H) g.drawBox(0, bottom, W, H, kBlack, true);
}

// Uses the recorded graph size instead of choosing a mode again, and leaves the settings alone. A
// window needs nothing here.
void reapplyScreenMode(Engine& e) {
    const ScreenModeState& s = screen(e);
    if (s.mode == ScreenWindowed) return;
    if (s.graphWidth > 0 && s.graphHeight > 0 && e.graphics.width() != s.graphWidth)
        setGraphMode(e, s.graphWidth, s.graphHeight);
    const DisplayRect d = e.platform.desktopSize();
    if (s.mode == ScreenMaximized) e.platform.setPresentation(Presentation::Desktop, d.width, d.height);
    else e.platform.setPresentation(Presentation::FullScreen, s.graphWidth, s.graphHeight);
}

// Only the flag is cleared; the stored mode stays for the next start.
void RestoreDesktop(Engine& e) { screen(e).taskbarHidden = false; }

} // namespace qarn
