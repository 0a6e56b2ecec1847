// The qarn command line: options, the choice of back-end, and the run.
#pragma once

#include <string>
#include <vector>

#include "shell/engine_options.h"

namespace qarn {

struct ParsedCommandLine {
    EngineOptions options;
    bool showHelp = false, showVersion = false;
    std::string error; // non-empty: the arguments are wrong
};

ParsedCommandLine parseCommandLine(const std::vector<std::string>& args);
std::string usageText();

// Parses, builds the platform and the engine, and runs the game.
int runFromCommandLine(int argc, char** argv);

} // namespace qarn
