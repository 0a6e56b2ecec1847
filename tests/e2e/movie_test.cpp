// ANIM end to end: a movie made with FFmpeg's encoders at test time plays
// full screen in headless mode, its frames appear in screenshots at the
// right times, its sound reaches the written mix, and the media state
// returns to 0 at its end; numbered frames likewise.
#include <gtest/gtest.h>

#include "platform/graphics/image_files.h"
#include "platform/graphics/png_writer.h"
#include "support/game_fixture.h"
#include "support/headless_home.h"
#include "support/movie_maker.h"
#include "support/run_process.h"
#include "support/screenshots.h"
#include "support/sound_maker.h"

namespace qarn {
namespace {

using test::readFile;
using test::writeFile;

struct AnimGame : testing::Test, test::HeadlessHome {
    std::filesystem::path src = home / "src", game = home / "game";
    std::string json, wav;
    std::vector<DecodedImage> shots;

    void SetUp() override {
        writeFile(src / "config.txt", "game_name = \"Anim\"\ngame_title = \"Anim\"\nsize_code = 0\n"
                                      "old_volumes = 255, 255, 255, 255, 255\n");
        writeFile(src / "scripts" / "_DEF.S", "; macros\n");
        std::filesystem::create_directories(src / "qn_anim");
    }
    void play(const std::vector<std::string>& lines, int frames, const std::vector<int>& shotFrames,
              const std::string& events = "") {
        std::string text;
        for (const auto& l : lines) text += l + "\n";
        writeFile(src / "scripts" / "_start.S", text + "@STOP\n");
        auto built = test::runProcess(QND_BIN, {"build", "--utf8", src.string(), game.string()});
        ASSERT_EQ(built.exitCode, 0) << built.err << built.out;
        std::vector<std::string> args = {"--headless", "--frames", std::to_string(frames), "--audio-out",
                                         (home / "mix.wav").string(), "--dump-state", (home / "s.json").string()};
        test::addShotArguments(args, home.path(), shotFrames);
        test::addEventsArgument(args, home.path(), events);
        args.push_back(game.string());
        auto run = test::runProcess(QARN_BIN, args, env());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        json = readFile(home / "s.json");
        wav = readFile(home / "mix.wav");
        ASSERT_EQ(test::readShots(home.path(), shotFrames, shots), -1) << "a screenshot is missing";
    }
    // The colour at the centre of a shot, as 0xRRGGBB.
    uint32_t centre(size_t shot) const {
        const DecodedImage& i = shots[shot];
        return i.pixels[size_t(i.height / 2) * size_t(i.width) + size_t(i.width / 2)] & 0xFFFFFF;
    }
};

// Within a few steps of the colour (MPEG coding and colour conversion).
::testing::AssertionResult near(uint32_t got, uint32_t want) {
    for (int shift : {0, 8, 16}) {
        const int a = int(got >> shift & 0xFF), b = int(want >> shift & 0xFF);
        if (std::abs(a - b) > 12)
            return ::testing::AssertionFailure() << std::hex << got << " is not near " << want;
    }
    return ::testing::AssertionSuccess();
}

TEST_F(AnimGame, AMoviePlaysToItsEndWithItsSoundThenTheLayersReturn) {
    ASSERT_TRUE(test::writeMpegClip((src / "qn_anim" / "CLIP.mpg").string(), 160, 120,
                                    {{200, 30, 30}, {30, 30, 200}}));
    play({"!G52 = 2", "@BG S0F0,0", "@ANIM CLIP.mpg", "@BG SFF0,0"}, 200, {3, 30, 90, 190});
    // Frame 3: the first picture; about 0.5 s: red; 1.5 s: blue; after
    // the end (2 s) the script went on: the yellow background.
    EXPECT_TRUE(near(centre(0), 0xC81E1E));
    EXPECT_TRUE(near(centre(1), 0xC81E1E));
    EXPECT_TRUE(near(centre(2), 0x1E1EC8));
    EXPECT_EQ(centre(3), 0xF0F000u);
    EXPECT_NE(json.find("\"mediaState\": 0"), std::string::npos) << json;
    EXPECT_NE(json.find("\"movie\": {\"name\": \"qn_anim\\\\CLIP.MPG\", \"open\": 0, \"running\": 0, \"finished\": 1}"),
              std::string::npos) << json;
    // The movie's tone plays while it runs and stops with it.
    EXPECT_GT(test::rmsOf(wav, 0.5, 1.0), 1500);
    EXPECT_LT(test::rmsOf(wav, 2.6, 0.5), 1.0);
}

TEST_F(AnimGame, AClickSkipsTheMovie) {
    ASSERT_TRUE(test::writeMpegClip((src / "qn_anim" / "CLIP.mpg").string(), 160, 120,
                                    {{200, 30, 30}, {30, 30, 200}}, 25, 440, 0));
    play({"!G52 = 2", "@ANIM CLIP.mpg", "@BG SFF0"}, 60, {20, 50}, "30 click left\n");
    EXPECT_TRUE(near(centre(0), 0xC81E1E));
    EXPECT_EQ(centre(1), 0xF0F000u);
}

TEST_F(AnimGame, NumberedFramesShowAtTheFrameRateThenEnd) {
    const uint32_t colours[3] = {0xFF00C000, 0xFFC00000, 0xFF0000C0};
    for (int i = 0; i < 3; ++i) {
        std::vector<uint32_t> px(64 * 48, colours[i]);
        std::filesystem::create_directories(src / "qn_jpg");
        ASSERT_TRUE(writePng((src / "qn_jpg" / ("RUN" + std::to_string(i + 1) + ".JPG")).string(), px.data(), 64, 48, 64));
    }
    // 10 frames a second: frame k shows from (k - 1) / 10 s; after 0.3 s the
    // sequence ends and the script goes on.
    play({"!S39 = 10", "!G52 = 0", "@ANIM RUN.X", "@BG SFF0"}, 60, {2, 9, 15, 40});
    EXPECT_EQ(centre(0), 0x00C000u);
    EXPECT_EQ(centre(1), 0xC00000u);
    EXPECT_EQ(centre(2), 0x0000C0u);
    EXPECT_EQ(centre(3), 0xF0F000u);
    EXPECT_NE(json.find("\"mediaState\": 0"), std::string::npos) << json;
}

} // namespace
} // namespace qarn
