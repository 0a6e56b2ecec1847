/*
 * Runs a viewer page where the player combines a character's body and face, picks a background and
 * can show a text read from a file. PrepareCharacterPage parses the definition and loads the
 * pictures; the other functions then work on the one CharViewState kept in the engine's viewer.
 * characterHit turns a position into a code that CharacterClick acts on, and changes to a figure
 * go through ComposeStage, which checks the sprite names before it shows them. DrawCharacterPage
 * paints a frame from that state, and ReleaseCharacterPage has to run before the state is reset,
 * because the state holds the picture handles.
 */
#include "screens/character_page.h"

#include <algorithm>
#include <filesystem>

#include "engine.h"
#include "platform/file_read.h"
#include "platform/text_encoding.h"
#include "presentation/composition.h"
#include "presentation/layers.h"
#include "presentation/message_window.h"
#include "presentation/text_writers.h"
#include "resources/archives.h"
#include "screens/view_definition.h"
#include "screens/viewer_state.h"
#include "script/setting_values.h"
#include "script/system_values.h"
#include "shell/fields.h"

namespace qarn {
namespace {

constexpr size_t kMessageFileCap = 64 * 1024;
constexpr size_t kMessageLineBytes = 256;
// This name and the next one are markers as well as texts: with three places, a character bearing
// either keeps its label but gets no sprite.
const std::string kNobody = "\x82\xc8\x82\xb5";       // なし
const std::string kLocked = "\x81\x48\x81\x48\x81\x48"; // ？？？
const std::string kWideSpace = "\x81\x40";              // 　

// The gap from 0xA0 to 0xDF leaves out the half-width katakana, which are single bytes in
// Shift_JIS.
bool isLead(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool isTrail(uint8_t c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// Reads fields 2k and 2k+1 as one pair, so A, a, B, b become A/a and B/b. The first empty name
// ends the list even if more fields follow; an empty second field is kept.
std::vector<NamedPart> pairs(std::string_view value, int limit) {
    std::vector<NamedPart> out;
    for (int k = 0; k < limit; ++k) {
        std::string name = getField(value, 2 * k);
        if (name.empty()) break;
        out.push_back({std::move(name), getField(value, 2 * k + 1)});
    }
    return out;
}

// The remainder of a negative number is negative in C++, hence the second step: -1 of 5 gives -1,
// then 4. An empty list (n = 0) gives 0 instead of dividing by zero.
int wrap(int v, int n) { return n <= 0 ? 0 : ((v % n) + n) % n; }

CharViewState& cv(Engine& e) { return e.viewer.chars; }

// The composed sprite name of a place (fixed rows override it).
std::string composedName(const CharViewState& s, const CharPlace& p) {
    const auto& d = s.def;
    // Fixed choices count from 1 and 0 means free, so a fixed 3 selects index 2 whatever the place
    // holds.
    const int c = d.fixed[0] ? d.fixed[0] - 1 : p.character;
    if (c < 0 || size_t(c) >= d.characters.size()) return "";
    const CharacterDef& ch = d.characters[size_t(c)];
    const int b = d.fixed[1] ? d.fixed[1] - 1 : p.body, f = d.fixed[2] ? d.fixed[2] - 1 : p.face;
    std::string name = ch.prefix;
    // An index outside its list adds nothing, so a character without bodies or faces is named by
    // the remaining pieces.
    if (b >= 0 && size_t(b) < ch.bodies.size()) name += ch.bodies[size_t(b)].part;
    if (f >= 0 && size_t(f) < ch.faces.size()) name += ch.faces[size_t(f)].part;
    // Set names are upper-cased when the definitions are expanded, and the lookup compares
    // exactly.
    return sjisUpper(name);
}

// Null when the index is outside the list, which callers must test. The pointer leads into the
// page definition and ends with it.
const CharacterDef* characterOf(const CharViewState& s, const CharPlace& p) {
    const int c = s.def.fixed[0] ? s.def.fixed[0] - 1 : p.character;
    return c >= 0 && size_t(c) < s.def.characters.size() ? &s.def.characters[size_t(c)] : nullptr;
}

bool knownSprite(const Engine& e, const std::string& name) {
    const auto& list = e.sets.spriteSetNames;
    return std::find(list.begin(), list.end(), name) != list.end();
}

constexpr uint32_t kWhite = 0xFFFFFFFF;

// The picture names in CharPicture order.
constexpr const char* kPictureNames[kCharPictures] = {
    "charview_left",     "charview_item",      "charview_right",     "charview_hide",    "charview_back",
    "charview_left_on",  "charview_item_on",   "charview_right_on",  "charview_hide_on", "charview_back_on",
    "",                  "charview_ax_l",      "charview_ax_c",      "charview_ax_r",    "charview_ax_l_on",
    "charview_ax_c_on",  "charview_ax_r_on",   "charview_text",      "charview_text_on", "charview_text_onm",
    "charview_TW",       "charview_TW2",       "charview_help",      "charview_help_on"};

bool pictureExists(Engine& e, const std::string& name) { return imageExists(e.archives, e.folders.game, name); }

// The row's text into its picture with the message font, centred.
void paintRow(Engine& e, int k) {
    CharViewState& s = cv(e);
    ViewerPicture& row = s.rowPictures[size_t(k)];
    // Without an item picture to take the size from, a row has no image and its text is not
    // painted.
    if (row.image < 0) return;
    // Clears the previous text, which would otherwise show through the new one.
    e.graphics.fillImage(row.image, 0);
    const std::string& text = s.rows[size_t(k)];
    if (!text.empty()) {
        const int size = std::max(8, e.settings.fontSize);
        // Counts half the font size per byte, which suits Shift_JIS: a two-byte character is one
        // full cell wide. In a row 200 wide, 8 bytes at size 24 take 96, so the text starts at 52.
        writeTextColour(e, row.image, (row.width - int(text.size()) * size / 2) / 2, 0, text, size, kWhite);
    }
    // put draws the graphic while the text went into the image, so this has to follow the writing.
    makeViewerDrawable(e, row);
}

void writeRows(Engine& e) {
    CharViewState& s = cv(e);
    CharPlace& p = s.places[size_t(s.selected)];
    const CharacterDef* ch = characterOf(s, p);
    // Rows 0 to 2 belong to the selected place; row 3 is the background's name and is written by
    // ShowStageBackground.
    s.rows[0] = s.rows[1] = s.rows[2] = "";
    if (ch) {
        s.rows[0] = ch->name;
        if (ch->name != kLocked && ch->name != kNobody) {
            // The cast makes a negative index huge, so this one test covers both ends of the list.
            if (size_t(p.body) < ch->bodies.size()) s.rows[1] = ch->bodies[size_t(p.body)].name;
            if (size_t(p.face) < ch->faces.size()) s.rows[2] = ch->faces[size_t(p.face)].name;
        }
    }
    for (int k = 0; k < 3; ++k) paintRow(e, k);
}

// The speaker into the name picture and the lines into the message window.
void showMessage(Engine& e) {
    CharViewState& s = cv(e);
    writeNamePicture(e, s.namePicture, s.message.speaker, kWhite);
    layoutLinesAtOnce(e, s.message.lines, kWhite);
}

// A picture at a screen position at the current blend.
void put(Engine& e, const ViewerPicture& p, int x, int y) {
    // A picture that was not loaded is skipped here, so callers need no test of their own.
    if (p.graphic >= 0) e.graphics.draw(x + e.shell.drawOffsetX, y + e.shell.drawOffsetY, p.graphic, true);
}

// The picture, or its "_on" form when that is loaded and `on` holds.
const ViewerPicture& form(const CharViewState& s, int plain, int on, bool active) {
    const ViewerPicture& hot = s.pictures[size_t(on)];
    return active && hot.graphic >= 0 ? hot : s.pictures[size_t(plain)];
}

// The panel, rows, arrows, buttons and switches, at the blend set by the caller.
void drawControls(Engine& e) {
    const ViewerState& v = e.viewer;
    const CharViewState& s = v.chars;
    const CharPageDef& d = s.def;
    // The numbers compared with this below are the codes of characterHit: row k has 120 + 2k for
    // its left arrow and 121 + 2k for its right one, so the face row (k = 2) uses 124 and 125.
    const int hovered = v.hovered;
    put(e, s.pictures[CharPicPanel], d.panelX, d.panelY);
    const CharacterDef* ch = characterOf(s, s.places[size_t(s.selected)]);
    for (int k = 0; k < 4; ++k) {
        // A row fixed by the definition is neither drawn nor, in characterHit, clickable.
        if (d.fixed[size_t(k)] != 0) continue;
        const int y = d.selY[k];
        put(e, s.pictures[CharPicItem], d.selX[1], y);
        put(e, s.rowPictures[size_t(k)], d.selX[1], y + d.textOffset);
        // With one body or none there is nothing to step through, so the row keeps its label and
        // loses its arrows; the next line does the same for faces.
        if (k == 1 && (!ch || ch->bodies.size() <= 1)) continue;
        if (k == 2 && (!ch || ch->faces.size() <= 1)) continue;
        put(e, form(s, CharPicLeft, CharPicLeftOn, hovered == 120 + 2 * k), d.selX[0], y);
        put(e, form(s, CharPicRight, CharPicRightOn, hovered == 121 + 2 * k), d.selX[2], y);
    }
    const struct {
        int slot, plain, on;
    } buttons[] = {{BtnHide, CharPicHide, CharPicHideOn},
                   {BtnExit, CharPicBack, CharPicBackOn},
                   {BtnHelp, CharPicHelp, CharPicHelpOn}};
    for (const auto& b : buttons) {
        const ViewRect& r = v.def.buttons[size_t(b.slot)];
        // The page's general buttons report 51 plus their slot as the hovered code, apart from the
        // codes from 120 up.
        if (r.defined()) put(e, form(s, b.plain, b.on, hovered == 51 + b.slot), r.x1, r.y1);
    }
    if (!d.scroll && d.axis)
        for (int k = 0; k < 3; ++k)
            put(e,
                form(s, CharPicAxisLeft + k, CharPicAxisLeftOn + k,
                     hovered == 128 + k || s.selected == k + 1),
                d.axisX[k], d.axisY);
    if (d.textWin[0] >= 0) {
        // Hovering wins over the switched-on look, and that over the plain one.
        const int which = hovered == 131 ? CharPicTextHover : s.messageOn ? CharPicTextOn : CharPicText;
        put(e, s.pictures[size_t(which)], d.textWin[0], d.textWin[1]);
    }
}

// The figures: the scrolled one, the three places (the selected one last,
// the darkening before it, all sliding with the hide fade), or the one.
void drawFigures(Engine& e) {
    CharViewState& s = cv(e);
    const LayerState& l = e.layers;
    const int ox = e.shell.drawOffsetX, oy = e.shell.drawOffsetY;
    auto laidX = [&](int slot) {
        const SpriteSlot& sp = l.sprites[size_t(slot)];
        // The group offset is held in 1/256 pixel, so 512 moves the figure by 2.
        return sp.leftX + sp.groupOffsetX / 256;
    };
    auto laidY = [&](int slot) {
        const SpriteSlot& sp = l.sprites[size_t(slot)];
        return sp.topY + sp.groupOffsetY / 256;
    };
    if (s.def.scroll) {
        // The height comes from the scroll offset here, not from the layout.
        drawSpriteFigure(e, 0, ox + laidX(0), oy + s.scrollOffset);
        return;
    }
    if (!s.def.axis) {
        drawSpriteFigure(e, 0, ox + laidX(0), oy + laidY(0));
        return;
    }
    // Row i is the order for place i + 1 selected and ends with that place's slot, so the selected
    // figure is painted over the others. Slots count from 0, places from 1.
    static constexpr int kOrder[3][3] = {{2, 1, 0}, {0, 2, 1}, {0, 1, 2}};
    const int W = e.shell.screenWidth, f = s.fade;
    const int* order = kOrder[std::clamp(s.selected - 1, 0, 2)];
    for (int i = 0; i < 3; ++i) {
        const int slot = order[i];
        // Painted just before the last slot, so it darkens the background and the two other
        // figures but not the selected one. It fades out as the controls hide; the alpha then
        // returns to 255, or the selected figure would take on the darkening's alpha.
        if (i == 2 && s.darkPicture.graphic >= 0) {
            e.graphics.setBlendMode(BlendMode::Alpha, (100 - f) * 255 / 100);
            e.graphics.draw(ox, oy, s.darkPicture.graphic, true);
            e.graphics.setBlendMode(BlendMode::Alpha, 255);
        }
        const CharacterDef* ch = characterOf(s, s.places[size_t(slot + 1)]);
        if (!ch || ch->name == kNobody || ch->name == kLocked) continue;
        // With the controls shown (f = 0) this halves the position and so squeezes the three
        // figures into the left half; hidden (f = 100), it gives the laid-out position. On a
        // screen 800 wide, x = 600 becomes 100 + 400 - 200 = 300 at f = 0 and 200 + 400 - 0 = 600
        // at f = 100.
        const int x = (laidX(slot) - W / 2) * (f + 100) / 200 + W / 2 - W * (100 - f) / 400;
        drawSpriteFigure(e, slot, ox + x, oy + laidY(slot));
    }
}

// The message window: its picture, the text, the speaker, the overlay.
void drawMessage(Engine& e) {
    CharViewState& s = cv(e);
    const int alpha = std::clamp(e.vars.g[setting::WindowOpacity], 0, 255);
    const int x = e.vars.s[sysval::WindowX], y = e.vars.s[sysval::WindowY];
    // The opacity setting applies to the window picture and its overlay; the text and speaker
    // between them are drawn at 255.
    e.graphics.setBlendMode(BlendMode::Alpha, alpha);
    put(e, s.pictures[CharPicWindow], x, y);
    drawLaidOutText(e, 255);
    drawNamePicture(e, s.namePicture, 255, 255);
    e.graphics.setBlendMode(BlendMode::Alpha, alpha);
    put(e, s.pictures[CharPicWindowOver], x, y);
    e.graphics.setBlendMode(BlendMode::Alpha, 255);
}

// Every picture the page owns.
template <typename Fn>
void forEachPicture(CharViewState& s, Fn fn) {
    // Release and rebuild both walk this list, so a picture added to the state has to be added
    // here too.
    for (ViewerPicture& p : s.pictures) fn(p);
    for (ViewerPicture& p : s.rowPictures) fn(p);
    fn(s.namePicture);
    fn(s.darkPicture);
}

// SCROLL: the offset within [H - figure height, 0].
int32_t clampScroll(const Engine& e, int64_t offset) {
    // A figure 1500 high on a screen of 720 may move from -780 to 0. One that fits the screen
    // gives a lower bound of 0 and so stays at the top.
    const int64_t low = std::min<int64_t>(0, e.shell.screenHeight - e.viewer.chars.spriteHeight);
    return int32_t(std::clamp<int64_t>(offset, low, 0));
}

// Steps the body (which 1) or face (which 2) of the selected place while
// the stage cannot be composed, at most once around.
void stepPart(Engine& e, int which, int step) {
    CharViewState& s = cv(e);
    CharPlace& p = s.places[size_t(s.selected)];
    const CharacterDef* ch = characterOf(s, p);
    const int n = ch ? int(which == 1 ? ch->bodies.size() : ch->faces.size()) : 0;
    // A reference into the place: each try changes the state itself, which ComposeStage then
    // reads.
    int32_t& v = which == 1 ? p.body : p.face;
    // n tries visit each part once and end on the starting one: with 3 faces from index 0, a step
    // of 1 tries 1, 2, 0. A character without parts goes straight to the fallback below.
    for (int tries = 0; tries < n; ++tries) {
        v = wrap(v + step, n);
        if (ComposeStage(e) == 0) return;
    }
    // No part could be composed, so both choices return to the first entry.
    p.body = p.face = 0;
    ComposeStage(e);
}

} // namespace

MessageFileText parseMessageFile(std::string_view bytes) {
    MessageFileText t;
    std::vector<std::string> lines;
    std::string line;
    auto finish = [&] {
        // Drops the carriage return of a Windows line end.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        line.clear();
    };
    for (size_t i = 0; i < bytes.size() && lines.size() < 3; ++i) {
        const uint8_t c = uint8_t(bytes[i]);
        if (c == '\n') {
            finish();
            continue;
        }
        // Both bytes must fit; a lead byte at the end of the file or before an unsuitable byte
        // counts as a single byte and becomes '?' below.
        const bool pair = isLead(c) && i + 1 < bytes.size() && isTrail(uint8_t(bytes[i + 1]));
        const size_t width = pair ? 2 : 1;
        if (line.size() + width > kMessageLineBytes) {
            // The character is dropped whole. At 255 bytes a pair no longer fits the 256, but a
            // later single byte still does.
            i += width - 1;
            continue;
        }
        if (pair) {
            line += bytes[i];
            line += bytes[++i];
        } else if (c == '\r' || c == '\t' || (c >= 0x20 && c < 0x7F) || (c >= 0xA1 && c <= 0xDF)) {
            line += char(c);
        } else {
            line += '?';
        }
    }
    // The last line may lack its line feed; a file that ends in one adds no empty line.
    if (!line.empty() && lines.size() < 3) finish();
    if (bytes.empty()) {
        t.speaker = kWideSpace;
        return t;
    }
    // A missing or empty first line gives a wide space as the speaker, so the field is not left
    // empty.
    t.speaker = lines.empty() || lines[0].empty() ? kWideSpace : lines[0];
    for (size_t k = 1; k < lines.size(); ++k) t.lines.push_back(lines[k]);
    return t;
}

// Header lines take effect in file order. AXIS_BTN therefore has to precede CHARA for the empty
// choice to be appended to the characters, and PrepareCharacterPage counts on finding it last. Set
// m describes character m, and sets beyond the characters are ignored.
CharPageDef parseCharacterPage(const std::vector<std::string>& header,
                               const std::vector<std::vector<std::string>>& sets, const uint8_t* eBits, size_t eBytes) {
    CharPageDef d;
    for (const std::string& l : header) {
        const KeyValue kv = splitKeyValue(l);
        const std::string& v = kv.value;
        if (kv.key == "GRA") d.backgrounds = pairs(v, 30);
        else if (kv.key == "CHARA") {
            for (const NamedPart& p : pairs(v, 40)) d.characters.push_back({p.name, p.part, {}, {}});
            if (d.axis) d.characters.push_back({kNobody, kNobody, {}, {}});
        } else if (kv.key == "AXIS_BTN") {
            d.axis = true;
            for (int k = 0; k < 3; ++k) d.axisX[k] = getIntField(v, k);
            d.axisY = getIntField(v, 3), d.axisW = getIntField(v, 4), d.axisH = getIntField(v, 5);
        } else if (kv.key == "CHR_FIX") {
            // Negative values become 0, which means not fixed.
            for (int k = 0; k < 4; ++k) d.fixed[size_t(k)] = std::max(0, getIntField(v, k));
        } else if (kv.key == "SCROLL") d.scroll = getIntField(v, 0) != 0;
        else if (kv.key == "SEL_Y") {
            for (int k = 0; k < 4; ++k) d.selY[k] = getIntField(v, k);
            d.selH = getIntField(v, 4);
        } else if (kv.key == "SEL_X") {
            for (int k = 0; k < 4; ++k) d.selX[k] = getIntField(v, k);
        } else if (kv.key == "TEXTWIN") {
            for (int k = 0; k < 4; ++k) d.textWin[k] = getIntField(v, k);
        } else if (kv.key == "CHR_PANEL") {
            d.panelX = getIntField(v, 0), d.panelY = getIntField(v, 1);
        } else if (kv.key == "CHR_TXT_OFS") {
            d.textOffset = getIntField(v, 0);
        } else if (kv.key == "CHR_DARK") {
            auto channel = [&](int k) { return uint32_t(std::clamp(getIntField(v, k), 0, 255)); };
            d.dark = true;
            // Field 3 fills the top byte and fields 0 to 2 the ones below: 16, 32, 48, 128 give
            // 0x80102030.
            d.darkColour = channel(3) << 24 | channel(0) << 16 | channel(1) << 8 | channel(2);
        }
    }
    for (size_t m = 0; m < sets.size() && m < d.characters.size(); ++m) {
        CharacterDef& ch = d.characters[m];
        for (const std::string& l : sets[m]) {
            const KeyValue kv = splitKeyValue(l);
            if (kv.key == "BODY") ch.bodies = pairs(kv.value, 30);
            else if (kv.key == "FACE") ch.faces = pairs(kv.value, 30);
            else if (kv.key == "CONDITION") {
                const int32_t f = getIntField(kv.value, 0);
                // Flag f is bit f mod 8 of byte f / 8, so flag 10 is bit 2 of byte 1. A number
                // outside the array counts as not set and locks the character.
                const bool on = f >= 0 && size_t(f) < eBytes * 8 && ((eBits[size_t(f) >> 3] >> (f & 7)) & 1);
                if (!on) {
                    // The prefix goes as well as the name, so the sprite name of a locked
                    // character cannot be composed.
                    ch.name = ch.prefix = kLocked;
                    ch.bodies.clear();
                    ch.faces.clear();
                }
            }
        }
    }
    // A fixed choice past its list is no choice.
    if (size_t(d.fixed[0]) > d.characters.size()) d.fixed[0] = 0;
    return d;
}

void PrepareCharacterPage(Engine& e) {
    CharViewState& s = cv(e);
    const ViewPageDef& page = e.viewer.def;
    // Forgets the old handles without releasing them, so a page prepared earlier must have gone
    // through ReleaseCharacterPage.
    s = {};
    s.def = parseCharacterPage(page.headerLines, page.setLines, e.vars.e.data(), e.vars.e.size());
    const int n = int(s.def.characters.size());
    if (s.def.axis) {
        s.selected = 2;
        // The side places start on the last entry, the empty choice, and the selected middle place
        // on the first character.
        s.places[1].character = s.places[3].character = std::max(0, n - 1); // なし
        s.places[2].character = 0;
    }
    // The pictures: the fixed set, the panel, and the groups of the place
    // buttons and the message window when their key picture exists.
    auto load = [&](int k, const std::string& name) { s.pictures[size_t(k)] = loadViewerPicture(e, name); };
    for (int k = CharPicLeft; k <= CharPicBackOn; ++k) load(k, kPictureNames[k]);
    // A scrolling page prefers its own panel and falls back to the common one.
    if (s.def.scroll && pictureExists(e, "bigcv_panel")) load(CharPicPanel, "bigcv_panel");
    else if (pictureExists(e, "charview_panel")) load(CharPicPanel, "charview_panel");
    // One key picture decides for its group: without it the group is not tried at all.
    if (pictureExists(e, "charview_ax_c"))
        for (int k = CharPicAxisLeft; k <= CharPicAxisRightOn; ++k) load(k, kPictureNames[k]);
    if (pictureExists(e, "charview_text"))
        for (int k = CharPicText; k <= CharPicHelpOn; ++k) load(k, kPictureNames[k]);
    for (ViewerPicture& p : s.pictures) makeViewerDrawable(e, p);
    // The row pictures of the item's size, the darkening over the screen.
    const ViewerPicture& item = s.pictures[CharPicItem];
    for (ViewerPicture& row : s.rowPictures)
        if (item.width > 0 && item.height > 0) {
            // The rows take the item picture's size, so this has to come after the loading above.
            row.image = e.graphics.makeImage(item.width, item.height, true);
            row.width = item.width, row.height = item.height;
        }
    if (s.def.dark) {
        ViewerPicture& d = s.darkPicture;
        d.image = e.graphics.makeImage(e.shell.screenWidth, e.shell.screenHeight, true);
        d.width = e.shell.screenWidth, d.height = e.shell.screenHeight;
        if (d.image >= 0) e.graphics.fillImage(d.image, s.def.darkColour);
        makeViewerDrawable(e, d);
    }
    // Composing paints the rows, so their images must exist by now. The 0 passed to
    // ReadMessageFile makes it lay out a text even when there is no file.
    ComposeStage(e);
    ShowStageBackground(e);
    ReadMessageFile(e, 0);
}

// Returns 0 when the stage was shown and 1 when a name is unknown. The names are checked before
// anything is shown, so on 1 the old figures and rows stay, which lets callers try another choice
// and call again.
int ComposeStage(Engine& e) {
    CharViewState& s = cv(e);
    std::vector<std::string> names;
    if (s.def.axis) {
        for (int p = 1; p <= 3; ++p) {
            const CharacterDef* ch = characterOf(s, s.places[size_t(p)]);
            if (!ch || ch->name == kNobody || ch->name == kLocked) {
                // The empty name holds the position, so that place p stays sprite slot p - 1, as
                // drawFigures expects.
                names.push_back("");
                continue;
            }
            const std::string name = composedName(s, s.places[size_t(p)]);
            if (!knownSprite(e, name)) return 1;
            names.push_back(name);
        }
    } else {
        const std::string name = composedName(s, s.places[0]);
        // A name beginning with "#" is a set and must be in the list of set names; any other is a
        // single picture looked up in the archives and the game folder.
        const bool ok = !name.empty() && (name[0] == '#' ? knownSprite(e, name)
                                                          : imageExists(e.archives, e.folders.game, name));
        if (!ok) return 1;
        names.push_back(name);
    }
    showSpriteGroup(e, names, -1);
    // Kept for the scroll limits, which depend on the figure's height.
    s.spriteHeight = e.layers.sprites[0].height;
    writeRows(e);
    return 0;
}

void ShowStageBackground(Engine& e) {
    CharViewState& s = cv(e);
    s.rows[3].clear();
    if (!s.def.backgrounds.empty()) {
        // A fixed background means the first one, whatever the fixed number is.
        const int b = s.def.fixed[3] ? 0 : wrap(s.background, int(s.def.backgrounds.size()));
        s.rows[3] = s.def.backgrounds[size_t(b)].name;
        showBackground(e, s.def.backgrounds[size_t(b)].part, -1, true);
    }
    // Runs without backgrounds too, which clears the row's old text.
    paintRow(e, 3);
}

// Takes the codes of characterHit; in the arrow pairs the even code steps back and the odd one
// forward. Codes not listed are ignored.
void CharacterClick(Engine& e, int code) {
    CharViewState& s = cv(e);
    CharPlace& p = s.places[size_t(s.selected)];
    const int n = int(s.def.characters.size());
    switch (code) {
    case 120:
    case 121:
        p.character = wrap(p.character + (code == 121 ? 1 : -1), n);
        // The new character may not have the body and face chosen for the last one, so a failure
        // starts it on its first parts.
        if (ComposeStage(e) != 0) {
            p.body = p.face = 0;
            ComposeStage(e);
        }
        break;
    case 122:
    case 123: stepPart(e, 1, code == 123 ? 1 : -1); break;
    case 124:
    case 125: stepPart(e, 2, code == 125 ? 1 : -1); break;
    case 126:
    case 127:
        s.background = wrap(s.background + (code == 127 ? 1 : -1), int(s.def.backgrounds.size()));
        ShowStageBackground(e);
        break;
    case 128:
    case 129:
    case 130:
        if (s.def.axis) {
            // Codes 128 to 130 stand for places 1 to 3.
            s.selected = code - 127;
            // The figures stay the same; this is for the rows, which follow the selected place.
            ComposeStage(e);
        }
        break;
    case 131: s.messageOn = !s.messageOn; break;
    case 132: s.scrollOffset = 0; break;
    // Shows the foot of the figure: 720 - 1500 = -780. For a figure shorter than the screen the
    // result is positive and is clamped to 0.
    case 135: s.scrollOffset = clampScroll(e, int64_t(e.shell.screenHeight) - s.spriteHeight); break;
    case 136:
        // Notes the press and leaves the figure where it is; characterScrollMove does the moving.
        s.scrollState = ScrollPressed;
        s.pressY = e.viewer.pointerY;
        break;
    default: break;
    }
}

// The first match wins: arrows, place buttons, message switch, then the scroll zones. The zones
// span the whole screen and so must come last, or the buttons on a scrolling page could not be
// hit. 0 means nothing was hit.
int characterHit(const Engine& e, int x, int y) {
    const CharViewState& s = e.viewer.chars;
    const CharPageDef& d = s.def;
    // Hiding the controls turns off the arrows and the message switch, while the place buttons and
    // scroll zones still react.
    const bool shown = !e.viewer.hidden;
    for (int k = 0; k < 4 && shown; ++k) {
        if (d.fixed[size_t(k)] != 0 || y < d.selY[k] || y >= d.selY[k] + d.selH) continue;
        // selX[3] is the width of both arrows; selX[0] and selX[2] are their left edges.
        if (x >= d.selX[0] && x < d.selX[0] + d.selX[3]) return 120 + 2 * k;
        if (x >= d.selX[2] && x < d.selX[2] + d.selX[3]) return 121 + 2 * k;
    }
    if (d.axis && y >= d.axisY && y < d.axisY + d.axisH)
        for (int k = 0; k < 3; ++k)
            if (k + 1 != s.selected && x >= d.axisX[k] && x < d.axisX[k] + d.axisW) return 128 + k;
    if (shown && d.textWin[0] >= 0 && x >= d.textWin[0] && x < d.textWin[2] && y >= d.textWin[1] && y < d.textWin[3])
        return 131;
    // On a screen 720 high, y below 100 jumps to the top, y above 620 to the foot, and the rest
    // starts a drag.
    if (d.scroll) return y < 100 ? 132 : y > e.shell.screenHeight - 100 ? 135 : 136;
    return 0;
}

// With everyFrame 1 this is a poll that works only when the file has changed, appeared or gone;
// with 0 it lays out a text in any case.
void ReadMessageFile(Engine& e, int everyFrame) {
    CharViewState& s = cv(e);
    const std::string name = fromUtf8("メッセージ.txt").value_or("");
    const auto path = e.folders.game.find(name);
    std::error_code ec;
    std::optional<std::filesystem::file_time_type> stamp;
    if (path) {
        const auto t = std::filesystem::last_write_time(*path, ec);
        // No stamp, whether the file is missing or its time cannot be read, counts as no file.
        if (!ec) stamp = t;
    }
    std::optional<std::string> bytes;
    if (stamp) {
        // A time equal to or older than the last one read counts as unchanged, which spares
        // reading and laying out the text on every frame.
        if (everyFrame == 1 && s.messageFilePresent && *stamp <= s.messageTime) return;
        // A longer file is cut at the cap and its beginning is still shown.
        bytes = readRegularFile(path->string(), kMessageFileCap, PastCap::Cut);
    }
    if (bytes) {
        s.messageTime = *stamp;
        s.messageFilePresent = true;
        s.message = parseMessageFile(*bytes);
        showMessage(e);
        return;
    }
    // The explanation is laid out once after the file goes: the flag is cleared below, so later
    // polls do nothing. A cleared flag also makes a returning file load whatever its time.
    if (s.messageFilePresent || everyFrame == 0) {
        s.message.speaker = fromUtf8("メッセージ機能の説明").value_or("");
        s.message.lines = {fromUtf8("インストールフォルダに以下のファイルを作成すると").value_or(""),
                           fromUtf8("『メッセージ．ＴＸＴ 』の内容が表示されます。").value_or("")};
        s.messageFilePresent = false;
        showMessage(e);
    }
}

void ReleaseCharacterPage(Engine& e) {
    CharViewState& s = cv(e);
    forEachPicture(s, [&](ViewerPicture& p) { releaseViewerPicture(e, p); });
    clearAllSprites(e);
    // Puts back the background saved in the viewer, in place of the one chosen on this page.
    showBackground(e, e.viewer.savedBackground, 1, false);
    s.message = {};
    s.messageOn = false;
    // An empty list clears the page's text from the message window.
    layoutLinesAtOnce(e, {}, kWhite);
}

void DrawCharacterPage(Engine& e) {
    CharViewState& s = cv(e);
    // Moves by 20 a frame, so hiding or showing the controls takes five frames from end to end.
    s.fade = e.viewer.hidden ? std::min(100, s.fade + 20) : std::max(0, s.fade - 20);
    drawStageBackground(e);
    e.graphics.setBlendMode(BlendMode::Alpha, 255);
    drawFigures(e);
    if (s.messageOn) {
        // The file is polled only while the message is shown.
        ReadMessageFile(e, 1);
        drawMessage(e);
    }
    // At a fade of 40 the controls are drawn at 60 * 255 / 100 = 153. The figures and message
    // above are drawn before this and do not take the alpha.
    e.graphics.setBlendMode(BlendMode::Alpha, (100 - s.fade) * 255 / 100);
    drawControls(e);
    e.graphics.setBlendMode(BlendMode::Alpha, 255);
}

void RebuildCharacterGraphics(Engine& e) {
    forEachPicture(cv(e), [&](ViewerPicture& p) { remakeViewerDrawable(e, p); });
    ShowStageBackground(e);
    // A successful composition has already written the rows; after a failed one they still have to
    // be repainted.
    if (ComposeStage(e) != 0) writeRows(e);
}

// Returns whether a press is being handled as a scroll, which is true from the press on, even
// before the figure moves.
bool characterScrollMove(Engine& e) {
    CharViewState& s = cv(e);
    if (!s.def.scroll || s.scrollState == ScrollNone) return false;
    const int H = e.shell.screenHeight;
    // A press that wanders 5 pixels or less does not move the figure.
    if (s.scrollState == ScrollPressed && std::abs(e.shell.mouseY - s.pressY) > 5) s.scrollState = ScrollDragging;
    if (s.scrollState == ScrollDragging && H > 0) {
        const int64_t y = std::clamp(e.shell.mouseY, 0, H);
        // The pointer's height sets the position directly: the top of the screen shows the foot
        // and the bottom the head. With a screen of 720, a figure of 1500 and y = 360, the share
        // is 500 thousandths and the offset 500 * -780 / 1000 = -390.
        s.scrollOffset = clampScroll(e, (int64_t(H) - y) * 1000 / H * (int64_t(H) - s.spriteHeight) / 1000);
    }
    return true;
}

// Ends the drag and leaves the offset where it is.
void characterScrollRelease(Engine& e) { cv(e).scrollState = ScrollNone; }

void characterScrollWheel(Engine& e, int steps) {
    // Negative steps turn towards the player and move down the figure.
    CharViewState& s = cv(e);
    // One step is 100 pixels: from -750 a step of -1 aims at -850 and stops at -780 for a figure
    // of 1500 on 720. Limiting the steps and adding in 64 bits keeps the sum from overflowing.
    s.scrollOffset = clampScroll(e, int64_t(s.scrollOffset) + 100 * int64_t(std::clamp(steps, -1000, 1000)));
}

} // namespace qarn
