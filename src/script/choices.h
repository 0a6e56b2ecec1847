// Choices and click maps: the choice screen (game mode 2), a column of
// choice frames with the option texts, and the click map (game mode 3), a
// picture whose areas stand for the options (described in "_MAP", see
// script/click_map_definition.h). Both track the pointer and the arrow keys,
// run the decide animation and set the main script's position to the chosen
// option's entry (or to the cancel target) before play goes on.
#pragma once

#include <string>

namespace qarn {

struct Engine;

// SELECT: present the listed options of the current block depth (mode 2).
void openChoice(Engine& e);
// CLICKMAP: open the named click map (mode 3). A name "_MAP" does not hold
// is reported and play goes on after the choice block.
void openClickMap(Engine& e, const std::string& nameSjis);

// True while a choice or click map is hovered: presses then do not go to
// the system menu. Clearing the lock forgets the hover.
bool choiceLocked(Engine& e);
void clearChoiceLock(Engine& e);
// The pointer moved (or rests): the choice or area under it.
void choiceHover(Engine& e);
// The arrow keys in modes 2 and 3: the hover (and the pointer) moves to the
// previous (-1) or next (+1) choice or area that can be chosen.
void choiceKey(Engine& e, int step);
// A press in mode 2 or 3 (bit 0 left, bit 1 right).
void choicePress(Engine& e, int buttons);
// The click map has no base picture: the quick buttons keep working.
bool clickMapAllowsWindowParts(Engine& e);

// Drawn by the composition each frame in modes 2 and 3; they also run the
// decide animation.
void drawChoices(Engine& e);
void drawClickMap(Engine& e);

// Release the pictures and end the mode's state (mode itself is left to
// the caller).
void closeChoice(Engine& e);
void closeClickMap(Engine& e);

// The graphics rebuild: the choice or click-map graphics made again from
// their pixel images (mode 2 or 3).
void rebuildChoiceGraphics(Engine& e);

} // namespace qarn
