// The settings of a game without global data take the configuration's
// defaults; a game with global data keeps what it stored.
#include <gtest/gtest.h>

#include "screens/global_data.h"
#include "script/setting_values.h"
#include "support/game_fixture.h"
#include "support/test_engine.h"

namespace qarn {
namespace {

void configure(GameConfig& c) {
    c.defaultOpacity = 200;
    c.defaults = {2, 3, 1, 1, 1, 1, 1, 0, 10, 20, 30, 90, 150, 2, 0, 0};
    c.oldVolumes = {11, 12, 13, 14, 15};
    for (size_t n = 0; n < c.voiceFilterVolumes.size(); ++n) c.voiceFilterVolumes[n] = uint8_t(100 + n);
}

TEST(SettingDefaults, AFreshGameTakesTheConfigurationsDefaults) {
    test::TempDir saves;
    test::TestEngine t;
    Engine& e = *t;
    configure(e.config);
    e.settings.soundGlobal = 1;
    e.folders.save = saves.path();
    ASSERT_TRUE(loadGlobalData(e));
    const struct {
        int setting, value;
    } expected[] = {
        {setting::WindowOpacity, 200}, {setting::RightClickAction, 3},     {setting::VoiceContinues, 1},
        {setting::ReadColour, 1},      {setting::SkipAfterChoice, 1}, {setting::WheelBacklogScreen, 1},
        {setting::SoundWhenInactive, 1}, {setting::WindowRed, 10},    {setting::WindowGreen, 20},
        {setting::WindowBlue, 30},     {setting::SkipRule, 2},        {setting::MasterVolume, 11},
        {setting::BackgroundVoiceVolume, 15}, {setting::FilterVolumes, 100}, {setting::FilterVolumes + 31, 131},
        // The speeds wait for the system definition file, then the
        // configuration's bytes.
        {setting::TextSpeed, setting::Unset}, {setting::AutoSpeed, setting::Unset},
        {setting::ShortenEffects, 0},
    };
    for (const auto& x : expected) EXPECT_EQ(e.vars.g[x.setting], x.value) << "G" << x.setting;

    // Stored settings win over the defaults in a later run.
    e.vars.g[setting::WindowOpacity] = 0;
    e.vars.g[setting::TextSpeed] = 40;
    e.globalData.loaded = true;
    ASSERT_TRUE(storeGlobalData(e));
    test::TestEngine later;
    configure(later->config);
    later->folders.save = saves.path();
    ASSERT_TRUE(loadGlobalData(*later));
    EXPECT_EQ(later->vars.g[setting::WindowOpacity], 0);
    EXPECT_EQ(later->vars.g[setting::TextSpeed], 40);
}

} // namespace
} // namespace qarn
