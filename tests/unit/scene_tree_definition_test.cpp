// The reader of "seltree": line kinds, fields, the scene counts, the
// description lines, and the limits with their reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/scene_tree_definition.h"

namespace qarn {
namespace {

// Feeds script lines straight to the parser and checks the definition it returns, with no engine
// or file involved. The constants are the double-byte marks that open a node line, and the text
// after a mark is a comma-separated field list starting with a number. Parsing fills layout, nodes
// and problems in one pass. Scene counts come from a separate call that reads the seen marks on
// the nodes, so those must be set first.
const std::string kChapter = "\x81\x9C", kPage = "\x81\xA3", kEntry = "\x81\x9B", kScene = "\x81\x45";

// Matches a fragment of the message, so a test can look for the limit or the field at fault
// without repeating the wording. One matching problem is enough.
bool reported(const SceneTreeDefinition& d, const std::string& why) {
    for (const SceneTreeProblem& p : d.problems)
        if (std::string(p.whyUtf8).find(why) != std::string::npos) return true;
    return false;
}

TEST(SceneTreeDefinition, ReadsTheLayoutAndTheNodesAndCountsTheScenes) {
    std::vector<std::string> lines{"exit:1,2,3,4", "PAGE:5,6,7,8,10,11,12,13", "DESC2,1,2,3,4,5,6", "DESCX,9,9,9",
                                   "#RULE_ETC", kChapter + "1,10,20,c,chapa", kEntry + "2,30,40,e\\nx,ena"};
    // The twelve scenes follow the entry, which puts them at node indexes 2 to 13 and the page
    // mark at 14.
    for (int k = 0; k < 12; ++k) lines.push_back(kScene + std::to_string(10 + k) + ",1,2,s,sc.lab,th,7,8");
    lines.push_back(kPage + "0");
    SceneTreeDefinition d = parseSceneTree(lines);
    EXPECT_TRUE(d.problems.empty());
    EXPECT_EQ(d.exitX2, 3);
    EXPECT_EQ(d.arrowNext.y, 8);
    EXPECT_EQ(d.pageButton[1].x, 12);
    // PAGE holds x,y pairs: its fourth number is arrowNext.y, its seventh pageButton[1].x.
    EXPECT_EQ(d.descLayout[1][1].size, 6);
    EXPECT_EQ(d.descLayout[0][0].x, 9) << "an unknown level letter is level 0";
    ASSERT_EQ(d.nodes.size(), 15u);
    EXPECT_EQ(d.nodes[0].kind, NodeChapter);
    EXPECT_EQ(d.nodes[0].target, "CHAPA");
    EXPECT_EQ(d.nodes[1].y, 40);
    EXPECT_EQ(d.nodes[2].target, "SC.LAB");
    EXPECT_EQ(d.nodes[2].thumbnail, "TH");
    EXPECT_EQ(d.nodes[2].thumbY, 8);
    EXPECT_EQ(d.nodes[14].kind, NodePageMark);
    // Indexes 2 to 6, so five of the twelve scenes count as seen.
    for (int k = 0; k < 5; ++k) d.nodes[size_t(2 + k)].seen = true;
    countScenes(d.nodes);
    EXPECT_EQ(d.nodes[1].seenCount, 5);
    EXPECT_EQ(d.nodes[1].totalCount, 12);
    EXPECT_EQ(d.nodes[0].totalCount, 0) << "the scenes belong to the entry";
}

TEST(SceneTreeDefinition, DescriptionsSplitAtEveryMarkerUpToFiveLines) {
    const struct {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"A", {"A"}},
        {"A\\NB\\NC", {"A", "B", "C"}},
        {"A\\nB", {"A", "B"}},
        {"\\N", {"", ""}},
        {"1\\N2\\N3\\N4\\N5\\N6\\N7", {"1", "2", "3", "4", "5"}},
        {"\x83\x5CN\\NZ", {"\x83\x5CN", "Z"}}, // the trail byte 0x5C of a double-byte character
    };
    // Splitting must step over whole double-byte characters, or the 0x5C trail byte followed by N
    // would pass for a marker.
    for (const auto& c : cases) EXPECT_EQ(descriptionLines(c.text), c.lines) << c.text;
}

TEST(SceneTreeDefinition, LimitsAreEnforcedWithAReport) {
    std::vector<std::string> many;
    for (int k = 0; k < 720; ++k) many.push_back(kScene + "1,0,0");
    const SceneTreeDefinition big = parseSceneTree(many);
    EXPECT_EQ(big.nodes.size(), 700u);
    EXPECT_TRUE(reported(big, "700"));
    const struct {
        std::string line;
        const char* why;
        size_t nodes;
    } cases[] = {
        {kScene + "1000,0,0", "フラグ", 0},
        {kScene + "-1,0,0", "フラグ", 0},
        {kScene + ",0,0", "フラグ", 0},
        {kScene + "99999999999999,0,0", "フラグ", 0},
        {kScene + "5,0,0,1\\N2\\N3\\N4\\N5\\N6", "説明", 1},
    };
    // A bad flag number drops the node, while a sixth description line is reported but the node
    // stays.
    for (const auto& c : cases) {
        const SceneTreeDefinition d = parseSceneTree({c.line});
        EXPECT_TRUE(reported(d, c.why)) << c.line;
        EXPECT_EQ(d.nodes.size(), c.nodes) << c.line;
    }
    // The single problem comes from the chapter mark; keywords without fields, an empty line and a
    // lone lead byte pass silently.
    EXPECT_TRUE(parseSceneTree({"PAGE", "EXIT", "DESC", kChapter, "", "\x81"}).problems.size() == 1u)
        << "a bare mark has no flag number";
}

} // namespace
} // namespace qarn
