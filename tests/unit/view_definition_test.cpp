// The "_view" reader: page sections, header keys, set blocks and their
// entry numbering, the gallery list and its marks, and hostile pages.
#include <gtest/gtest.h>

#include "screens/view_definition.h"
#include "support/game_fixture.h"

namespace qarn {
namespace {

// Section 0 is shared by the pages. Page 1 announces two sets and has two blocks after its header
// block; page 2 is of type 1 with one set. Some lines break the limits on purpose, such as entry
// 51 and P41.
const std::vector<std::string> kFile = {
    "#RULE_VIEWER", ":VIEW_0", "{", "M1:0,0,10,10", "NEXT:1,2,3,4", "TRACKS:5,6,A,B,,C", "TR_LIMITED:2,30", "}",
    ":VIEW_1", "{", "TYPE:0", "SET:2", "GRA:BASE,SEL,HOV", "1:10,20", "50:30,40", "51:1,1", "P0:0,0,5,5",
    "P41:0,0,5,5", "NEXT:7,7,8,8", "PER_NUM:100", "UNKNOWN:1", "SABUN_FONTSIZE:12", "SABUN_TYPE:2", "}",
    "{", "0:T,A,B", "0:T,C", "5:T,D", "0:T,E", "GRA:SETBASE", "}",
    "{", "1:T2,F", "}",
    ":VIEW_2", "{", "TYPE:1", "SET:1", "}", "{", "0:12,SCR.LABEL,CAP,TH", "}"};

TEST(ViewDefinition, PagesReadTheSharedSectionThenTheirOwn) {
    const ViewPageDef d = parseViewPage(kFile, 1);
    ASSERT_TRUE(d.found);
    EXPECT_EQ(d.kind, ViewGallery);
    EXPECT_TRUE(d.hasGra);
    EXPECT_EQ(d.pageNumbers[1].x2, 10);
    // The page's NEXT fills the slot after the shared one.
    EXPECT_EQ(d.buttons[BtnNext].x1, 7);
    EXPECT_EQ(d.positions[0].y, 20);
    EXPECT_EQ(d.positions[49].x, 30);
    EXPECT_EQ(d.largestEntry, 50) << "entry 51 is past the limit";
    EXPECT_TRUE(d.setButtons[0].defined()) << "P0 counts as P1";
    EXPECT_TRUE(d.percentPictures);
    EXPECT_EQ(d.countType, 2);
    // The order of the lines matters: the font size of 12 comes first and is wiped by the type
    // line after it.
    EXPECT_EQ(d.countFontSize, 0) << "SABUN_TYPE resets the font size";
    // After the two leading numbers the titles are A and B. C stands behind the empty field and is
    // lost.
    ASSERT_EQ(d.tracks.size(), 2u) << "the first empty field ends the titles";
    EXPECT_EQ(d.trackFlags[1], 30);
    // Track 2 got its flag from the line "2,30". A track without such a line keeps -1, which tells
    // it from a real flag 0.
    EXPECT_EQ(d.trackFlags[0], -1);
    ASSERT_EQ(d.sets.size(), 2u);
    // GRA may follow the entries of a block and still belongs to that block, not to the page.
    EXPECT_EQ(d.sets[0].gra, "SETBASE");
    EXPECT_EQ(d.sets[1].entries[0].value, "T2,F");
}

// An explicit number does not move the counter, so the 0 after entry 5 becomes entry 3 and not 6.
// Entry 4 stays a gap, and readers must check the defined flag before using a value.
TEST(ViewDefinition, NumberedLinesAndTheRunningCounter) {
    // Lines numbered 0, 0, 5, 0 define entries 1, 2, 5 and 3.
    const ViewPageDef d = parseViewPage(kFile, 1);
    const auto& e = d.sets[0].entries;
    const struct {
        int entry;
        const char* value;
    } cases[] = {{1, "T,A,B"}, {2, "T,C"}, {3, "T,E"}, {4, nullptr}, {5, "T,D"}};
    for (const auto& c : cases) {
        EXPECT_EQ(e[size_t(c.entry - 1)].defined, c.value != nullptr) << c.entry;
        // A null value marks the gap, and comparing a string with a null pointer is undefined, so
        // the value is compared for the defined entries alone.
        if (c.value) {
            EXPECT_EQ(e[size_t(c.entry - 1)].value, c.value) << c.entry;
        }
    }
}

TEST(ViewDefinition, MissingAndHostileSectionsAreRefusedOrCut) {
    EXPECT_FALSE(parseViewPage(kFile, 3).found) << "no section for page 3";
    // A page needs the shared section as well as its own, so this one is refused although page 1
    // is there.
    EXPECT_FALSE(parseViewPage({":VIEW_1", "{", "TYPE:0", "}"}, 1).found) << "no :VIEW_0";
    EXPECT_FALSE(parseViewPage({}, 1).found);
    // A huge set count with too few blocks, an unterminated block, a
    // section header inside a block and empty fields.
    const std::vector<std::string> hostile = {":VIEW_0", "{", "}", ":VIEW_1", "{", "SET:99999", "TYPE:", "1:",
                                              "THM_SIZE:,", "}", "{", "0:A", "0:", ":VIEW_2", "{", "0:B", "}"};
    const ViewPageDef d = parseViewPage(hostile, 1);
    ASSERT_TRUE(d.found);
    // The announced count is cut to the limit, while the list of sets holds just the blocks that
    // were read. Loops over sets must use the size of the list.
    EXPECT_EQ(d.setCount, kViewSets);
    ASSERT_EQ(d.sets.size(), 1u) << "the next section's header ends the sets";
    EXPECT_EQ(d.sets[0].entries[0].value, "A");
    // A line with nothing after the colon still defines its entry, with an empty value. The entry
    // after it stays undefined because "0:B" already belongs to section 2.
    EXPECT_TRUE(d.sets[0].entries[1].defined);
    EXPECT_FALSE(d.sets[0].entries[2].defined);
}

TEST(ViewDefinition, TheGalleryListTakesVariantsWithoutMarks) {
    const std::vector<std::string> file = {
        ":VIEW_0", "{", "}", ":VIEW_1", "{", "TYPE:0", "SET:1", "GRA:A,B", "1:0,0", "}", "{",
        test::sjis("0:TH,↑EV1,EV2◎,○EV3,,EV4"), "}", ":VIEW_2", "{", "TYPE:1", "SET:1", "}", "{", "0:7,S.L,C,T", "0:9,S", "}"};
    // The field TH is left out and the empty field ends the variants, so EV4 is not listed. On the
    // page of type 1 the first field of each entry gives the flag.
    const GalleryWalk w = walkGallery(file);
    EXPECT_EQ(w.pictures, (std::vector<std::string>{"EV1", "EV2", "EV3"}));
    EXPECT_EQ(w.recollectionFlags, (std::vector<int32_t>{7, 9}));
    GalleryIndex index;
    index.build(w.pictures);
    // The lookup ignores case and returns the position in the list, counted from 0. An unknown or
    // empty name gives -1.
    EXPECT_EQ(index.find("ev2"), 1);
    EXPECT_EQ(index.find("EV4"), -1);
    EXPECT_EQ(index.find(""), -1);
    EXPECT_EQ(stripGalleryMarks(test::sjis("□A→B←C↓")), "ABC");
    // A trail byte equal to a mark's is not a mark.
    EXPECT_EQ(stripGalleryMarks(test::sjis("ソ")), test::sjis("ソ"));
}

TEST(ViewDefinition, TheGalleryListStopsAtItsLimit) {
    std::string line = "0:";
    // Ten fields more than an entry may hold, so the surplus has to be cut. This page has no GRA
    // line, and here the list begins with the first field, P0.
    for (int k = 0; k < kViewEntryFields + 10; ++k) line += "P" + std::to_string(k) + ",";
    std::vector<std::string> file = {":VIEW_1", "{", "TYPE:0", "SET:40", "}"};
    for (int s = 0; s < 40; ++s) {
        file.push_back("{");
        file.push_back(line);
        file.push_back("}");
    }
    const GalleryWalk w = walkGallery(file);
    // The 40 entries offer 40 x 500 = 20000 names, and the list is cut at its own limit.
    EXPECT_EQ(w.pictures.size(), size_t(kGalleryPictures));
    // The second entry begins right after the 500 names of the first. Had the surplus fields been
    // kept, P500 would stand here.
    EXPECT_EQ(w.pictures[size_t(kViewEntryFields)], "P0") << "500 fields an entry";
}

} // namespace
} // namespace qarn
