// What the choice screen and the click map share: their pictures, the
// sounds, the decide animation and the way back to play.
#pragma once

#include <string_view>

#include "script/choice_state.h"

namespace qarn {

struct Engine;

// System sounds of the choice screens (the sound channels' numbering).
enum ChoiceSound : int { SoundDecide = 3, SoundHover = 4 };
void playChoiceSound(Engine& e, ChoiceSound sound);
// The automatic save made as a choice or click map opens.
void autoSaveAtChoice(Engine& e);

// A picture loaded by name (empty or missing: none), with its graphic.
ChoicePicture loadChoicePicture(Engine& e, std::string_view name);
// Its graphic made again from the pixel image.
void remakeGraphic(Engine& e, ChoicePicture& p);
void releasePicture(Engine& e, ChoicePicture& p);

// One frame of the running decide animation at the decided choice: false
// when it ended (the choice or click map is then closed and play goes on).
// `hidden` tells whether this frame blinks the highlight off.
bool decideAnimationFrame(Engine& e, bool& hidden);

// The slot that ran the choice command, for the choice now opening.
int32_t choiceSlot(const Engine& e);
// The script that ran the choice command goes on at `entry` (its position
// is set here).
void continueScriptAt(Engine& e, int32_t entry);
// Close the choice or click map and return to play (mode 1).
void returnToPlay(Engine& e);
// Unless skip mode is kept after a choice (G55), skip mode and S8 go off.
void endSkipAfterChoice(Engine& e);
// Moves the pointer to a game-screen position (G60 and the arrow keys).
void movePointerTo(Engine& e, int x, int y);

} // namespace qarn
