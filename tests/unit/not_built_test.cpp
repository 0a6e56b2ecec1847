// The marker of hooks whose subsystem is not built yet, and the command-line
// options that are accepted but do nothing yet.
#include <gtest/gtest.h>

#include <cstdlib>

#include "devtools/not_built.h"
#include "minigames/battle.h"
#include "shell/command_line.h"
#include "sound/sound_channels.h"
#include "support/test_engine.h"

namespace qarn {
namespace {

TEST(NotBuilt, EachHookIsNamedOncePerEngineAndOnlyWhenAsked) {
    test::TestEngine quiet, loud, other;
    loud->notBuilt.on = other->notBuilt.on = true;
    testing::internal::CaptureStderr();
    for (Engine* e : {quiet.engine.get(), loud.engine.get(), loud.engine.get()}) {
        battlePress(*e, 0);
        battleMove(*e);
        battlePress(*e, 0);
    }
    battleRelease(*other, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "qarn: not built yet: battlePress\n"
              "qarn: not built yet: battleMove\n"
              "qarn: not built yet: battleRelease\n");
    EXPECT_TRUE(quiet->notBuilt.reported.empty());
    EXPECT_EQ(loud->notBuilt.reported.size(), 2u);
}

TEST(NotBuilt, HooksWithoutTheirSubsystemSayNothingHappened) {
    test::TestEngine e;
    EXPECT_FALSE(startSound(*e)) << "no sound channels: the game runs silent";
    EXPECT_FALSE(soundOn(*e));
    EXPECT_FALSE(voicePlaying(*e));
}

TEST(NotBuilt, TheEnvironmentVariableDecides) {
    const char* before = std::getenv("QARN_LOG_NOT_BUILT");
    const std::string saved = before ? before : "";
    const struct {
        const char* value;
        bool on;
    } cases[] = {{"1", true}, {"yes", true}, {"0", false}, {"", false}};
    for (const auto& c : cases) {
        setenv("QARN_LOG_NOT_BUILT", c.value, 1);
        EXPECT_EQ(notBuiltLogWanted(), c.on) << '"' << c.value << '"';
    }
    if (before) setenv("QARN_LOG_NOT_BUILT", saved.c_str(), 1);
    else unsetenv("QARN_LOG_NOT_BUILT");
}

TEST(NotBuilt, OptionsOfMissingSubsystemsAreReportedAsIgnored) {
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> notes;
    } cases[] = {
        {{"--window"}, {}},
        {{"--fullscreen"}, {"qarn: --fullscreen: not built yet, ignored"}},
        {{"--maximized"}, {"qarn: --maximized: not built yet, ignored"}},
        {{"--fullscreen", "--window"}, {}},
        {{"--maximized", "--audio-out", "out.wav"},
         {"qarn: --maximized: not built yet, ignored", "qarn: --audio-out: not built yet, ignored"}},
    };
    for (const auto& c : cases) {
        ParsedCommandLine cl = parseCommandLine(c.args);
        ASSERT_EQ(cl.error, "");
        EXPECT_EQ(ignoredOptions(cl.options), c.notes) << c.args.front();
    }
}

} // namespace
} // namespace qarn
