// The message text rules on their own: where characters land on the grid
// (hanging punctuation, push-out, wrap, indent), the automatic line
// breaking, the inline tags that act at layout time, the limits, the
// backlog text and the name substitution.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/backlog.h"
#include "presentation/message_layout.h"
#include "presentation/message_text.h"
#include "support/game_fixture.h"

namespace qarn {
namespace {

using test::sjis;

// Column and line of every character item, in order.
struct Place {
    int column, line;
    bool operator==(const Place&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Place& p) { return os << "(" << p.column << ", " << p.line << ")"; }

constexpr int kPitch = 20, kLinePitch = 30;

LayoutParams params(int columns, bool indent = false) {
    LayoutParams p;
    p.columns = columns;
    p.lines = 4;
    p.pitch = kPitch;
    p.linePitch = kLinePitch;
    p.indent = indent;
    p.textSpeed = 255;
    p.fontSize = 20;
    return p;
}

std::vector<Place> places(const LayoutState& s) {
    std::vector<Place> out;
    for (const TextItem& item : s.items)
        if (item.kind != 1 && !item.ruby) out.push_back({item.x * 2 / kPitch, (item.y - 12) / kLinePitch});
    return out;
}

std::vector<Place> layOut(const char* utf8, const LayoutParams& p) {
    LayoutState s;
    startLayout(s, p);
    layoutLine(s, p, sjis(utf8));
    return places(s);
}

TEST(MessageLayout, GridCasesOfTheLineBreakingRules) {
    const struct {
        const char* name;
        const char* text;
        int columns;
        bool indent;
        std::vector<Place> expected;
    } cases[] = {
        // Exactly 2C units ending in "。": the "。" stays on the line.
        {"full line ending in a full stop", "あいうえ。", 5, false, {{0, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}}},
        // The line's last character may not begin a line: it hangs past 2C.
        {"hanging", "あいうえ」。", 5, false, {{0, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}, {10, 0}}},
        // Not the last character: the same "。" wraps.
        {"no hanging mid-line", "あいうえ」。か", 5, false,
         {{0, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}, {0, 1}, {2, 1}}},
        // A character filling the last position moves down with the "、".
        {"push-out", "あいうえお、かき", 5, false,
         {{0, 0}, {2, 0}, {4, 0}, {6, 0}, {0, 1}, {2, 1}, {4, 1}, {6, 1}}},
        {"plain wrap", "あいうえおかき", 5, false, {{0, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}, {0, 1}, {2, 1}}},
        {"half-width characters take one column", "ab\xe3\x81\x82", 5, false, {{0, 0}, {1, 0}, {2, 0}}},
        {"break marker", "あ\\nい\\Nう", 5, false, {{0, 0}, {0, 1}, {0, 2}}},
        // With the indent setting: "「" keeps column 0, any other first
        // character and every wrapped line start at column 2.
        {"indent with a bracket", "「あいうえおか」", 5, true,
         {{0, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}, {2, 1}, {4, 1}, {6, 1}}},
        {"indent without a bracket", "あいうえおか", 5, true, {{2, 0}, {4, 0}, {6, 0}, {8, 0}, {2, 1}, {4, 1}}},
        {"indent after a break marker", "あ\\n「い", 5, true, {{2, 0}, {0, 1}, {2, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(layOut(c.text, params(c.columns, c.indent)), c.expected);
    }
}

TEST(MessageLayout, EveryTextLineStartsOnANewLineAndOverflowSetsAtL) {
    LayoutParams p = params(5, true);
    p.lines = 2;
    LayoutState s;
    startLayout(s, p);
    EXPECT_EQ(layoutLine(s, p, sjis("あい")), 2);
    EXPECT_FALSE(s.overflow);
    layoutLine(s, p, sjis("「う"));
    EXPECT_TRUE(s.overflow);
    EXPECT_EQ(places(s), (std::vector<Place>{{2, 0}, {4, 0}, {0, 1}, {2, 1}}));
    EXPECT_EQ(s.items[2].line, 2);
}

TEST(MessageLayout, AutomaticBreaksGoBeforeACharacterThatMayBeginALine) {
    const struct {
        const char* text;
        int width;
        bool indent;
        const char* expected;
    } cases[] = {
        {"あいうえおか", 10, false, "あいうえお\\nか"},
        {"あいうえお。か", 10, false, "あいうえ\\nお。か"},
        {"あいうえ", 10, true, "あいうえ"},
        {"あいうえお", 10, true, "あいうえ\\nお"},
        {"あ[W 100]いうえおか", 10, false, "あ[W 100]いうえお\\nか"},
        {"あい\\nうえおかきく", 10, false, "あい\\nうえおかき\\nく"},
        // Nothing on the line may begin one: no break is inserted.
        {"。。。。。。", 10, false, "。。。。。。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(insertLineBreaks(sjis(c.text), c.width, c.indent), sjis(c.expected));
    }
}

TEST(MessageLayout, TagsThatActAtLayoutTime) {
    LayoutParams p = params(10);
    p.textSpeed = 100;
    LayoutState s;
    startLayout(s, p);
    EXPECT_EQ(s.delayTotal, 255);
    layoutLine(s, p, sjis("あ[S 255][C f08]い[S 0][F 1]う[E 3]え"));
    ASSERT_EQ(s.items.size(), 4u);
    // Speed 100 adds (255 - 100) / 3 + 2 and takes the step 100 / 4 + 8.
    EXPECT_EQ(s.items[0].countdown, 255 + 53);
    EXPECT_EQ(s.items[0].step, 33);
    EXPECT_EQ(s.items[0].colour, 0xFFFFFFFFu);
    // Speed 255: the total stays, the step is 255.
    EXPECT_EQ(s.items[1].countdown, 255 + 53);
    EXPECT_EQ(s.items[1].step, 255);
    EXPECT_EQ(s.items[1].colour, 0xFFF00080u);
    // Size mode 1: an enlarged glyph of 5/3 the size, 2/3 higher, one more column.
    EXPECT_EQ(s.items[2].size, 33);
    EXPECT_EQ(s.items[2].y, 12 - 13);
    EXPECT_EQ(s.items[2].line, 0);
    EXPECT_EQ(s.items[3].x, 7 * kPitch / 2);
    EXPECT_EQ(s.items[3].effect, 3);
}

TEST(MessageLayout, CommandItemsAndTheirOperands) {
    LayoutParams p = params(10);
    const struct {
        const char* text;
        InlineOp op;
        int32_t countdown;
        bool hurry;
    } cases[] = {
        {"[W 160]", InlineOp::Wait, 160, false},
        {"[W 160]", InlineOp::Wait, 40, true},
        {"[w 32]", InlineOp::Wait, 32, false},
        {"[U]", InlineOp::WaitSound, 1, false},
        {"[U CV]", InlineOp::WaitVoice, 1, false},
        {"[U SE]", InlineOp::WaitEffect, 1, false},
        {"[SEOFF]", InlineOp::StopEffect, 1, false},
        {"[P]", InlineOp::Page, 1, false},
        {"[=]", InlineOp::ClickWait, 1, false},
        {"[|]", InlineOp::Nothing, 1, false},
        {"[cv v001]", InlineOp::Voice, 1, false},
        {"[FLASH 1,2]", InlineOp::Flash, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        p.hurry = c.hurry;
        LayoutState s;
        startLayout(s, p);
        layoutLine(s, p, c.text);
        ASSERT_EQ(s.items.size(), 1u);
        EXPECT_EQ(s.items[0].kind, 1);
        EXPECT_EQ(s.items[0].op, c.op);
        EXPECT_EQ(s.items[0].countdown, c.countdown);
    }
    LayoutState s;
    startLayout(s, p);
    layoutLine(s, p, "[bg room,2][face f1][spr girl,3][manp ase,1][cv a][se b][name x]");
    ASSERT_EQ(s.commands.size(), 7u);
    EXPECT_EQ(s.commands[0].text, "ROOM");
    EXPECT_EQ(s.commands[0].a, 2);
    EXPECT_EQ(s.commands[1].a, 4); // the effect defaults to 4
    EXPECT_EQ(s.commands[2].a, 3);
    EXPECT_EQ(s.commands[2].b, 4);
    EXPECT_EQ(s.commands[3].op, InlineOp::Symbol);
    EXPECT_EQ(s.items[6].command, 7);
}

TEST(MessageLayout, BadTagsAreIgnoredAndNothingIsReadPastTheText) {
    LayoutParams p = params(10);
    const struct {
        std::string text;
        size_t items;
    } cases[] = {
        {"[XYZ 1]\x82\xa0", 1},            // unknown keyword
        {"[SPR a,9]", 0},                  // slot out of range
        {"[MANP a,-1]", 0},
        {"[E 9][F 7][S 300][C xyz][W -5]\x82\xa0", 1},
        {"[W", 1},                         // unterminated: "[" skipped, the rest is text
        {"[\x82]\x82\xa0", 2},             // the "]" is a trail byte: the tag runs on
        {"\x82\xa0\x82", 1},               // a lone lead byte at the end has no glyph
        {"[CV]", 0},                       // a voice without a name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LayoutState s;
        startLayout(s, p);
        layoutLine(s, p, c.text);
        size_t characters = 0;
        for (const TextItem& item : s.items) characters += item.kind != 1;
        EXPECT_EQ(s.items.size(), c.items);
        EXPECT_EQ(characters, c.items);
    }
}

TEST(MessageLayout, PageTagStartsAgainAtTheTopAndEndsTheSpeedOverride) {
    LayoutParams p = params(10);
    p.textSpeed = 100;
    LayoutState s;
    startLayout(s, p);
    layoutLine(s, p, sjis("あ\\nい[S 200][P]う"));
    ASSERT_EQ(s.items.size(), 4u);
    EXPECT_EQ(s.items[2].op, InlineOp::Page);
    EXPECT_EQ(s.items[3].y, 12);
    EXPECT_EQ(s.items[3].x, 0);
    EXPECT_EQ(s.items[3].step, 33); // the text speed again
}

TEST(MessageLayout, RubyStandsAboveAndDoesNotAdvance) {
    LayoutParams p = params(10, true);
    p.rubySize = 15;
    p.rubyOffset = 9;
    p.rubyColour = 0xFF123456;
    LayoutState s;
    startLayout(s, p);
    layoutLine(s, p, sjis("[~か　な]漢"));
    ASSERT_EQ(s.items.size(), 3u);
    EXPECT_TRUE(s.items[0].ruby);
    EXPECT_EQ(s.items[0].size, 12);
    EXPECT_EQ(s.items[0].colour, 0xFF123456u);
    EXPECT_EQ(s.items[0].x, 2 * kPitch / 2);          // column 2 under the indent setting
    EXPECT_EQ(s.items[1].x, 2 * kPitch / 2 + 5 * 4);  // the full-width space is skipped
    EXPECT_EQ(s.items[0].y, -9 + 12);
    EXPECT_EQ(s.items[2].x, 2 * kPitch / 2);
}

TEST(MessageLayout, ItemAndCommandLimits) {
    LayoutParams p = params(10);
    p.lines = 1000;
    LayoutState s;
    startLayout(s, p);
    std::string text;
    for (int i = 0; i < 25; ++i) text += "[SE A]";
    layoutLine(s, p, text);
    EXPECT_EQ(s.commands.size(), kMaxInlineCommands);
    EXPECT_EQ(s.items.size(), kMaxInlineCommands);
    std::string many;
    for (int i = 0; i < 2100; ++i) many += "a";
    layoutLine(s, p, many);
    EXPECT_EQ(s.items.size(), kMaxTextItems);
}

TEST(MessageText, BacklogTextKeepsLowerCaseVoiceTagsOnly) {
    std::string voices = "v000";
    const std::string text =
        backlogText({sjis("[cv v001]「あ\\nい」[CV v002]"), "", sjis("[C f00]う[W 10]")}, voices);
    EXPECT_EQ(text, sjis("「あい」\nう"));
    EXPECT_EQ(voices, "v000,v001");
}

TEST(MessageText, PlayerNamesAreSubstitutedWithoutTags) {
    const std::array<std::string, 4> names{sjis("ミナト"), "[W 1]B", "C", "D"};
    EXPECT_EQ(substitutePlayerNames(sjis("＄０と$1と$3、＄２"), names), sjis("ミナトとW 1BとD、C"));
    // "＄" only as a whole character: a trail byte followed by the same bytes is no match.
    EXPECT_EQ(substitutePlayerNames("\x89\x81\x90\x82\x4f", names), "\x89\x81\x90\x82\x4f");
}

TEST(Backlog, TheEntryPastThreeHundredDropsTheFiftyOldest) {
    BacklogState b;
    for (int i = 0; i < 301; ++i) appendBacklogEntry(b, std::to_string(i), "BG", "", ",");
    EXPECT_EQ(b.texts.size(), 251u);
    EXPECT_EQ(b.backgrounds.size(), 251u);
    EXPECT_EQ(b.sprites.size(), 251u);
    EXPECT_EQ(b.speakers.size(), 251u);
    EXPECT_EQ(b.texts.front(), "50");
    EXPECT_EQ(b.texts.back(), "300");
}

} // namespace
} // namespace qarn
