// The record of the configuration screen: its button table (made when the
// screen opens from the game configuration and the system definition), the
// hovered button, the slider being dragged, the page, the cancel copy of
// the settings, the pictures and the font chooser.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "screens/system_menu_state.h" // ScreenPicture

namespace qarn {

constexpr int kConfigButtonCount = 300;
constexpr int kConfigMarkers = 10;

// ConfigButton::kind.
enum ConfigButtonKind : int32_t {
    ConfigAbsent = 0,
    ConfigPlain = 1,
    ConfigSliderParts = 2,      // a slider with − and + parts (first geometry)
    ConfigFilterSliderParts = 3, // a voice-filter slider with the second geometry
};

struct ConfigButton {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int32_t kind = ConfigAbsent;
    bool contains(int x, int y) const { return x1 <= x && x < x2 && y1 <= y && y < y2; }
};

// The − and + parts of sliders: offsets from the slider's top-left and the
// parts' size (size 0: the geometry is not there).
struct SliderParts {
    int32_t minusDx = 0, plusDx = 0, size = 0;
    bool present() const { return size > 0; }
};

using ConfigButtons = std::array<ConfigButton, kConfigButtonCount>;

struct FontChooserState {
    bool open = false;
    std::vector<std::string> names; // installed faces (Shift-JIS)
    int32_t page = 0, selected = -1, hovered = -1;
    int32_t hoveredHeader = 0;      // 1 bold, 2 apply, 3 left, 4 right
    int32_t bold = 0, savedBold = 0;
    int32_t savedAdjust = 0, savedYAdjust = 0;
    ScreenPicture picture;
    int32_t x = 0, y = 0, columns = 0, rows = 0;
};

struct ConfigScreenState {
    ConfigButtons buttons{};
    std::array<SliderParts, 2> parts{}; // kind 2, kind 3
    int32_t hovered = 0;     // button number + 1, 0 none
    int32_t hoveredPart = 0; // 0 body, 1 −, 2 +
    int32_t dragging = -1;   // the slider held after a click on it
    int32_t page = 0;        // 0 main page, 1 voice-filter page
    int32_t inputLock = 0;   // the frame until which input is ignored (a screen-mode switch)
    bool fromWindowMenu = false;
    std::array<int32_t, 100> cancelCopy{};
    int32_t cancelScreenMode = 0;
    int32_t testVoice = 0;   // the next voice of the test list
    std::string savedBackgroundVoice; // the background voice to restart on closing
    int32_t fontRebuilds = 0; // how often the atlas was rebuilt on this screen
    // sys_cfg1 (or sys_pv1), sys_cfg2 (sys_pv2), sys_cfg3, sys_cfg4 (sys_pv4), sys_cfg_sample.
    ScreenPicture background, lit, knob, hover, sample;
    std::array<ScreenPicture, kConfigMarkers> markers{};
    FontChooserState fonts;
};

} // namespace qarn
