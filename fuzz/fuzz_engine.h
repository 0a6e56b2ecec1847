// One engine kept for the whole fuzz run, on a headless platform and a small
// screen, so that each input starts from a built engine without paying for
// its construction.
#pragma once

#include <memory>

#include "engine.h"
#include "platform/headless_platform.h"

namespace qarn::fuzz {

inline Engine& sharedEngine(int width, int height) {
    static HeadlessPlatform platform;
    static std::unique_ptr<Engine> engine = [&] {
        auto made = std::make_unique<Engine>(platform);
        made->shell.screenWidth = width;
        made->shell.screenHeight = height;
        made->graphics.resize(width, height);
        return made;
    }();
    return *engine;
}

} // namespace qarn::fuzz
