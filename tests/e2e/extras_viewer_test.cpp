// The extras viewer end to end: a game built by qnd shows a gallery
// background in play (which marks it seen), opens its gallery page, and the
// scripted pointer hovers the entry (caption) and clicks it (the picture
// view); the state dump and screenshots show each step.
#include <gtest/gtest.h>

#include "platform/graphics/image_files.h"
#include "support/rgb.h"
#include "support/source_game.h"

namespace qarn {
namespace {

using test::readFile;
using test::writeFile;

struct ViewerGame : testing::Test, test::SourceGame {
    std::string json;
    std::map<int, DecodedImage> shots;

    void SetUp() override {
        writeSourceFolder("View");
        writeColourPicture("BASE", 640, 480, 0x404040);
        writeColourPicture("SEL", 640, 480, 0x0000C8);
        writeColourPicture("HOV", 640, 480, 0xC80000);
        writeColourPicture("THUMB", 100, 80, 0xFFFFFF);
        writeColourPicture("PLATE2", 100, 80, 0xC8C800);
        writeColourPicture("EV1", 640, 480, 0x00C8C8);
        writeColourPicture("EV2", 640, 480, 0xC800C8);
        writeFile(src / "scripts" / "_view.S",
                  "#RULE_VIEWER\n:VIEW_0\n{\n}\n:VIEW_1\n{\nTYPE:0\nSET:1\nGRA:BASE,SEL,HOV\nTHM_SIZE:100,80\n"
                  "1:10,10\nPLATE2:PLATE2\nCAPTION:10,400\n}\n{\n0:THUMB,EV1,EV2\n}\n");
        buildWithStart({"!G62 = 1", "@BG ev1", "@VIEWER 1", "@SLEEP 60000"});
    }
    void play(const std::string& events, int frames, const std::vector<int>& at) {
        const std::string dump = (home / "state.json").string();
        writeFile(home / "events.txt", events);
        std::vector<std::string> args = {"--headless", "--frames", std::to_string(frames), "--events",
                                         (home / "events.txt").string(), "--dump-state", dump};
        for (int f : at) {
            args.push_back("--screenshot");
            args.push_back(std::to_string(f) + ":" + (home / ("shot" + std::to_string(f) + ".png")).string());
        }
        args.push_back(game.string());
        auto result = test::runProcess(QARN_BIN, args, env());
        ASSERT_EQ(result.exitCode, 0) << result.err;
        json = readFile(dump);
        for (int f : at) {
            const std::string bytes = readFile(home / ("shot" + std::to_string(f) + ".png"));
            auto image = decodePng({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
            ASSERT_TRUE(image) << f;
            shots.emplace(f, std::move(*image));
        }
    }
    test::Rgb at(int frame, int x, int y) const {
        const DecodedImage& s = shots.at(frame);
        return test::rgbOf(s.pixels[size_t(y) * size_t(s.width) + size_t(x)]);
    }
};

TEST_F(ViewerGame, TheGalleryShowsTheSeenVariantAndItsCaption) {
    play("10 move 20 20\n20 click left\n", 30, {8, 15, 28});
    // Frame 8: the page with PLATE2 over the partly seen entry.
    EXPECT_EQ(at(8, 20, 20), (test::Rgb{199, 199, 0}));
    EXPECT_EQ(at(8, 300, 300), (test::Rgb{64, 64, 64}));
    // Frame 28: the picture view shows EV1, the seen variant.
    EXPECT_EQ(at(28, 300, 300), (test::Rgb{0, 200, 200}));
    EXPECT_NE(json.find("\"viewer\": {\"open\": 1, \"page\": 1, \"kind\": 0, \"set\": 0"), std::string::npos) << json;
    EXPECT_NE(json.find("\"caption\": \"1 / 2\""), std::string::npos);
    EXPECT_NE(json.find("\"cgView\": {\"open\": 1, \"entry\": 0, \"field\": 2, \"picture\": \"EV1\""),
              std::string::npos);
    EXPECT_NE(json.find("\"mode\": 5"), std::string::npos);
}

} // namespace
} // namespace qarn
