// The "_MAP" reader: sections, the lines of each kind, the matching of area
// lines with the block's options, and hostile lines refused one by one.
#include <gtest/gtest.h>

#include <array>

#include "script/click_map_definition.h"

namespace qarn {
namespace {

// Three options, the second disabled.
constexpr std::array<uint8_t, 3> kEnabled{1, 0, 1};
// Options 0 and 2 are enabled, so their places among the enabled options are 0 and 1. The gap lets
// a test tell an area's option number from its listedIndex.
const MapOptions kOptions{3, kEnabled};
// Thirty options, all enabled.
constexpr std::array<uint8_t, 30> kAllEnabled{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                              1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

// The pointers lead into d.lines, so the definition must outlive the result. Passing a temporary
// works only where the result is used up within the same expression, as the size checks in the
// last test do.
std::vector<const MapLine*> areasOf(const MapDefinition& d) {
    std::vector<const MapLine*> out;
    for (const MapLine& m : d.lines)
        if (m.kind == MapLineKind::Area) out.push_back(&m);
    return out;
}

TEST(ClickMapDefinition, TheSectionRunsToTheNextNameAndIsFoundInAnyCase) {
    // ROOM holds three area lines, one for each of the three options. Had the reader run on into
    // NEXT, its area would be a fourth and be reported as a problem, so the empty problem list
    // also proves where the section ends.
    const std::vector<std::string> file = {"#RULE_MAP_OLD", ":FIRST", "0,0,0,10,10", ":ROOM", "GRA:A,B",
                                           "0,1,2,30,40", "0,5,5,9,9", "0,100,100,200,200", ":NEXT", "0,0,0,5,5"};
    const MapDefinition d = parseClickMap(file, "room", kOptions);
    ASSERT_TRUE(d.found);
    EXPECT_TRUE(d.problems.empty());
    auto areas = areasOf(d);
    // The second area line stood for the disabled option and was skipped.
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0]->area.x1, 1);
    EXPECT_EQ(areas[0]->area.y2, 40);
    EXPECT_EQ(areas[0]->area.listedIndex, 0);
    EXPECT_EQ(areas[1]->area.x1, 100);
    EXPECT_EQ(areas[1]->area.option, 2);
    EXPECT_EQ(areas[1]->area.listedIndex, 1);
    // An unknown name and an empty file end the same way, with found left false.
    EXPECT_FALSE(parseClickMap(file, "MISSING", kOptions).found);
    EXPECT_FALSE(parseClickMap({}, "ROOM", kOptions).found);
}

TEST(ClickMapDefinition, AreaLinesByType) {
    const std::vector<std::string> file = {
        ":M", "TYPE,0", "*,10,20,30,40", "0,10,20,30,40,7,8", "TYPE,1", "5,6,2,70,80,3", "TYPE,2",
        "GRA:A,B,C,FF,0", "1,2,3,4", "TYPE,3", "9,9,N,H,D,X", "TYPE,4", "1,1,5,5"};
    // One enabled option for each of the six area lines below the five TYPE lines, so no area is
    // skipped or refused for want of an option.
    const MapOptions all{6, kAllEnabled};
    const MapDefinition d = parseClickMap(file, "M", all);
    EXPECT_TRUE(d.problems.empty());
    auto a = areasOf(d);
    ASSERT_EQ(a.size(), 6u);
    // The star in the first field marks the fade; the second area has 0 there and does not fade.
    EXPECT_TRUE(a[0]->area.fade);
    // The line gives no draw position, so dx is the area's left edge, 10. The second area adds 7,8
    // and takes those instead.
    EXPECT_EQ(a[0]->area.dx, 10);
    EXPECT_FALSE(a[1]->area.fade);
    EXPECT_EQ(a[1]->area.dx, 7);
    EXPECT_EQ(a[1]->area.dy, 8);
    // Each line keeps the type in force where it was read, so one section can mix types.
    EXPECT_EQ(a[2]->type, 1);
    EXPECT_EQ(a[2]->area.part, 2);
    EXPECT_EQ(a[2]->area.secondPart, 3);
    EXPECT_EQ(a[2]->area.dx, 70);
    EXPECT_TRUE(a[3]->area.fade) << "an F in the type-2 GRA line";
    EXPECT_EQ(d.effect, 4) << "type 2: effect 0 means 4";
    // A type 3 area names its own pictures: after the two coordinates the rest of the fields go
    // into names.
    EXPECT_EQ(a[4]->names, (std::vector<std::string>{"N", "H", "D", "X"}));
    EXPECT_EQ(a[5]->area.x2, 5);
}

TEST(ClickMapDefinition, GraphicsLinesAndTheEffect) {
    // The effect is the number after the names and is 1 when none is given. In the fourth case the
    // 0 is not taken as an effect: it stays as the third name and the effect remains 1. In type 2
    // an extra field, empty here, stands before the effect.
    const struct {
        std::vector<std::string> lines;
        std::vector<std::string> names;
        int effect;
    } cases[] = {
        {{"GRA:BASE,LIT"}, {"BASE", "LIT", ""}, 1},
        {{"GRA:BASE,LIT,7"}, {"BASE", "LIT", ""}, 7},
        {{"GRA:BASE,LIT,THIRD,12"}, {"BASE", "LIT", "THIRD"}, 12},
        {{"GRA:BASE,LIT,0"}, {"BASE", "LIT", "0"}, 1},
        {{"TYPE,2", "GRA:BASE,LIT,THIRD,,9"}, {"BASE", "LIT", "THIRD"}, 9},
        {{"TYPE,3", "GRA:BASE,5"}, {"BASE", "", ""}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.back());
        std::vector<std::string> file = {":M"};
        file.insert(file.end(), c.lines.begin(), c.lines.end());
        const MapDefinition d = parseClickMap(file, "M", kOptions);
        // A TYPE line only changes how later lines are read and leaves no entry, so the cases with
        // two lines still give one.
        ASSERT_EQ(d.lines.size(), 1u);
        EXPECT_EQ(d.lines[0].names, c.names);
        EXPECT_EQ(d.effect, c.effect);
    }
    // P4 stands after the gap and is dropped without shifting up.
    const MapDefinition parts = parseClickMap({":M", "GPARTS,BASE,P1,P2,,P4"}, "M", kOptions);
    ASSERT_EQ(parts.lines.size(), 1u);
    EXPECT_EQ(parts.lines[0].names, (std::vector<std::string>{"BASE", "P1", "P2"})) << "up to the first empty";
    const MapDefinition obj = parseClickMap({":M", "OBJ:F3 = 1,SIGN,10,20"}, "M", kOptions);
    ASSERT_EQ(obj.lines.size(), 1u);
    // The condition is kept as text with its inner spaces; nothing is evaluated here.
    EXPECT_EQ(obj.lines[0].condition, "F3 = 1");
    EXPECT_EQ(obj.lines[0].x, 10);
}

TEST(ClickMapDefinition, TypeThreeAreasKeepTheOptionNumbers) {
    // A type 0 area of a disabled option is left out, but in type 3 it stays in the list with
    // listedIndex -1. Option 2 therefore has listedIndex 1.
    const MapDefinition d = parseClickMap({":M", "TYPE,3", "0,0,A", "10,0,B", "20,0,C"}, "M", kOptions);
    auto a = areasOf(d);
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0]->area.listedIndex, 0);
    EXPECT_EQ(a[1]->area.listedIndex, -1) << "the disabled option's area cannot be chosen";
    EXPECT_EQ(a[2]->area.listedIndex, 1);
    EXPECT_EQ(a[2]->area.option, 2);
}

TEST(ClickMapDefinition, HostileLinesAreReportedAndSkipped) {
    // With thirty enabled options no case runs out of them, so the one problem counted below comes
    // from the bad line itself.
    const MapOptions many{30, kAllEnabled};
    const struct {
        std::vector<std::string> lines;
        // The number of areas left. A bad TYPE line does not spoil the area line after it, hence
        // the 1 in those cases.
        size_t areas;
    } cases[] = {
        {{"0,1,2"}, 0},                        // missing fields
        {{"0,1,,3,4"}, 0},                     // an empty field
        {{"0,-1,0,10,10"}, 0},                 // negative
        {{"0,0,0,16385,10"}, 0},               // huge
        {{"0,0,0,0,10"}, 0},                   // empty
        {{"0,20,0,10,10"}, 0},                 // turned round
        {{"0,0,0,10,10,-99999,0"}, 0},         // draw position far away
        {{"TYPE,1", "0,0,30,0,0"}, 0},         // part past 29
        {{"TYPE,1", "0,0,0,0,0"}, 0},          // part 0
        {{"TYPE,1", "0,0,1,0,0,-1"}, 0},       // second part negative
        {{"TYPE,3", "0,0"}, 0},                // no picture
        {{"TYPE,2", "5,5,5"}, 0},
        {{"TYPE,-1", "0,0,0,10,10"}, 1},       // the type stays 0
        {{"TYPE,5", "0,0,0,10,10"}, 1},
        {{"TYPE", "0,0,0,10,10"}, 1},
        {{"OBJ:V1 = 1"}, 0},
        {{"OBJ:V1 = 1,P,99999,0"}, 0},
        {{"GPARTS,B,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.back());
        std::vector<std::string> file = {":M"};
        file.insert(file.end(), c.lines.begin(), c.lines.end());
        const MapDefinition d = parseClickMap(file, "M", many);
        EXPECT_EQ(d.problems.size(), 1u);
        EXPECT_EQ(areasOf(d).size(), c.areas);
    }
    // More areas than options, and more than 30 areas.
    std::vector<std::string> file = {":M"};
    for (int i = 0; i < 40; ++i) file.push_back("0,0,0,10,10");
    // The first three lines use up the three options. The second is skipped without a problem
    // because its option is disabled, which leaves 2 areas and 40 - 3 = 37 problems.
    EXPECT_EQ(areasOf(parseClickMap(file, "M", kOptions)).size(), 2u);
    EXPECT_EQ(parseClickMap(file, "M", kOptions).problems.size(), 37u);
    // The count says sixty options while the flags still cover thirty; forty area lines then give
    // 30 areas.
    const MapOptions sixty{60, many.enabled};
    EXPECT_EQ(areasOf(parseClickMap(file, "M", sixty)).size(), 30u);
}

} // namespace
} // namespace qarn
