// The extras viewer's record: the gallery list of the whole run, the open
// page with its sets, entries and pictures, the full-screen picture view,
// the music room and what a recollection returns to.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "screens/character_page.h"
#include "screens/view_definition.h"

namespace qarn {

struct ViewerEntry {
    int32_t state = 0, seen = 0, total = 0;
    std::string value, caption, thumbnail;
};

// The full-screen view of one gallery entry's variants.
struct CgViewState {
    bool open = false;
    int32_t entry = 0, field = 0;
    int32_t pan = 0; // 0 none, 1 up, 2 down, 3 right, 4 left, 6 zoomed
    bool panRunning = false, panEnded = false;
    int32_t x = 0, y = 0, speedX = 0, speedY = 0;
    int32_t zoom = 0; // 0 none, 1 square, 2 double circle
    int32_t centreX = 0, centreY = 0, scale = 0;
    ViewerPicture picture;
    std::string name;
};

struct ViewerState {
    GalleryIndex gallery;
    bool open = false;
    int32_t page = 0, kind = 0, lastPage = 0, set = 0;
    int32_t hovered = 0, previousHovered = 0;
    std::map<int32_t, int32_t> lastSets; // page -> set shown last
    int32_t pageTotal = 0, pageSeen = 0;
    bool hasThumbField = false;
    ViewPageDef def;
    std::vector<std::array<ViewerEntry, kViewEntries>> entries;
    std::array<int32_t, kViewEntries> entryFade{};
    std::array<int32_t, kViewPageButtons> buttonFade{};
    std::array<int32_t, kViewPageNumbers> numberFade{};
    std::array<int32_t, kViewSets> setFade{};
    ViewerPicture base, selected, hover, digits, caption;
    std::vector<ViewerPicture> titles;
    CgViewState cg;
    CharViewState chars; // the character page
    int32_t track = 0;
    std::array<bool, kViewTracks> locked{};
    bool hidden = false;
    std::string captionText; // the hovered entry's caption as drawn
    int32_t pointerX = 0, pointerY = 0;
    // Remembered at opening, for the end of a recollection.
    std::string savedBackground, savedScript;
    int32_t savedPosition = 0, savedBlockDepth = 0;
    int32_t recollectionBlockDepth = 0;
};

} // namespace qarn
