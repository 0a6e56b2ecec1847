// The backlog list: the recent text as rows on its own page, a scroll bar,
// an exit button and a replay button beside every voiced row.
#include <algorithm>

#include "engine.h"
#include "presentation/backlog.h"
#include "presentation/message_text.h"
#include "presentation/text_writers.h"
#include "resources/picture_loader.h"
#include "screens/config_screen.h"
#include "screens/system_menu.h"
#include "script/setting_values.h"
#include "script/system_values.h"
#include "sound/sound_channels.h"

namespace qarn {
namespace {

// Builds the rows once on opening, draws the visible part of them into a canvas image, and shows
// that canvas with the bar and buttons around it. BacklogList::offset is the one scroll position:
// wheel, arrow buttons and dragging change it and then call drawRows, which also refreshes the
// thumb position and the voice of each visible row. findHover reads those voices to decide what
// the pointer is on, and the press, frame and draw functions act on its result. The canvas and
// page images belong to the list from openBacklogScreen until closeBacklogScreen releases them.
constexpr int kDefaultRowPitch = 40;
constexpr int kRowTop = 20;
constexpr int kMaxBlankRows = 9;
// Canvas sizes beyond this are refused (a bad configuration).
constexpr int kMaxCanvasSide = 4096;

// The values index backlogLayout directly, so their order is that of the configuration bytes; a
// name inserted in the middle would shift all later ones.
enum Layout {
    BarX, BarY, BarTop, BarLength, ThumbX, UpY, DownY, ButtonOffsetX, AreaWidth, AreaHeight, CanvasX, CanvasY,
    RowPitch, VoiceX
};

int layout(const Engine& e, Layout k) { return e.config.backlogLayout[size_t(k)]; }
int rowPitch(const Engine& e) { return layout(e, RowPitch) > 0 ? layout(e, RowPitch) : kDefaultRowPitch; }
// At least 1, because openBacklogScreen divides the canvas width by it.
int charPitch(const Engine& e) { return std::max(1, e.vars.s[sysval::CharacterPitch]); }
int barLength(const Engine& e) { return std::max(1, int(layout(e, BarLength))); }

void release(Engine& e, WindowPicture& p) {
    e.graphics.deleteGraphic(p.graphic);
    e.graphics.deleteImage(p.image);
    p = WindowPicture{};
}

// Whatever the picture held is released first, so loading again does not leak it. When the file
// cannot be loaded, the size and graphic stay at their defaults.
void load(Engine& e, WindowPicture& p, const char* name) {
    release(e, p);
    p.image = loadPicture(e, name);
    if (p.image < 0) return;
    e.graphics.imageSize(p.image, p.width, p.height);
    p.graphic = e.graphics.makeGraphicFromImage(p.image);
}

bool inside(int x, int y, int x1, int y1, int w, int h) { return x1 <= x && x < x1 + w && y1 <= y && y < y1 + h; }

// Cuts one row of at most `bytes` bytes from `text` at `from`; returns
// where the next row starts.
size_t cutRow(const std::string& text, size_t from, size_t bytes, std::string& row) {
    const size_t newline = text.find('\n', from);
    size_t end = std::min(text.size(), from + bytes);
    // An early line break ends the row and is skipped. A break right at `from` gives an empty row,
    // which keeps blank lines of the message.
    if (newline != std::string::npos && newline < end) {
        row = text.substr(from, newline - from);
        return newline + 1;
    }
    if (end < text.size()) {
        // Never between the bytes of a double-byte character.
        size_t i = from, length = 1;
        while (i < end) {
            sjisCodeAt(text, i, length);
            if (i + length > end) break;
            i += length;
        }
        // At least one byte is taken, so the loop in backlogRows moves on even when no whole
        // character fits.
        end = std::max(i, from + 1);
        // A character that may not begin a row goes with this one.
        if (end < text.size() && !mayBeginLine(sjisCodeAt(text, end, length))) {
            // The row may thus be two bytes longer than `bytes`; openBacklogScreen leaves room for
            // that. The line break check below keeps a break from being pulled into the row.
            end = std::min(text.size(), end + 2);
            const size_t nl = text.find('\n', from);
            if (nl != std::string::npos && nl < end) end = nl;
        }
    }
    row = text.substr(from, end - from);
    // A break right after a full row is skipped too, otherwise the next row would come out empty.
    return end < text.size() && text[end] == '\n' ? end + 1 : end;
}

int rowCount(const BacklogList& l) { return int(l.rows.size()); }

void drawRows(Engine& e) {
    BacklogList& l = e.backlog.list;
    Graphics& g = e.graphics;
    if (l.canvas.image < 0) return;
    g.fillImage(l.canvas.image, 0);
    const int rows = rowCount(l), pitch = rowPitch(e);
    // Offset 1 shows the last rows: with 100 rows and 10 visible, first is 90. Offset 91 gives 0,
    // the oldest rows. A list shorter than the canvas starts at row 0.
    const int first = std::max(0, rows - l.visible - l.offset + 1);
    l.rowVoices.assign(size_t(std::max(0, l.visible)), std::string());
    std::vector<std::string> voices;
    size_t nextVoice = 0;
    const WindowPicture& line = e.backlog.pictures.separator;
    for (int i = 1; i <= l.visible && first + i - 1 < rows; ++i) {
        const std::string& row = l.rows[size_t(first + i - 1)];
        const int y = (i - 1) * pitch + kRowTop;
        // Voices are handed out one per visible row: ">Mia,v1,v2" in row 3 gives v1 to row 3 and
        // v2 to row 4. They are read only from speaker rows in view, so text whose speaker row has
        // scrolled off the top gets none.
        if (nextVoice < voices.size()) l.rowVoices[size_t(i - 1)] = voices[nextVoice++];
        if (row.empty()) continue;
        if (row[0] == '>') {
            // The separator lies 4 pixels above the speaker row and is left out for the top row,
            // where no entry is shown above it.
            if (i > 1 && line.image >= 0) g.copyImageRect(line.image, 0, 0, line.width, line.height, l.canvas.image, 0, y - 4);
            const size_t comma = row.find(',');
            // The name lies between the '>' and the first comma: in ">Mia,v1" the comma is at 4,
            // so 3 characters are written. The voices are not shown as text.
            writeText(e, l.canvas.image, 0, y, row.substr(1, comma == std::string::npos ? std::string::npos : comma - 1),
                      charPitch(e));
            voices.clear();
            nextVoice = 0;
            if (comma != std::string::npos) {
                size_t from = comma + 1;
                while (from < row.size()) {
                    const size_t at = row.find(',', from);
                    const std::string v = row.substr(from, at == std::string::npos ? std::string::npos : at - from);
                    if (!v.empty()) voices.push_back(v);
                    if (at == std::string::npos) break;
                    from = at + 1;
                }
            }
            if (nextVoice < voices.size()) l.rowVoices[size_t(i - 1)] = voices[nextVoice++];
            continue;
        }
        writeText(e, l.canvas.image, 0, y, row, charPitch(e));
    }
    // The graphic is made anew from the changed image; deleting the old one first keeps repeated
    // scrolling from piling up graphics.
    g.deleteGraphic(l.canvas.graphic);
    l.canvas.graphic = g.makeGraphicFromImage(l.canvas.image);
    // first runs from 0 to rows - visible, so the thumb runs from 0 to the bar length. The test
    // also avoids dividing by zero when all rows fit.
    l.thumb = rows > l.visible ? first * layout(e, BarLength) / (rows - l.visible) : 0;
}

void followDrag(Engine& e) {
    BacklogList& l = e.backlog.list;
    const int thumbHeight = e.backlog.pictures.thumb.height;
    const int length = barLength(e);
    // Half the thumb height is taken off so that the thumb's middle follows the pointer.
    const int g = std::clamp(e.shell.mouseY - layout(e, BarY) - layout(e, BarTop) - thumbHeight / 2, 0, length);
    // The bottom of the bar is offset 1. With length 300, 100 rows and 10 visible, g = 150 gives
    // 150 * 91 / 300 + 1 = 46, so drawRows starts at row 45 and puts the thumb back at 150.
    l.offset = std::max(1, (length - g) * (rowCount(l) - l.visible + 1) / length + 1);
    drawRows(e);
}

void scroll(Engine& e, int direction) {
    BacklogList& l = e.backlog.list;
    // Up means older rows. With 100 rows and 10 visible the last step is from 90 to 91, where row
    // 0 is at the top; a list that fits does not move.
    if (direction > 0 && rowCount(l) - l.visible - l.offset >= 0) ++l.offset;
    else if (direction < 0 && l.offset > 1) --l.offset;
    else return;
    drawRows(e);
}

// Later tests override earlier ones: the exit button wins over the bar column, and a voice button
// over both. Needs rowVoices from the latest drawRows.
void findHover(Engine& e) {
    BacklogList& l = e.backlog.list;
    const BacklogPictures& p = e.backlog.pictures;
    const int x = e.shell.mouseX, y = e.shell.mouseY;
    const int column = layout(e, BarX) + layout(e, ButtonOffsetX);
    l.hover = ListHoverNone;
    if (x >= column && x < column + p.up.width) {
        if (inside(x, y, column, layout(e, UpY), p.up.width, p.up.height)) l.hover = ListHoverUp;
        else if (inside(x, y, column, layout(e, DownY), p.up.width, p.down.height)) l.hover = ListHoverDown;
        else if (y >= layout(e, BarY) + layout(e, BarTop) && y < layout(e, BarY) + layout(e, BarTop) + barLength(e) + p.thumb.height)
            l.hover = ListHoverBar;
    }
    const BacklogState& b = e.backlog;
    if (b.exitX1 < b.exitX2 && b.exitX1 <= x && x < b.exitX2 && b.exitY1 <= y && y < b.exitY2) l.hover = ListHoverExit;
    for (int i = 1; i <= int(l.rowVoices.size()); ++i) {
        if (l.rowVoices[size_t(i - 1)].empty()) continue;
        const int vy = layout(e, CanvasY) + (i - 1) * rowPitch(e) + kRowTop;
        // Row i is stored as 10 + i, so 13 means the third visible row; backlogScreenPress turns
        // it back into index 2.
        if (inside(x, y, layout(e, VoiceX), vy, p.voice.width, p.voice.height)) l.hover = ListHoverVoice + i;
    }
}

void drawPicture(Engine& e, const WindowPicture& p, int x, int y) {
    // A picture without a graphic is skipped, so a missing file just leaves its place empty.
    if (p.graphic >= 0) e.graphics.draw(e.shell.drawOffsetX + x, e.shell.drawOffsetY + y, p.graphic, true);
}

} // namespace

std::vector<std::string> backlogRows(const BacklogState& b, int rowBytes, int blankRows) {
    std::vector<std::string> rows;
    // At least 2 bytes, so that a double-byte character fits in a row.
    const size_t bytes = size_t(std::max(2, rowBytes));
    for (size_t k = 0; k < b.texts.size(); ++k) {
        rows.insert(rows.end(), size_t(std::clamp(blankRows, 0, kMaxBlankRows)), std::string());
        const std::string& speaker = k < b.speakers.size() ? b.speakers[k] : std::string();
        // recordFinishedMessage joins name and voices with a comma, so a lone "," means the entry
        // has neither and gets no speaker row.
        if (!speaker.empty() && speaker != ",") rows.push_back(">" + speaker);
        const std::string& text = b.texts[k];
        for (size_t from = 0; from < text.size();) {
            std::string row;
            from = cutRow(text, from, bytes, row);
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

void loadBacklogPictures(Engine& e) {
    BacklogPictures& p = e.backlog.pictures;
    const struct {
        WindowPicture* picture;
        const char* name;
    } all[] = {{&p.bar, "sys_bl_bar"},     {&p.thumb, "sys_bl_cur"},      {&p.up, "sys_bl_up1"},
               {&p.upLit, "sys_bl_up2"},   {&p.down, "sys_bl_down1"},     {&p.downLit, "sys_bl_down2"},
               {&p.voice, "sys_bl_vr1"},   {&p.voiceLit, "sys_bl_vr2"},   {&p.exit, "sys_bl_end1"},
               {&p.exitLit, "sys_bl_end2"}, {&p.separator, "sys_bl_line"}, {&p.hoverOverlay, "sys_bl_om"},
               {&p.base, "sys_bl_base"}};
    for (const auto& a : all) load(e, *a.picture, a.name);
}

// The images are kept and only their graphics are made again. The old graphic numbers are
// overwritten, not deleted, so this belongs only where the rebuild has already discarded them.
void recreateBacklogPictures(Engine& e) {
    BacklogPictures& p = e.backlog.pictures;
    for (WindowPicture* w : {&p.bar, &p.thumb, &p.up, &p.upLit, &p.down, &p.downLit, &p.voice, &p.voiceLit, &p.exit,
                             &p.exitLit, &p.separator, &p.hoverOverlay, &p.base})
        if (w->image >= 0) w->graphic = e.graphics.makeGraphicFromImage(w->image);
}

void rebuildOverlayGraphics(Engine& e) {
    BacklogList& l = e.backlog.list;
    // The canvas image still holds the drawn rows, so no drawRows is needed here.
    for (WindowPicture* w : {&l.canvas, &l.page})
        if (w->image >= 0) w->graphic = e.graphics.makeGraphicFromImage(w->image);
}

void openBacklogScreen(Engine& e) {
    GameModeState& gm = e.game;
    BacklogState& b = e.backlog;
    BacklogList& l = b.list;
    if (e.vars.s[sysval::SaveControl] == 3 || gm.overlay != OverlayNone) return;
    UpdateMenuState(e, 3);
    playSystemSound(e, 5);
    gm.overlay = OverlayBacklog;
    // This frees no images; it relies on closeBacklogScreen having released those of the previous
    // list.
    l = BacklogList{};
    l.offset = 1;
    // A page is made only when the colour has some alpha; otherwise drawBacklogScreen falls back
    // to the base picture.
    if (b.pageColour >> 24) {
        l.page.image = e.graphics.makeImage(e.shell.screenWidth, e.shell.screenHeight, true);
        const uint32_t c = b.pageColour;
        e.graphics.fillImage(l.page.image, c);
        l.page.width = e.shell.screenWidth;
        l.page.height = e.shell.screenHeight;
        l.page.graphic = e.graphics.makeGraphicFromImage(l.page.image);
    }
    const int w = std::clamp(int(layout(e, AreaWidth)), 1, kMaxCanvasSide);
    const int h = std::clamp(int(layout(e, AreaHeight)), 1, kMaxCanvasSide);
    l.canvas.image = e.graphics.makeImage(w, h, true);
    l.canvas.width = w;
    l.canvas.height = h;
    const int n = w / charPitch(e);
    // Each character pitch counts as two bytes, less the two that cutRow may add: width 480 at
    // pitch 24 gives n = 20 and rows of 38 bytes. The rows are a copy, so entries added later do
    // not appear until the list is opened again.
    l.rows = backlogRows(b, 2 * n - 2, e.config.backlogOption);
    // A height of 440 with pitch 40 shows (440 - 20) / 40 = 10 rows. Must be set before drawRows,
    // which uses it to pick the rows.
    l.visible = std::max(0, (h - kRowTop) / rowPitch(e));
    drawRows(e);
}

void closeBacklogScreen(Engine& e) {
    BacklogList& l = e.backlog.list;
    release(e, l.canvas);
    release(e, l.page);
    l = BacklogList{};
    e.message.skip = 0;
    e.vars.s[sysval::SkipMirror] = 0;
    if (e.game.overlay == OverlayBacklog) e.game.overlay = OverlayNone;
    UpdateMenuState(e, 0);
}

void backlogScreenFrame(Engine& e) {
    BacklogList& l = e.backlog.list;
    findHover(e);
    // A drag goes on wherever the pointer is, even off the bar, until the left button is released.
    if (l.dragging) return followDrag(e);
    if (!(e.shell.mouseButtons & ButtonLeft)) return;
    // Holding the button on an arrow scrolls one row per frame; backlogScreenPress therefore does
    // nothing for the arrows.
    if (l.hover == ListHoverUp) scroll(e, 1);
    else if (l.hover == ListHoverDown) scroll(e, -1);
}

void backlogScreenPress(Engine& e, int buttons) {
    BacklogList& l = e.backlog.list;
    if (buttons & ButtonRight) return closeBacklogScreen(e);
    if (!(buttons & ButtonLeft)) return;
    // The pointer may have moved since the last frame, so the hover is worked out again before
    // acting on it.
    findHover(e);
    if (l.hover > ListHoverVoice) {
        const size_t row = size_t(l.hover - ListHoverVoice - 1);
        if (row < l.rowVoices.size()) playVoice(e, l.rowVoices[row]);
    } else if (l.hover == ListHoverExit) {
        closeBacklogScreen(e);
    } else if (l.hover == ListHoverBar) {
        l.dragging = true;
        followDrag(e);
    }
}

void backlogScreenRelease(Engine& e, int buttons) {
    if (buttons & ButtonLeft) e.backlog.list.dragging = false;
}

void backlogScreenMove(Engine& e) {
    findHover(e);
    if (e.backlog.list.dragging) followDrag(e);
}

// Any value not above 0 scrolls towards the newest rows, so call this only when the wheel has
// turned.
void backlogScreenWheel(Engine& e) { scroll(e, e.shell.wheel > 0 ? 1 : -1); }

void drawBacklogScreen(Engine& e) {
    const BacklogState& b = e.backlog;
    const BacklogList& l = b.list;
    const BacklogPictures& p = b.pictures;
    if (e.game.overlay != OverlayBacklog) return;
    e.graphics.setBlendMode(BlendMode::Alpha, 255);
    // Drawn from back to front: page, bar and arrows first, then the thumb and the text canvas,
    // with the exit and voice buttons on top.
    drawPicture(e, l.page.graphic >= 0 ? l.page : p.base, 0, 0);
    drawPicture(e, p.bar, layout(e, BarX), layout(e, BarY));
    const int column = layout(e, BarX) + layout(e, ButtonOffsetX);
    // In overlay mode the plain arrows are not drawn here; only the hover picture is laid over the
    // arrow under the pointer.
    if (b.overlayMode != 0) {
        if (l.hover == ListHoverUp) drawPicture(e, p.hoverOverlay, column, layout(e, UpY));
        if (l.hover == ListHoverDown) drawPicture(e, p.hoverOverlay, column, layout(e, DownY));
    } else {
        // Without a lit picture the plain one stays in use; the exit and voice buttons follow the
        // same rule.
        drawPicture(e, l.hover == ListHoverUp && p.upLit.graphic >= 0 ? p.upLit : p.up, column, layout(e, UpY));
        drawPicture(e, l.hover == ListHoverDown && p.downLit.graphic >= 0 ? p.downLit : p.down, column, layout(e, DownY));
    }
    drawPicture(e, p.thumb, layout(e, ThumbX), layout(e, BarY) + layout(e, BarTop) + l.thumb);
    drawPicture(e, l.canvas, layout(e, CanvasX), layout(e, CanvasY));
    drawPicture(e, l.hover == ListHoverExit && p.exitLit.graphic >= 0 ? p.exitLit : p.exit, b.exitX1, b.exitY1);
    for (int i = 1; i <= int(l.rowVoices.size()); ++i) {
        if (l.rowVoices[size_t(i - 1)].empty()) continue;
        const bool lit = l.hover == ListHoverVoice + i && p.voiceLit.graphic >= 0;
        // The same position as in findHover; change both together or the buttons will not react
        // where they are seen.
        drawPicture(e, lit ? p.voiceLit : p.voice, layout(e, VoiceX), layout(e, CanvasY) + (i - 1) * rowPitch(e) + kRowTop);
    }
}

} // namespace qarn
