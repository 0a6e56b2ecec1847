// Per-frame composition of the game picture into the back buffer:
// background, overlay, objects, symbols, sprites, message window with the
// face picture, window parts, click-wait mark, choices, open screens and
// the running transition, in that order.
#pragma once

namespace qarn {

struct Engine;

void composeFrame(Engine& e);

// The group draw order: the k-th slot drawn (back to front) for a group of
// n (1..5) under pattern S50 (above 4: slot order).
int groupDrawSlot(int n, int pattern, int k);

// For screens that stand the layers' figures themselves (the character
// page): the current background at the draw origin, and one group slot's
// body and parts with its top left at (x, y) on the screen.
void drawStageBackground(Engine& e);
void drawSpriteFigure(Engine& e, int slot, int x, int y);

} // namespace qarn
