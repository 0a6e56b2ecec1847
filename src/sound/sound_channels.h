// Sound channels: music, voice, effects, loops and system sounds.
// Not built yet: every hook below is marked QARN_NOT_BUILT and does nothing;
// one with a result returns the value for "nothing happened". The comments
// say what each hook is for.
#pragma once

#include <string>

#include "devtools/not_built.h"

namespace qarn {

struct Engine;

inline void soundFrame(Engine& e) { QARN_NOT_BUILT(e, "soundFrame"); }
inline void stopVoice(Engine& e) { QARN_NOT_BUILT(e, "stopVoice"); }
inline void stopEffect(Engine& e) { QARN_NOT_BUILT(e, "stopEffect"); }
inline void stopLoops(Engine& e) { QARN_NOT_BUILT(e, "stopLoops"); }
inline void stopMusic(Engine& e) { QARN_NOT_BUILT(e, "stopMusic"); }
inline void forgetLoopEffectName(Engine& e) { QARN_NOT_BUILT(e, "forgetLoopEffectName"); }
inline void releaseBackgroundVoices(Engine& e) { QARN_NOT_BUILT(e, "releaseBackgroundVoices"); }
inline bool voicePlaying(Engine& e) { QARN_NOT_BUILT(e, "voicePlaying"); return false; }
inline bool effectPlaying(Engine& e) { QARN_NOT_BUILT(e, "effectPlaying"); return false; }

// System sound n (4 hover, 5 a screen opens, 6 it closes).
inline void playSystemSound(Engine& e, int) { QARN_NOT_BUILT(e, "playSystemSound"); }

// ---- Operations of the script commands ----
// CV: play a voice; SE: play an effect; soundOn: sound is currently on.
inline void playVoice(Engine& e, const std::string&) { QARN_NOT_BUILT(e, "playVoice"); }
inline void playEffect(Engine& e, const std::string&) { QARN_NOT_BUILT(e, "playEffect"); }
inline bool soundOn(Engine& e) { QARN_NOT_BUILT(e, "soundOn"); return false; }
// SELOOP name ("" none), channel; SEOFF channel (255 all).
inline void playLoopEffect(Engine& e, const std::string&, int) { QARN_NOT_BUILT(e, "playLoopEffect"); }
inline void stopEffectChannel(Engine& e, int) { QARN_NOT_BUILT(e, "stopEffectChannel"); }
// MUSIC: play track n; fade the music out with a speed.
inline void playMusic(Engine& e, int) { QARN_NOT_BUILT(e, "playMusic"); }
inline void fadeOutMusic(Engine& e, int) { QARN_NOT_BUILT(e, "fadeOutMusic"); }
// MULTI and SYNC S: several voices or effects at once.
inline void playMulti(Engine& e, const std::string&) { QARN_NOT_BUILT(e, "playMulti"); }
// LPSEFO time, channel; LPSEFI name, time, channel; LPSEXF name, time.
inline void fadeOutLoop(Engine& e, int, int) { QARN_NOT_BUILT(e, "fadeOutLoop"); }
inline void fadeInLoop(Engine& e, const std::string&, int, int) { QARN_NOT_BUILT(e, "fadeInLoop"); }
inline void crossFadeLoop(Engine& e, const std::string&, int) { QARN_NOT_BUILT(e, "crossFadeLoop"); }
// BGCV: background voice by name; stop it.
inline void playBackgroundVoice(Engine& e, const std::string&) { QARN_NOT_BUILT(e, "playBackgroundVoice"); }
inline void stopBackgroundVoice(Engine& e) { QARN_NOT_BUILT(e, "stopBackgroundVoice"); }

// Starts the sound channels at start-up; false when sound cannot start (the
// game then runs silent).
inline bool startSound(Engine& e) { QARN_NOT_BUILT(e, "startSound"); return false; }

} // namespace qarn
