#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/menu_font.h"
#include "platform/menu_strip.h"

namespace qarn {
namespace {

// Labels measure 8 pixels a byte, so every box is easy to place.
int measure(const std::string& s) { return int(s.size()) * 8; }

// Gives each test a fresh bar and strip, so a drop-down left open or a choice not asked for in one
// test can't reach the next.
struct MenuStripTest : ::testing::Test {
    MenuBar bar;
    MenuStrip strip;
    void SetUp() override {
        bar.add("File", Codepage::Cp932);                 // 0: parent
        bar.add("Save", Codepage::Cp932, "File");         // 1
        bar.add("Load", Codepage::Cp932, "File");         // 2 (disabled below)
        bar.add("Quit", Codepage::Cp932);                 // 3: leaf
        bar.add("Off", Codepage::Cp932);                  // 4: disabled leaf
        bar.enableByName("Load", false);
        bar.enableByName("Off", false);
        // Laid out after the two entries are disabled, because the boxes carry the enabled flag
        // that the tests read.
        strip.update(bar, 640, measure);
    }
    // Centre of a box.
    static int cx(const MenuBox& b) { return b.x + b.width / 2; }
    static int cy(const MenuBox& b) { return b.y + b.height / 2; }
};

TEST_F(MenuStripTest, TopLevelItemsLieLeftToRight) {
    const auto& top = strip.topItems();
    // Five entries were added, but Save and Load belong to File, which leaves File, Quit and Off.
    ASSERT_EQ(top.size(), 3u);
    // "File" has 4 bytes, so its text takes 4 * 8 = 32 pixels, with the padding added on both
    // sides.
    const int w0 = 4 * 8 + 2 * MenuStrip::kPad;
    EXPECT_EQ(top[0].x, 0);
    EXPECT_EQ(top[0].width, w0);
    EXPECT_EQ(top[1].x, w0);
    EXPECT_EQ(top[2].x, w0 + top[1].width);
    EXPECT_TRUE(top[0].hasChildren);
    EXPECT_FALSE(top[1].hasChildren);
    EXPECT_FALSE(top[2].enabled);
    EXPECT_EQ(MenuStrip::height(bar), MenuStrip::kHeight);
    // A bar without entries takes no height.
    EXPECT_EQ(MenuStrip::height(MenuBar{}), 0);
}

TEST_F(MenuStripTest, LeafClickChoosesItAndDisabledLeafDoesNothing) {
    // A copy, so the coordinates stay usable whatever the presses do to the strip's own list.
    const auto top = strip.topItems();
    EXPECT_TRUE(strip.press(bar, cx(top[1]), cy(top[1]), true));
    // Asking also uses the choice up: the later check that the right button chose nothing would
    // fail if this one were still remembered.
    EXPECT_TRUE(bar.chosenSinceLastAsk("Quit"));
    EXPECT_TRUE(strip.press(bar, cx(top[2]), cy(top[2]), true));
    EXPECT_FALSE(bar.chosenSinceLastAsk("Off"));
    // The right button on the strip belongs to the menu but chooses nothing.
    EXPECT_TRUE(strip.press(bar, cx(top[1]), cy(top[1]), false));
    EXPECT_FALSE(bar.chosenSinceLastAsk("Quit"));
    // The strip's empty right part belongs to the menu too.
    EXPECT_TRUE(strip.press(bar, 600, 5, true));
}

TEST_F(MenuStripTest, ParentOpensADropDownWhoseEnabledRowsChoose) {
    const auto top = strip.topItems();
    EXPECT_TRUE(strip.press(bar, cx(top[0]), cy(top[0]), true));
    ASSERT_TRUE(strip.isOpen());
    const auto rows = strip.dropItems();
    // Load is disabled but still gets a row.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].label, "Save");
    EXPECT_GE(rows[0].y, MenuStrip::kHeight);
    EXPECT_FALSE(rows[1].enabled);

    // A disabled row keeps the drop-down open and chooses nothing.
    EXPECT_TRUE(strip.press(bar, cx(rows[1]), cy(rows[1]), true));
    EXPECT_TRUE(strip.isOpen());
    EXPECT_FALSE(bar.chosenSinceLastAsk("Load"));

    EXPECT_TRUE(strip.press(bar, cx(rows[0]), cy(rows[0]), true));
    EXPECT_FALSE(strip.isOpen());
    EXPECT_TRUE(bar.chosenSinceLastAsk("Save"));
    // Opening a parent doesn't count as choosing it.
    EXPECT_FALSE(bar.chosenSinceLastAsk("File"));
}

TEST_F(MenuStripTest, PressOutsideClosesTheDropDownAndIsTaken) {
    const auto top = strip.topItems();
    EXPECT_FALSE(strip.press(bar, 300, 200, true)); // closed: the game's
    strip.press(bar, cx(top[0]), cy(top[0]), true);
    ASSERT_TRUE(strip.isOpen());
    EXPECT_TRUE(strip.press(bar, 300, 200, true));  // open: closes, taken
    EXPECT_FALSE(strip.isOpen());
    // The press that closed the drop-down leaves nothing behind, so the same spot is no longer the
    // menu's.
    EXPECT_FALSE(strip.press(bar, 300, 200, true));
    // A second click on the open parent closes it.
    strip.press(bar, cx(top[0]), cy(top[0]), true);
    strip.press(bar, cx(top[0]), cy(top[0]), true);
    EXPECT_FALSE(strip.isOpen());
}

TEST_F(MenuStripTest, DisabledParentDoesNotOpen) {
    bar.enableByName("File", false);
    strip.update(bar, 640, measure);
    const auto top = strip.topItems();
    // The press is still taken, so a click on a disabled parent doesn't fall through as an
    // unclaimed one.
    EXPECT_TRUE(strip.press(bar, cx(top[0]), cy(top[0]), true));
    EXPECT_FALSE(strip.isOpen());
}

TEST_F(MenuStripTest, HoverMovesTheOpenDropDownAndHighlights) {
    // View is added after Off, which makes it top[3], the second parent beside File.
    bar.add("View", Codepage::Cp932);
    bar.add("Gallery", Codepage::Cp932, "View");
    strip.update(bar, 640, measure);
    const auto top = strip.topItems();
    ASSERT_EQ(top.size(), 4u);
    strip.move(cx(top[1]), cy(top[1]));
    auto marks = strip.highlights();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].x, top[1].x);
    strip.move(cx(top[2]), cy(top[2])); // disabled: no highlight
    EXPECT_TRUE(strip.highlights().empty());

    strip.press(bar, cx(top[0]), cy(top[0]), true);
    // Read after the press, so the later difference comes from moving to View and not from opening
    // File.
    const unsigned generation = strip.dropGeneration();
    strip.move(cx(top[1]), cy(top[1]));  // a leaf: File stays open
    EXPECT_EQ(strip.dropItems().size(), 2u);
    strip.move(cx(top[3]), cy(top[3]));  // another parent: it opens instead
    ASSERT_EQ(strip.dropItems().size(), 1u);
    EXPECT_EQ(strip.dropItems()[0].label, "Gallery");
    // The strip stays open during the switch, so the number is what shows that the drop-down is a
    // different one.
    EXPECT_NE(strip.dropGeneration(), generation);
    strip.move(cx(strip.dropItems()[0]), cy(strip.dropItems()[0]));
    EXPECT_EQ(strip.highlights().size(), 2u); // the open parent and the row
}

TEST_F(MenuStripTest, ChangesRelayOutAndKeepOrCloseTheOpenItem) {
    EXPECT_FALSE(strip.update(bar, 640, measure)); // nothing changed
    EXPECT_TRUE(strip.update(bar, 500, measure));  // the width did
    const auto top = strip.topItems();
    strip.press(bar, cx(top[0]), cy(top[0]), true);
    // Changes a flag on another top-level item, which is enough for update() to report a change,
    // yet File remains open.
    bar.enableByName("Off", true);
    EXPECT_TRUE(strip.update(bar, 500, measure));
    EXPECT_TRUE(strip.isOpen());
    EXPECT_TRUE(strip.topItems()[2].enabled);
    // The open item itself goes away here, so the drop-down has to close with it.
    bar.deleteByName("File");
    strip.update(bar, 500, measure);
    EXPECT_FALSE(strip.isOpen());
    EXPECT_EQ(strip.topItems().size(), 2u);
}

TEST_F(MenuStripTest, DropDownStaysInsideANarrowWindow) {
    bar.deleteAll();
    bar.add("A", Codepage::Cp932);
    bar.add("B", Codepage::Cp932);
    // The label has 22 bytes and measures 22 * 8 = 176 pixels. Starting under B, behind the box of
    // A, the drop-down would run past the 230 pixels of the window.
    bar.add("A very long entry name", Codepage::Cp932, "B");
    strip.update(bar, 230, measure);
    const auto top = strip.topItems();
    strip.press(bar, cx(top[1]), cy(top[1]), true);
    const PictureRect r = strip.dropRect();
    EXPECT_LT(r.x, top[1].x);  // moved left of its parent
    // It is moved just far enough to end at the window's right edge.
    EXPECT_EQ(r.x + r.width, 230);
    EXPECT_EQ(strip.dropItems()[0].x, r.x + 2);
}

TEST_F(MenuStripTest, WithoutAFaceTheBoxesAreOutlined) {
    std::vector<uint32_t> pixels(640 * MenuStrip::kHeight, 0);
    MenuCanvas canvas{pixels.data(), 640, MenuStrip::kHeight};
    strip.drawStrip(canvas, nullptr);
    const auto& top = strip.topItems();
    // Pixels lie row by row, 640 to a row, the same width that the layout and the canvas use.
    auto at = [&](int x, int y) { return pixels[size_t(y) * 640 + x]; };
    EXPECT_EQ(at(630, 5), 0xFFF0F0F0u);                  // background
    EXPECT_EQ(at(top[1].x + 2, 3), 0xFF000000u);         // enabled outline
    EXPECT_EQ(at(top[2].x + 2, 3), 0xFF8C8C8Cu);         // disabled outline
}

TEST_F(MenuStripTest, LabelsAreWrittenWithTheFace) {
    MenuFont font;
    ASSERT_TRUE(font.open(MenuStrip::kFontPixels));
    std::vector<uint32_t> pixels(640 * MenuStrip::kHeight, 0);
    MenuCanvas canvas{pixels.data(), 640, MenuStrip::kHeight};
    strip.drawStrip(canvas, &font);
    const auto& box = strip.topItems()[0];
    int dark = 0;
    // Counts pixels whose low byte is below 0x80. The background 0xFFF0F0F0 has 0xF0 there and so
    // doesn't count as ink. The bottom row is left out.
    for (int y = 0; y < MenuStrip::kHeight - 1; ++y)
        for (int x = box.x; x < box.x + box.width; ++x)
            if ((pixels[size_t(y) * 640 + x] & 0xFF) < 0x80) ++dark;
    EXPECT_GT(dark, 10);
}

} // namespace
} // namespace qarn
