// The window's own menu bar: a strip above the game picture with the
// top-level items left to right, and a one-level drop-down under an item that
// has children. It lays the items out, answers presses and hover (in window
// pixels) and draws itself into BGRA canvases; the window back-end uploads
// those and shows them. A press on an enabled leaf marks the item chosen in
// the MenuBar, where the engine polls it. Disabled items are greyed and do
// nothing. A press on the strip, in the open drop-down, or anywhere while the
// drop-down is open (which closes it) belongs to the menu, not to the game.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/menu_bar.h"
#include "platform/window_geometry.h"

namespace qarn {

class MenuFont;
struct MenuCanvas;

struct MenuBox {
    int x = 0, y = 0, width = 0, height = 0;
    size_t item = 0;          // index into MenuBar::items()
    std::string label;        // UTF-8
    bool enabled = true;
    bool hasChildren = false;
    bool contains(int px, int py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
};

class MenuStrip {
public:
    static constexpr int kHeight = 22;      // strip height in window pixels
    static constexpr int kRowHeight = 22;   // one drop-down row
    static constexpr int kFontPixels = 14;
    static constexpr int kPad = 9;          // left and right of a top-level label
    static constexpr int kDropPadLeft = 22, kDropPadRight = 18;
    static constexpr uint32_t kHighlight = 0x7099C9EFu; // ARGB, drawn blended

    using Measure = std::function<int(const std::string& utf8)>;

    // Strip height for this bar: none when the bar is empty.
    static int height(const MenuBar& bar) { return bar.empty() ? 0 : kHeight; }

    // Brings the layout up to date with the bar and the client width.
    // Returns true when it was redone (the strip must be drawn again).
    bool update(const MenuBar& bar, int clientWidth, const Measure& measure);

    // A button press at window position (x, y). Only the left button acts.
    // Returns true when the press belongs to the menu.
    bool press(MenuBar& bar, int x, int y, bool left);
    // Pointer moved: hover highlight; while a drop-down is open, pointing at
    // another top-level item with children opens that one instead.
    void move(int x, int y);
    void close();

    bool isOpen() const { return open_ >= 0; }
    const std::vector<MenuBox>& topItems() const { return top_; }
    // Rows of the open drop-down (empty when closed) and its frame.
    const std::vector<MenuBox>& dropItems() const;
    PictureRect dropRect() const;
    // Bumped whenever the open drop-down or its contents change.
    unsigned dropGeneration() const { return dropGeneration_; }
    // Boxes to highlight over the drawn strip and drop-down (the open item,
    // the hovered enabled item).
    std::vector<PictureRect> highlights() const;

    // Draws the strip into a canvas of clientWidth x kHeight, and the open
    // drop-down into a canvas of dropRect()'s size. `font` may be null or
    // unavailable: the boxes are then outlined without text.
    void drawStrip(MenuCanvas& canvas, MenuFont* font) const;
    void drawDrop(MenuCanvas& canvas, MenuFont* font) const;

private:
    void setOpen(int index);

    std::vector<MenuBox> top_;
    std::vector<std::vector<MenuBox>> children_; // per top-level item
    std::vector<PictureRect> dropRects_;          // per top-level item
    std::vector<std::string> labelsOf_;           // bytes of each top-level item
    std::string openBytes_;
    int open_ = -1;
    int hoverTop_ = -1, hoverDrop_ = -1;
    unsigned revision_ = 0;
    int width_ = -1;
    bool laidOut_ = false;
    unsigned dropGeneration_ = 0;
};

} // namespace qarn
