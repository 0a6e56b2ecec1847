// Screenshots of a headless run: the "--screenshot" arguments of some
// frames (pictures "shotN.png" in a folder) and the pictures read back.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/graphics/image_files.h"
#include "support/game_fixture.h"

namespace qarn::test {

inline std::filesystem::path shotPath(const std::filesystem::path& dir, int frame) {
    return dir / ("shot" + std::to_string(frame) + ".png");
}

inline void addShotArguments(std::vector<std::string>& args, const std::filesystem::path& dir,
                             const std::vector<int>& frames) {
    for (int f : frames) {
        args.push_back("--screenshot");
        args.push_back(std::to_string(f) + ":" + shotPath(dir, f).string());
    }
}

// The frame of the first picture that is missing or does not decode, or -1.
inline int readShots(const std::filesystem::path& dir, const std::vector<int>& frames,
                     std::map<int, DecodedImage>& shots) {
    shots.clear();
    for (int f : frames) {
        const std::string bytes = readFile(shotPath(dir, f));
        auto shot = decodePng({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
        if (!shot) return f;
        shots.emplace(f, std::move(*shot));
    }
    return -1;
}

// The same pictures in the order of `frames` (a frame listed twice comes twice).
inline int readShots(const std::filesystem::path& dir, const std::vector<int>& frames,
                     std::vector<DecodedImage>& shots) {
    shots.clear();
    for (int f : frames) {
        const std::string bytes = readFile(shotPath(dir, f));
        auto shot = decodePng({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
        if (!shot) return f;
        shots.push_back(std::move(*shot));
    }
    return -1;
}

// "--events FILE" for scripted input written to "events.txt" in the folder;
// nothing when there is none.
inline void addEventsArgument(std::vector<std::string>& args, const std::filesystem::path& dir,
                              const std::string& events) {
    if (events.empty()) return;
    writeFile(dir / "events.txt", events);
    args.push_back("--events");
    args.push_back((dir / "events.txt").string());
}

} // namespace qarn::test
