// The settings of a game that has no global data yet: each takes the default
// the game configuration gives it.
#include "engine.h"
#include "screens/config_screen.h"
#include "script/setting_values.h"
#include "sound/sound_channels.h"

namespace qarn {

void setDefaultSettings(Engine& e) {
    const GameConfig& c = e.config;
    auto& g = e.vars.g;
    for (size_t n = 0; n < c.voiceFilterVolumes.size(); ++n)
        g[setting::FilterVolumes + n] = c.voiceFilterVolumes[n];
    // The default bytes from 1568 on: 1 right button, 2 voice continues,
    // 3 read-text colour, 4 skip after a choice, 5 wheel opens the backlog
    // screen, 8-10 window red, green, blue, 13 skip mode.
    g[setting::RightClickAction] = c.defaults[1];
    g[setting::VoiceContinues] = c.defaults[2];
    g[setting::ReadColour] = c.defaults[3];
    g[setting::SkipAfterChoice] = c.defaults[4];
    g[setting::WheelBacklogScreen] = c.defaults[5];
    g[setting::WindowRed] = c.defaults[8];
    g[setting::WindowGreen] = c.defaults[9];
    g[setting::WindowBlue] = c.defaults[10];
    g[setting::SkipRule] = c.defaults[13];
    // The registry's value, itself defaulting to byte 1574.
    g[setting::SoundWhenInactive] = e.settings.soundGlobal;
    g[setting::WindowOpacity] = c.defaultOpacity;
    for (size_t i = 0; i < c.oldVolumes.size(); ++i) g[setting::MasterVolume + i] = c.oldVolumes[i];
    // The system definition file may give the speeds their defaults; the
    // start-up fills whatever it leaves unset from the configuration.
    g[setting::TextSpeed] = setting::Unset;
    g[setting::AutoSpeed] = setting::Unset;
}

void setDefinitionDefaults(Engine& e) {
    const SystemDefinition& d = e.system.definition;
    auto& g = e.vars.g;
    if (e.config.configLayout != 0)
        for (size_t i = 0; i < size_t(kVolumeBars); ++i)
            if (d.bars[i].defined) g[setting::VolumeBars + i] = d.bars[i].top;
    for (size_t n = 0; n < size_t(kVoiceFilters); ++n)
        if (d.filters[n].defined) g[setting::FilterVolumes + n] = d.filters[n].defaultVolume;
    applyVolumes(e);
}

} // namespace qarn
