/*
 * Hands the graphics back buffer and its size to the platform.
 */
#include "shell/frame_loop.h"

#include "engine.h"

namespace qarn {

void presentFrame(Engine& e) {
    Graphics& g = e.graphics;
    e.platform.present(g.backBuffer(), g.width(), g.height());
}

} // namespace qarn
