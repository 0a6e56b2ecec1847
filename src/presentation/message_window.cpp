/*
 * Takes a message line from acceptance to the screen. An accepted line is broken, laid out into
 * items and given glyph pictures; then, frame by frame, countdowns make the characters appear and
 * run the inline commands between them. The state is shared through e.message and the S variables,
 * which hold the geometry and the window's visible flag. drawMessageWindow has to run before
 * drawNamePlate in a frame, because it computes the alphas and the shown flag that the name plate
 * uses. Fades, window types, speaker names, auto-mode waits and the click mark work on the same
 * state.
 */
#include "presentation/message_window.h"

#include <algorithm>

#include "engine.h"
#include "screens/config_screen.h"
#include "presentation/backlog.h"
#include "presentation/layers.h"
#include "presentation/manga_symbols.h"
#include "presentation/message_text.h"
#include "presentation/text_writers.h"
#include "resources/picture_loader.h"
#include "script/setting_values.h"
#include "script/system_values.h"
#include "shell/text_hook.h"
#include "sound/sound_channels.h"

namespace qarn {
namespace {

int32_t& sv(Engine& e, int n) { return e.vars.s[size_t(n)]; }
int32_t sv(const Engine& e, int n) { return e.vars.s[size_t(n)]; }

// Pitches of 0 (a bad configuration or saved game) would divide by zero.
int pitch(const Engine& e) { return std::max(1, sv(e, sysval::CharacterPitch)); }
int linePitch(const Engine& e) { return std::max(1, sv(e, sysval::LinePitch)); }

bool indentSetting(const Engine& e) { return e.config.textOption615 != 0; }
bool autoBreaking(const Engine& e) { return e.config.textOption522 != 0; }
bool centredNames(const Engine& e) { return (e.config.nameOption525 & 1) != 0; }
bool namesClearAtCls(const Engine& e) { return (e.config.nameOption525 & 2) != 0; }
bool namePlateBackground(const Engine& e) { return e.config.nameFaceOption != 0; }
bool accumulatesLengths(const Engine& e) { return e.config.textWaitMode != 0; }

// Built afresh for each use, so a change of the S variables, the skip state or the held keys
// counts from the next line laid out. Columns and lines are held at 1 or more.
LayoutParams layoutParams(const Engine& e) {
    LayoutParams p;
    p.columns = std::max(1, sv(e, sysval::LineColumns));
    p.lines = std::max(1, sv(e, sysval::WindowLines));
    p.pitch = sv(e, sysval::CharacterPitch);
    p.linePitch = sv(e, sysval::LinePitch);
    p.indent = indentSetting(e);
    p.faceIndent = e.message.faceIndent;
    p.textSpeed = textSpeedInUse(e);
    p.skip = e.message.skip != 0;
    p.hurry = (e.shell.mouseButtons & ButtonRight) != 0 || e.shell.ctrlHeld != 0;
    p.fontSize = e.glyphs.style.size;
    p.rubySize = e.config.messageValue584;
    p.rubyOffset = e.config.messageValue585;
    p.rubyColour = uint32_t(sv(e, sysval::TextColours));
    p.defaultEffect = sv(e, sysval::DefaultAppearance);
    return p;
}


// Resetting the whole struct also forgets the handles, so a later draw or release cannot use the
// deleted ones.
void releasePicture(Engine& e, WindowPicture& p) {
    e.graphics.deleteGraphic(p.graphic);
    e.graphics.deleteImage(p.image);
    p = WindowPicture{};
}

// A picture of the game as a picture of the window (owned here).
void loadWindowPicture(Engine& e, WindowPicture& p, const std::string& name) {
    // The old picture goes first, so the slot can be loaded repeatedly without leaking; with an
    // empty name or a failed load the old picture is gone all the same.
    releasePicture(e, p);
    if (name.empty()) return;
    p.image = loadPicture(e, name);
    if (p.image < 0) return;
    e.graphics.imageSize(p.image, p.width, p.height);
    p.graphic = e.graphics.makeGraphicFromImage(p.image);
}

// Setting G49: every pixel of the window picture takes the window colour
// G48, G47, G46 (red, green, blue) and keeps its alpha.
void recolourWindow(Engine& e, WindowPicture& p) {
    // Works on the image that was kept beside the graphic. With red 255, green 0 and blue 16 a
    // pixel 0x80123456 becomes 0x80FF0010.
    if (p.image < 0 || e.vars.g[setting::WindowColourOn] == 0) return;
    const uint32_t rgb = uint32_t(std::clamp(e.vars.g[setting::WindowRed], 0, 255)) << 16 |
                         uint32_t(std::clamp(e.vars.g[setting::WindowGreen], 0, 255)) << 8 |
                         uint32_t(std::clamp(e.vars.g[setting::WindowBlue], 0, 255));
    uint8_t* row = e.graphics.imagePixels(p.image);
    const int pitchBytes = e.graphics.imagePitch(p.image);
    for (int y = 0; y < p.height && row; ++y, row += pitchBytes) {
        uint32_t* px = reinterpret_cast<uint32_t*>(row);
        for (int x = 0; x < p.width; ++x) px[x] = (px[x] & 0xFF000000u) | rgb;
    }
    // The graphic was made from the old pixels, so it has to be made again for the new colour to
    // show.
    e.graphics.deleteGraphic(p.graphic);
    p.graphic = e.graphics.makeGraphicFromImage(p.image);
}

// Only items of kind 0 own their pictures. The hiragana kinds draw from the shared sets in
// e.glyphs, which must outlive the message. firstDrawn is an index into the list and goes back to
// 0 with it.
void releaseItems(Engine& e) {
    for (TextItem& item : e.message.layout.items) {
        if (item.kind != 0) continue;
        e.graphics.deleteGraphic(item.graphic);
        e.graphics.deleteImage(item.image);
    }
    e.message.layout.items.clear();
    e.message.firstDrawn = 0;
}

// The rectangle of a glyph picture whose pixels have alpha: drawing only it
// gives the same picture with fewer pixels.
void findInk(Engine& e, int image, TextItem& item) {
    // An empty rectangle is the result for a missing image or a blank glyph, and drawItem then
    // leaves out an item without an effect.
    item.inkX = item.inkY = item.inkWidth = item.inkHeight = 0;
    int w = 0, h = 0;
    if (image < 0 || e.graphics.imageSize(image, w, h) != 0) return;
    const uint8_t* row = e.graphics.imagePixels(image);
    const int pitchBytes = e.graphics.imagePitch(image);
    // The bounds start inside out, so the first pixel with alpha sets both sides. x2 and y2 lie
    // one past the last such pixel: ink in columns 3 to 7 gives x1 = 3, x2 = 8 and a width of 5.
    int x1 = w, y1 = h, x2 = 0, y2 = 0;
    for (int y = 0; y < h && row; ++y, row += pitchBytes) {
        const uint32_t* px = reinterpret_cast<const uint32_t*>(row);
        for (int x = 0; x < w; ++x)
            if (px[x] >> 24) {
                x1 = std::min(x1, x);
                x2 = std::max(x2, x + 1);
                y1 = std::min(y1, y);
                y2 = std::max(y2, y + 1);
            }
    }
    // Without a pixel with alpha x2 is still 0, and the rectangle stays empty.
    if (x2 <= x1) return;
    item.inkX = x1;
    item.inkY = y1;
    item.inkWidth = x2 - x1;
    item.inkHeight = y2 - y1;
}

// The glyph pictures of the items laid out from `from` on.
void makeItemGlyphs(Engine& e, size_t from) {
    auto& items = e.message.layout.items;
    const GlyphStyle& style = e.glyphs.style;
    for (size_t i = from; i < items.size(); ++i) {
        TextItem& item = items[i];
        if (item.kind == 1) continue;
        if (item.kind >= kFirstHiraganaKind || item.size == 0) {
            item.width = style.cellWidth;
            item.height = style.cellHeight;
        }
        // Kind 1 has been passed over above, so a kind other than 0 is taken as an index into the
        // shared hiragana images; an index past their end gives an empty ink rectangle.
        if (item.kind != 0) {
            const size_t k = size_t(item.kind - kFirstHiraganaKind);
            findInk(e, k < e.glyphs.hiraganaImages.size() ? e.glyphs.hiraganaImages[k] : -1, item);
            continue;
        }
        if (item.size == 0) {
            const GlyphGraphic g = makeGlyphGraphic(e, item.code);
            item.image = g.image;
            item.graphic = g.graphic;
            findInk(e, item.image, item);
            continue;
        }
        const SizedGlyph glyph = renderSizedGlyph(e, item.code, item.size);
        item.width = glyph.width;
        item.height = glyph.height;
        item.image = e.graphics.makeImage(glyph.width, glyph.height, true);
        if (item.image < 0) continue;
        uint32_t* px = reinterpret_cast<uint32_t*>(e.graphics.imagePixels(item.image));
        const size_t n = size_t(glyph.width) * size_t(glyph.height);
        // The first n values are the grey plane and the next n the alpha plane: grey 0x80 with
        // alpha 0xFF gives 0xFF808080. The pixels stay grey because drawItem brings in the text
        // colour through the draw brightness.
        for (size_t k = 0; k < n; ++k) {
            const uint32_t g = glyph.planes[k], a = glyph.planes[n + k];
            px[k] = a << 24 | g << 16 | g << 8 | g;
        }
        item.graphic = e.graphics.makeGraphicFromImage(item.image);
        findInk(e, item.image, item);
    }
}

// A fresh message: no items, the layout at its start.
void startMessage(Engine& e) {
    releaseItems(e);
    startLayout(e.message.layout, layoutParams(e));
    e.message.currentStep = 255;
}

// The geometry of a window type into S182-S195.
void loadGeometry(Engine& e, int type) {
    const GameConfig& c = e.config;
    const auto& n = c.normalWindow;
    const auto& f = c.fullWindow;
    sv(e, sysval::CharacterPitch) = n[0];
    sv(e, sysval::LinePitch) = n[1];
    if (type == 2) return; // the rest comes with CHG_TW
    const auto& set = type == 1 ? f : n;
    if (type == 1) {
        sv(e, sysval::CharacterPitch) = f[0];
        sv(e, sysval::LinePitch) = f[1];
        sv(e, sysval::WindowX) = 0;
        sv(e, sysval::WindowY) = 0;
    } else {
        sv(e, sysval::WindowX) = n[6];
        sv(e, sysval::WindowY) = n[7];
        sv(e, sysval::NameX) = c.namePlate[2];
        sv(e, sysval::NameY) = c.namePlate[3];
        sv(e, sysval::ClickMarkX) = c.clickMarkX;
        sv(e, sysval::ClickMarkY) = c.clickMarkY;
        e.message.windowWidth = n[4];
        e.message.windowHeight = n[5];
    }
    sv(e, sysval::LineColumns) = set[2];
    sv(e, sysval::WindowLines) = set[3];
    sv(e, sysval::TextAreaWidth) = set[8];
    sv(e, sysval::TextAreaHeight) = set[9];
    sv(e, sysval::TextX) = set[10];
    sv(e, sysval::TextY) = set[11];
}

// With the configuration's option, C and L follow from the text area.
void deriveColumnsAndLines(Engine& e) {
    if (e.config.deriveColumnsLines != 1) return;
    sv(e, sysval::LineColumns) = sv(e, sysval::TextAreaWidth) / pitch(e) - 1;
    sv(e, sysval::WindowLines) = (sv(e, sysval::TextAreaHeight) - 10) / linePitch(e);
}

// The name plate "sys_np" and the click-wait strip come with the window
// parts (presentation/window_parts.h) at start-up.
void loadSystemPictures(Engine& e) { e.message.systemPicturesLoaded = true; }

// The window's pictures for its type.
void loadTypePictures(Engine& e, int type) {
    MessageWindowState& m = e.message;
    loadSystemPictures(e);
    // The overlays belong to type 0, so they are dropped before the type is looked at; otherwise
    // they would stay on screen after a change to another type.
    releasePicture(e, m.textOverlay);
    releasePicture(e, m.faceOverlay);
    if (type == 1) {
        releasePicture(e, m.window);
        return;
    }
    loadWindowPicture(e, m.window, type == 0 ? std::string("sys_tw") : m.customPicture);
    if (type == 0) {
        recolourWindow(e, m.window);
        loadWindowPicture(e, m.textOverlay, "sys_tw2");
        loadWindowPicture(e, m.faceOverlay, "sys_tw_face");
    }
    // A loaded picture decides the window size and overrules the one from the configuration.
    if (m.window.image >= 0) {
        m.windowWidth = m.window.width;
        m.windowHeight = m.window.height;
    }
}

// Gives -1 when the S variable holds something outside 0 to 2, so callers need no range check of
// their own.
int loadedType(const Engine& e) {
    const int t = sv(e, sysval::MessageWindowType);
    return t >= 0 && t <= 2 ? t : -1;
}

// Until a window type has been selected the window is the normal one: its
// pictures are loaded, and its geometry unless the window already has one.
void ensureWindowType(Engine& e) {
    if (e.message.systemPicturesLoaded) return;
    int t = loadedType(e);
    if (t < 0) t = 0;
    sv(e, sysval::MessageWindowType) = t;
    // Both pitches at 0 is the sign that no geometry has been set. If either has a value, the S
    // variables are left as they are.
    if (sv(e, sysval::CharacterPitch) == 0 && sv(e, sysval::LinePitch) == 0) {
        loadGeometry(e, t);
        deriveColumnsAndLines(e);
    }
    loadTypePictures(e, t);
}

bool windowVisible(const Engine& e) { return sv(e, sysval::WindowSetting) != 0; }

// Algorithm of a text line being accepted: auto level, line list, window.
void acceptPendingText(Engine& e) {
    MessageWindowState& m = e.message;
    // While an overlay is open the text stays pending, and drawMessageWindow tries again in the
    // next frame.
    if (e.game.overlay != OverlayNone || m.pending.empty()) return;
    ensureWindowType(e);
    // The forced level switches auto mode on but does not replace a level already in use.
    if (sv(e, sysval::ForcedAuto) != 0 && m.autoMode == 0) m.autoMode = sv(e, sysval::ForcedAuto);
    // An empty line list marks the start of a page, so this test has to come before the line is
    // added.
    if (m.lines.empty()) startMessage(e);
    m.lines.push_back(std::move(m.pending));
    // A moved-from string has no guaranteed content; clearing it makes sure the same line is not
    // accepted again.
    m.pending.clear();
    m.typing = DisplayAppearing;
    // A name left over from the previous page goes when new text arrives. A name set since then
    // has the state NameShown and stays.
    if (m.nameState == NameShownUntilText) clearHeldText(e);
    const LayoutParams p = layoutParams(e);
    if (characterSpeed(m.layout, p) == 255) sv(e, sysval::WindowSetting) = 1;
    if (!windowVisible(e)) openMessageWindow(e, 0);
    const size_t from = m.layout.items.size();
    const std::string& line = m.lines.back();
    // insertLineBreaks counts in half-width units, two to a column, so 20 columns make a width of
    // 40.
    const int placed = layoutLine(m.layout, p, autoBreaking(e) ? insertLineBreaks(line, 2 * p.columns, p.indent) : line);
    makeItemGlyphs(e, from);
    // With accumulated lengths the characters add up until messagePageEnd or messageClickWait
    // turns them into a wait; otherwise each accepted line sets the auto countdown from its own
    // length.
    if (accumulatesLengths(e)) m.pendingPage += placed;
    else if (m.autoMode > 0) m.autoCountdown = autoWaitFrames(m.autoMode, placed);
    const int type = loadedType(e);
    if (type == 1 || type == 2) {
        sv(e, sysval::ClickMarkX) = 0;
        sv(e, sysval::ClickMarkY) = m.layout.line * p.linePitch + 12;
    }
    // The first item of the new line that is not a command sets the speed at which countdowns now
    // fall.
    for (size_t i = from; i < m.layout.items.size(); ++i)
        if (m.layout.items[i].kind != 1) {
            m.currentStep = m.layout.items[i].step;
            break;
        }
}

// ---- Inline commands ----

void runCommand(Engine& e, TextItem& item, size_t index) {
    MessageWindowState& m = e.message;
    const InlineCommand* c =
        item.command > 0 && size_t(item.command) <= m.layout.commands.size() ? &m.layout.commands[size_t(item.command - 1)]
                                                                            : nullptr;
    static const InlineCommand kNone{};
    const InlineCommand& cmd = c ? *c : kNone;
    auto keepWaiting = [&](bool wait) {
        if (wait) item.countdown = 1;
    };
    switch (item.op) {
    case InlineOp::WaitSound: {
        // For the first second after a voice tag the wait holds whatever the players report, so a
        // voice that is not yet sounding is not taken for a finished one. A start time of -1 means
        // that no voice tag has run on this page.
        const int64_t age = int64_t(e.platform.nowMs()) - m.tagVoiceStartMs;
        if (m.tagVoiceStartMs >= 0 && age < 1000) keepWaiting(true);
        else keepWaiting(voicePlaying(e) || effectPlaying(e));
        break;
    }
    case InlineOp::WaitVoice: keepWaiting(voicePlaying(e)); break;
    case InlineOp::WaitEffect: keepWaiting(effectPlaying(e)); break;
    case InlineOp::StopEffect: stopEffect(e); break;
    case InlineOp::Voice:
        if (m.skip == 0) {
            playVoice(e, cmd.text);
            m.tagVoiceStartMs = e.platform.nowMs();
        }
        break;
    case InlineOp::Effect: playEffect(e, cmd.text); break;
    case InlineOp::Symbol:
        // The command runs again in each frame of its wait; the phase makes sure the symbol is
        // applied just once.
        if (item.phase == 0) {
            item.phase = 1;
            applySymbol(e, cmd.text, cmd.a, false);
        }
        keepWaiting(e.game.symbolState != 0);
        break;
    case InlineOp::Background:
        if (spritesOnStage(e)) clearAllSprites(e);
        showBackground(e, cmd.text, cmd.a, false);
        break;
    case InlineOp::Face: showFace(e, cmd.text, cmd.a); break;
    case InlineOp::Sprite:
        setGroupSpriteName(e, cmd.a, cmd.text);
        showSpriteGroupAgain(e, cmd.b);
        break;
    case InlineOp::Name: showSpeakerName(e, cmd.text, sv(e, sysval::TextColours)); break;
    case InlineOp::Page:
        // The earlier items stay in the list, so the indexes of the running loop remain valid, but
        // drawing now begins behind this command.
        m.firstDrawn = index + 1;
        clearHeldText(e);
        break;
    case InlineOp::ClickWait:
        // The first run asks for a click and waits; later runs keep asking until they find
        // ClickPressed. In skip mode the command passes at once.
        if (m.skip != 0 || e.game.clickState == ClickPressed) {
            e.game.clickState = ClickNone;
        } else {
            e.game.clickState = ClickAwaited;
            keepWaiting(true);
        }
        break;
    default: break; // W (the countdown was the wait), FLASH, SHAKE and "|" do nothing
    }
}

// ---- Drawing the text ----

void drawItem(Engine& e, const TextItem& item, int alpha) {
    const MessageWindowState& m = e.message;
    const int graphic = item.kind >= kFirstHiraganaKind
                            ? (size_t(item.kind - kFirstHiraganaKind) < e.glyphs.hiraganaGraphics.size()
                                   ? e.glyphs.hiraganaGraphics[size_t(item.kind - kFirstHiraganaKind)]
                                   : -1)
                            : item.graphic;
    if (graphic < 0) return;
    Graphics& g = e.graphics;
    // The part of the appearance still to go. At 255 or more the item is fully transparent, which
    // is how later characters wait their turn; at 51 with alpha 255 it is drawn with 255 * 204 /
    // 255 = 204.
    const int h = std::min<int32_t>(item.countdown, 255);
    // The effects use the whole cell, so an empty ink rectangle rules out drawing only for effect
    // 0.
    if (item.effect == 0 && item.inkWidth <= 0) return;
    g.setBlendMode(BlendMode::Alpha, alpha * (255 - h) / 255);
    g.setDrawBright(int(item.colour >> 16 & 0xFF), int(item.colour >> 8 & 0xFF), int(item.colour & 0xFF));
    const int wx = e.shell.drawOffsetX + sv(e, sysval::WindowX) + sv(e, sysval::TextX);
    const int wy = e.shell.drawOffsetY + sv(e, sysval::WindowY) + sv(e, sysval::TextY);
    const int x = wx + item.x;
    int y = wy + item.y;
    if (m.layout.overflow && item.line > 0 && item.size == 0) y = wy + (item.line - 1) * (linePitch(e) - 8) + 4;
    const int w = item.width, ht = item.height;
    switch (item.effect) {
    case 1: {
        // The glyph rises into its cell from the bottom edge: with 51 to go and a height of 20, k
        // is 4, so the upper 16 rows are drawn 4 pixels lower.
        const int k = h * ht / 255;
        if (ht - k > 0) g.drawRect(x, y + k, 0, 0, w, ht - k, graphic, true);
        break;
    }
    case 2: {
        // The glyph slides in from the left edge of the cell, its right-hand part showing first.
        const int k = h * w / 255;
        if (w - k > 0) g.drawRect(x, y, k, 0, w - k, ht, graphic, true);
        break;
    }
    case 3:
    case 4:
    case 5:
    case 6: {
        // Effect 3 grows from nothing; 4, 5 and 6 shrink from two, three and four times the size.
        // With effect 5 and 51 to go the scale is 255 + 2 * 51 = 357, so a width of 24 is drawn as
        // 33. The centre of the cell stays in place.
        const int scale = item.effect == 3 ? 255 - h : 255 + (item.effect - 3) * h;
        const int sw = w * scale / 255, sh = ht * scale / 255;
        const int cx = x + w / 2, cy = y + ht / 2;
        if (sw > 0 && sh > 0) g.drawStretched(cx - sw / 2, cy - sh / 2, cx - sw / 2 + sw, cy - sh / 2 + sh, graphic, true);
        break;
    }
    default:
        if (item.inkWidth > 0)
            g.drawRect(x + item.inkX, y + item.inkY, item.inkX, item.inkY, item.inkWidth, item.inkHeight, graphic, true);
        break;
    }
}

// One frame of the text: countdowns advance, the command whose turn it is
// runs, and the items up to it are drawn.
void advanceText(Engine& e, int alpha) {
    MessageWindowState& m = e.message;
    auto& items = m.layout.items;
    bool pending = false;
    for (size_t i = m.firstDrawn; i < items.size(); ++i) {
        TextItem& item = items[i];
        if (item.kind == 1) {
            if (item.countdown <= 0) continue;
            pending = true;
            // A command waits for the item before it to finish, so it does not run while the
            // character in front is still appearing.
            if (i == 0 || items[i - 1].countdown <= 0) {
                item.countdown -= 16;
                if (item.countdown < 0) {
                    item.countdown = 0;
                    runCommand(e, item, i);
                }
            }
            // Nothing behind an unfinished command is counted down or drawn. Even when the command
            // has just completed, the rest goes on in the next frame.
            break;
        }
        if (item.countdown > 0) {
            const int32_t before = item.countdown;
            // Items count down together at one common step, and their different starting values
            // make them appear one after another.
            item.countdown -= m.currentStep;
            if (item.countdown < 1) item.countdown = 0;
            // As an item comes into view its own step becomes the common one, so a change of speed
            // takes hold where it stands in the text. An item going from 300 to 250 does this.
            if (item.countdown < 256 && before > 200) m.currentStep = item.step;
            pending = true;
        }
        drawItem(e, item, alpha);
    }
    // drawItem leaves its colour and alpha set, and they would tint whatever is drawn next.
    e.graphics.setDrawBright(255, 255, 255);
    e.graphics.setBlendMode(BlendMode::Alpha, 255);
    // The message finishes in the first frame that finds nothing left to count, one after the last
    // item reached 0. Changing the state here makes the copy happen once. backlogText appends to
    // the voice list it is given, so it gets a copy and m.voices stays unchanged.
    if (!pending && m.typing != DisplayFinished) {
        m.typing = DisplayFinished;
        // The message as the backlog will keep it goes to the text copy.
        std::string voices = m.voices;
        copyFinishedMessage(e, m.speaker, backlogText(m.lines, voices));
    }
}

void drawPicture(Engine& e, const WindowPicture& p, int x, int y, int alpha) {
    if (p.graphic < 0) return;
    e.graphics.setBlendMode(BlendMode::Alpha, alpha);
    e.graphics.draw(x, y, p.graphic, true);
    e.graphics.setBlendMode(BlendMode::Alpha, 255);
}

// The fade's step of this frame and the alphas it gives.
void stepFade(Engine& e) {
    MessageWindowState& m = e.message;
    const int opacity = std::clamp(e.vars.g[setting::WindowOpacity], 0, 255);
    // Taken before the count goes down, so the last frame of a closing fade still counts as shown.
    const bool fading = m.fadeFrames > 0;
    if (fading) {
        m.fadeValue += m.fadeStep;
        // The step was a rounded-down division, so the last frame sets the target exactly. An
        // opening window becomes visible in the S variable only now, at the end of its fade.
        if (--m.fadeFrames == 0) {
            m.fadeValue = m.fadeTarget;
            if (m.fadeTarget == 65535) sv(e, sysval::WindowSetting) = 1;
        }
    }
    m.fadeValue = std::clamp(m.fadeValue, 0, 65535);
    m.windowAlpha = fading ? m.fadeValue * opacity >> 16 : opacity;
    m.textAlpha = fading ? m.fadeValue >> 8 : 255;
    m.shownThisFrame = fading || windowVisible(e);
}

} // namespace

// ---- The frame loop's operations ----

void hurryText(Engine& e) {
    // Brings forward just the first command still waiting, which advanceText then runs as soon as
    // the item before it has finished.
    auto& items = e.message.layout.items;
    for (size_t i = e.message.firstDrawn; i < items.size(); ++i)
        if (items[i].kind == 1 && items[i].countdown > 0) {
            items[i].countdown = 1;
            return;
        }
}

// Characters go straight to their final look. Commands are set to 1 rather than 0 so that they
// still run, in order; a plain wait has no other effect and is passed over.
void showAllText(Engine& e) {
    MessageWindowState& m = e.message;
    if (m.typing == DisplayFinished) return;
    for (TextItem& item : m.layout.items) {
        if (item.countdown <= 0) continue;
        item.countdown = item.kind == 1 && item.op != InlineOp::Wait ? 1 : 0;
    }
}

// The message is recorded first, before its lines, speaker and voices are cleared. Emptying the
// line list makes the next accepted text start a new page, and the finished state keeps
// advanceText from copying an empty message.
void endMessagePage(Engine& e) {
    MessageWindowState& m = e.message;
    recordFinishedMessage(e);
    startMessage(e);
    if (e.game.clickState != ClickNone) e.game.clickState = ClickNone;
    m.lines.clear();
    m.speaker.clear();
    m.voices.clear();
    m.typing = DisplayFinished;
    m.tagVoiceStartMs = -1;
    // Unless the configuration or the S variable clears it here, a shown name stays through the
    // page change and goes when the next text is accepted.
    if (namesClearAtCls(e) || sv(e, sysval::ClearNameAtCls) == 1) clearHeldText(e);
    else if (m.nameState == NameShown) m.nameState = NameShownUntilText;
}

// ---- Operations of the script records ----

std::string expandMessageText(Engine& e, const std::string& text) {
    return substitutePlayerNames(text, e.settings.names);
}

void showMessageText(Engine& e, const std::string& text, int32_t colour) {
    MessageWindowState& m = e.message;
    if (text.empty()) return;
    m.pending = text;
    m.layout.colour = uint32_t(colour) | 0xFF000000u;
    acceptPendingText(e);
}

// The image is kept beside the graphic so that recreateMessageWindowGraphics can make the graphic
// again. Without a configured size the picture is 12 pitches wide and one glyph cell high, each at
// least 16.
void writeNamePicture(Engine& e, WindowPicture& pic, const std::string& name, uint32_t colour) {
    ensureWindowType(e);
    releasePicture(e, pic);
    const int p = pitch(e);
    int w = e.config.namePlate[0], h = e.config.namePlate[1];
    if (w <= 0) w = std::max(16, 12 * p);
    if (h <= 0) h = std::max(16, e.glyphs.style.cellHeight);
    pic.image = e.graphics.makeImage(w, h, true);
    pic.width = w;
    pic.height = h;
    // The name's length is in bytes, two to a full-width character, so size * p / 4 is half its
    // drawn width. With w = 288, pitch 24 and 6 bytes, x is 144 - 36 - 12 = 96.
    const int x = centredNames(e) ? w / 2 - int(name.size()) * p / 4 - p / 2 : 0;
    if (pic.image >= 0) {
        writeTextColour(e, pic.image, x, 0, name, p, colour);
        pic.graphic = e.graphics.makeGraphicFromImage(pic.image);
    }
}

// An empty name hides the plate but leaves m.speaker, so the message is still recorded under the
// speaker it began with; endMessagePage clears that.
void showSpeakerName(Engine& e, const std::string& name, int32_t colour) {
    MessageWindowState& m = e.message;
    ensureWindowType(e);
    releasePicture(e, m.namePicture);
    if (name.empty()) {
        m.nameState = NameHidden;
        m.name.clear();
        return;
    }
    writeNamePicture(e, m.namePicture, name, uint32_t(colour));
    m.nameState = NameShown;
    m.name = name;
    m.nameColour = uint32_t(colour);
    m.speaker = name;
}

// A page with no accumulated length waits as if it had 20 characters. The sum restarts at 0 even
// when auto mode is off, so it cannot run into the next page.
void messagePageEnd(Engine& e) {
    MessageWindowState& m = e.message;
    if (m.autoMode > 0) m.autoCountdown = autoWaitFrames(m.autoMode, m.pendingPage > 0 ? m.pendingPage : 20);
    m.pendingPage = 0;
}

void messageClickWait(Engine& e, int characters) {
    MessageWindowState& m = e.message;
    if (m.autoMode <= 0) return;
    // An accumulated length restarts the countdown, whereas without accumulation a countdown
    // already running from the accepted line is left to finish.
    if (accumulatesLengths(e)) m.autoCountdown = autoWaitFrames(m.autoMode, m.pendingPage > 0 ? m.pendingPage : characters);
    else if (m.autoCountdown == 0) m.autoCountdown = autoWaitFrames(m.autoMode, characters);
}

void resetPendingPage(Engine& e) { e.message.pendingPage = 0; }

// The division drops the remainder: 45 characters at level 2 give (3 + 5) * 3 = 24 frames, and
// fewer than 15 characters add nothing to the base of 5.
int autoWaitFrames(int level, int characters) { return (characters / 15 + 5) * (level + 1); }

int heldTextState(Engine& e) { return e.message.nameState; }

void clearHeldText(Engine& e) {
    MessageWindowState& m = e.message;
    m.nameState = NameHidden;
    m.name.clear();
    releasePicture(e, m.namePicture);
}

// A time of 600 gives 10 frames. The fade starts from the present value, so opening a window that
// is still closing does not jump. Below 2 frames, or while skipping, it opens at once.
void openMessageWindow(Engine& e, int time) {
    MessageWindowState& m = e.message;
    if (windowVisible(e)) return;
    const int frames = time / 60;
    if (frames < 2 || m.skip != 0) {
        m.fadeValue = 65535;
        m.fadeFrames = 0;
        m.fadeTarget = 65535;
        sv(e, sysval::WindowSetting) = 1;
        return;
    }
    m.fadeStep = (65535 - m.fadeValue) / frames;
    m.fadeFrames = frames;
    m.fadeTarget = 65535;
}

void closeMessageWindow(Engine& e, int time) {
    MessageWindowState& m = e.message;
    // A window still fading in is not yet visible in the S variable, so the running fade has to be
    // checked too, or it could not be closed.
    if (!windowVisible(e) && m.fadeFrames == 0) return;
    // Cleared at the start of the fade; until the fade ends, the frame count keeps the window on
    // screen.
    sv(e, sysval::WindowSetting) = 0;
    const int frames = time / 60;
    if (frames < 2 || m.skip != 0) {
        m.fadeValue = 0;
        m.fadeFrames = 0;
        m.fadeTarget = 0;
        return;
    }
    m.fadeStep = -m.fadeValue / frames;
    m.fadeFrames = frames;
    m.fadeTarget = 0;
}

void selectMessageWindowType(Engine& e, int type) {
    if (type < 0 || type > 2) return;
    // Selecting the present type again does nothing, so geometry that has been changed in the S
    // variables since is kept.
    if (type == sv(e, sysval::MessageWindowType) && e.message.systemPicturesLoaded) return;
    sv(e, sysval::MessageWindowType) = type;
    loadGeometry(e, type);
    deriveColumnsAndLines(e);
    loadTypePictures(e, type);
}

// Unlike selectMessageWindowType this reloads even when the type is the same, and puts the
// configured geometry back over the S variables.
void reapplyMessageWindowType(Engine& e) {
    const int type = loadedType(e);
    if (type < 0) return;
    loadGeometry(e, type);
    deriveColumnsAndLines(e);
    loadTypePictures(e, type);
}

// The order matters: the picture name is stored before loadTypePictures reads it, and the columns
// and lines are derived after the new text area has been written. The ten values come in the order
// of `slots`.
void changeMessageWindowType(Engine& e, const std::string& picture, const std::array<int, 10>& v) {
    sv(e, sysval::MessageWindowType) = 2;
    e.message.customPicture = picture;
    loadGeometry(e, 2);
    const int slots[10] = {sysval::WindowX,  sysval::WindowY,        sysval::TextX,     sysval::TextY,
                           sysval::TextAreaWidth, sysval::TextAreaHeight, sysval::NameX, sysval::NameY,
                           sysval::ClickMarkX, sysval::ClickMarkY};
    for (size_t i = 0; i < 10; ++i) sv(e, slots[i]) = v[i];
    deriveColumnsAndLines(e);
    loadTypePictures(e, 2);
}

void applyNormalWindowGeometry(Engine& e) {
    loadGeometry(e, 0);
    deriveColumnsAndLines(e);
}

// Loads the pictures anew because recolourWindow overwrites the colours in the image. The opacity
// itself needs no reload, as stepFade reads it each frame.
void applyWindowOpacity(Engine& e) {
    const int type = loadedType(e);
    if (e.message.systemPicturesLoaded && type >= 0) loadTypePictures(e, type);
}

// Items refer to commands by number, so the two lists are emptied together.
void resetMessageTextItems(Engine& e) {
    releaseItems(e);
    e.message.layout.commands.clear();
}

// The indent takes width from the text area: 500 wide with an indent of 100 and pitch 24 gives 400
// / 24 - 1 = 15 columns. A negative width counts as 0.
void setMessageFaceIndent(Engine& e, int width) {
    if (e.config.faceTextIndent == 0) return;
    e.message.faceIndent = std::max(0, width);
    sv(e, sysval::LineColumns) = (sv(e, sysval::TextAreaWidth) - e.message.faceIndent) / pitch(e) - 1;
}

// Lays out a finished text in place of the current items without touching m.lines. Lines that
// would start beyond the window's last line are left out, and the finished state keeps advanceText
// from copying the text.
void layoutLinesAtOnce(Engine& e, const std::vector<std::string>& lines, uint32_t colour) {
    MessageWindowState& m = e.message;
    releaseItems(e);
    LayoutParams p = layoutParams(e);
    p.textSpeed = 255;
    p.skip = true;
    startLayout(m.layout, p);
    m.layout.colour = colour | 0xFF000000u;
    for (const std::string& line : lines) {
        if (m.layout.line >= p.lines) break;
        layoutLine(m.layout, p, autoBreaking(e) ? insertLineBreaks(line, 2 * p.columns, p.indent) : line);
    }
    // Only the layout-time tags act: the command items are spent.
    for (TextItem& item : m.layout.items)
        if (item.kind == 1) item.countdown = 0;
    makeItemGlyphs(e, 0);
    m.typing = DisplayFinished;
}

// The images are the source from which the graphics are made again. The old graphic handles are
// overwritten without being deleted, so they must already be gone when this is called. The shared
// hiragana graphics are not remade here.
void recreateMessageWindowGraphics(Engine& e) {
    MessageWindowState& m = e.message;
    for (WindowPicture* p : {&m.window, &m.textOverlay, &m.faceOverlay, &m.plate, &m.clickStrip, &m.namePicture})
        if (p->image >= 0) p->graphic = e.graphics.makeGraphicFromImage(p->image);
    for (TextItem& item : m.layout.items)
        if (item.kind == 0 && item.image >= 0) item.graphic = e.graphics.makeGraphicFromImage(item.image);
}

// ---- Drawing ----

void drawMessageWindow(Engine& e) {
    MessageWindowState& m = e.message;
    ensureWindowType(e);
    acceptPendingText(e);
    // Runs even while the window is hidden, since it decides whether this frame shows anything.
    // The text below advances only in shown frames, so a hidden window holds its message where it
    // was.
    stepFade(e);
    if (!m.shownThisFrame) return;
    const int x = e.shell.drawOffsetX + sv(e, sysval::WindowX), y = e.shell.drawOffsetY + sv(e, sysval::WindowY);
    if (loadedType(e) != 1) drawPicture(e, m.window, x, y, m.windowAlpha);
    advanceText(e, m.textAlpha);
}

void drawNamePlate(Engine& e) {
    MessageWindowState& m = e.message;
    if (!m.shownThisFrame) return;
    const struct {
        int window, text;
    } a{m.windowAlpha, m.textAlpha};
    const int x = e.shell.drawOffsetX + sv(e, sysval::WindowX), y = e.shell.drawOffsetY + sv(e, sysval::WindowY);
    drawPicture(e, m.faceOverlay, x, y, a.window);
    if (a.window != 0) drawPicture(e, m.textOverlay, x, y, a.window);
    if (m.nameState == NameHidden) return;
    drawNamePicture(e, m.namePicture, a.window, a.text);
}

// The picture is passed in, so a name other than the current one can be drawn at the same place.
// With a plate behind it the name is shifted by the configured offset and the two fade with
// separate alphas.
void drawNamePicture(Engine& e, const WindowPicture& name, int plateAlpha, int textAlpha) {
    const MessageWindowState& m = e.message;
    const int x = e.shell.drawOffsetX + sv(e, sysval::WindowX), y = e.shell.drawOffsetY + sv(e, sysval::WindowY);
    const int nx = x + sv(e, sysval::NameX), ny = y + sv(e, sysval::NameY);
    if (namePlateBackground(e)) {
        drawPicture(e, m.plate, nx, ny, plateAlpha);
        drawPicture(e, name, nx + e.config.namePlate[4], ny + e.config.namePlate[5], textAlpha);
    } else {
        drawPicture(e, name, nx, ny, textAlpha);
    }
}

// Draws the items as they stand, without counting down or running commands.
void drawLaidOutText(Engine& e, int alpha) {
    const MessageWindowState& m = e.message;
    for (size_t i = m.firstDrawn; i < m.layout.items.size(); ++i) drawItem(e, m.layout.items[i], alpha);
    e.graphics.setDrawBright(255, 255, 255);
    e.graphics.setBlendMode(BlendMode::Alpha, 255);
}

void drawClickWaitMark(Engine& e) {
    MessageWindowState& m = e.message;
    const GameModeState& gm = e.game;
    if (gm.mode != ModePlay || gm.overlay != OverlayNone) return;
    if ((gm.waitKind != WaitPageClick && gm.waitKind != WaitClick) || m.skip != 0 || m.typing != DisplayFinished)
        return;
    const GameConfig& c = e.config;
    const int n = std::max(1, int(c.clickMarkImages));
    // Back and forth, the end images are not repeated: 4 images give a period of 6 and the order
    // 0, 1, 2, 3, 2, 1.
    const int period = c.clickMarkPingPong != 0 && n > 1 ? 2 * n - 2 : n;
    if (++m.markFrames >= std::max(1, int(c.clickMarkFrames))) {
        m.markFrames = 0;
        m.markImage = (m.markImage + 1) % period;
    }
    m.markImage %= period;
    if (m.clickStrip.graphic < 0) return;
    // On the way back the index is mirrored: with 4 images, step 4 shows image 6 - 4 = 2. The
    // images lie side by side in the strip.
    const int frame = m.markImage < n ? m.markImage : period - m.markImage;
    const int w = m.clickStrip.width / n;
    if (w <= 0) return;
    // The normal window takes the mark's position from the configuration, the others from the S
    // variables that acceptPendingText moves along with the text.
    const bool fixed = loadedType(e) == 0;
    const int x = e.shell.drawOffsetX + sv(e, sysval::WindowX) + (fixed ? c.clickMarkX : sv(e, sysval::ClickMarkX));
    const int y = e.shell.drawOffsetY + sv(e, sysval::WindowY) + (fixed ? c.clickMarkY : sv(e, sysval::ClickMarkY));
    e.graphics.setBlendMode(BlendMode::Alpha, 255);
    e.graphics.drawRect(x, y, frame * w, 0, w, m.clickStrip.height, m.clickStrip.graphic, true);
}

// Counts a window in either fade as shown, although its S variable is 0 during both.
bool messageWindowShown(const Engine& e) { return e.message.fadeFrames > 0 || windowVisible(e); }

bool messageWindowFadeRunning(const Engine& e) { return e.message.fadeFrames > 0; }

int messageWindowTop(Engine& e) { return sv(e, sysval::WindowY); }

int messageWindowSlide(Engine& e) { return e.message.slide; }

} // namespace qarn
