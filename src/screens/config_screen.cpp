/*
 * Runs the settings screen: opening it, pointing, clicking and dragging, choosing a font, drawing
 * and closing. Buttons are known by number: buildConfigButtons turns the game's configuration and
 * system definition into a table of rectangles, ConfigHover finds the number under the pointer,
 * and ConfigClick passes it to act, which changes values in e.vars.g that the drawing code reads
 * back. sliderSetting ties a slider to its setting, and the other slider functions convert between
 * values and pixels. OpenConfig has to run first, since it builds the table and takes the copy of
 * the settings that CloseConfig puts back on cancel. Hovering, clicking and drawing do nothing
 * unless this screen is the open overlay.
 */
#include "screens/config_screen.h"

#include <algorithm>
#include <string>

#include "engine.h"
#include "presentation/composition.h"
#include "presentation/glyph_atlas.h"
#include "presentation/glyph_faces.h"
#include "presentation/message_window.h"
#include "presentation/transitions.h"
#include "resources/movies.h"
#include "resources/picture_loader.h"
#include "screens/save_load.h"
#include "screens/screen_modes.h"
#include "screens/screen_pictures.h"
#include "screens/system_menu.h"
#include "script/setting_values.h"
#include "script/variables.h"
#include "shell/bitmap_font.h"
#include "shell/frame_loop.h"
#include "sound/sound_channels.h"

namespace qarn {
namespace {

namespace st = setting;

// System sounds.
enum : int { SoundDecide = 1, SoundCancel = 2, SoundAccepted = 3, SoundOpen = 5 };

ConfigScreenState& cs(Engine& e) { return e.configScreen; }
const ConfigScreenState& cs(const Engine& e) { return e.configScreen; }
const SystemDefinition& def(const Engine& e) { return e.system.definition; }
// G gives a reference for writing and Gv a plain value. Neither checks n, so a -1 from
// sliderSetting must be caught before it gets here.
int32_t& G(Engine& e, int n) { return e.vars.g[size_t(n)]; }
int Gv(const Engine& e, int n) { return e.vars.g[size_t(n)]; }
bool newLayout(const Engine& e) { return e.config.configLayout != 0; }
bool open(const Engine& e) { return e.game.overlay == OverlayConfig; }
// Input waits for a few frames after a screen-mode switch.
bool locked(const Engine& e) { return int64_t(e.shell.frameCounter) < int64_t(e.configScreen.inputLock); }

// The sliders that may carry minus and plus squares from the first set of parts; OpenConfig marks
// them. The filter sliders 100-131 use the second set. The colour sliders 84-86 and the volume
// bars 240-249 are in neither group and have a body only.
constexpr int kSliderButtons[] = {23, 24, 25, 26, 27, 29, 71, 81, 238, 239};
// Added to the frame counter after a mode switch: a switch at frame 1000 holds input back until
// frame 1010.
constexpr int kLockFrames = 10;
// The amount one press on a minus or plus changes a value that runs from 0 to 255.
constexpr int kStep = 16;
constexpr int kMarkerKinds = 10;

// Font chooser layout.
constexpr int kFontsPerPage = 48, kFontRows = 16, kFontColumnW = 200, kFontRowH = 20, kFontHeader = 32;
// Left edges of the header's words and arrows. The last arrow ends at 374 + 16 = 390, inside the
// 400 pixels of two columns, which is the least width fontLayout gives. fontHover uses the same
// numbers, so drawing and hit test move together.
constexpr int kBoldX = 250, kApplyX = 290, kLeftX = 356, kRightX = 374;
enum FontHeader : int32_t { HeaderNone = 0, HeaderBold, HeaderApply, HeaderLeft, HeaderRight };

// The test for rectangles that have no usable defined flag: one with a zero or negative value
// counts as not there.
bool allPositive(const ButtonRect& r) { return r.x1 > 0 && r.y1 > 0 && r.x2 > 0 && r.y2 > 0; }

// A rectangle of data numbers, held far inside the int range; one that lies
// wholly beyond that is on no screen and is left out (held, it would have no
// width or height).
void place(ConfigButtons& t, int n, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    // The limit is 1048576. A rectangle from x 2000000000 to 2000000100 would have both edges held
    // to that number, so it is dropped; one that only partly passes the limit is cut there. The
    // small range also leaves room to add a draw offset in int.
    static constexpr int64_t kFar = 1 << 20;
    if (n < 0 || n >= kConfigButtonCount || x2 <= x1 || y2 <= y1) return;
    auto c = [](int64_t v) { return int32_t(std::clamp(v, -kFar, kFar)); };
    if (c(x2) <= c(x1) || c(y2) <= c(y1)) return;
    ConfigButton& b = t[size_t(n)];
    b.x1 = c(x1);
    b.y1 = c(y1);
    b.x2 = c(x2);
    b.y2 = c(y2);
    // A placed button starts out plain. OpenConfig later changes the kind of sliders that have
    // minus and plus squares, so it must do that after the table is built.
    b.kind = ConfigPlain;
}
// The sums are made in 64 bits, so large positions from the data do not overflow before place
// limits them.
void placeSized(ConfigButtons& t, int n, int64_t x, int64_t y, const DefSize& s) {
    place(t, n, x, y, x + s.w, y + s.h);
}

// The range check comes first, so callers may ask about a neighbour's number without knowing
// whether it is in the table.
bool present(const Engine& e, int b) { return b >= 0 && b < kConfigButtonCount && cs(e).buttons[size_t(b)].kind != 0; }

// The hidden filters that follow filter n take its value too.
template <typename F> void eachFollower(const Engine& e, int n, F f) {
    // For a hidden filter x is -1 and y holds the number of the filter it follows, not a position.
    // Just one level is visited: a filter that follows a follower is not reached from n.
    const auto& filters = def(e).filters;
    for (int m = 0; m < kVoiceFilters; ++m) {
        const VoiceFilterDef& v = filters[size_t(m)];
        if (m != n && v.defined && v.x == -1 && v.y == n) f(m);
    }
}

// --- pictures ---

ScreenPicture loadScreen(Engine& e, const char* name) { return pictureFromImage(e, loadPicture(e, name)); }

void loadPagePictures(Engine& e) {
    ConfigScreenState& s = cs(e);
    for (ScreenPicture* p : {&s.background, &s.lit, &s.hover}) release(e, *p);
    const bool filters = s.page == 1;
    s.background = loadScreen(e, filters ? "sys_pv1" : "sys_cfg1");
    s.lit = loadScreen(e, filters ? "sys_pv2" : "sys_cfg2");
    s.hover = loadScreen(e, filters ? "sys_pv4" : "sys_cfg4");
}

// Covers the font chooser's picture too, so closing the screen leaves none of its pictures behind,
// whichever page was showing.
void releasePictures(Engine& e) {
    ConfigScreenState& s = cs(e);
    for (ScreenPicture* p : {&s.background, &s.lit, &s.hover, &s.knob, &s.sample, &s.fonts.picture}) release(e, *p);
    for (ScreenPicture& p : s.markers) release(e, p);
}

// --- parts and sliders ---

const SliderParts* partsOf(const Engine& e, int b) {
    const ConfigScreenState& s = cs(e);
    const int kind = s.buttons[size_t(b)].kind;
    if (kind == ConfigSliderParts) return &s.parts[0];
    if (kind == ConfigFilterSliderParts) return &s.parts[1];
    return nullptr;
}

// Which part of button b holds the point: -1 none, 0 body, 1 −, 2 +.
int partAt(const Engine& e, int b, int x, int y) {
    // The minus and plus squares are placed from the button's left and top edge by their own
    // offsets, so they can lie outside its rectangle. The body is tested first and wins where they
    // overlap.
    const ConfigButton& r = cs(e).buttons[size_t(b)];
    if (r.kind == ConfigAbsent) return -1;
    if (r.contains(x, y)) return 0;
    if (const SliderParts* p = partsOf(e, b)) {
        auto inside = [&](int dx) { return x >= r.x1 + dx && x < r.x1 + dx + p->size && y >= r.y1 && y < r.y1 + p->size; };
        if (inside(p->minusDx)) return 1;
        if (inside(p->plusDx)) return 2;
    }
    return -1;
}

// With a nonzero volumeKnob the sliders have no knob to allow for, so the pointer's position is
// measured over the full width of the button.
int knobWidth(const Engine& e) { return def(e).volumeKnob != 0 ? 0 : cs(e).knob.width; }

// The sliders whose settings applyVolumes has to carry to the sound: old volumes, voice filters
// and volume bars. The rates 238 and 239 are stored without it.
bool appliesVolumes(int b) { return (b >= 23 && b <= 27) || (b >= 100 && b <= 131) || (b >= 240 && b <= 249); }

// The way by which pointer and step changes reach a slider's setting. It holds the value to 0-255,
// copies a filter's volume to its hidden followers, and applies the volumes last, so that they
// already include the followers.
void setSlider(Engine& e, int b, int value) {
    const int g = sliderSetting(b);
    if (g < 0) return;
    value = std::clamp(value, 0, 255);
    G(e, g) = value;
    if (b >= 100 && b <= 131) eachFollower(e, b - 100, [&](int m) { G(e, st::VoiceFilterVolumes + m) = value; });
    if (appliesVolumes(b)) applyVolumes(e);
    // The window colours take effect at once. The opacity of slider 29 is not applied here:
    // drawSample reads the setting itself for the preview, and CloseConfig applies it to the
    // window.
    if (b >= 84 && b <= 86) applyWindowOpacity(e);
}

// Uses the pointer's x alone, so a drag goes on when the pointer leaves the slider above or below,
// and stops at 0 or 255 beyond its ends.
void sliderFromPointer(Engine& e, int b) {
    const ConfigButton& r = cs(e).buttons[size_t(b)];
    setSlider(e, b, sliderValueAt(r.x1, r.x2, knobWidth(e), e.shell.mouseX));
}

// These are the same numbers for which sliderSetting gives a setting, so pressing a slider's body
// starts a drag. A new slider has to be added in both places.
bool dragsWhileHeld(int b) {
    return b == 29 || (b >= 23 && b <= 27) || b == 71 || b == 81 || (b >= 84 && b <= 86) || (b >= 100 && b <= 131) ||
           (b >= 238 && b <= 249);
}

// --- the test sounds ---

void playTestVoice(Engine& e) {
    // Plays the defined voices in turn, one a press: with three names the order is 0, 1, 2, 0.
    // Without a defined button or names it falls back to the fixed test voice.
    ConfigScreenState& s = cs(e);
    const TestButtonDef& t = def(e).tests[size_t(TestKind::Voice)];
    if (!t.defined || t.names.empty()) {
        playVoice(e, "CV_TEST");
        return;
    }
    // The position is kept between presses, so it is brought back into the list before it is used
    // as an index.
    if (s.testVoice < 0 || s.testVoice >= int(t.names.size())) s.testVoice = 0;
    playVoice(e, t.names[size_t(s.testVoice)]);
    s.testVoice = (s.testVoice + 1) % int(t.names.size());
}

// The first name of the list, or an empty string when there is none. Unlike the voice test, the
// other kinds do not step through their names.
std::string testName(const Engine& e, TestKind k) {
    const TestButtonDef& t = def(e).tests[size_t(k)];
    return t.names.empty() ? std::string() : t.names[0];
}

// k is the button's number less 270 and must match the order in which buildConfigButtons walks
// d.tests.
void runTest(Engine& e, int k) {
    switch (k) {
    case 0: playTestVoice(e); break;
    case 1: playEffect(e, testName(e, TestKind::Effect)); break;
    case 2: playLoopEffect(e, testName(e, TestKind::LoopEffect), 0); break;
    case 3: playSystemSound(e, SoundDecide); break;
    case 4: playBackgroundVoice(e, testName(e, TestKind::BackgroundVoice)); break;
    default: break;
    }
}

// --- the font chooser ---

void fontLayout(Engine& e) {
    // Up to 16 names fit one column, but two columns of width are kept so that the header fits.
    // From 17 names on there are 16 rows and 2 or 3 columns: 20 names give 20 / 16 + 1 = 2, and 48
    // give 4, held to 3. An empty list still gets one row, so the row count can be divided by.
    FontChooserState& f = cs(e).fonts;
    const int n = int(f.names.size());
    f.columns = n < 17 ? 2 : std::min(n / kFontRows + 1, 3);
    f.rows = n < 17 ? std::max(n, 1) : kFontRows;
    f.x = (e.shell.screenWidth - f.columns * kFontColumnW) / 2;
    f.y = (e.shell.screenHeight - (kFontHeader + f.rows * kFontRowH)) / 2;
}

// Rounds up: 48 names make one page and 49 make (49 + 47) / 48 = 2. An empty list counts as one
// page, which keeps the page arithmetic in fontClick from dividing by zero.
int fontPages(const FontChooserState& f) { return std::max(1, (int(f.names.size()) + kFontsPerPage - 1) / kFontsPerPage); }

void drawFontPicture(Engine& e) {
    FontChooserState& f = cs(e).fonts;
    const int w = f.columns * kFontColumnW, h = kFontHeader + f.rows * kFontRowH;
    // The picture is made once for each opening and painted over after that. Its size comes from
    // fontLayout, so the layout must be known before the first drawing.
    if (!f.picture.loaded()) f.picture = blankPicture(e, w, h, 0xD0404040u);
    if (!f.picture.loaded()) return;
    Graphics& g = e.graphics;
    g.fillImage(f.picture.image, 0xD0404040u);
    auto text = [&](const char* utf8, int x, uint32_t colour) {
        drawBitmapText(e, sjisLiteral(utf8), x, 8, f.picture.image, colour, 128);
    };
    text("太字", kBoldX, f.bold ? 0xFF00FF00u : 0xFFD0D0D0u);
    text("適用終了", kApplyX, 0xFFD0D0D0u);
    if (fontPages(f) > 1) {
        text("←", kLeftX, 0xFFD0D0D0u);
        text("→", kRightX, 0xFFD0D0D0u);
    }
    // Names run down a column and then on to the next. With 16 rows, the name 20 places into the
    // page is in column 1, row 4, so its text starts at x 204, y 118. fontHover does the reverse
    // of this sum.
    const int first = f.page * kFontsPerPage;
    const int last = std::min(int(f.names.size()), first + kFontsPerPage);
    for (int i = first; i < last; ++i) {
        const int k = i - first;
        // The hovered colour comes before the selected one, so the chosen name looks merely
        // hovered while the pointer is on it.
        const uint32_t colour = i == f.hovered ? 0xFFFFFF00u : i == f.selected ? 0xFF00FF00u : 0xFFD0D0D0u;
        drawBitmapText(e, f.names[size_t(i)], k / f.rows * kFontColumnW + 4, kFontHeader + k % f.rows * kFontRowH + 6,
                       f.picture.image, colour, kFontColumnW);
    }
    // The text was drawn into the pixel image; the drawable form has to be made again before the
    // change can be seen.
    remakeGraphic(e, f.picture);
}

void openFontChooser(Engine& e) {
    FontChooserState& f = cs(e).fonts;
    const SettingsStore& s = e.settings;
    f.open = true;
    f.names = installedJapaneseFaces();
    f.page = 0;
    f.hovered = -1;
    f.hoveredHeader = HeaderNone;
    // The bold switch works on the chooser's own copy until applyFont writes it to the settings.
    // The saved values are what closeFontChooser puts back.
    f.bold = f.savedBold = s.fontBold;
    f.savedAdjust = s.fontAdjust;
    f.savedYAdjust = s.fontYAdjust;
    // A face that is not in the list gives -1: nothing is marked, and applying without a choice
    // leaves the face as it was.
    const auto it = std::find(f.names.begin(), f.names.end(), s.fontFace);
    f.selected = it == f.names.end() ? -1 : int(it - f.names.begin());
    if (f.selected >= 0) f.page = f.selected / kFontsPerPage;
    fontLayout(e);
    // A picture from an earlier opening could have another size, and drawFontPicture reuses one
    // that is loaded, so it is released first.
    release(e, f.picture);
    drawFontPicture(e);
}

// restore is true when the chooser is left without applying. The face needs no restoring, since
// applyFont is the one place here that changes it.
void closeFontChooser(Engine& e, bool restore) {
    FontChooserState& f = cs(e).fonts;
    if (restore) {
        e.settings.fontBold = f.savedBold;
        e.settings.fontAdjust = f.savedAdjust;
        e.settings.fontYAdjust = f.savedYAdjust;
    }
    f.open = false;
    release(e, f.picture);
}

// The frame shown while the atlas is made: the screen with a note over it.
void showFontProgress(Engine& e) {
    // Draws and flips a whole frame of its own, because applyFont goes straight on to building the
    // glyphs and no ordinary frame is shown in between.
    composeFrame(e);
    const int w = 240, h = 40, x = e.shell.drawOffsetX + (e.shell.screenWidth - w) / 2,
              y = e.shell.drawOffsetY + (e.shell.screenHeight - h) / 2;
    ScreenPicture note = blankPicture(e, w, h, 0xE0202020u);
    drawBitmapText(e, sjisLiteral("フォントを作成しています"), 16, 12, note.image, 0xFFFFFFFFu, w);
    remakeGraphic(e, note);
    e.graphics.setBlendMode(BlendMode::Alpha, 255);
    drawPicture(e, note, x, y);
    release(e, note);
    modalFlip(e);
}

void applyFont(Engine& e) {
    FontChooserState& f = cs(e).fonts;
    SettingsStore& s = e.settings;
    // The selection can be -1, in which case only the bold setting is taken over. These changes
    // live in e.settings, outside the copy of e.vars.g that cancelling puts back, so a font once
    // applied stays when the screen is cancelled.
    if (f.selected >= 0 && f.selected < int(f.names.size())) {
        s.fontFace = f.names[size_t(f.selected)];
        s.fontName = s.fontFace;
    }
    s.fontBold = f.bold;
    const GlyphStyle want = currentGlyphStyle(e);
    const GlyphStyle& have = e.glyphs.style;
    // The glyphs are made anew just when the style they were built with differs from the one now
    // wanted; applying an unchanged choice merely closes the chooser.
    if (want.faceName != have.faceName || want.bold != have.bold || want.size != have.size ||
        want.yAdjust != have.yAdjust) {
        showFontProgress(e);
        buildGlyphAtlas(e);
        buildHiraganaImages(e, 2);
        resetMessageTextItems(e);
        applyWindowOpacity(e);
        ++cs(e).fontRebuilds;
    }
    closeFontChooser(e, false);
}

void fontHover(Engine& e) {
    FontChooserState& f = cs(e).fonts;
    // Positions are made relative to the chooser's corner. The draw offset is left out here, as it
    // is for the buttons, and is added when drawing.
    const int x = e.shell.mouseX - f.x, y = e.shell.mouseY - f.y;
    int hovered = -1, header = HeaderNone;
    if (y >= 0 && y < kFontHeader) {
        if (x >= kBoldX && x < kBoldX + 32) header = HeaderBold;
        else if (x >= kApplyX && x < kApplyX + 64) header = HeaderApply;
        else if (fontPages(f) > 1 && x >= kLeftX && x < kLeftX + 16) header = HeaderLeft;
        else if (fontPages(f) > 1 && x >= kRightX && x < kRightX + 16) header = HeaderRight;
    } else if (y >= kFontHeader && x >= 0 && x < f.columns * kFontColumnW) {
        const int row = (y - kFontHeader) / kFontRowH, column = x / kFontColumnW;
        // The reverse of the layout in drawFontPicture: with 16 rows, a point at x 210, y 117 is
        // in column 1, row 4, which is name 20 of the first page. Cells past the last name give no
        // hit.
        const int i = f.page * kFontsPerPage + column * f.rows + row;
        if (row < f.rows && column * f.rows + row < kFontsPerPage && i < int(f.names.size())) hovered = i;
    }
    // Repainting and remaking the picture is left for a real change, since this runs on hovering,
    // when the pointer is often still over the same name.
    if (hovered != f.hovered || header != f.hoveredHeader) {
        f.hovered = hovered;
        f.hoveredHeader = header;
        drawFontPicture(e);
    }
}

void fontClick(Engine& e, int bits) {
    FontChooserState& f = cs(e).fonts;
    if (bits & ButtonRight) {
        closeFontChooser(e, true);
        return;
    }
    if (!(bits & ButtonLeft)) return;
    // Brings the hit up to date with the pointer, so the click acts on what is under it now.
    fontHover(e);
    const int pages = fontPages(f);
    switch (f.hoveredHeader) {
    case HeaderBold: f.bold = f.bold ? 0 : 1; break;
    // Returns without the drawing below: applyFont has released the picture, and drawFontPicture
    // would make a new one for a closed chooser.
    case HeaderApply: applyFont(e); return;
    // Pages wrap round: from page 0 of 2, left gives (0 + 2 - 1) % 2 = 1. Adding pages first keeps
    // the number from going negative.
    case HeaderLeft: f.page = (f.page + pages - 1) % pages; break;
    case HeaderRight: f.page = (f.page + 1) % pages; break;
    default:
        if (f.hovered >= 0) f.selected = f.hovered;
        break;
    }
    drawFontPicture(e);
}

// --- drawing ---

struct Drawer {
    // The lit and hover pictures are full-screen pictures with each button at its own place, so a
    // rectangle serves both as the source in the picture and, with the draw offset added, as the
    // target. A given width shortens it from the right, which the strip sliders use.
    Engine& e;
    int ox, oy;
    void rect(const ConfigButton& r, int graphic, int width = -1) const {
        const int w = width < 0 ? r.x2 - r.x1 : width;
        if (graphic >= 0 && w > 0) e.graphics.drawRect(ox + r.x1, oy + r.y1, r.x1, r.y1, w, r.y2 - r.y1, graphic, true);
    }
    void lit(int b) const {
        if (present(e, b)) rect(cs(e).buttons[size_t(b)], cs(e).lit.graphic);
    }
    // The lit button of a group: first + value, when the value is inside it.
    void choice(int first, int count, int value) const {
        // A value outside the group lights nothing. The 255 that button 275 stores as text speed
        // is such a value where the speeds are a short list.
        if (value >= 0 && value < count) lit(first + value);
    }
    // The number must be one that sliderSetting knows, since its result is used as an index
    // unchecked. A positive volumeKnob lights the slider from the left in steps of that many
    // pixels; otherwise the knob picture is drawn at the value's place.
    void slider(int b) const {
        if (!present(e, b)) return;
        const ConfigButton& r = cs(e).buttons[size_t(b)];
        const int value = std::clamp(Gv(e, sliderSetting(b)), 0, 255);
        const int step = def(e).volumeKnob;
        if (step > 0) {
            rect(r, cs(e).lit.graphic, sliderLitWidth(r.x1, r.x2, step, value));
        } else if (cs(e).knob.loaded()) {
            drawPicture(e, cs(e).knob, ox + sliderKnobX(r.x1, r.x2, cs(e).knob.width, value), oy + r.y1);
        }
    }
};

void drawHovered(Engine& e, const Drawer& d) {
    ConfigScreenState& s = cs(e);
    if (s.hovered <= 0) return;
    // hovered is the button's number plus one, so that 0 can mean none even though button 0
    // exists.
    const int b = s.hovered - 1;
    const ConfigButton& r = s.buttons[size_t(b)];
    // The button's own marker comes first, then the page's hover picture, and without either the
    // lit picture at half strength. The last case must set the blend back to full, or what is
    // drawn next would be half transparent too.
    const HoverMarker& m = def(e).hoverMarkers[size_t(b)];
    if (m.kind >= 1 && m.kind <= kMarkerKinds && s.markers[size_t(m.kind - 1)].loaded()) {
        drawPicture(e, s.markers[size_t(m.kind - 1)], d.ox + r.x1 + m.offset.dx, d.oy + r.y1 + m.offset.dy);
        return;
    }
    if (s.hover.loaded()) {
        d.rect(r, s.hover.graphic);
        return;
    }
    e.graphics.setBlendMode(BlendMode::Alpha, 128);
    d.rect(r, s.lit.graphic);
    e.graphics.setBlendMode(BlendMode::Alpha, 255);
}

void drawFilters(Engine& e, const Drawer& d) {
    const SystemDefinition& sd = def(e);
    const int bitsSet = Gv(e, st::VoiceFilterSwitches);
    for (int n = 0; n < kVoiceFilters; ++n) {
        d.slider(100 + n);
        // Filter n has button 164 + 2n and perhaps 165 + 2n. With both, one of them is lit: for n
        // = 3 and a set bit that is 171 when filterReverse is off. A single button is lit or left
        // dark instead.
        const bool set = ((bitsSet >> n) & 1) != 0;
        const bool shown = sd.filterReverse ? !set : set;
        if (present(e, 165 + 2 * n)) d.lit(164 + 2 * n + (shown ? 1 : 0));
        else if (shown) d.lit(164 + 2 * n);
    }
}

void drawSample(Engine& e, const Drawer& d) {
    if (!present(e, 82)) return;
    const ConfigButton& r = cs(e).buttons[82];
    Graphics& g = e.graphics;
    const int alpha = std::clamp(Gv(e, st::WindowOpacity), 0, 255);
    // Type 1 previews the opacity with the lit picture alone. Otherwise the real message window,
    // cut to the button's size, is drawn over the sample picture, so the sample shows through it
    // as the opacity falls.
    if (def(e).windowSampleType == 1) {
        g.setBlendMode(BlendMode::Alpha, alpha);
        d.rect(r, cs(e).lit.graphic);
        g.setBlendMode(BlendMode::Alpha, 255);
        return;
    }
    if (cs(e).sample.loaded()) drawPicture(e, cs(e).sample, d.ox + r.x1, d.oy + r.y1);
    const WindowPicture& w = e.message.window;
    if (w.graphic >= 0) {
        g.setBlendMode(BlendMode::Alpha, alpha);
        g.drawRect(d.ox + r.x1, d.oy + r.y1, 0, 0, std::min(w.width, r.x2 - r.x1), std::min(w.height, r.y2 - r.y1),
                   w.graphic, true);
        g.setBlendMode(BlendMode::Alpha, 255);
    }
    g.drawBox(d.ox + r.x1, d.oy + r.y1, d.ox + r.x2, d.oy + r.y2, 0xFFFFFF, false);
}

void drawMainPage(Engine& e, const Drawer& d) {
    const SystemDefinition& sd = def(e);
    d.choice(0, 3, currentScreenMode(e));
    d.choice(3, 2, Gv(e, 61));
    d.choice(5, 2, Gv(e, st::ShortenEffects));
    d.choice(7, 2, Gv(e, 63));
    d.choice(9, 2, Gv(e, st::SmallPictureCache));
    d.choice(11, 3, Gv(e, st::SkipRule));
    d.choice(14, 5, Gv(e, st::RightClickAction));
    d.choice(228, 2, Gv(e, st::PointerJumps));
    d.choice(231, 2, Gv(e, 82));
    d.choice(233, 4, Gv(e, st::AnimKind));
    // A set mute bit lights the first button of the pair and a clear bit the second. Where a bar
    // has a single button, the second is not present and lit skips it, so the button goes dark
    // when the bar is not muted.
    for (int i = 0; i < kVolumeBars; ++i) {
        if ((Gv(e, st::MuteBits) >> i) & 1) d.lit(250 + 2 * i);
        else d.lit(251 + 2 * i);
    }
    // The configuration decides which value of these switches, 0 or 1, is shown lit. It affects
    // the display alone; a click swaps the value either way.
    const int litWhen = e.config.configScreenOption;
    for (int i = 0; i < 4; ++i)
        if (Gv(e, st::MuteMusicStream + i) == litWhen) d.lit(19 + i);
    if (Gv(e, st::MuteAll) == litWhen) d.lit(230);
    if (Gv(e, 68) != 0) d.lit(31);
    for (int i = 0; i < 16; ++i) {
        // Without filterReverse a clear bit lights its button, so a stored value of 0 shows all
        // the buttons of this row that are present as lit.
        const bool set = ((Gv(e, 70) >> i) & 1) != 0;
        if (sd.filterReverse ? set : !set) d.lit(32 + i);
    }
    if (Gv(e, st::SuppressSecondVoicePack) == 0) d.lit(72);
    for (int g = 0; g < 4; ++g) d.choice(48 + 4 * g, 4, Gv(e, st::StartValueAddresses + g));
    d.choice(73, 2, Gv(e, st::ReadColour));
    d.choice(75, 2, Gv(e, st::SkipAfterChoice));
    d.choice(77, 2, Gv(e, 56));
    d.choice(79, 2, Gv(e, st::SoundWhenInactive));
    if (Gv(e, st::WindowColourOn) != 0) d.lit(83);
    d.slider(238);
    d.slider(239);
    if (newLayout(e))
        for (int i = 0; i < kVolumeBars; ++i) d.slider(240 + i);
    else
        for (int b = 23; b <= 27; ++b) d.slider(b);
    d.slider(29);
    // A game that lists its speeds gets buttons and stores the position in the list; without a
    // list the setting is a slider value from 0 to 255. The text speed below works the same way.
    if (sd.autoSpeed.count > 0) d.choice(95, sd.autoSpeed.count, Gv(e, st::AutoSpeed));
    else d.slider(71);
    if (sd.textSpeed.count > 0) d.choice(90, sd.textSpeed.count, Gv(e, st::TextSpeed));
    else d.slider(81);
    for (int b = 84; b <= 86; ++b) d.slider(b);
    drawSample(e, d);
}

// --- closing's shared steps ---

void mirrorOptions(Engine& e, bool intoSettings) {
    // Carries up to four script variables into the settings on opening and back on closing. An
    // address of 0 means the slot is not used. The values are held to 0-3 on the way in, because
    // each slot has four buttons.
    for (int g = 0; g < 4; ++g) {
        const uint16_t address = e.config.gameOptionVars[size_t(g)];
        if (address == 0) continue;
        if (intoSettings) G(e, st::StartValueAddresses + g) = std::clamp(readVar(e, address), 0, 3);
        else writeVar(e, address, Gv(e, st::StartValueAddresses + g));
    }
}

// The shift is done unsigned so that bit 31, which the last of 32 filters needs, can be made
// without overflowing a signed number.
void toggleBit(int32_t& v, int bit) { v ^= int32_t(1u << bit); }

void filterSwitch(Engine& e, int b) {
    // With two buttons the even one clears the bit and the odd one sets it, however often it is
    // pressed; a button on its own swaps it. Button 171 gives n = (171 - 164) / 2 = 3 and sets bit
    // 3.
    const int n = (b - 164) / 2;
    int32_t& bits = G(e, st::VoiceFilterSwitches);
    if (present(e, 164 + 2 * n) && present(e, 165 + 2 * n)) {
        if ((b - 164) % 2 == 0) bits &= ~int32_t(1u << n);
        else bits |= int32_t(1u << n);
    } else {
        toggleBit(bits, n);
    }
    // The bit is read back after the change, so the hidden followers end up equal to filter n
    // instead of being swapped one by one.
    const bool on = ((bits >> n) & 1) != 0;
    eachFollower(e, n, [&](int m) {
        if (on) bits |= int32_t(1u << m);
        else bits &= ~int32_t(1u << m);
    });
}

void muteSwitch(Engine& e, int b) {
    // The pair works the other way round from the filters: the first button sets the bit and the
    // second clears it. The volumes are applied afterwards so that the change is heard at once.
    const int i = (b - 250) / 2;
    int32_t& bits = G(e, st::MuteBits);
    if (present(e, 250 + 2 * i) && present(e, 251 + 2 * i)) {
        if ((b - 250) % 2 == 0) bits |= int32_t(1u << i);
        else bits &= ~int32_t(1u << i);
    } else {
        toggleBit(bits, i);
    }
    applyVolumes(e);
}

bool clickSound(int b) {
    // Left silent are the test voice 28, the closing buttons 64 and 65, for which CloseConfig
    // plays its own sound, and the numbers 87-163 and from 270 on, among them the tests, filter
    // sliders and volume steps.
    return (b < 87 && b != 28 && b != 64 && b != 65) || (b >= 164 && b <= 227) || (b >= 228 && b <= 269);
}

void act(Engine& e, int b, int part) {
    ConfigScreenState& s = cs(e);
    // Sliders are taken out first, so their numbers never reach the chain below, even those that
    // lie inside one of its ranges. A press on minus or plus makes one step; a press on the body
    // jumps to the pointer and starts a drag.
    if (sliderSetting(b) >= 0) {
        if (part != 0) {
            setSlider(e, b, sliderStepped(Gv(e, sliderSetting(b)), part));
        } else {
            sliderFromPointer(e, b);
            if (dragsWhileHeld(b)) s.dragging = b;
        }
        return;
    }
    if (b >= 0 && b <= 2) {
        SwitchScreenMode(e, b);
        // ConfigHover and ConfigClick ignore the pointer until this frame, which keeps it from
        // hitting a button while the mode changes.
        s.inputLock = int32_t(e.shell.frameCounter) + kLockFrames;
    } else if (b >= 3 && b <= 18) {
        // The table gives the first button of each button's group, and the distance from it is the
        // value stored. Button 13 belongs to the group at 11, so it writes 13 - 11 = 2 to setting
        // 65; button 16 writes 2 to setting 66.
        static constexpr int first[] = {3, 3, 5, 5, 7, 7, 9, 9, 11, 11, 11, 14, 14, 14, 14, 14};
        const int f = first[b - 3];
        const int setting = 61 + (f == 3 ? 0 : f == 5 ? 1 : f == 7 ? 2 : f == 9 ? 3 : f == 11 ? 4 : 5);
        G(e, setting) = b - f;
    } else if (b >= 19 && b <= 22) {
        G(e, st::MuteMusicStream + b - 19) = Gv(e, st::MuteMusicStream + b - 19) ? 0 : 1;
        applyVolumes(e);
    } else if (b == 28) {
        playTestVoice(e);
    } else if (b == 30) {
        openFontChooser(e);
    } else if (b == 31) {
        G(e, 68) = Gv(e, 68) ? 0 : 1;
    } else if (b >= 32 && b <= 47) {
        toggleBit(G(e, 70), b - 32);
    } else if (b >= 48 && b <= 63) {
        // Four groups of four buttons: button 54 sets the second group's value, (54 - 48) / 4 = 1,
        // to 6 % 4 = 2.
        G(e, st::StartValueAddresses + (b - 48) / 4) = (b - 48) % 4;
    } else if (b == 64 || b == 65) {
        CloseConfig(e, b == 65);
    } else if (b == 66) {
        ResetConfigDefaults(e);
    } else if (b == 67 || b == 68) {
        // The settings are accepted and this overlay is given up before the next screen opens. In
        // the other order CloseConfig would clear the overlay that had just been set.
        CloseConfig(e, false);
        OpenConfirm(e, b == 67 ? ConfirmCode::ReturnToTitle : ConfirmCode::Quit);
    } else if (b == 69 || b == 70) {
        CloseConfig(e, false);
        OpenSaveScreen(e, b == 69 ? 1 : 0, false);
    } else if (b == 72) {
        G(e, st::SuppressSecondVoicePack) = Gv(e, st::SuppressSecondVoicePack) ? 0 : 1;
    } else if (b >= 73 && b <= 80) {
        // Four pairs whose settings lie side by side from ReadColour on, so their order must not
        // change: button 78 writes 1 to the third of them.
        G(e, st::ReadColour + (b - 73) / 2) = (b - 73) % 2;
    } else if (b == 83) {
        G(e, st::WindowColourOn) = Gv(e, st::WindowColourOn) ? 0 : 1;
        applyWindowOpacity(e);
    } else if (b == 87) {
        playEffect(e, "SE_TEST");
    } else if (b == 88) {
        playLoopEffect(e, "LPSE_TEST", 0);
    } else if (b == 89) {
        s.page = s.page == 0 ? 1 : 0;
        loadPagePictures(e);
    } else if (b >= 90 && b <= 94) {
        G(e, st::TextSpeed) = b - 90;
    } else if (b >= 95 && b <= 99) {
        G(e, st::AutoSpeed) = b - 95;
    } else if (b >= 132 && b <= 163) {
        const VoiceFilterDef& f = def(e).filters[size_t(b - 132)];
        if (!f.name.empty()) playVoice(e, f.name + "_TEST");
    } else if (b >= 164 && b <= 227) {
        filterSwitch(e, b);
    } else if (b == 228 || b == 229) {
        G(e, st::PointerJumps) = b - 228;
    } else if (b == 230) {
        G(e, st::MuteAll) = Gv(e, st::MuteAll) ? 0 : 1;
        applyVolumes(e);
    } else if (b == 231 || b == 232) {
        G(e, 82) = b - 231;
    } else if (b >= 233 && b <= 236) {
        G(e, st::AnimKind) = b - 233;
    } else if (b == 237) {
        G(e, st::WindowOpacity) = 0;
    } else if (b >= 250 && b <= 269) {
        muteSwitch(e, b);
    } else if (b >= 270 && b <= 274) {
        runTest(e, b - 270);
    } else if (b == 275) {
        // Sets five settings at one press. A text speed of 255 is stored even where the speeds are
        // a list; textSpeedInUse then takes it as the speed itself.
        G(e, st::WindowColourOn) = 1;
        G(e, st::ShortenEffects) = 1;
        G(e, st::SkipAfterChoice) = 1;
        G(e, st::SkipRule) = 1;
        G(e, st::TextSpeed) = 255;
        applyWindowOpacity(e);
    } else if (b >= 280 && b <= 299) {
        // 280-289 raise and 290-299 lower the same ten bars: 283 and 293 both work on bar 3. The
        // bars stop at 0 and 255.
        const int i = (b - 280) % 10;
        int32_t& v = G(e, st::VolumeBars + i);
        v = b < 290 ? std::min(v + kStep, 255) : std::max(v - kStep, 0);
        applyVolumes(e);
    }
}

} // namespace

// --- arithmetic ---

int sliderValueAt(int x1, int x2, int knob, int x) {
    // Measures from the knob's centre, so the first and last half knob give 0 and 255. For a
    // slider from 100 to 300 with a knob of 20, x 200 gives (200 - 100 - 10) * 255 / 180 = 127.
    const int64_t half = knob / 2;
    if (x < x1 + half) return 0;
    if (x >= x2 - half) return 255;
    const int64_t room = int64_t(x2) - x1 - knob;
    // An odd knob as wide as the slider can get past both tests above with no room left; this
    // prevents a division by zero.
    if (room <= 0) return 0;
    return int(std::clamp<int64_t>((int64_t(x) - x1 - half) * 255 / room, 0, 255));
}

int sliderLitWidth(int x1, int x2, int step, int value) {
    if (step <= 0 || value <= 0) return 0;
    const int64_t width = std::max<int64_t>(int64_t(x2) - x1, 0);
    // Rounds down to whole steps: 200 pixels wide with step 10, value 100 covers 100 * 200 / 256 =
    // 78 pixels and lights 70. A value above 0 lights at least one pixel, so it can be told from
    // 0.
    const int64_t lit = int64_t(step) * (int64_t(value) * width / 256 / step);
    return int(std::clamp<int64_t>(lit, 1, width > 0 ? width : 1));
}

int sliderKnobX(int x1, int x2, int knob, int value) {
    // Gives the knob's left edge. From 100 to 300 with a knob of 20, value 128 puts it at 100 +
    // 128 * 180 / 256 = 190. Dividing by 256 leaves value 255 at 279, one pixel short of the end.
    // A knob wider than the slider stays at the left edge.
    const int64_t room = std::max<int64_t>(int64_t(x2) - x1 - knob, 0);
    return int(x1 + int64_t(std::clamp(value, 0, 255)) * room / 256);
}

int sliderStepped(int value, int part) {
    // The ends hold: minus from 10 gives 0 and plus from 250 gives 255. Part 0, the body, leaves
    // the value as it is.
    if (part == 1) return std::max(value - kStep, 0);
    if (part == 2) return std::min(value + kStep, 255);
    return value;
}

// The single list of which buttons are sliders and what they set; -1 marks the rest. act relies on
// it to tell sliders from other buttons, and the ranges rely on their settings being numbered in
// the same order.
int sliderSetting(int b) {
    if (b >= 23 && b <= 27) return st::MasterVolume + b - 23;
    if (b >= 100 && b <= 131) return st::VoiceFilterVolumes + b - 100;
    if (b >= 240 && b <= 249) return st::VolumeBars + b - 240;
    switch (b) {
    case 29: return st::WindowOpacity;
    case 71: return st::AutoSpeed;
    case 81: return st::TextSpeed;
    case 84: return st::WindowRed;
    case 85: return st::WindowGreen;
    case 86: return st::WindowBlue;
    case 238: return st::VoiceRate;
    case 239: return st::VoiceRateH;
    default: return -1;
    }
}

ConfigButtons buildConfigButtons(const GameConfig& c, const SystemDefinition& d) {
    ConfigButtons t{};
    for (int n = 0; n < kButtonCount; ++n) {
        const ButtonRect& r = c.buttons[size_t(n)];
        // 73-81 have no defined flag of their own: all four values count.
        const bool there = r.defined || (n >= 73 && n <= 81 && allPositive(r));
        if (there) place(t, n, r.x1, r.y1, r.x2, r.y2);
    }
    // The count comes from the definition and is held to the size of the choices array before it
    // is used as a limit.
    for (int j = 0; j < std::clamp(d.textSpeed.count, 0, kMaxSpeedChoices); ++j)
        placeSized(t, 90 + j, d.textSpeed.choices[size_t(j)].x, d.textSpeed.choices[size_t(j)].y, d.textSpeed.size);
    for (int j = 0; j < std::clamp(d.autoSpeed.count, 0, kMaxSpeedChoices); ++j)
        placeSized(t, 95 + j, d.autoSpeed.choices[size_t(j)].x, d.autoSpeed.choices[size_t(j)].y, d.autoSpeed.size);
    // An x1 of 0 means there is no separate filter page. ConfigHover and ConfigDraw use the same
    // test, and the filters then belong to the main page.
    if (d.filterPage.x1 != 0) place(t, 89, d.filterPage.x1, d.filterPage.y1, d.filterPage.x2, d.filterPage.y2);
    for (int n = 0; n < kVoiceFilters; ++n) {
        const VoiceFilterDef& f = d.filters[size_t(n)];
        // A hidden filter gets no buttons; its volume and switch change through the filter it
        // follows.
        if (!f.defined || f.x == -1) continue;
        const int64_t x = f.x, y = f.y;
        placeSized(t, 100 + n, x + d.filterVolume.offset.dx, y + d.filterVolume.offset.dy, d.filterVolume.size);
        placeSized(t, 132 + n, x + d.filterTest.offset.dx, y + d.filterTest.offset.dy, d.filterTest.size);
        const auto& fb = d.filterButton;
        placeSized(t, 164 + 2 * n, x + fb.first.dx, y + fb.first.dy, fb.size);
        // Two equal offsets mean one button that swaps the filter. The missing second button is
        // what filterSwitch and drawFilters look for.
        if (!(fb.first == fb.second)) placeSized(t, 165 + 2 * n, x + fb.second.dx, y + fb.second.dy, fb.size);
    }
    if (c.configLayout == 0) return t;
    // The new layout's volumes and mutes are its bars: the old layout's
    // volume sliders and mute buttons are not part of it.
    for (int n : {19, 20, 21, 22, 23, 24, 25, 26, 27, 230}) t[size_t(n)] = {};
    for (int i = 0; i < kVolumeBars; ++i) {
        const VolumeBarDef& b = d.bars[size_t(i)];
        if (!b.defined) continue;
        placeSized(t, 240 + i, b.x, b.y, d.volumeBarSize);
        placeSized(t, 280 + i, int64_t(b.x) + d.plusOffset.dx, int64_t(b.y) + d.plusOffset.dy, d.volumeButtonSize);
        placeSized(t, 290 + i, int64_t(b.x) + d.minusOffset.dx, int64_t(b.y) + d.minusOffset.dy, d.volumeButtonSize);
        // A width given with the bar means a pair of buttons, each with its own place, that set
        // and clear the mute. With no width there is a single button of the common size, which
        // muteSwitch treats as a swap.
        if (b.muteW != 0) {
            place(t, 250 + 2 * i, b.muteX, b.muteY, int64_t(b.muteX) + b.muteW, int64_t(b.muteY) + b.muteH);
            place(t, 251 + 2 * i, b.secondX, b.secondY, int64_t(b.secondX) + b.muteW, int64_t(b.secondY) + b.muteH);
        } else {
            placeSized(t, 250 + 2 * i, b.muteX, b.muteY, d.muteSize);
        }
    }
    for (int k = 0; k < kTestKinds; ++k) {
        const TestButtonDef& b = d.tests[size_t(k)];
        if (b.defined) placeSized(t, 270 + k, b.x, b.y, d.testSize);
    }
    return t;
}

// Brings the settings into the ranges that the buttons and sliders can show. It says nothing to
// the sound or the window, so a caller that changes values has to apply them itself.
void clampSettings(std::array<int32_t, 100>& g) {
    auto hold = [&](int n, int lo, int hi) { g[size_t(n)] = std::clamp(g[size_t(n)], lo, hi); };
    for (int n = st::VoiceFilterVolumes; n < st::VoiceFilterVolumes + kVoiceFilters; ++n) hold(n, 0, 255);
    for (int n : {st::VoiceRate, st::VoiceRateH, st::WindowBlue, st::WindowGreen, st::WindowRed, st::TextSpeed,
                  st::WindowOpacity, st::AutoSpeed})
        hold(n, 0, 255);
    for (int n = st::VolumeBars; n < st::VolumeBars + kVolumeBars; ++n) hold(n, 0, 255);
    for (int n = st::MasterVolume; n <= st::BackgroundVoiceVolume; ++n) hold(n, 0, 255);
    for (int n : {49, 53, 54, 55, 56, 57, 59, 60, 61, 62, 63, 64, 68, 82, 95, 96, 97, 98}) hold(n, 0, 1);
    hold(st::AnimKind, 0, 3);
    hold(st::SkipRule, 0, 2);
    hold(st::RightClickAction, 0, 4);
    for (int n = st::StartValueAddresses; n < st::StartValueAddresses + 4; ++n) hold(n, 0, 3);
    // One bit for each of the sixteen buttons 32-47; higher bits have no button and are dropped.
    g[70] &= 0xFFFF;
    g[size_t(st::MuteBits)] &= (1 << kVolumeBars) - 1;
}

int textSpeedInUse(const Engine& e) {
    // With a list, the setting is a position and the speed comes from the choice: position 2 gives
    // the third choice's value. A position outside the list is used as the speed directly.
    const SpeedChoices& c = def(e).textSpeed;
    const int v = Gv(e, st::TextSpeed);
    if (c.count > 0) {
        // The preset stores 255 itself, which names no choice.
        if (v >= 0 && v < std::min(c.count, kMaxSpeedChoices)) return std::clamp(c.choices[size_t(v)].value, 0, 255);
        return std::clamp(v, 0, 255);
    }
    const auto& b = e.config.buttons;
    // Without a slider the two buttons of G61 choose between 255 and 180;
    // a game with neither types at the stored speed.
    if (!allPositive(b[81]) && (b[3].defined || b[4].defined)) return Gv(e, 61) == 1 ? 255 : 180;
    return std::clamp(v, 0, 255);
}

bool voiceContinuesAfterClick(Engine& e) { return Gv(e, 63) != 0; }
bool wheelOpensBacklogScreen(Engine& e) { return e.vars.g[setting::WheelOpensList] != 0; }

// --- the screen ---

void OpenConfig(Engine& e, bool fromWindowMenu) {
    GameModeState& gm = e.game;
    ConfigScreenState& s = cs(e);
    // Opening is refused while a full-screen animation runs or another overlay is up. A hidden
    // overlay is ended instead, so the screen can open over it.
    if (fullScreenAnimationRunning(e)) return;
    if (gm.overlay != OverlayNone && gm.overlay != OverlayHidden) return;
    if (gm.overlay == OverlayHidden) gm.overlay = OverlayNone;
    UpdateMenuState(e, 3);
    if (!fromWindowMenu) setTransitionEffect(e, 1);
    playSystemSound(e, SoundOpen);
    s.fromWindowMenu = fromWindowMenu;
    s.page = 0;
    s.hovered = s.hoveredPart = 0;
    s.dragging = -1;
    s.inputLock = 0;
    s.fonts.open = false;
    loadPagePictures(e);
    s.knob = loadScreen(e, "sys_cfg3");
    s.sample = loadScreen(e, "sys_cfg_sample");
    // Loads just the marker pictures that some button names; kind 3 is the third slot and the
    // picture CFG_OM3. drawHovered checks that a slot is loaded before using it.
    for (int k = 0; k < kConfigMarkers; ++k) {
        bool used = false;
        for (const HoverMarker& m : def(e).hoverMarkers) used = used || m.kind == k + 1;
        if (used) s.markers[size_t(k)] = loadScreen(e, ("CFG_OM" + std::to_string(k + 1)).c_str());
    }
    // The script's option variables are read in before the copy below is taken, so that cancelling
    // gives them back the values they had on opening.
    mirrorOptions(e, true);
    s.cancelCopy = e.vars.g;
    s.cancelScreenMode = currentScreenMode(e);
    s.savedBackgroundVoice = e.sound.currentBgVoice;
    s.buttons = buildConfigButtons(e.config, def(e));
    const auto& pm = e.config.configPlusMinus;
    s.parts[0] = {pm[0], pm[1], pm[2]};
    s.parts[1] = {pm[3], pm[4], pm[5]};
    // Marks the sliders that have minus and plus squares. This needs the finished table, because
    // placing a button makes it plain, and it skips absent buttons so that they stay absent.
    for (int b : kSliderButtons)
        if (s.parts[0].present() && s.buttons[size_t(b)].kind != 0) s.buttons[size_t(b)].kind = ConfigSliderParts;
    for (int b = 100; b <= 131; ++b)
        if (s.parts[1].present() && s.buttons[size_t(b)].kind != 0) s.buttons[size_t(b)].kind = ConfigFilterSliderParts;
    gm.overlay = OverlayConfig;
}

void CloseConfig(Engine& e, bool cancel) {
    ConfigScreenState& s = cs(e);
    if (!open(e)) return;
    // An open chooser is left as if not applied, whichever way the screen closes, and before its
    // picture is released with the others.
    if (s.fonts.open) closeFontChooser(e, true);
    releasePictures(e);
    e.game.overlay = OverlayNone;
    UpdateMenuState(e, 0);
    SettingsStore& store = e.settings;
    if (cancel) {
        playSystemSound(e, SoundCancel);
        // The whole settings array goes back, not merely what was clicked. It must happen before
        // the volumes are applied and before the shared steps below, which read their values from
        // it.
        e.vars.g = s.cancelCopy;
        SwitchScreenMode(e, s.cancelScreenMode);
        applyVolumes(e);
    } else {
        playSystemSound(e, SoundAccepted);
        store.storeGameDword("CFG_SCR", currentScreenMode(e));
        store.movieType = std::clamp(Gv(e, st::AnimKind), int(MovieTypePictures), int(MovieTypeFile));
        store.storeGameDword("MOVIE_TYPE", Gv(e, st::AnimKind));
    }
    // From here on both ways of closing do the same, with the values that are now current: the
    // accepted ones or the restored ones.
    store.soundGlobal = Gv(e, st::SoundWhenInactive) != 0 ? 1 : 0;
    store.storeGameDword("SOUND_GLOBAL", Gv(e, st::SoundWhenInactive));
    mirrorOptions(e, false);
    // The tests may have replaced the background voice and the loop effect, so the voice
    // remembered on opening and the current loop are started again, and a voice still sounding is
    // stopped.
    playBackgroundVoice(e, s.savedBackgroundVoice);
    playLoopEffect(e, e.sound.currentLoopName, 0);
    applyWindowOpacity(e);
    stopVoice(e);
    s.hovered = s.hoveredPart = 0;
    s.dragging = -1;
    // Last, so that what is written includes the settings and script variables put in place above.
    RewriteGlobalData(e);
}

void ResetConfigDefaults(Engine& e) {
    // Works on the live settings and leaves the copy taken on opening alone, so cancelling still
    // undoes the reset. The screen mode and the font are not touched.
    const GameConfig& c = e.config;
    const SystemDefinition& d = def(e);
    auto& g = e.vars.g;
    g[66] = c.defaults[1];
    g[63] = c.defaults[2];
    g[54] = c.defaults[3];
    g[55] = c.defaults[4];
    g[56] = c.defaults[5];
    g[57] = c.defaults[6];
    g[48] = c.defaults[8];
    g[47] = c.defaults[9];
    g[46] = c.defaults[10];
    // Where the speeds are a list, the default comes from the definition that holds the list;
    // otherwise the configuration gives a slider value.
    g[69] = d.autoSpeed.count > 0 ? d.autoSpeed.defaultValue : c.autoSpeedDefault();
    g[58] = d.textSpeed.count > 0 ? d.textSpeed.defaultValue : c.textSpeedDefault();
    g[65] = c.defaults[13];
    for (int n : {61, 62, 64, 68, 53, 52, 95, 96, 97, 98}) g[size_t(n)] = 0;
    for (size_t i = 0; i < 5; ++i) g[size_t(st::MasterVolume) + i] = c.oldVolumes[i];
    if (newLayout(e)) {
        for (size_t i = 0; i < size_t(kVolumeBars); ++i) g[size_t(st::VolumeBars) + i] = d.bars[i].top;
        g[size_t(st::MuteBits)] = 0;
    }
    for (size_t n = 0; n < size_t(kVoiceFilters); ++n)
        g[size_t(st::VoiceFilterVolumes) + n] = d.filters[n].defined ? d.filters[n].defaultVolume : c.voiceFilterVolumes[n];
    g[67] = c.defaultOpacity;
    for (int n : {70, 86, 87, 88, 89, 45}) g[size_t(n)] = 0;
    // The defaults are data and may lie outside a setting's range, so they are held before the
    // sound and the window take them.
    clampSettings(g);
    applyVolumes(e);
    applyWindowOpacity(e);
}

void ConfigHover(Engine& e) {
    ConfigScreenState& s = cs(e);
    if (!open(e)) return;
    if (s.fonts.open) {
        fontHover(e);
        return;
    }
    if (locked(e)) return;
    const int x = e.shell.mouseX, y = e.shell.mouseY;
    // A drag follows the pointer while the left button is down. Finding it up ends the drag too,
    // so it does not depend on ConfigRelease being called.
    if (s.dragging >= 0) {
        if (e.shell.mouseButtons & ButtonLeft) sliderFromPointer(e, s.dragging);
        else s.dragging = -1;
    }
    s.hovered = s.hoveredPart = 0;
    auto test = [&](int b) {
        const int part = partAt(e, b, x, y);
        if (part < 0) return false;
        s.hovered = b + 1;
        s.hoveredPart = part;
        return true;
    };
    const bool pages = def(e).filterPage.x1 != 0;
    int from = 0;
    // On the filter page the button that leads back is tried first, since the search below starts
    // at 100 and would miss it.
    if (s.page == 1) {
        if (test(89)) return;
        from = 100;
    }
    for (int b = from; b < kConfigButtonCount; ++b) {
        const bool filterButton = b >= 100 && b <= 227;
        // With separate pages, 100-227 can be hit on the filter page alone and the others on the
        // main page alone. Without them everything can be hit. Where buttons overlap, the lowest
        // number wins.
        if (pages && (s.page == 1) != filterButton) continue;
        if (test(b)) return;
    }
}

void ConfigClick(Engine& e, int bits) {
    ConfigScreenState& s = cs(e);
    if (!open(e)) return;
    if (s.fonts.open) {
        fontClick(e, bits);
        return;
    }
    if (locked(e)) return;
    if (bits & ButtonRight) {
        // The right button goes back one level: from the filter page to the main page, and from
        // there out of the screen.
        if (s.page == 1) {
            s.page = 0;
            loadPagePictures(e);
            playSystemSound(e, SoundCancel);
        } else {
            // Leaving this way cancels if the screen has button 65, the cancel button; a screen
            // without one keeps the changes.
            CloseConfig(e, present(e, 65));
        }
        return;
    }
    if (!(bits & ButtonLeft)) return;
    // The hit is found again from the pointer's present place, so hovered and hoveredPart belong
    // to this click and not to an earlier frame.
    ConfigHover(e);
    if (s.hovered <= 0) return;
    const int b = s.hovered - 1;
    if (clickSound(b)) playSystemSound(e, SoundDecide);
    act(e, b, s.hoveredPart);
}

void ConfigRelease(Engine& e) { cs(e).dragging = -1; }

void configScreenFrame(Engine& e) { ConfigHover(e); }

void configPress(Engine& e, int bits) { ConfigClick(e, bits); }
void configRelease(Engine& e, int) { ConfigRelease(e); }
void configMove(Engine& e) { ConfigHover(e); }

void ConfigDraw(Engine& e) {
    ConfigScreenState& s = cs(e);
    if (!open(e)) return;
    Graphics& g = e.graphics;
    const Drawer d{e, e.shell.drawOffsetX, e.shell.drawOffsetY};
    // The blend is set here because what was drawn before may have left another one. The hover
    // mark comes before the lit buttons, which are therefore painted over it, and the font chooser
    // comes last, on top of all.
    g.setBlendMode(BlendMode::Alpha, 255);
    drawPicture(e, s.background, d.ox, d.oy);
    drawHovered(e, d);
    // Without a separate filter page the filters share the main page, so both drawing steps run.
    if (s.page == 1 || def(e).filterPage.x1 == 0) drawFilters(e, d);
    if (s.page == 0) drawMainPage(e, d);
    if (s.fonts.open && s.fonts.picture.loaded()) {
        const FontChooserState& f = s.fonts;
        drawPicture(e, s.fonts.picture, d.ox + f.x, d.oy + f.y);
        g.drawBox(d.ox + f.x, d.oy + f.y, d.ox + f.x + f.picture.width, d.oy + f.y + f.picture.height, 0xFFFFFF, false);
    }
}

} // namespace qarn
