// Names of the player's settings, bank G (G0-G99), kept in the global data.
// Only the slots the engine itself reads or writes are named; the numbers
// are where the global data stores them, so they never change. Add a name
// here (in number order) before code touches a new slot.
#pragma once

namespace qarn::setting {

constexpr int WindowBlue = 46;       // message-window colour (with G49)
constexpr int WindowGreen = 47;
constexpr int WindowRed = 48;
constexpr int WindowColourOn = 49;   // 1: the window picture takes that colour
constexpr int AnimKind = 52;         // ANIM plays: 0 numbered pictures, 1 nothing, 2 movie
constexpr int MuteAll = 53;          // every sound muted
constexpr int ReadColour = 54;       // show read text in the read colour
constexpr int SkipAfterChoice = 55;  // skip mode goes on after a choice
constexpr int SoundWhenInactive = 57; // sound keeps playing while the window is inactive
constexpr int WheelOpensList = 56;   // wheel-up opens the backlog list, else the review
constexpr int TextSpeed = 58;        // typing speed of the message window
constexpr int PointerToChoice = 60;  // the pointer jumps to the first choice or area
constexpr int ShortenEffects = 62;   // effects and waits are shortened
constexpr int SmallPictureCache = 64; // picture cache limited to 20000 units
constexpr int SkipRule = 65;         // 0 read text only, 1 follow the request, 2 everything
constexpr int WindowOpacity = 67;    // message-window opacity 0-255
constexpr int AutoSpeed = 69;        // speed of the auto mode
constexpr int StartValueAddresses = 86; // G86-G89: variables GAMEINIT fills with start values
constexpr int MasterVolume = 90;     // old layout: master volume
constexpr int MusicVolume = 91;
constexpr int VoiceVolume = 92;
constexpr int EffectVolume = 93;
constexpr int BackgroundVoiceVolume = 94;

} // namespace qarn::setting
