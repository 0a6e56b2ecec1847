/*
 * Lays out, hit-tests and paints a two-level menu taken from a MenuBar. update has to run after
 * the bar changes and before the next press, because boxes refer to the bar's items by index. It
 * fills top_, children_, dropRects_ and labelsOf_ in step, and open_ and hoverTop_ index all four.
 * press turns a hit into a choice on the bar, while move changes only the hover state and which
 * drop-down is open. Highlights are handed out as rectangles instead of being painted, so hovering
 * needs no redraw of the labels.
 */
#include "platform/menu_strip.h"

#include <algorithm>

#include "platform/menu_font.h"

namespace qarn {
namespace {

constexpr uint32_t kStripBack = 0xFFF0F0F0u;
constexpr uint32_t kStripLine = 0xFFD4D4D4u;
constexpr uint32_t kDropBack = 0xFFF8F8F8u;
constexpr uint32_t kDropBorder = 0xFF979797u;
constexpr uint32_t kText = 0xFF000000u;
constexpr uint32_t kDisabledText = 0xFF8C8C8Cu;

// dropItems returns a reference, so the empty answer needs a vector that outlives the call.
const std::vector<MenuBox> kNoBoxes;

void outline(MenuCanvas& c, int x, int y, int w, int h, uint32_t color) {
    c.fill(x, y, w, 1, color);
    c.fill(x, y + h - 1, w, 1, color);
    c.fill(x, y, 1, h, color);
    c.fill(x + w - 1, y, 1, h, color);
}

// Boxes are in window pixels; subtracting the origin moves them into the canvas being drawn.
void drawLabel(MenuCanvas& c, MenuFont* font, const MenuBox& box, int originX, int originY,
               int padLeft, int rowHeight) {
    const uint32_t color = box.enabled ? kText : kDisabledText;
    const int x = box.x - originX, y = box.y - originY;
    if (font && font->available()) {
        // Centres the line in the row: with row height 22, line height 16 and ascent 13, the
        // baseline lies at y + 3 + 13.
        const int baseline = y + (rowHeight - font->lineHeight()) / 2 + font->ascent();
        font->draw(c, x + padLeft, baseline, box.label, color);
    } else {
        outline(c, x + 2, y + 3, box.width - 4, box.height - 6, color);
    }
}

} // namespace

bool MenuStrip::update(const MenuBar& bar, int clientWidth, const Measure& measure) {
    if (laidOut_ && bar.revision() == revision_ && clientWidth == width_) return false;
    // The open drop-down is remembered by its item's bytes, so it stays open
    // across a change that keeps that item.
    const bool wasOpen = open_ >= 0;
    const std::string openBytes = openBytes_;

    top_.clear();
    children_.clear();
    dropRects_.clear();
    const auto& items = bar.items();
    int x = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const MenuItem& item = items[i];
        if (!item.parent.empty()) continue;
        MenuBox box;
        box.item = i;
        box.label = item.utf8;
        box.enabled = item.enabled;
        box.x = x;
        box.y = 0;
        box.width = std::max(measure(item.utf8), 0) + 2 * kPad;
        box.height = kHeight;
        x += box.width;

        std::vector<MenuBox> rows;
        // Starting from the item's own width keeps the drop-down at least as wide as the item
        // above it.
        int dropWidth = box.width;
        for (size_t j = 0; j < items.size(); ++j) {
            if (items[j].parent != item.bytes) continue;
            MenuBox row;
            row.item = j;
            row.label = items[j].utf8;
            // A row under a disabled item is greyed as well, in line with MenuBar::chooseIndex,
            // which refuses it.
            row.enabled = items[j].enabled && item.enabled;
            row.height = kRowHeight;
            dropWidth = std::max(dropWidth, std::max(measure(items[j].utf8), 0) + kDropPadLeft +
                                                kDropPadRight);
            rows.push_back(std::move(row));
        }
        box.hasChildren = !rows.empty();
        PictureRect frame;
        if (box.hasChildren) {
            frame.width = dropWidth;
            // The 4 leaves two pixels above and below the rows for the border: three rows give 3 *
            // 22 + 4 = 70.
            frame.height = int(rows.size()) * kRowHeight + 4;
            frame.x = box.x;
            // Shifts a frame that would run off the right edge: at x 220, width 120 and client
            // width 300 it moves to 180. One wider than the client starts at 0.
            if (frame.x + frame.width > clientWidth) frame.x = std::max(0, clientWidth - frame.width);
            frame.y = kHeight;
            for (size_t r = 0; r < rows.size(); ++r) {
                rows[r].x = frame.x + 2;
                rows[r].y = frame.y + 2 + int(r) * kRowHeight;
                rows[r].width = frame.width - 4;
            }
        }
        top_.push_back(std::move(box));
        children_.push_back(std::move(rows));
        // An item without children still gets its empty rows and frame, which keeps the vectors in
        // step.
        dropRects_.push_back(frame);
    }

    open_ = -1;
    if (wasOpen) {
        for (size_t t = 0; t < top_.size(); ++t)
            if (items[top_[t].item].bytes == openBytes && top_[t].enabled && top_[t].hasChildren)
                open_ = int(t);
    }
    // The hover indices belong to the old layout; the next move sets them again.
    hoverTop_ = hoverDrop_ = -1;
    ++dropGeneration_;
    revision_ = bar.revision();
    width_ = clientWidth;
    laidOut_ = true;
    labelsOf_.clear();
    for (const MenuBox& b : top_) labelsOf_.push_back(items[b.item].bytes);
    openBytes_ = open_ >= 0 ? labelsOf_[open_] : std::string();
    return true;
}

void MenuStrip::setOpen(int index) {
    // Returning early keeps dropGeneration_ from rising when nothing changes.
    if (index == open_) return;
    open_ = index;
    openBytes_ = index >= 0 ? labelsOf_[index] : std::string();
    hoverDrop_ = -1;
    ++dropGeneration_;
}

void MenuStrip::close() { setOpen(-1); }

const std::vector<MenuBox>& MenuStrip::dropItems() const {
    return open_ >= 0 ? children_[open_] : kNoBoxes;
}

PictureRect MenuStrip::dropRect() const { return open_ >= 0 ? dropRects_[open_] : PictureRect{}; }

bool MenuStrip::press(MenuBar& bar, int x, int y, bool left) {
    if (top_.empty()) return false;
    if (y >= 0 && y < kHeight && x >= 0 && (width_ < 0 || x < width_)) {
        // Other buttons on the strip are swallowed without effect, so the game does not see them.
        if (!left) return true;
        for (size_t t = 0; t < top_.size(); ++t) {
            const MenuBox& box = top_[t];
            if (!box.contains(x, y)) continue;
            if (box.hasChildren) {
                // A press on the item that is already open closes it.
                if (box.enabled) setOpen(open_ == int(t) ? -1 : int(t));
                else close();
            } else {
                if (box.enabled) bar.chooseIndex(box.item);
                close();
            }
            return true;
        }
        close();
        return true;
    }
    if (open_ < 0) return false;
    const PictureRect f = dropRects_[open_];
    if (x >= f.x && x < f.x + f.width && y >= f.y && y < f.y + f.height) {
        if (!left) return true;
        for (const MenuBox& row : children_[open_]) {
            if (!row.contains(x, y)) continue;
            // A press on a disabled row is swallowed and leaves the drop-down open.
            if (row.enabled) {
                bar.chooseIndex(row.item);
                close();
            }
            return true;
        }
        // Reached on the frame's border, outside the rows: swallowed, with the drop-down left
        // open.
        return true;
    }
    close();
    return true;
}

void MenuStrip::move(int x, int y) {
    hoverTop_ = hoverDrop_ = -1;
    if (y >= 0 && y < kHeight) {
        for (size_t t = 0; t < top_.size(); ++t)
            if (top_[t].contains(x, y)) hoverTop_ = int(t);
        // Hovering only switches between drop-downs; with none open, it takes a press to open one.
        if (open_ >= 0 && hoverTop_ >= 0 && hoverTop_ != open_ && top_[hoverTop_].enabled &&
            top_[hoverTop_].hasChildren)
            setOpen(hoverTop_);
    } else if (open_ >= 0) {
        const auto& rows = children_[open_];
        for (size_t r = 0; r < rows.size(); ++r)
            if (rows[r].contains(x, y)) hoverDrop_ = int(r);
    }
}

std::vector<PictureRect> MenuStrip::highlights() const {
    std::vector<PictureRect> out;
    auto add = [&](const MenuBox& b) { out.push_back({b.x, b.y, b.width, b.height}); };
    if (open_ >= 0) add(top_[open_]);
    // The open item was added above, so it is left out here; blending its highlight twice would
    // darken it.
    if (hoverTop_ >= 0 && hoverTop_ != open_ && top_[hoverTop_].enabled) add(top_[hoverTop_]);
    if (open_ >= 0 && hoverDrop_ >= 0 && children_[open_][hoverDrop_].enabled)
        add(children_[open_][hoverDrop_]);
    return out;
}

void MenuStrip::drawStrip(MenuCanvas& canvas, MenuFont* font) const {
    canvas.fill(0, 0, canvas.width, canvas.height, kStripBack);
    canvas.fill(0, canvas.height - 1, canvas.width, 1, kStripLine);
    for (const MenuBox& box : top_) drawLabel(canvas, font, box, 0, 0, kPad, kHeight);
}

void MenuStrip::drawDrop(MenuCanvas& canvas, MenuFont* font) const {
    if (open_ < 0) return;
    const PictureRect f = dropRects_[open_];
    canvas.fill(0, 0, canvas.width, canvas.height, kDropBack);
    outline(canvas, 0, 0, canvas.width, canvas.height, kDropBorder);
    // Passing the frame's corner as origin puts the first row at (2, 2) in the canvas, just inside
    // the border.
    for (const MenuBox& row : children_[open_])
        drawLabel(canvas, font, row, f.x, f.y, kDropPadLeft, kRowHeight);
}

} // namespace qarn
