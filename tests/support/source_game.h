// A game made from a source folder for end-to-end runs: a 640 x 480 game
// (size_code 0) with empty macros, one-colour pictures, a start script of
// given lines, built by qnd into the game folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/png_writer.h"
#include "support/game_fixture.h"
#include "support/headless_home.h"
#include "support/run_process.h"

namespace qarn::test {

struct SourceGame : HeadlessHome {
    std::filesystem::path src = home / "src", game = home / "game";

    void writeSourceFolder(const std::string& name) {
        writeFile(src / "config.txt",
                  "game_name = \"" + name + "\"\ngame_title = \"" + name + "\"\nsize_code = 0\n");
        writeFile(src / "scripts" / "_DEF.S", "; macros\n");
    }
    // An opaque picture of one colour (0xRRGGBB).
    void writeColourPicture(const std::string& name, int w, int h, uint32_t rgb) {
        std::vector<uint32_t> px(size_t(w) * size_t(h), 0xFF000000u | rgb);
        std::filesystem::create_directories(src / "pictures");
        ASSERT_TRUE(writePng((src / "pictures" / (name + ".png")).string(), px.data(), w, h, w));
    }
    // The start script of these lines, and the game built by qnd.
    void buildWithStart(const std::vector<std::string>& lines) {
        std::string text;
        for (const auto& l : lines) text += l + "\n";
        writeFile(src / "scripts" / "_start.S", text);
        auto built = runProcess(QND_BIN, {"build", "--utf8", src.string(), game.string()});
        ASSERT_EQ(built.exitCode, 0) << built.err << built.out;
    }
};

} // namespace qarn::test
