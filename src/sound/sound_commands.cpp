// Voices, sound effects, loop effects, background voices and music.
#include <algorithm>
#include <array>
#include <vector>

#include "minigames/battle.h"
#include "presentation/backlog.h"
#include "presentation/image_store.h"
#include "presentation/layers.h"
#include "presentation/manga_symbols.h"
#include "presentation/message_window.h"
#include "presentation/staff_roll.h"
#include "presentation/transitions.h"
#include "presentation/window_parts.h"
#include "resources/movies.h"
#include "screens/config_screen.h"
#include "screens/extras_viewer.h"
#include "screens/global_data.h"
#include "screens/save_load.h"
#include "screens/screen_modes.h"
#include "screens/system_menu.h"
#include "screens/viewer_pictures.h"
#include "script/command_handlers.h"
#include "script/command_table.h"
#include "script/interpreter_web.h"
#include "script/scene_tree.h"
#include "script/setting_values.h"
#include "script/system_values.h"
#include "script/variables.h"
#include "engine.h"
#include "shell/reset.h"
#include "sound/sound_channels.h"


namespace qarn {

// The voice is played only when the player is not skipping, but the bookkeeping at the end runs in
// both cases. A name that cannot be read leaves all of this state as it was.
StepEnd runCV(StepContext& c) {
    Engine& e = c.engine;
    std::string name = c.text();
    if (!c.ok()) return StepEnd::Normal;
    if (!skipping(e)) {
        e.interp.voiceStartMs = e.platform.nowMs();
        // Starting a voice empties the timed events of the one before.
        clearSyncEvents(e);
        playVoice(e, name);
    }
    // Recorded while skipping too, so the backlog still gets the voice of a line that went by
    // without sound.
    e.interp.currentVoice = name;
    setBacklogVoice(e, name);
    e.interp.voicedLine = c.line;
    return StepEnd::Normal;
}

StepEnd runSE(StepContext& c) {
    Engine& e = c.engine;
    std::string name = c.text();
    // The name is read before this test, so the operand is taken even when nothing plays. A
    // nonzero SoundWhenInactive is enough by itself, and soundOn is then not called.
    if (c.ok() && (e.vars.g[setting::SoundWhenInactive] != 0 || soundOn(e))) playEffect(e, name);
    return StepEnd::Normal;
}

StepEnd runSELOOP(StepContext& c) {
    std::string name = c.text();
    int channel = c.u8();
    // A script's "0" becomes the empty name, which is how playLoopEffect is told to stop.
    if (c.ok()) playLoopEffect(c.engine, name == "0" ? std::string() : name, channel);
    return StepEnd::Normal;
}

StepEnd runSEOFF(StepContext& c) {
    int channel = c.u8();
    if (c.ok()) stopEffectChannel(c.engine, channel);
    return StepEnd::Normal;
}

StepEnd runXFADE(StepContext&) { return StepEnd::Normal; } // no operation

StepEnd runMUSIC(StepContext& c) {
    int32_t n = c.s16();
    if (!c.ok()) return StepEnd::Normal;
    // The sign selects the command: -5 fades out with speed 5, while 0 goes to playMusic as a
    // stop. With n held in 32 bits, negating the lowest operand, -32768, still fits.
    if (n >= 0)
        playMusic(c.engine, n);
    else
        fadeOutMusic(c.engine, -n);
    return StepEnd::Normal;
}

StepEnd runMULTI(StepContext& c) {
    std::string names = c.text();
    // "OFF" gets no special case here, unlike in runBGCV; playMulti receives it as a name and does
    // the stopping.
    if (c.ok()) playMulti(c.engine, names);
    return StepEnd::Normal;
}

StepEnd runLPSEFO(StepContext& c) {
    // Operands are read in script order, time before channel; swapping the reads would mix up
    // their values and sizes.
    int32_t time = c.s16();
    int channel = c.u8();
    if (c.ok()) fadeOutLoop(c.engine, time, channel);
    return StepEnd::Normal;
}

StepEnd runLPSEFI(StepContext& c) {
    std::string name = c.text();
    int32_t time = c.s16();
    int channel = c.u8();
    if (c.ok()) fadeInLoop(c.engine, name, time, channel);
    return StepEnd::Normal;
}

StepEnd runLPSEXF(StepContext& c) {
    std::string name = c.text();
    int32_t time = c.s16();
    if (c.ok()) crossFadeLoop(c.engine, name, time);
    return StepEnd::Normal;
}

StepEnd runBGCV(StepContext& c) {
    std::string name = c.text();
    // Tested before the name is looked at, since a failed read that gives an empty name would
    // otherwise count as a stop.
    if (!c.ok()) return StepEnd::Normal;
    if (name.empty() || name == "OFF")
        stopBackgroundVoice(c.engine);
    else
        playBackgroundVoice(c.engine, name);
    return StepEnd::Normal;
}

} // namespace qarn
