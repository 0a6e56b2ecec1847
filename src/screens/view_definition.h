// The extras viewer's pages as the definition file "_view" describes them.
//
// A page's section is a line ":VIEW_n" followed by a body between "{" and
// the matching "}"; ":VIEW_0" holds what every page shares. Each body line
// is "KEY:value", the value's fields separated by "," or ":". A page holds
// its header block, then (kinds 0-2 and 4) SET blocks, one per set; in a set
// block a line numbered k defines entry k, a line numbered 0 the entry at a
// running counter that starts at 0 in each block and moves on by one. A line
// whose key is empty (another section's header) ends any block.
//
// Limits (larger numbers are ignored or cut): entries 1-50 a set, 40 sets,
// 40 set buttons, 10 page-number buttons, 20 music titles and locks, 500
// fields a gallery entry, 16384 gallery pictures in all.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qarn {

inline constexpr int kViewEntries = 50;
inline constexpr int kViewSets = 40;
inline constexpr int kViewPageButtons = 20;
inline constexpr int kViewPageNumbers = 10;
inline constexpr int kViewTracks = 20;
inline constexpr int kViewEntryFields = 500;
inline constexpr int kGalleryPictures = 16384;

enum ViewKind : int32_t { ViewGallery = 0, ViewRecollection = 1, ViewPlainList = 2, ViewMusic = 3, ViewCharacters = 4 };

// Page-button slots (hit code 51 + slot).
enum ViewButton : int { BtnNext = 0, BtnPrev, BtnExit, BtnPause, BtnPlay, BtnHide, BtnSp1, BtnTrackPrev, BtnTrackNext,
                        BtnStop, BtnHelp };

struct ViewRect {
    int32_t x1 = -1, y1 = -1, x2 = -1, y2 = -1;
    bool defined() const { return x1 >= 0; }
    bool contains(int32_t x, int32_t y) const { return defined() && x >= x1 && x < x2 && y >= y1 && y < y2; }
};

struct ViewPoint {
    int32_t x = -1, y = -1;
};

struct ViewEntryLine {
    bool defined = false;
    std::string value; // the whole value text
};

struct ViewSetDef {
    std::string gra; // the set's own GRA value ("" none)
    std::array<ViewEntryLine, kViewEntries> entries{};
};

struct ViewPageDef {
    bool found = false; // ":VIEW_0" and the page's section both there
    int32_t kind = ViewGallery;
    int32_t setCount = 0;
    int32_t music = 0;
    bool hasMusicKey = false;
    std::string gra;   // the page's GRA value
    bool hasGra = false;
    std::array<ViewPoint, kViewEntries> positions{};
    int32_t largestEntry = 0;
    int32_t thumbWidth = 0, thumbHeight = 0;
    std::string plate, plate2;
    std::array<ViewRect, kViewPageButtons> buttons{};
    std::array<ViewRect, kViewPageNumbers> pageNumbers{};
    std::array<ViewRect, kViewSets> setButtons{};
    int32_t captionX = 0, captionY = 0, captionFontSize = 0;
    bool percentPictures = false; // PER_NUM "100"
    std::string digitStrip;       // PER_NUM picture
    ViewPoint percentPos{}, percentTotalPos{};
    int32_t countType = 0, countFontSize = 0; // SABUN_TYPE, SABUN_FONTSIZE
    std::string countStrip;                   // SABUN_FONT
    int32_t countDx = 0, countDy = 0;         // SABUN_POS
    bool loop = false;
    int32_t fadeType = 0;
    bool hasTracks = false;
    ViewPoint tracksPos{};
    std::vector<std::string> tracks; // title pictures
    std::array<int32_t, kViewTracks> trackFlags{}; // E flag that unlocks track k+1; -1 none
    std::vector<ViewSetDef> sets;
    std::vector<std::string> headerLines; // the page header's lines, in order (for the character page)
    std::vector<std::vector<std::string>> setLines; // each set block's lines (for the character page)
};

// Key and value of a body line ("KEY:value"; key "" for a line starting with ":").
struct KeyValue {
    std::string key, value;
};
KeyValue splitKeyValue(std::string_view line);

// The page's definition: ":VIEW_0" then ":VIEW_<page>". Missing sections give found = false.
ViewPageDef parseViewPage(const std::vector<std::string>& lines, int page);

// The name with the gallery marks (arrows, circles, square) removed.
std::string stripGalleryMarks(std::string_view name);

// The gallery list: every variant of every gallery entry, marks removed, in
// file order (at most 16384); recollection flags collect the E flags of
// every recollection entry (for the unlock of everything).
struct GalleryWalk {
    std::vector<std::string> pictures;
    std::vector<int32_t> recollectionFlags;
};
GalleryWalk walkGallery(const std::vector<std::string>& lines);

// Case-blind position look-up in the gallery list (the first of equal names).
struct GalleryIndex {
    std::vector<std::string> names;
    std::unordered_map<std::string, int32_t> byUpperName;
    void build(std::vector<std::string> pictures);
    int32_t find(std::string_view name) const;
};

} // namespace qarn
