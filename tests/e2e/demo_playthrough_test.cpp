// The demo played through with scripted input that waits for the game
// (tests/data/playthrough/demo.events): from its first page to the end of
// the credits with no script error, every scripted step reached, and the
// pictures at named points as the story has them.
#include <gtest/gtest.h>

#include <map>

#include "platform/graphics/image_files.h"
#include "support/game_fixture.h"
#include "support/headless_home.h"
#include "support/rgb.h"
#include "support/run_process.h"

namespace qarn {
namespace {

using test::readFile;
using test::Rgb;

struct DemoPlaythrough : testing::Test, test::HeadlessHome {
    std::filesystem::path game = home / "demo", shots = home / "shots";
    test::ProcessResult run;
    std::string json;
    std::map<std::string, DecodedImage> pictures;

    // Builds the demo and plays the events file for `frames` passes; the
    // pictures it names (and "end", the last pass) come back by name.
    void play(const std::string& eventsFile, int frames) {
        auto built = test::runProcess(QND_BIN, {"build", "--utf8", std::string(QARN_SOURCE_DIR) + "/games/demo",
                                                game.string()});
        ASSERT_EQ(built.exitCode, 0) << built.err;
        std::filesystem::create_directories(shots);
        std::string events = readFile(std::string(QARN_SOURCE_DIR) + "/tests/data/playthrough/" + eventsFile);
        for (size_t at = events.find("SHOTS/"); at != std::string::npos; at = events.find("SHOTS/", at))
            events.replace(at, 6, shots.string() + "/");
        test::writeFile(home / "events.txt", events);
        const std::string dump = (home / "state.json").string();
        run = test::runProcess(QARN_BIN,
                               {"--headless", "--frames", std::to_string(frames), "--events",
                                (home / "events.txt").string(), "--screenshot",
                                std::to_string(frames - 1) + ":" + (shots / "end.png").string(), "--dump-state",
                                dump, game.string()},
                               env());
        json = readFile(dump);
        for (const auto& entry : std::filesystem::directory_iterator(shots)) {
            const std::string bytes = readFile(entry.path());
            auto image = decodePng({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
            ASSERT_TRUE(image) << entry.path();
            pictures[entry.path().stem().string()] = std::move(*image);
        }
    }
    Rgb at(const std::string& picture, int x, int y) const {
        const DecodedImage& p = pictures.at(picture);
        return test::rgbOf(p.pixels[size_t(y) * size_t(p.width) + size_t(x)]);
    }
    // Whether any pixel of the rectangle is light (text, frames).
    bool anyLight(const std::string& picture, int x1, int y1, int x2, int y2) const {
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x)
                if (const Rgb c = at(picture, x, y); c.r > 200 && c.g > 200 && c.b > 200) return true;
        return false;
    }
    bool dumps(const std::string& text) const { return json.find(text) != std::string::npos; }
};

// The story as the demo tells it today: the night's pages under the deep
// blue sky (S016), the keeper's logbook, the choice at dawn under the orange
// sky (SF80), the first answer, the sparkle and the credits, back on the
// dawn sky at the end.
TEST_F(DemoPlaythrough, FromTheFirstPageToTheEndOfTheCredits) {
    play("demo.events", 2400);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("never ran"), std::string::npos) << run.err;
    EXPECT_TRUE(dumps("\"scriptErrors\": 0")) << json;
    for (const char* v : {"\"V41\": 1", "\"V50\": 1", "\"V42\": 1", "\"name\": \"SF80\""})
        EXPECT_TRUE(dumps(v)) << v;
    for (const char* p : {"night", "logbook", "choice", "end"}) ASSERT_TRUE(pictures.count(p)) << p;
    const Rgb night{0, 16, 96}, dawn{240, 128, 0}; // colour codes 016 and F80, 16 a step
    EXPECT_EQ(at("night", 20, 20), night);
    EXPECT_TRUE(anyLight("night", 40, 330, 600, 400)) << "the first page's text in the window";
    EXPECT_TRUE(anyLight("logbook", 40, 330, 600, 400)) << "the logbook's text";
    EXPECT_EQ(at("choice", 20, 20), dawn);
    EXPECT_NE(at("choice", 100, 120), dawn) << "the first answer's frame";
    EXPECT_TRUE(anyLight("choice", 70, 100, 570, 140)) << "the first answer's text";
    EXPECT_EQ(at("end", 20, 20), dawn);
    EXPECT_EQ(at("end", 320, 400), dawn) << "the window is gone";
}

} // namespace
} // namespace qarn
