#include <gtest/gtest.h>

#include "resources/set_expansion.h"

namespace qarn {
namespace {

using Lines = std::vector<std::string>;

Lines expand(const Lines& in, DefinitionSets& sets, bool background = false) {
    expandSets(sets, in, background);
    return background ? sets.backgroundSets : sets.spriteSets;
}

TEST(SetExpansion, TheOneBlockExample) {
    DefinitionSets sets;
    const Lines out = expand({"{", "PREFIX:A,CH\\", "BODY:B1,BODY1", "FACE:F1,FACE1,10,0", "FACE:F2,FACE2", "}"},
                             sets);
    EXPECT_EQ(out, (Lines{"#AB1F1", "CH\\BODY1", "CH\\FACE1,10,0", "#AB1F2", "CH\\BODY1", "CH\\FACE2"}));
    ASSERT_EQ(sets.prefixes.size(), 1u);
    EXPECT_EQ(sets.prefixes[0].name, "A");
    EXPECT_EQ(sets.prefixes[0].bodies, Lines{"B1"});
}

TEST(SetExpansion, EveryCombinationOfABlock) {
    DefinitionSets sets;
    const Lines out = expand({"PREFIX:P,Q\\", "{", "BODY:B1,b1,0,5", "BODY:B2,b2", "FACE:F1,f1", "FACE:F2,f2",
                              "FACE:F3,f3", "PARTS:X1,x1", "PARTS:X2,x2,-3,0", "PARTS2:Y1,y1", "PARTS2:Y2,y2", "}"},
                             sets);
    ASSERT_EQ(out.size(), 24u * 5);
    EXPECT_EQ(Lines(out.begin(), out.begin() + 5), (Lines{"#PB1F1X1Y1", "Q\\B1,0,5", "Q\\F1", "Q\\X1", "Q\\Y1"}));
    EXPECT_EQ(Lines(out.end() - 5, out.end()), (Lines{"#PB2F3X2Y2", "Q\\B2", "Q\\F3", "Q\\X2,-3,0", "Q\\Y2"}));
    EXPECT_EQ(sets.prefixes[0].bodies, (Lines{"B1", "B2"}));
}

TEST(SetExpansion, PartLinesFollowTheFaceRules) {
    DefinitionSets sets;
    // With faces, an empty part picture names sets but adds no line; the
    // face line is always written.
    EXPECT_EQ(expand({"{", "BODY:B,b", "FACE:F,", "PARTS:N,", "PARTS:E,e", "}"}, sets),
              (Lines{"#BFN", "B", "", "#BFE", "B", "", "E"}));
    // Without faces each part makes a set with its line (second parts are
    // ignored); neither faces nor parts make nothing.
    EXPECT_EQ(expand({"{", "BODY:B,b", "PARTS:N,", "PARTS2:S,s", "}", "{", "BODY:C,c", "}"}, sets),
              (Lines{"#BN", "B", ""}));
}

TEST(SetExpansion, PassBlocksCommentsAndHandWrittenSets) {
    DefinitionSets sets;
    const Lines out = expand({"#Hand", "pic1,10,20", "", "PASS_START", "#GONE", "{", "BODY:Z,z", "FACE:Q,q", "}",
                              "pass_end", "; comment", "x // comment", "#END"},
                             sets);
    // The PASS_END line itself goes on like any other line.
    EXPECT_EQ(out, (Lines{"#HAND", "PIC1,10,20", "PASS_END", "#END"}));
}

TEST(SetExpansion, LinesInsideABlockAreDroppedAndPrefixesCarryOver) {
    DefinitionSets sets;
    const Lines out = expand({"PREFIX:K,D\\", "{", "stray line", "BODY:A,a", "FACE:1,f", "}", "{", "BODY:B,b",
                              "PARTS:2,p", "}"},
                             sets);
    EXPECT_EQ(out, (Lines{"#KA1", "D\\A", "D\\F", "#KB2", "D\\B", "D\\P"}));
    EXPECT_EQ(sets.prefixes[0].bodies, (Lines{"A", "B"}));
}

TEST(SetExpansion, ABlockWithoutPrefixAndTheBackgroundTable) {
    DefinitionSets sets;
    EXPECT_EQ(expand({"{", "BODY:A,a", "FACE:1,f", "}"}, sets), (Lines{"#A1", "A", "F"}));
    EXPECT_TRUE(sets.prefixes.empty());
    expand({"PREFIX:S,"}, sets);
    // Background prefixes are appended to the sprite file's table.
    expand({"PREFIX:BG,", "{", "BODY:X,x", "PARTS:1,p", "}"}, sets, true);
    ASSERT_EQ(sets.prefixes.size(), 2u);
    EXPECT_EQ(sets.prefixes[1].name, "BG");
    EXPECT_EQ(sets.backgroundSets, (Lines{"#BGX1", "X", "P"}));
    EXPECT_EQ(sets.spriteSets, Lines{});
    // A new sprite file starts a new table.
    expand({}, sets);
    EXPECT_TRUE(sets.prefixes.empty());
}

} // namespace
} // namespace qarn
