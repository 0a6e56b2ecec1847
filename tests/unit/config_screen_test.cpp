// The configuration screen's arithmetic and tables: slider values and
// drawing, the button table of both layouts, the settings held in range and
// the text speed in use.
#include <gtest/gtest.h>

#include "engine.h"
#include "resources/game_config.h"
#include "screens/config_screen.h"
#include "screens/system_definitions.h"
#include "script/setting_values.h"
#include "support/test_engine.h"

namespace qarn {
namespace {

TEST(ConfigSlider, ValueFromThePointer) {
    const struct {
        int x1, x2, knob, x, value;
    } cases[] = {
        {100, 300, 0, 200, 127},  // no knob: x1 + 100 of 200 pixels
        {100, 300, 0, 99, 0},     // left of the bar
        {100, 300, 0, 300, 255},  // at x2 and past it
        {100, 300, 20, 109, 0},   // inside the first half knob
        {100, 300, 20, 291, 255}, // inside the last half knob
        {100, 300, 20, 200, 127}, // (200 - 100 - 10) x 255 / 180
        {100, 110, 20, 105, 0},   // a bar narrower than its knob: no division by 0
        {100, 100, 0, 100, 255},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sliderValueAt(c.x1, c.x2, c.knob, c.x), c.value) << c.x1 << ".." << c.x2 << " k" << c.knob << " at " << c.x;
}

TEST(ConfigSlider, DrawingInStepsAndWithAKnob) {
    const struct {
        int x1, x2, step, value, lit;
    } steps[] = {
        {100, 300, 4, 127, 96}, // 4 x (127 x 200 / 256 / 4)
        {100, 300, 4, 1, 1},    // at least one pixel for a value above 0
        {100, 300, 4, 0, 0},
        {100, 300, 4, 255, 196},
        {100, 300, 0, 100, 0},  // no step: the knob is drawn instead
    };
    for (const auto& c : steps) EXPECT_EQ(sliderLitWidth(c.x1, c.x2, c.step, c.value), c.lit) << c.value;
    EXPECT_EQ(sliderKnobX(100, 300, 8, 0), 100);
    EXPECT_EQ(sliderKnobX(100, 300, 8, 255), 100 + 255 * 192 / 256);
    EXPECT_EQ(sliderKnobX(100, 104, 8, 255), 100) << "a knob wider than its bar stays at x1";
}

TEST(ConfigSlider, MinusAndPlusParts) {
    EXPECT_EQ(sliderStepped(10, 1), 0);
    EXPECT_EQ(sliderStepped(40, 1), 24);
    EXPECT_EQ(sliderStepped(250, 2), 255);
    EXPECT_EQ(sliderStepped(40, 2), 56);
    EXPECT_EQ(sliderStepped(40, 0), 40);
}

TEST(ConfigButtonsTable, NewLayoutAddsBarsMutesTestsAndFilters) {
    GameConfig c;
    c.buttons[81] = {100, 100, 300, 120, 0, false, ""}; // 73-81: all four values positive
    c.buttons[64] = {500, 400, 600, 450, 0, true, ""};
    SystemDefinition d;
    readSystemLines(d, {"VOL_BAR_SIZE,200,10", "VOL_BTN_SIZE,16,16", "VOL_BTN+,210,0", "VOL_BTN-,-20,0",
                        "VOL_MUTE_SIZE,30,10", "VOL_SET,3,50,60,200,300,60", "VOL_SET,4,50,80,0,300,80,340,80,20,10",
                        "VOL_TEST_SIZE,20,20", "VOL_TEST_SE,400,400", "FILTER_VOLUME,100,8,10,0",
                        "FILTER_BUTTON,10,10,120,0,120,0", "FLT01,ABC,20,200,90", "FLT02,DEF,-1,1,90",
                        "TEXT_SPD,2,1,40,20,10,10,60,10,100,200", "FILTER_PAGE,1,2,3,4"});
    const auto expectRect = [](const ConfigButton& b, int x1, int y1, int x2, int y2) {
        EXPECT_EQ(b.kind, ConfigPlain);
        EXPECT_EQ(b.x1, x1);
        EXPECT_EQ(b.y1, y1);
        EXPECT_EQ(b.x2, x2);
        EXPECT_EQ(b.y2, y2);
    };
    c.configLayout = 1;
    const ConfigButtons t = buildConfigButtons(c, d);
    expectRect(t[81], 100, 100, 300, 120);
    expectRect(t[64], 500, 400, 600, 450);
    expectRect(t[243], 50, 60, 250, 70);
    expectRect(t[283], 260, 60, 276, 76);
    expectRect(t[293], 30, 60, 46, 76);
    expectRect(t[256], 300, 60, 330, 70);     // a single mute button
    EXPECT_EQ(t[257].kind, ConfigAbsent);
    expectRect(t[258], 300, 80, 320, 90);     // a pair
    expectRect(t[259], 340, 80, 360, 90);
    expectRect(t[271], 400, 400, 420, 420);
    expectRect(t[101], 30, 200, 130, 208);
    expectRect(t[166], 140, 200, 150, 210);   // equal offsets: one toggle
    EXPECT_EQ(t[167].kind, ConfigAbsent);
    EXPECT_EQ(t[102].kind, ConfigAbsent) << "a hidden filter has no buttons";
    expectRect(t[91], 10, 100, 50, 120);
    expectRect(t[89], 1, 2, 3, 4);
    EXPECT_EQ(t[133].kind, ConfigAbsent) << "no FILTER_TEST size";
    // The old layout keeps the game configuration's rectangles only.
    c.configLayout = 0;
    const ConfigButtons old = buildConfigButtons(c, d);
    EXPECT_EQ(old[243].kind, ConfigAbsent);
    EXPECT_EQ(old[256].kind, ConfigAbsent);
    EXPECT_EQ(old[81].kind, ConfigPlain);
    EXPECT_EQ(sliderSetting(243), setting::VolumeBars + 3);
    EXPECT_EQ(sliderSetting(81), setting::TextSpeed);
    EXPECT_EQ(sliderSetting(64), -1);
}

TEST(ConfigSettings, OutOfRangeValuesAreHeldInRange) {
    std::array<int32_t, 100> g{};
    g.fill(0);
    const struct {
        int n, stored, held;
    } cases[] = {
        {58, 9999, 255}, {67, -5, 0},  {12, 300, 255}, {75, 256, 255}, {91, -1, 0}, {66, 7, 4},
        {65, -2, 0},     {52, 9, 3},   {86, 4, 3},     {61, 2, 1},     {70, 0x12345, 0x2345},
        {81, 0x7FF, 0x3FF}, {45, -1, -1}, {5, 123456, 123456}, // G5 is the game's own
    };
    for (const auto& c : cases) g[size_t(c.n)] = c.stored;
    clampSettings(g);
    for (const auto& c : cases) EXPECT_EQ(g[size_t(c.n)], c.held) << "G" << c.n;
}

TEST(ConfigSettings, TextSpeedInUse) {
    test::TestEngine e;
    e->vars.g[setting::TextSpeed] = 130;
    EXPECT_EQ(textSpeedInUse(*e), 130) << "neither slider nor choices nor the G61 buttons";
    e->config.buttons[3] = {10, 10, 20, 20, 0, true, ""};
    e->vars.g[61] = 1;
    EXPECT_EQ(textSpeedInUse(*e), 255);
    e->vars.g[61] = 0;
    EXPECT_EQ(textSpeedInUse(*e), 180);
    e->config.buttons[81] = {100, 100, 300, 120, 0, false, ""};
    EXPECT_EQ(textSpeedInUse(*e), 130) << "the slider's value";
    readSystemLines(e->system.definition, {"TEXT_SPD,3,1,40,20,10,10,50,60,10,100,70,10,150"});
    e->vars.g[setting::TextSpeed] = 2;
    EXPECT_EQ(textSpeedInUse(*e), 150) << "the value of choice 2";
    e->vars.g[setting::TextSpeed] = 255;
    EXPECT_EQ(textSpeedInUse(*e), 255) << "the preset's 255 names no choice";
}

} // namespace
} // namespace qarn
