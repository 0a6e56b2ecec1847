// The SDL audio device: SDL's dummy driver opens and mixes on its own
// thread; a driver that does not exist refuses, and the engine runs silent.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/sdl_platform.h"

namespace qarn {
namespace {

TEST(SdlAudio, TheDummyDriverMixesAndAMissingDriverRefuses) {
    {
        setenv("SDL_AUDIODRIVER", "qarn-no-such-driver", 1);
        SdlPlatform p;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(p.openAudio());
        EXPECT_NE(testing::internal::GetCapturedStderr().find("qarn: no sound"), std::string::npos);
        p.closeAudio();
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlPlatform p;
    ASSERT_TRUE(p.openAudio()) << SDL_GetError();
    auto sound = std::make_shared<PcmSound>();
    sound->channels = 1;
    sound->samples.assign(480, 1000); // 10 ms
    const int h = p.mixer().create(sound);
    ASSERT_TRUE(p.mixer().play(h, false));
    // The callback thread plays it to its end.
    for (int i = 0; i < 200 && p.mixer().playing(h); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(p.mixer().playing(h));
    p.closeAudio();
    unsetenv("SDL_AUDIODRIVER");
}

} // namespace
} // namespace qarn
