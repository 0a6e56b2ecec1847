// bench_first_frame [--window] GAME_DIR: plays the game until the first
// frame at which it waits for the player has been presented (the title, or
// a game's first page), then ends it through the normal exit steps.
// Headless by default; --window opens a real window (a display is needed).
// Prints the passes run, and the milliseconds from the engine's start to the
// first present and to that present; the process's whole run time is what a
// caller measures.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>

#include "engine.h"
#include "platform/headless_platform.h"
#include "platform/sdl_platform.h"
#include "shell/engine_main.h"
#include "shell/player_wait.h"

namespace {

using Clock = std::chrono::steady_clock;

// Stops the engine once a present follows a pass that ends waiting.
template <class Base>
class FirstWait : public Base {
public:
    qarn::Engine* engine = nullptr;
    long passes = 0;
    bool waited = false;
    Clock::time_point firstAt{}, shownAt{};

    int pump() override {
        ++passes;
        waited = engine && qarn::waitingForPlayer(*engine);
        return Base::pump();
    }
    void present(const uint32_t* bgra, int width, int height) override {
        Base::present(bgra, width, height);
        if (firstAt == Clock::time_point{}) firstAt = Clock::now();
        if (waited && engine && !engine->shell.quitRequested) {
            shownAt = Clock::now();
            engine->shell.quitRequested = 1;
        }
    }
};

template <class Platform>
int run(const std::string& game) {
    const Clock::time_point start = Clock::now();
    auto platform = std::make_unique<FirstWait<Platform>>();
    qarn::Engine engine(*platform);
    engine.options.gameDir = game;
    engine.options.gameDirGiven = true;
    engine.options.headless = std::is_same_v<Platform, qarn::HeadlessPlatform>;
    platform->engine = &engine;
    const int rc = qarn::engineMain(engine);
    if (platform->shownAt == Clock::time_point{}) {
        std::fprintf(stderr, "bench_first_frame: the game never waited for the player (exit %d)\n", rc);
        return 1;
    }
    auto ms = [start](Clock::time_point t) { return std::chrono::duration<double, std::milli>(t - start).count(); };
    std::printf("passes %ld first-present-ms %.1f first-wait-ms %.1f\n", platform->passes, ms(platform->firstAt),
                ms(platform->shownAt));
    return rc;
}

} // namespace

int main(int argc, char** argv) {
    const bool window = argc == 3 && std::string(argv[1]) == "--window";
    if (argc != 2 && !window) {
        std::fputs("usage: bench_first_frame [--window] GAME_DIR\n", stderr);
        return 2;
    }
    return window ? run<qarn::SdlPlatform>(argv[2]) : run<qarn::HeadlessPlatform>(argv[1]);
}
