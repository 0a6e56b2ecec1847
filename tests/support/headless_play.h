// One headless run of the engine on a built game: the frames to run, the
// frames to capture, scripted input; the state dump and the decoded
// screenshots come back.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/image_files.h"
#include "support/game_fixture.h"
#include "support/headless_home.h"
#include "support/run_process.h"
#include "support/screenshots.h"

namespace qarn::test {

struct HeadlessPlay {
    std::string json;
    std::vector<DecodedImage> shots;

    // The colour (0xRRGGBB) of a screenshot pixel.
    uint32_t at(size_t shot, int x, int y) const {
        const DecodedImage& s = shots[shot];
        return s.pixels[size_t(y) * size_t(s.width) + size_t(x)] & 0xFFFFFF;
    }
    bool dumps(const std::string& text) const { return json.find(text) != std::string::npos; }

    void run(const HeadlessHome& h, const std::filesystem::path& game, int frames, const std::vector<int>& shotFrames,
             const std::string& events) {
        const std::filesystem::path& home = h.home.path();
        const std::string dump = (home / "state.json").string();
        std::vector<std::string> args{"--headless", "--frames", std::to_string(frames), "--dump-state", dump};
        addShotArguments(args, home, shotFrames);
        addEventsArgument(args, home, events);
        args.push_back(game.string());
        auto result = runProcess(QARN_BIN, args, h.env());
        ASSERT_EQ(result.exitCode, 0) << result.err;
        json = readFile(dump);
        ASSERT_EQ(readShots(home, shotFrames, shots), -1) << "a screenshot is missing";
    }
};

} // namespace qarn::test
