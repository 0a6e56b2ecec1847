// The configuration screen (overlay 4): a fixed set of numbered buttons over
// a background picture, each number with one fixed meaning, changing the
// player's settings G0-G99 at once. Cancel restores the settings and the
// screen mode it found; closing writes the global data.
//
// Two layouts: the old one takes every rectangle from the game
// configuration; the new one (configuration byte 613 non-zero) adds the
// volume bars, mute and test buttons from the system definition. Both take
// the text and auto speed choices, the voice filters and the filter page
// button from the system definition when it defines them.
#pragma once

#include <array>
#include <cstdint>

#include "devtools/not_built.h"
#include "screens/config_screen_state.h"

namespace qarn {

struct Engine;
struct GameConfig;
struct SystemDefinition;

// --- the frame loop's entry points ---
// Every frame while the screen is open: hover, dragging, the input lock.
void configScreenFrame(Engine& e);
void configPress(Engine& e, int bits);
void configRelease(Engine& e, int bits);
void configMove(Engine& e);
// Draws the open screen over the composed frame.
void ConfigDraw(Engine& e);

// --- operations ---
void OpenConfig(Engine& e, bool fromWindowMenu);
inline void OpenConfig(Engine& e) { OpenConfig(e, false); }
void CloseConfig(Engine& e, bool cancel);
inline void CloseConfig(Engine& e) { CloseConfig(e, false); }
void ConfigHover(Engine& e);
void ConfigClick(Engine& e, int bits);
void ConfigRelease(Engine& e);
void ResetConfigDefaults(Engine& e);
// The text speed the message window types at: the slider's value, the
// value of the chosen TEXT_SPD choice, or 255 / 180 by G61.
int textSpeedInUse(const Engine& e);
// The settings read from the global data held in their ranges.
void clampSettings(std::array<int32_t, 100>& g);

// --- the arithmetic, tested alone ---
// The value 0-255 of a slider x1..x2 with knob width k for the pointer at x.
int sliderValueAt(int x1, int x2, int knob, int x);
// The lit width of a bar drawn in steps of `step` pixels.
int sliderLitWidth(int x1, int x2, int step, int value);
// Where the knob picture is drawn.
int sliderKnobX(int x1, int x2, int knob, int value);
// The value after a click on the − part (part 1) or the + part (part 2).
int sliderStepped(int value, int part);
// The button table of the screen for a configuration and a definition.
ConfigButtons buildConfigButtons(const GameConfig& c, const SystemDefinition& d);
// The G value a slider button sets, or -1 when the button is no slider.
int sliderSetting(int button);

// The settings G take their defaults (no global data file at start-up):
// the game configuration's default bytes, the registry's sound-while-inactive
// value; the text and auto speeds are left unset (setting::Unset) for the
// start-up to fill once the system definition file is read.
void setDefaultSettings(Engine& e);
// After the system definition file is read at the first start (no global
// data yet): the new layout's volume bars take their top values and the
// voice filters their default volumes.
void setDefinitionDefaults(Engine& e);
// Game options that change input handling (voice continues after a click, the wheel opens the backlog screen).
bool voiceContinuesAfterClick(Engine& e);
bool wheelOpensBacklogScreen(Engine& e);

} // namespace qarn
