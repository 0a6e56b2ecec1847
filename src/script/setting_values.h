// Names of the player's settings, bank G (G0-G99), kept in the global data.
// Only the slots the engine itself reads or writes are named; the numbers
// are where the global data stores them, so they never change. Add a name
// here (in number order) before code touches a new slot.
#pragma once

namespace qarn::setting {

constexpr int Unset = -1;            // a speed still to take its default at start-up

constexpr int FilterVolumes = 10;    // G10-G41: volumes of the 32 voice filters

constexpr int WindowBlue = 46;       // message-window colour (with G49)
constexpr int WindowGreen = 47;
constexpr int WindowRed = 48;
constexpr int WindowColourOn = 49;   // 1: the window picture takes that colour
constexpr int VoiceFilterVolumes = 10; // G10-G41: volume of each voice filter
constexpr int VoiceRate = 43;        // voice playback rate: (255 - v / 2) / 255, 0 unchanged
constexpr int VoiceRateH = 44;       // the same for voices whose name begins with "H" (when > 0)
constexpr int VoiceFilterSwitches = 45; // one bit per voice filter: voices it names are not played
constexpr int AnimKind = 52;         // ANIM plays: 0 numbered pictures, 1 nothing, 2 movie
constexpr int MuteAll = 53;          // every sound muted
constexpr int ReadColour = 54;       // show read text in the read colour
constexpr int SkipAfterChoice = 55;  // skip mode goes on after a choice
constexpr int WheelBacklogScreen = 56; // wheel-up opens the backlog screen
constexpr int SoundWhenInactive = 57; // sound keeps playing while the window is inactive
constexpr int WheelOpensList = 56;   // wheel-up opens the backlog list, else the review
constexpr int TextSpeed = 58;        // typing speed of the message window
constexpr int PointerJumps = 60;     // the pointer jumps to the first choice or area and to a dialog's yes button
constexpr int ShortenEffects = 62;   // effects and waits are shortened
constexpr int VoiceContinues = 63;   // a click leaves the voice playing
constexpr int SmallPictureCache = 64; // picture cache limited to 20000 units
constexpr int SuppressSecondVoicePack = 59; // voices of the second voice pack are not played
constexpr int SkipRule = 65;         // 0 read text only, 1 follow the request, 2 everything
constexpr int RightClickAction = 66; // 0 menu, 1 hide window, 2 skip, 3 by the game, 4 panic screen
constexpr int WindowOpacity = 67;    // message-window opacity 0-255
constexpr int AutoSpeed = 69;        // speed of the auto mode
constexpr int VolumeBars = 71;       // G71-G80: the ten volume bars of the new layout
constexpr int MuteBits = 81;         // new layout: one mute bit per volume bar
constexpr int StartValueAddresses = 86; // G86-G89: variables GAMEINIT fills with start values
constexpr int MasterVolume = 90;     // old layout: master volume
constexpr int MusicVolume = 91;
constexpr int VoiceVolume = 92;
constexpr int EffectVolume = 93;
constexpr int BackgroundVoiceVolume = 94;
constexpr int MuteMusicStream = 95;  // old layout: the music stream is muted
constexpr int MuteVoiceAndMusic = 96; // old layout: music, voice and background voice muted
constexpr int MuteEffect = 97;       // old layout: effects muted
constexpr int MuteSystemAndCross = 98; // old layout: system sounds and cross-faded loops muted

} // namespace qarn::setting
