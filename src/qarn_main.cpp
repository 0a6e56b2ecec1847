// qarn: plays a game folder.
#include "shell/command_line.h"

int main(int argc, char** argv) { return qarn::runFromCommandLine(argc, argv); }

// For sanitizer builds: fontconfig keeps its configuration for the life of
// the process (it is freed only by FcFini, which the engine must not call
// while FreeType faces may still use it), so the leak checker ignores it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
