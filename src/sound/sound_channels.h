// Sound channels: music, voice, effects, loops and system sounds. The frame hook and the channel operations the shell calls; they act once the sound channels are built.
#pragma once

#include "shell/engine.h"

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

} // namespace qarn
