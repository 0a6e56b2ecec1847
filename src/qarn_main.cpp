// qarn: plays a game folder.
#include "shell/command_line.h"

int main(int argc, char** argv) { return qarn::runFromCommandLine(argc, argv); }
