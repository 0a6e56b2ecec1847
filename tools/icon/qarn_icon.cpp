// qarn_icon SIZE OUT.png: writes the engine's icon at SIZE pixels for the
// desktop's icon theme (built with the engine, not installed).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/graphics/png_writer.h"
#include "platform/window_icon.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: qarn_icon SIZE OUT.png\n", stderr);
        return 2;
    }
    char* end = nullptr;
    const long size = std::strtol(argv[1], &end, 10);
    if (!end || *end || size < 1 || size > qarn::kMaxIconSize) {
        std::fprintf(stderr, "qarn_icon: SIZE is a number from 1 to %d\n", qarn::kMaxIconSize);
        return 2;
    }
    const auto pixels = qarn::drawIcon(int(size));
    std::string error;
    if (!qarn::writePng(argv[2], pixels.data(), int(size), int(size), int(size), &error)) {
        std::fprintf(stderr, "qarn_icon: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
