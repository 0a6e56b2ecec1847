// SDL scan codes to the engine's key codes. The engine numbers keys by their
// keyboard scan codes (the DirectInput set: Escape 1, Enter 28, Up 200, ...),
// so a physical key has the same code whatever the keyboard layout.
#pragma once

#include <SDL_scancode.h>

namespace qarn {

// The engine's key code of an SDL scan code, 0 when the key has none.
int engineKeyCode(SDL_Scancode scancode);

} // namespace qarn
