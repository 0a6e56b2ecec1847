// A headless engine for unit tests: a platform whose clock the test drives
// and whose sleeps and presents are recorded.
#pragma once

#include <memory>
#include <vector>

#include "platform/headless_platform.h"
#include "engine.h"

namespace qarn::test {

class RecordingPlatform : public HeadlessPlatform {
public:
    explicit RecordingPlatform(int hz = 60) : HeadlessPlatform(hz) {}
    // Presents take no time unless the test asks for the vertical blank.
    void present(const uint32_t*, int, int) override {
        ++presentCount;
        advanceClockUs(presentCostUs);
    }
    // Each pump takes this long: the frame measured after it is late.
    int pump() override {
        advanceClockUs(pumpCostUs);
        return HeadlessPlatform::pump();
    }
    void sleepMs(int ms) override {
        sleeps.push_back(ms);
        HeadlessPlatform::sleepMs(ms);
    }
    int presentCount = 0;
    int64_t presentCostUs = 0;
    int64_t pumpCostUs = 0;
    std::vector<int> sleeps;
};

struct TestEngine {
    explicit TestEngine(int hz = 60) : platform(hz), engine(std::make_unique<Engine>(platform)) {}
    Engine& operator*() { return *engine; }
    Engine* operator->() { return engine.get(); }
    RecordingPlatform platform;
    std::unique_ptr<Engine> engine;
};

} // namespace qarn::test
