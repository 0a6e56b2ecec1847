// Sound channels: music, voice, effects, loops, system sounds, the
// background voice and the additional voices, with the player's volumes and
// mutes, over the platform mixer.
#pragma once

#include <string>

namespace qarn {

struct Engine;

// Start-up: defaults of the volume settings, then the audio output; false
// when it cannot open (the game runs on silent).
bool startSound(Engine& e);
// The frame hook, first in every frame: focus, fades, volumes, the stream.
void soundFrame(Engine& e);

// Volume 0-255 of a channel type (SoundType) and the heard volume of v.
int channelVolume(const Engine& e, int type);
int heard(const Engine& e, int volume);
bool channelMuted(const Engine& e, int type);

// CV: 0 played, 1 not played, 255 not found.
int playVoice(Engine& e, const std::string& name);
void stopVoice(Engine& e);
bool voicePlaying(Engine& e);
// SE.
void playEffect(Engine& e, const std::string& name);
void stopEffect(Engine& e);
bool effectPlaying(Engine& e);
// System sound "SSE%02d".
void playSystemSound(Engine& e, int n);
// MUSIC n (0 stops) and MUSIC -speed.
void playMusic(Engine& e, int n);
void fadeOutMusic(Engine& e, int speed);
void stopMusic(Engine& e);
// SELOOP name ("" stops), channel.
void playLoopEffect(Engine& e, const std::string& name, int channel);
// LPSEFI name, time, channel; LPSEFO time, channel (0: all); LPSEXF.
void fadeInLoop(Engine& e, const std::string& name, int time, int channel);
void fadeOutLoop(Engine& e, int time, int channel);
void crossFadeLoop(Engine& e, const std::string& name, int time);
// SEOFF channel: 255 fades out every loop channel and the effect.
void stopEffectChannel(Engine& e, int channel);
// Every loop channel (or one), faded out; the loop name to restart is
// forgotten.
void stopLoops(Engine& e, int channel = 255);
void forgetLoopEffectName(Engine& e);
// BGCV name; "" or "OFF" stops.
void playBackgroundVoice(Engine& e, const std::string& name);
void stopBackgroundVoice(Engine& e);
void releaseBackgroundVoices(Engine& e);
// MULTI and SYNC: "OFF" stops all eight.
void playMulti(Engine& e, const std::string& name);
// After the volume or mute settings changed.
void applyVolumes(Engine& e);
void applyMutes(Engine& e);
// Pausing holds the music where it is (the WADY stream or the Ogg music)
// and stops the loop channels; resuming plays the held music on (or the
// requested track when nothing is held) and restarts the loop of channel 0.
void pauseMusicAndLoops(Engine& e);
void resumeMusicAndLoops(Engine& e);
// The music as the music room shows it: 0 none, 1 playing, 2 paused.
int musicStreamState(const Engine& e);
// Whether sound may be heard now (window focus or the setting).
bool soundOn(Engine& e);

} // namespace qarn
