// The exit status of qarn. 0 is a normal end, and also the silent end of a
// second copy; each fatal problem has its own code (listed in README.md).
#pragma once

namespace qarn {

enum ExitStatus : int {
    ExitOk = 0,
    ExitOutputFailed = 1,    // --dump-state or --screenshot could not be written
    ExitUsage = 2,           // wrong command line or events file
    ExitNoGameFolder = 3,    // the game folder or its configuration cannot be read
    ExitBadSettings = 4,     // the settings file is refused
    ExitNoDisplay = 5,       // the platform (display) cannot start
    ExitMissingFiles = 6,    // files required to start are missing or damaged
    ExitWrongScriptKey = 7,  // the start script does not unscramble with the key
    ExitOutOfMemory = 8,
    ExitNoLock = 9,          // the single-instance lock cannot be made
    ExitFatalError = 10,     // any other fatal error
};

} // namespace qarn
