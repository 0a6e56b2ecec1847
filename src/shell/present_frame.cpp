#include "shell/frame_loop.h"

namespace qarn {

void presentFrame(Engine& e) {
    size_t size = static_cast<size_t>(e.shell.screenWidth) * e.shell.screenHeight;
    if (e.backBuffer.size() != size) e.backBuffer.assign(size, 0xFF000000u);
    e.platform.present(e.backBuffer.data(), e.shell.screenWidth, e.shell.screenHeight);
}

} // namespace qarn
