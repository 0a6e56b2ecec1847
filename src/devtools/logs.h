// The developer logs: the start-up log "起動ログ.txt" (every label the
// start-up sequence reached in this run, the file rewritten after each one)
// and the script sequence log "_LOG_SEQ.TXT" (one line per script loaded
// into the main slot, written once at exit). Both are Shift-JIS lines ended
// by CR LF in the game folder, and both are off unless a settings switch
// turns them on. A log that cannot be written is reported on standard error
// and never stops the engine.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qarn {

struct Engine;

struct LogState {
    bool startupOn = false;
    bool sequenceOn = false;
    std::vector<std::string> startupLines;   // Shift-JIS
    std::vector<std::string> sequenceLines;
    bool startupFailureReported = false;
};

// Start-up step 2: reads the switches (settings "INIT_LOG", "QN_LOG_INIT",
// "QN_LOG_SEQ") and starts both logs empty.
void startLogs(Engine& engine);
// Appends a label to the start-up log and rewrites the file (when on).
void logStartupLabel(Engine& engine, std::string_view labelSjis);
// Ends the start-up log (its lines are not kept after start-up).
void endStartupLog(Engine& engine);

// Writes the logs at exit. A log that cannot be written is reported on
// standard error and never stops the exit.
void writeLogs(Engine& engine);
// Appends a line to the sequence log when it is on.
void addSequenceLine(Engine& engine, const std::string& lineSjis);

// The bytes of a log file: each line followed by CR LF.
std::string logFileBytes(const std::vector<std::string>& lines);

} // namespace qarn
