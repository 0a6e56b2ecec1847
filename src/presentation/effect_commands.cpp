// Transitions and screen effects (SHAKE, MASK, MAKE_MASK, MFADE, UPDATE),
// full-screen animations (ANIM) and the staff roll (ROLLMODE).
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

StepEnd runSHAKE(StepContext& c) {
    Engine& e = c.engine;
    int kind = c.u8() + 1;
    // Only the low byte counts, so 256 reads as 0 and, like a plain 0, takes the default below.
    int amplitude = c.u16() & 0xFF;
    int duration = c.u16() & 0xFF;
    if (!c.ok()) return StepEnd::Normal;
    if (amplitude == 0) amplitude = 10;
    if (duration == 0) duration = 80;
    // The default duration of 80 gives 8 frames, or 4 while skipping. A duration under 10, or
    // under 20 while skipping, divides to 0 and is raised to 2.
    int frames = duration / (skipping(e) ? 20 : 10);
    if (frames == 0) frames = 2;
    startShake(e, kind, amplitude, frames);
    return StepEnd::Normal;
}

StepEnd runMASK(StepContext& c) {
    std::string name = c.text();
    if (c.ok()) loadTransitionMask(c.engine, name);
    return StepEnd::Normal;
}

StepEnd runANIM(StepContext& c) {
    Engine& e = c.engine;
    std::string name = c.text();
    if (!c.ok()) return StepEnd::Normal;
    VariableBanks& v = e.vars;
    stopVoice(e);
    stopEffect(e);
    const int fps = v.s[sysval::AnimFrameRate] != 0 ? v.s[sysval::AnimFrameRate] : 30;
    const int kind = v.g[setting::AnimKind];
    // skipFullScreenAnimation reads this to tell a picture sequence from a movie, so it is set
    // before either starts.
    e.interp.lastAnimKind = kind;
    if (kind == AnimPictures) {
        // The name is cut at its first dot; without one, find returns npos and substr keeps it
        // whole.
        playImageSequence(e, name.substr(0, name.find('.')), fps);
    } else if (kind == AnimMovie) {
        std::string file = name.find('.') == std::string::npos ? name + ".ogv" : name;
        // Worked in 64 bits so that the product cannot overflow. With both settings at 255, 65025
        // / 2048 = 31 and 31 x 120 + 6280 = 10000, the full volume; level 1 already gives 6400,
        // and level 0 is silent.
        const int64_t level = int64_t(v.g[setting::MasterVolume]) * v.g[setting::EffectVolume] / 2048;
        const int volume = level == 0 ? 0 : static_cast<int>(level * 120 + 6280);
        // The plain name is tried first and the qn_anim folder only if that fails; when both fail
        // the command still ends the frame.
        if (openMovie(e, file, volume) || openMovie(e, "qn_anim\\" + file, volume)) {
            e.game.mediaState = 1;
            startMovie(e);
        }
    }
    e.game.yieldNow = 1;
    return StepEnd::EndFrame;
}

StepEnd runMAKE_MASK(StepContext& c) {
    int n = c.u8();
    if (c.ok()) makeTransitionMask(c.engine, n);
    return StepEnd::Normal;
}

StepEnd runROLLMODE(StepContext& c) {
    int on = c.u8();
    int32_t a = c.s16(), b = c.s16();
    int pitch = c.u8();
    if (!c.ok()) return StepEnd::Normal;
    if (on != 0)
        startStaffRoll(c.engine, a, b, pitch);
    else
        stopStaffRoll(c.engine);
    return StepEnd::Normal;
}

StepEnd runUPDATE(StepContext& c) {
    int effect = c.u8();
    if (!c.ok()) return StepEnd::Normal;
    updateScreen(c.engine, effect);
    return StepEnd::EndFrame;
}

StepEnd runMFADE(StepContext& c) {
    int32_t n = c.s16();
    std::string name = c.text();
    // Both operands are read before this test, so a fade left out while skipping has still
    // consumed them.
    if (!c.ok() || skipping(c.engine)) return StepEnd::Normal;
    maskedFade(c.engine, n, name);
    return StepEnd::EndFrame;
}

} // namespace qarn
