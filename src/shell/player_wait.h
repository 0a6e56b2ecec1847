// Whether the engine waits for the player: the state in which nothing moves
// on by itself and the next button, key or wheel input decides what comes.
// Headless scripted input uses it to place its "next" lines.
#pragma once

namespace qarn {

struct Engine;

// True when, at the end of a pass, the engine waits for the player:
// - nothing runs in front of the game: no full-screen animation or movie,
//   no display effect, transition or shake, no timed script wait, no manga
//   symbol holding the story, no message-window fade, the program not
//   quitting;
// - and one of these takes input:
//   * a dialog that has finished opening (the quick save's self-closing
//     "done" message does not count), or the system pop-up menu once its
//     slide-in ended;
//   * an open screen: the backlog (either form), configuration, save/load,
//     the hidden window or the panic screen;
//   * in play, a message click or page wait with its text fully shown, or
//     the text halted at its "=" click mark, with skip and auto mode off;
//   * an open choice or click map whose decide animation is not running;
//   * the battle while an attack can be ordered (a charge level reached,
//     the opponent's attack not under way, the player standing);
//   * the extras viewer open, its picture view not panning;
//   * the scene tree open.
bool waitingForPlayer(const Engine& engine);

} // namespace qarn
