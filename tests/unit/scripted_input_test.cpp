/*
 * Exercises the script parser and the headless platform that replays its result. Parsing splits a
 * script in two: numbered lines become events sorted by absolute frame, while "next" lines become
 * waited entries whose frames are offsets from a later engine wait. A platform built from that
 * result applies frame 0 at start, and each pump then moves it on one pass, so state has to be
 * read between pumps. The last tests cover the simulated clock and the menu bar, which scripted
 * menu choices act on.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/headless_platform.h"
#include "platform/platform.h"
#include "platform/scripted_input.h"

namespace qarn {
namespace {

// Twelve action lines give fourteen events, because click and key each add a release. The comments
// and the empty line add none, so every index after the click is shifted against its line.
TEST(ScriptedInput, ParsesEveryAction) {
    ScriptedInput in = parseScriptedInput(
        "# a comment\n"
        "0 move 10 20\n"
        "2 click left   # trailing comment\n"
        "3 key ctrl\n"
        "4 keydown 57\n"
        "5 keyup a\n"
        "6 wheel -3\n"
        "7 drop /tmp/x/test01.txt\n"
        "8 menu 結束\n"
        "9 text こんにちは\n"
        "10 focus off\n"
        "11 shot out.png\n"
        "12 scale 1.5\n"
        "\n");
    ASSERT_EQ(in.error, "");
    ASSERT_EQ(in.events.size(), 14u);
    EXPECT_EQ(in.events[0].kind, InputEvent::Move);
    EXPECT_EQ(in.events[0].b, 20);
    EXPECT_EQ(in.events[1].kind, InputEvent::Down);
    EXPECT_EQ(in.events[1].frame, 2);
    EXPECT_EQ(in.events[1].a, 1);
    // click and key expand to a release one frame later
    EXPECT_EQ(in.events[2].kind, InputEvent::Up);
    // The click's release and the ctrl press both fall on frame 3; the release comes first because
    // its line was written first.
    EXPECT_EQ(in.events[2].frame, 3);
    EXPECT_EQ(in.events[3].kind, InputEvent::KeyDown);
    EXPECT_EQ(in.events[3].a, key::LeftCtrl);
    EXPECT_EQ(in.events[4].kind, InputEvent::KeyUp);
    EXPECT_EQ(in.events[4].frame, 4);
    // A key may be given by number or by name: 57 arrives as the same code as key::Space.
    EXPECT_EQ(in.events[5].a, key::Space);
    EXPECT_EQ(in.events[6].a, key::A);
    EXPECT_EQ(in.events[8].text, "/tmp/x/test01.txt");
    EXPECT_EQ(in.events[9].text, "結束");
    EXPECT_EQ(in.events[11].a, 0);
    EXPECT_DOUBLE_EQ(in.events[13].factor, 1.5);
}

// Nine lines give ten events, since "key f12" brings its own release. The function keys are not
// one run of codes: f1 to f10 are 59 to 68, but f11 and f12 are 87 and 88.
TEST(ScriptedInput, PadButtonsAndFunctionKeys) {
    ScriptedInput in = parseScriptedInput("1 pad a down\n2 pad a up\n3 pad lb down\n4 pad right up\n"
                                          "5 key f12\n6 keydown f5\n7 keydown f1\n8 keydown f10\n9 keydown f11\n");
    ASSERT_EQ(in.error, "");
    ASSERT_EQ(in.events.size(), 10u);
    const struct {
        InputEvent::Kind kind;
        int a;
    } want[] = {{InputEvent::PadDown, pad::A},  {InputEvent::PadUp, pad::A},   {InputEvent::PadDown, pad::LeftShoulder},
                {InputEvent::PadUp, pad::Right}, {InputEvent::KeyDown, 88},     {InputEvent::KeyUp, 88},
                {InputEvent::KeyDown, 63},       {InputEvent::KeyDown, 59},     {InputEvent::KeyDown, 68},
                {InputEvent::KeyDown, 87}};
    for (size_t i = 0; i < in.events.size(); ++i) {
        EXPECT_EQ(in.events[i].kind, want[i].kind) << i;
        EXPECT_EQ(in.events[i].a, want[i].a) << i;
    }
    // Pad buttons are held state: both go down in pass 1, and the release of a in pass 2 must
    // leave up still set.
    HeadlessPlatform p(60, parseScriptedInput("1 pad a down\n1 pad up down\n2 pad a up\n"));
    p.start({});
    EXPECT_EQ(p.padButtons(), 0);
    p.pump();
    EXPECT_EQ(p.padButtons(), pad::A | pad::Up);
    p.pump();
    EXPECT_EQ(p.padButtons(), pad::Up);
}

TEST(ScriptedInput, RefusesABadLineNamingIt) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"0 move 1 2\nx click left\n", "line 2: bad frame number 'x'"},
        {"0 jump\n", "line 1: unknown action 'jump'"},
        {"1 click thumb\n", "line 1: unknown button 'thumb'"},
        {"1 key f13\n", "line 1: unknown key 'f13'"},
        {"1 key 256\n", "line 1: unknown key '256'"},
        {"1 move 3\n", "line 1: move takes X Y"},
        {"1 move 3 4 5\n", "line 1: move takes X Y"},
        {"1 focus maybe\n", "line 1: focus takes on or off"},
        {"1 drop\n", "line 1: drop needs an argument"},
        {"-1 wheel 1\n", "line 1: bad frame number '-1'"},
        {"1 wheel x\n", "line 1: wheel takes N"},
        {"\n\n1 scale 0\n", "line 3: scale takes a factor"},
        {"1 pad z down\n", "line 1: unknown pad button 'z'"},
        {"1 pad a\n", "line 1: pad takes BUTTON down|up"},
        {"1 pad a down now\n", "line 1: pad takes BUTTON down|up"},
        {"1 key f0\n", "line 1: unknown key 'f0'"},
        {"1 key f012\n", "line 1: unknown key 'f012'"},
        {"next+\n", "line 1: bad delay in 'next+'"},
        {"1 move 1 1\nnext+-2 click left\n", "line 2: bad delay in 'next+-2'"},
        {"next+3x key a\n", "line 1: bad delay in 'next+3x'"},
        {"nextx key a\n", "line 1: bad frame number 'nextx'"},
        {"next\n", "line 1: missing action"},
        {"next click thumb\n", "line 1: unknown button 'thumb'"},
    };
    for (const auto& c : cases) {
        ScriptedInput in = parseScriptedInput(c.text);
        EXPECT_EQ(in.error, c.error) << c.text;
        EXPECT_TRUE(in.events.empty());
        EXPECT_TRUE(in.waited.empty());
    }
}

TEST(ScriptedInput, NextLinesKeepTheirOrderAndWhatComesBefore) {
    ScriptedInput in = parseScriptedInput("next click left\n"
                                          "4 key a   # numbered lines stay sorted\n"
                                          "next+3 move 7 8\n"
                                          "2 move 1 1\n"
                                          "next shot a.png\n");
    ASSERT_EQ(in.error, "");
    ASSERT_EQ(in.events.size(), 3u);
    EXPECT_EQ(in.events[0].frame, 2);
    EXPECT_EQ(in.events[1].frame, 4);
    ASSERT_EQ(in.waited.size(), 3u);
    const struct {
        int line;
        long notBefore;
        std::vector<std::pair<InputEvent::Kind, long>> events; // kind, frame offset
    } want[] = {{1, -1, {{InputEvent::Down, 0}, {InputEvent::Up, 1}}},
                {3, 5, {{InputEvent::Move, 3}}},
                {5, 2, {{InputEvent::Shot, 0}}}};
    for (size_t i = 0; i < in.waited.size(); ++i) {
        const WaitedLine& w = in.waited[i];
        EXPECT_EQ(w.line, want[i].line) << i;
        EXPECT_EQ(w.notBefore, want[i].notBefore) << i;
        ASSERT_EQ(w.events.size(), want[i].events.size()) << i;
        for (size_t k = 0; k < w.events.size(); ++k) {
            EXPECT_EQ(w.events[k].kind, want[i].events[k].first) << i;
            EXPECT_EQ(w.events[k].frame, want[i].events[k].second) << i;
        }
    }
    EXPECT_EQ(in.waited[1].text, "next+3 move 7 8");
}

// The pass at which each "next" line took effect, with the engine waiting
// at the given passes (the probe is asked at the pump that ends a pass).
TEST(HeadlessPlatform, NextLinesHappenWhenTheEngineWaits) {
    HeadlessPlatform p(60, parseScriptedInput("next move 1 0\n"  // first wait: pass 3
                                              "next+2 move 2 0\n" // the next wait after 3: 5, plus 2
                                              "9 move 3 0\n"
                                              "next click left\n" // after 9: the wait at 12
                                              "next move 4 0\n")); // after the release at 13: never
    p.start({});
    bool waits = false;
    // The probe captures the flag by reference, so each pump sees the value set just before it.
    p.setWaitProbe([&waits] { return waits; });
    const std::vector<long> waiting = {3, 5, 6, 7, 8, 12, 13};
    std::vector<std::pair<long, int>> seen; // pass, pointer x whenever it changed
    int lastX = 0;
    for (long pass = 1; pass <= 13; ++pass) {
        // Must be set before the pump, because the probe is asked during it.
        waits = std::find(waiting.begin(), waiting.end(), pass) != waiting.end();
        p.pump();
        int x, y;
        p.pointer(x, y);
        // Recording changes alone shows the exact pass of each move: the wait at 5 plus a delay of
        // 2 gives 7, and the waits at 6 and 7 trigger nothing further.
        if (x != lastX) seen.emplace_back(pass, x);
        lastX = x;
        if (pass >= 12) {
            EXPECT_EQ(p.mouseButtons(), pass == 12 ? 1 : 0) << pass;
        }
    }
    EXPECT_EQ(seen, (std::vector<std::pair<long, int>>{{3, 1}, {7, 2}, {9, 3}}));
    // The click's release at 13 uses up that pass, so the wait at 13 comes too early for the last
    // line, which is reported as left over.
    EXPECT_EQ(p.waitedLinesLeft(), std::vector<std::string>{"line 5: next move 4 0"});
}

TEST(HeadlessPlatform, EventsTakeEffectInTheirPass) {
    HeadlessPlatform p(60, parseScriptedInput("0 move 5 6\n1 down left\n2 wheel 2\n3 menu X\n"));
    // The item has to exist before pass 3, when the script chooses it by name.
    p.menuBar().add("X", Codepage::Cp932);
    p.start({});
    int x, y;
    p.pointer(x, y);
    // Frame 0 is already in effect after start, before any pump.
    EXPECT_EQ(x, 5);
    EXPECT_EQ(p.mouseButtons(), 0);
    p.pump(); // end of pass 0
    EXPECT_EQ(p.mouseButtons(), 1);
    EXPECT_EQ(p.takeWheel(), 0);
    p.pump();
    EXPECT_EQ(p.takeWheel(), 2);
    // Reading the wheel empties it, so a turn is counted once. The menu choice below is used up by
    // asking in the same way.
    EXPECT_EQ(p.takeWheel(), 0);
    EXPECT_FALSE(p.menuBar().chosenSinceLastAsk("X"));
    p.pump();
    EXPECT_TRUE(p.menuBar().chosenSinceLastAsk("X"));
    EXPECT_FALSE(p.menuBar().chosenSinceLastAsk("X"));
}

TEST(HeadlessPlatform, PresentWaitsForTheNextRefresh) {
    // At 50 Hz a refresh comes every 20000 us. Presenting at 3000 waits until 20000, and
    // presenting exactly on a refresh waits a whole period more, to 40000. Sleeping adds its time
    // without rounding to a refresh.
    HeadlessPlatform p(50);
    uint32_t px = 0;
    p.advanceClockUs(3000);
    p.present(&px, 1, 1);
    EXPECT_EQ(p.clockUs(), 20000);
    p.present(&px, 1, 1);
    EXPECT_EQ(p.clockUs(), 40000);
    p.sleepMs(7);
    EXPECT_EQ(p.clockUs(), 47000);
}

TEST(MenuBar, ItemsByName) {
    MenuBar m;
    EXPECT_TRUE(m.add("File", Codepage::Cp932));
    EXPECT_TRUE(m.add("Open", Codepage::Cp932, "File"));
    EXPECT_FALSE(m.add("Deep", Codepage::Cp932, "Open")) << "one drop-down level only";
    EXPECT_FALSE(m.chooseUtf8("File")) << "a parent is not chosen";
    EXPECT_TRUE(m.chooseUtf8("Open"));
    EXPECT_TRUE(m.chosenSinceLastAsk("Open"));
    // A disabled item stays in the menu but can no longer be chosen.
    EXPECT_TRUE(m.enableByName("Open", false));
    EXPECT_FALSE(m.chooseUtf8("Open"));
    EXPECT_TRUE(m.deleteByName("File"));
    EXPECT_TRUE(m.empty()) << "children go with their parent";
    // Names are decoded from the given code page, so these GBK bytes must come out as the UTF-8
    // text below.
    m.add("\xB1\xA3\xB4\xE6", Codepage::Gbk);
    EXPECT_EQ(m.items()[0].utf8, "保存");
    m.deleteAll();
    EXPECT_TRUE(m.empty());
}

} // namespace
} // namespace qarn
