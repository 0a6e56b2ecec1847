// Sound channels: music, voice, effects, loops and system sounds. The frame hook and the channel operations the shell calls; they act once the sound channels are built.
#pragma once

#include <string>

#include "engine.h"

namespace qarn {

inline void soundFrame(Engine&) {}
inline void stopVoice(Engine&) {}
inline void stopEffect(Engine&) {}
inline void stopLoops(Engine&) {}
inline void stopMusic(Engine&) {}
inline void forgetLoopEffectName(Engine&) {}
inline void releaseBackgroundVoices(Engine&) {}
inline bool voicePlaying(Engine&) { return false; }
inline bool effectPlaying(Engine&) { return false; }

// ---- Operations of the script commands ----
// CV: play a voice; SE: play an effect; soundOn: sound is currently on.
inline void playVoice(Engine&, const std::string&) {}
inline void playEffect(Engine&, const std::string&) {}
inline bool soundOn(Engine&) { return true; }
// SELOOP name ("" none), channel; SEOFF channel (255 all).
inline void playLoopEffect(Engine&, const std::string&, int) {}
inline void stopEffectChannel(Engine&, int) {}
// MUSIC: play track n; fade the music out with a speed.
inline void playMusic(Engine&, int) {}
inline void fadeOutMusic(Engine&, int) {}
// MULTI and SYNC S: several voices or effects at once.
inline void playMulti(Engine&, const std::string&) {}
// LPSEFO time, channel; LPSEFI name, time, channel; LPSEXF name, time.
inline void fadeOutLoop(Engine&, int, int) {}
inline void fadeInLoop(Engine&, const std::string&, int, int) {}
inline void crossFadeLoop(Engine&, const std::string&, int) {}
// BGCV: background voice by name; stop it.
inline void playBackgroundVoice(Engine&, const std::string&) {}
inline void stopBackgroundVoice(Engine&) {}

} // namespace qarn
