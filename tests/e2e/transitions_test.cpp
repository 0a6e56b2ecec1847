// Transitions and the screen shake end to end: small games built by qnd
// change between colour backgrounds with an effect; screenshots of chosen
// frames show the transition mid-way and at its end, the state dump its
// effect number and progress.
//
// Frame numbering of these games: the first command "@BG S00F,4" shows the
// old scene (blue) in pass 0; the effect of the second command starts and
// draws its first frame in pass 1, so an effect of n frames draws in passes
// 1..n and has ended in the dump of a run of n + 1 passes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include "platform/graphics/image_files.h"
#include "platform/graphics/png_writer.h"
#include "support/game_fixture.h"
#include "support/headless_home.h"
#include "support/rgb.h"
#include "support/run_process.h"
#include "support/screenshots.h"

namespace qarn {
namespace {

using test::readFile;
using test::writeFile;

using test::over;
using test::Rgb;

// The weight of a rule draw for rule value v at border b and range r.
int coverage(int v, int border, int range) {
    const int q = border * (255 + range) / 255;
    return std::clamp((v + range - q) * 255 / range, 0, 255);
}

const Rgb kOld{0, 0, 240};   // "S00F"
const Rgb kNew{240, 128, 0}; // "SF80"
constexpr int kW = 640, kH = 480;

struct Played {
    std::string json;
    std::map<int, DecodedImage> shots;

    // A number of the dump: the first "key": N after `after`.
    long number(const std::string& key, const std::string& after = "\"transition\"") const {
        size_t at = json.find(after);
        at = at == std::string::npos ? std::string::npos : json.find("\"" + key + "\": ", at);
        if (at == std::string::npos) return -99999;
        return std::stol(json.substr(at + key.size() + 4));
    }
    long effect() const { return number("effect"); }
    long progress() const { return number("progress"); }
    long var(const std::string& name) const {
        const long v = number(name, "\"vars\"");
        return v == -99999 ? 0 : v;
    }
    Rgb at(int frame, int x, int y) const {
        const DecodedImage& s = shots.at(frame);
        return test::rgbOf(s.pixels[size_t(y) * size_t(s.width) + size_t(x)]);
    }
};

struct TransitionGame : testing::Test, test::HeadlessHome {
    std::filesystem::path src = home / "src", game = home / "game";

    void SetUp() override {
        // size_code 0: a 640 x 480 screen.
        writeFile(src / "config.txt", "game_name = \"Fx\"\ngame_title = \"Fx\"\nsize_code = 0\n");
        writeFile(src / "scripts" / "_DEF.S", "; macros\n");
    }
    void picture(const std::string& name, int w, int h, const std::function<Rgb(int, int)>& colour) {
        std::vector<uint32_t> px(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Rgb c = colour(x, y);
                px[size_t(y) * size_t(w) + size_t(x)] =
                    0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b);
            }
        std::filesystem::create_directories(src / "pictures");
        ASSERT_TRUE(writePng((src / "pictures" / (name + ".png")).string(), px.data(), w, h, w));
    }
    // The rule picture: grey rising from 0 at the left edge to 255 at the right.
    void gradientRule(const std::string& name) {
        picture(name, kW, kH, [](int x, int) {
            const int v = x * 255 / (kW - 1);
            return Rgb{v, v, v};
        });
    }
    void build(const std::vector<std::string>& lines) {
        std::string text;
        for (const auto& l : lines) text += l + "\n";
        writeFile(src / "scripts" / "_start.S", text);
        auto built = test::runProcess(QND_BIN, {"build", "--utf8", src.string(), game.string()});
        ASSERT_EQ(built.exitCode, 0) << built.err << built.out;
    }
    // The old scene, then the change to the new one with `effect`.
    void change(const std::string& effect, const std::vector<std::string>& before = {}) {
        std::vector<std::string> lines = before;
        lines.push_back("@BG S00F,4");
        lines.push_back("@BG SF80," + effect);
        lines.push_back("!V1 = 1");
        lines.push_back("@CLICK");
        build(lines);
    }
    Played run(int frames, const std::vector<int>& shots = {}, const std::string& events = "", int hz = 60) {
        Played r;
        const std::string dump = (home / "state.json").string();
        std::vector<std::string> args{"--headless", "--frames", std::to_string(frames), "--refresh-hz",
                                      std::to_string(hz), "--dump-state", dump};
        test::addShotArguments(args, home.path(), shots);
        test::addEventsArgument(args, home.path(), events);
        args.push_back(game.string());
        auto result = test::runProcess(QARN_BIN, args, env());
        EXPECT_EQ(result.exitCode, 0) << result.err;
        r.json = readFile(dump);
        EXPECT_EQ(test::readShots(home.path(), shots, r.shots), -1) << "a screenshot is missing";
        return r;
    }
};

TEST_F(TransitionGame, FadeAtHalfProgressLiesHalfWayBetweenTheScenes) {
    change("3");
    // Effect 3 falls by 4 a frame from 255: pass 32 draws the capture at 127.
    const Played mid = run(33, {32});
    EXPECT_EQ(mid.effect(), 3);
    EXPECT_EQ(mid.progress(), 127);
    for (auto [x, y] : {std::pair{0, 0}, {320, 240}, {639, 479}}) {
        const Rgb c = mid.at(32, x, y);
        EXPECT_EQ(c, over(kOld, kNew, 127));
        EXPECT_LE(std::abs(c.r - (kOld.r + kNew.r) / 2), 2) << c;
        EXPECT_LE(std::abs(c.g - (kOld.g + kNew.g) / 2), 2) << c;
        EXPECT_LE(std::abs(c.b - (kOld.b + kNew.b) / 2), 2) << c;
    }
    const Played end = run(66, {64, 65});
    EXPECT_EQ(end.effect(), 0);
    EXPECT_EQ(end.number("mediaState", "{"), 0);
    EXPECT_EQ(end.at(64, 320, 240), kNew); // the last frame: progress 0
    EXPECT_EQ(end.at(65, 320, 240), kNew);
    EXPECT_EQ(end.var("V1"), 1);
}

// How many frames each effect draws (the other effects and speeds are
// counted by the unit tests of the arithmetic): it runs in the dump after n passes
// (passes 0..n-1) and has ended after n + 1, and the script goes on in the
// pass after that.
TEST_F(TransitionGame, EffectsLastTheirFrameCounts) {
    gradientRule("RULE");
    const struct {
        const char* effect;
        std::vector<std::string> before;
        int frames;
        long runningAs;
    } cases[] = {
        {"1", {}, 8, 1},
        {"3", {}, 64, 3},
        // Times above 128 are stored as time / 100 + 127: effect 128 and
        // more is a cross-fade of (e - 127) x 100 ms at 17 ms a frame.
        {"128", {}, 6, 127},          // effect 128: 100 ms
        {"300", {}, 18, 127},         // effect 130: 300 ms
        {"5", {"@MASK RULE"}, 16, 5},
        {"5", {}, 16, 5},             // no rule image: ends on time
        {"11", {}, 53, 11},           // v > 640/32 + 32
        {"11", {"!S11 = 1"}, 18, 11}, // three times faster
        {"15", {}, 32, 15},
        {"17", {}, 20, 17},           // radius 20p > 3 x 640/5
        {"60", {}, 1, 60},            // no drawing: ends on its first frame
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.effect) + (c.before.empty() ? "" : " after " + c.before.back()));
        change(c.effect, c.before);
        if (HasFatalFailure()) return;
        if (c.frames > 1) {
            const Played running = run(c.frames);
            EXPECT_EQ(running.effect(), c.runningAs);
            EXPECT_EQ(running.number("mediaState", "{"), 2);
            EXPECT_EQ(running.var("V1"), 0);
        }
        const Played ended = run(c.frames + 1);
        EXPECT_EQ(ended.effect(), 0);
        EXPECT_EQ(ended.number("mediaState", "{"), 0);
        EXPECT_EQ(ended.var("S11"), 0) << "the speed goes back to 0";
        EXPECT_EQ(ended.var("V1"), 0);
        const Played next = run(c.frames + 2);
        EXPECT_EQ(next.var("V1"), 1);
    }
}

TEST_F(TransitionGame, RuleDissolvesFollowTheRuleValues) {
    gradientRule("RULE");
    const struct {
        const char* effect;
        std::vector<std::string> before;
        int range;
        int frame;
        int border; // at that frame
    } cases[] = {
        {"5", {"@MASK RULE"}, 64, 1, 16},  // border 255 - p, p = 255 - 16 a frame
        {"5", {"@MASK RULE"}, 64, 8, 128},
        {"8", {"@MASK RULE"}, 1, 1, 16},   // hard edge
        {"8", {"@MASK RULE"}, 1, 8, 128},
        {"7", {"@MASK RULE"}, 64, 40, 160},
    };
    const int columns[] = {0, 20, 60, 150, 300, 320, 340, 500, 639};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.effect) + " frame " + std::to_string(c.frame));
        change(c.effect, c.before);
        if (HasFatalFailure()) return;
        const Played r = run(c.frame + 1, {c.frame});
        for (int x : columns) {
            const int v = x * 255 / (kW - 1);
            EXPECT_EQ(r.at(c.frame, x, 100), over(kOld, kNew, coverage(v, c.border, c.range))) << "x " << x;
        }
        // The first frame is still the old scene but for the lowest rule values.
        if (c.frame == 1) {
            EXPECT_EQ(r.at(1, 639, 0), kOld);
        }
    }
    // MFADE: 340 ms, the border 255 - p x 255 / t with p falling by 17.
    // The new background with effect 0, then MFADE in the same frame: the
    // capture is the picture shown before the change.
    build({"@BG S00F,4", "@BG SF80,0", "@MFADE 340,RULE", "@CLICK"});
    const Played r = run(11, {10});
    EXPECT_EQ(r.effect(), 126);
    EXPECT_EQ(r.progress(), 340 - 17 * 10);
    EXPECT_EQ(r.number("total"), 340);
    for (int x : columns) {
        const int v = x * 255 / (kW - 1);
        EXPECT_EQ(r.at(10, x, 300), over(kOld, kNew, coverage(v, 255 - 170 * 255 / 340, 64))) << "x " << x;
    }
    const Played end = run(22, {20, 21});
    EXPECT_EQ(end.effect(), 0);
    EXPECT_EQ(end.at(21, 0, 0), kNew);
    EXPECT_EQ(end.at(21, 639, 479), kNew);
}

TEST_F(TransitionGame, RuleEffectWithoutRuleImageDrawsNothingVisible) {
    change("6");
    const Played r = run(17, {1, 16});
    EXPECT_EQ(r.effect(), 6);
    for (int f : {1, 16})
        for (auto [x, y] : {std::pair{0, 0}, {320, 240}, {639, 479}}) EXPECT_EQ(r.at(f, x, y), kNew);
}

TEST_F(TransitionGame, IrisLeavesTheCentreNewAndTheCornersOld) {
    // Effect 17 at pass 10: radius 200 around (320, 240).
    change("17");
    const Played r = run(11, {10});
    EXPECT_EQ(r.at(10, 320, 240), kNew);
    EXPECT_EQ(r.at(10, 320 + 190, 240), kNew);
    EXPECT_EQ(r.at(10, 320, 240 - 190), kNew);
    EXPECT_EQ(r.at(10, 320 + 140, 240 + 140), kNew); // 198 away
    EXPECT_EQ(r.at(10, 320 + 150, 240 + 150), kOld); // 212 away
    EXPECT_EQ(r.at(10, 320 + 210, 240), kOld);
    for (auto [x, y] : {std::pair{0, 0}, {639, 0}, {0, 479}, {639, 479}}) EXPECT_EQ(r.at(10, x, y), kOld);
    // Effect 18: the capture only inside a circle shrinking from 384.
    change("18");
    const Played closing = run(11, {10});
    EXPECT_EQ(closing.at(10, 320, 240), kOld);   // radius 384 - 200
    EXPECT_EQ(closing.at(10, 320 + 190, 240), kNew);
    EXPECT_EQ(closing.at(10, 0, 0), kNew);
}

TEST_F(TransitionGame, BlindsWipeStripByStrip) {
    // Effect 11 at pass 10 (v = 10): column c shows the capture's
    // 32 - 10 + c pixels from its left edge.
    change("11");
    const Played r = run(11, {10});
    for (int c : {0, 5, 9, 12}) {
        const int shown = std::min(32, 32 - 10 + c);
        EXPECT_EQ(r.at(10, 32 * c, 200), kOld) << c;
        EXPECT_EQ(r.at(10, 32 * c + shown - 1, 200), kOld) << c;
        if (shown < 32) {
            EXPECT_EQ(r.at(10, 32 * c + shown, 200), kNew) << c;
        }
    }
    // Effect 14: rows counted from the bottom, anchored at their bottom edge.
    change("14");
    const Played up = run(11, {10});
    EXPECT_EQ(up.at(10, 100, 479), kOld);
    EXPECT_EQ(up.at(10, 100, 479 - 13), kOld); // row 0 shows 14 pixels
    EXPECT_EQ(up.at(10, 100, 479 - 14), kNew);
}

TEST_F(TransitionGame, ShakeHoldsTheScriptForItsFrames) {
    // SHAKE 0,0,0: horizontal, amplitude 10, 8 steps of 3 frames.
    build({"@BG S00F,4", "@SHAKE 0,0,0", "@BG SF80,4", "@CLICK"});
    std::vector<int> frames;
    for (int f = 0; f < 32; ++f) frames.push_back(f);
    const Played r = run(32, frames);
    std::vector<int> shaken;
    int firstNew = -1;
    for (int f : frames) {
        const bool left = r.at(f, 0, 200) == Rgb{}, right = r.at(f, 639, 200) == Rgb{};
        if (left || right) shaken.push_back(f);
        if (firstNew < 0 && r.at(f, 320, 200) == kNew) firstNew = f;
    }
    ASSERT_EQ(shaken.size(), 24u);
    EXPECT_EQ(shaken.back() - shaken.front(), 23) << "the frames follow each other";
    EXPECT_EQ(firstNew, shaken.back() + 1) << "the script goes on after the shake";
    // The first step moves right by 10, the second (n = 7) left by 10 x 7 / 8.
    EXPECT_EQ(r.at(shaken[0], 9, 200), Rgb{});
    EXPECT_EQ(r.at(shaken[0], 10, 200), kOld);
    EXPECT_EQ(r.at(shaken[3], 640 - 8, 200), Rgb{});
    EXPECT_EQ(r.at(shaken[3], 640 - 9, 200), kOld);
}

TEST_F(TransitionGame, BackgroundJitterLeavesTheSpritesInPlace) {
    const Rgb red{200, 0, 0};
    picture("BODY", 40, 40, [&](int, int) { return red; });
    // SHAKE 3: shake type 4 moves the background by up to 5 pixels only.
    build({"@BG S00F,4", "@SPR BODY,4", "@SHAKE 3,5,0", "@CLICK"});
    std::vector<int> frames;
    for (int f = 2; f < 26; ++f) frames.push_back(f);
    const Played r = run(27, frames);
    int moved = 0;
    for (int f : frames) {
        // The sprite covers 300..339 x 440..479 in every frame.
        EXPECT_EQ(r.at(f, 300, 440), red) << f;
        EXPECT_EQ(r.at(f, 339, 479), red) << f;
        EXPECT_NE(r.at(f, 299, 440), red) << f;
        EXPECT_NE(r.at(f, 340, 440), red) << f;
        if (r.at(f, 0, 0) == Rgb{} || r.at(f, 639, 0) == Rgb{} || r.at(f, 100, 479) == Rgb{} ||
            r.at(f, 100, 0) == Rgb{})
            ++moved;
    }
    EXPECT_GT(moved, 10) << "the background jitters";
}

TEST_F(TransitionGame, ThirtyHertzKeepsTheDurationOfSixty) {
    change("3");
    // At 30 Hz every pass runs two logical frames; 64 frames of 16 ms
    // take 33 passes of 33 ms as they take 65 passes of 16.7 ms at 60 Hz.
    const struct {
        int hz, running, ended;
    } cases[] = {{60, 64, 65}, {30, 32, 33}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hz);
        EXPECT_EQ(run(c.running, {}, "", c.hz).effect(), 3);
        EXPECT_EQ(run(c.ended, {}, "", c.hz).effect(), 0);
    }
    const long p60 = run(33, {}, "", 60).progress(), p30 = run(17, {}, "", 30).progress();
    EXPECT_LE(std::abs(p60 - p30), 4) << p60 << " " << p30;
}

TEST_F(TransitionGame, ClickCutsShortTheTransitionsThatMayBeCut) {
    const struct {
        std::vector<std::string> before;
        long effect, mediaState, cut;
    } cases[] = {
        {{}, 0, 0, 1},             // cut: S19 = 1, the new scene at once
        {{"!S3 = 1"}, 3, 1, 0},    // effects never shortened: the fade goes on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before.empty() ? "S3 0" : "S3 1");
        change("3", c.before);
        if (HasFatalFailure()) return;
        const Played r = run(24, {23}, "20 click left\n");
        EXPECT_EQ(r.effect(), c.effect);
        EXPECT_EQ(r.number("mediaState", "{"), c.mediaState);
        EXPECT_EQ(r.var("S19"), c.cut);
        EXPECT_EQ(r.at(23, 320, 240), c.cut ? kNew : over(kOld, kNew, 255 - 4 * 23));
    }
}

} // namespace
} // namespace qarn
