/*
 * Collects log lines in the engine's log state and writes them as whole files into the game
 * folder. startLogs reads the switches and empties both lists, so it has to run before the other
 * calls. The start-up list is written out after every label, while the sequence list stays in
 * memory until writeLogs. Both files go through writeLog, which replaces the file with the
 * complete list instead of appending to it.
 */
#include "devtools/logs.h"

#include <cstdio>

#include "platform/atomic_file.h"
#include "platform/text_encoding.h"
#include "engine.h"

namespace qarn {
namespace {

// "起動ログ.txt" in Shift-JIS.
const std::string kStartupLogName = "\x8B\x4E\x93\xAE\x83\x8D\x83\x4F.txt";
const std::string kSequenceLogName = "_LOG_SEQ.TXT";

bool writeLog(Engine& e, const std::string& nameSjis, const std::vector<std::string>& lines,
              bool report = true) {
    // No path counts as a failed write, and the message then shows the bare name converted to
    // UTF-8.
    auto path = e.folders.game.pathForWrite(nameSjis);
    bool ok = path && writeFileAtomically(path->string(), logFileBytes(lines));
    if (!ok && report)
        std::fprintf(stderr, "qarn: cannot write the log file %s\n",
                     path ? path->string().c_str() : toUtf8(nameSjis).c_str());
    return ok;
}

} // namespace

std::string logFileBytes(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

void startLogs(Engine& e) {
    LogState& l = e.logs;
    l.startupOn = e.settings.initLog != 0 || e.settings.logInit != 0;
    l.sequenceOn = e.settings.logSeq != 0;
    l.startupLines.clear();
    l.sequenceLines.clear();
    l.startupFailureReported = false;
}

void logStartupLabel(Engine& e, std::string_view label) {
    LogState& l = e.logs;
    if (!l.startupOn) return;
    l.startupLines.emplace_back(label);
    // A failure is reported once; later labels are still tried.
    if (!writeLog(e, kStartupLogName, l.startupLines, !l.startupFailureReported))
        l.startupFailureReported = true;
}

void endStartupLog(Engine& e) { e.logs.startupLines.clear(); }

void addSequenceLine(Engine& e, const std::string& line) {
    if (e.logs.sequenceOn) e.logs.sequenceLines.push_back(line);
}

void writeLogs(Engine& e) {
    // An exception must not leave this function, since it runs during the exit.
    try {
        if (e.logs.sequenceOn) writeLog(e, kSequenceLogName, e.logs.sequenceLines);
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "qarn: cannot write the log file %s: %s\n", kSequenceLogName.c_str(),
                     ex.what());
    }
}

} // namespace qarn
