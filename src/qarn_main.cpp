// qarn: plays a game folder.
#include <cstdio>
#include <new>

#include "shell/command_line.h"
#include "shell/exit_status.h"

int main(int argc, char** argv) {
    try {
        return qarn::runFromCommandLine(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("qarn: out of memory\n", stderr);
        return qarn::ExitOutOfMemory;
    }
}

// For sanitizer builds: fontconfig keeps its configuration for the life of
// the process (it is freed only by FcFini, which the engine must not call
// while FreeType faces may still use it), so the leak checker ignores it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
