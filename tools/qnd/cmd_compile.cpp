// qnd compile: script sources to compiled files beside them.
//
// Sources are the .S (or .s) files named or found in the folders named. A
// compiled file is up to date when it is newer than its source and its
// stamp (X.CMP.stamp beside it) records the same inputs: the source, the
// global macros and the text modes; otherwise it is compiled again.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/atomic_file.h"
#include "platform/plain_text.h"
#include "platform/text_encoding.h"
#include "qnd/commands.h"
#include "qnd/printable.h"
#include "script/compile_warnings.h"
#include "script/script_compiler.h"
#include "script/script_errors.h"
#include "script/script_source.h"

namespace qnd {
namespace {

namespace fs = std::filesystem;

bool isScriptSource(const fs::path& p) { return p.extension() == ".S" || p.extension() == ".s"; }

// Splits a source into lines of CP932 text; with `utf8` the text is
// converted first and a character CP932 cannot hold refuses the file,
// naming the line.
std::optional<std::vector<std::string>> sourceLines(const std::string& path, const std::string& text, bool utf8) {
    std::vector<std::string> lines = qarn::splitSourceLines(text);
    if (!utf8) return lines;
    for (size_t i = 0; i < lines.size(); ++i) {
        auto converted = qarn::fromUtf8(lines[i]);
        if (!converted) {
            std::fprintf(stderr, "qnd: %s(%zu): a character that CP932 cannot hold\n", printable(path).c_str(), i + 1);
            return std::nullopt;
        }
        lines[i] = std::move(*converted);
    }
    return lines;
}

bool parseMode(const std::string& s, int& out) { return qarn::parseWholeNumber(s, 10, 0, 2, out); }

// The .S/.s files of a folder, in name order.
std::vector<std::string> sourcesIn(const std::string& folder) {
    std::vector<std::string> found;
    std::error_code ec;
    // An error ends the loop, so an unreadable folder gives an empty list. The sort matters
    // because directory order is unspecified, and it fixes the order of compiling and of messages.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && isScriptSource(it->path())) found.push_back(it->path().string());
    std::sort(found.begin(), found.end());
    return found;
}

// Folds each byte in by XOR and then a multiplication that wraps at 64 bits. The loop variable is
// unsigned so that bytes from 0x80 up are not sign-extended. The values end up in stamp files, so
// a change to either constant makes existing stamps mismatch and their scripts compile again.
uint64_t fnv1a(std::string_view bytes, uint64_t h = 1469598103934665603ull) {
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

std::string stampPathFor(const std::string& target) { return target + ".stamp"; }

} // namespace

// Collects options and sources, loads the global macros, then compiles each source in turn.
// Returns 2 for a bad command line, 1 when a file cannot be read, converted or written or errors
// were reported, and 0 otherwise. A source that fails is noted and the loop goes on, so one run
// reports on the others too.
int cmdCompile(const Args& args) {
    bool force = false, utf8 = false;
    std::string defPath;
    qarn::CompilerSettings settings;
    qarn::ScriptSourceList sources;
    // Adds a source under the name that ScriptSourceList derives from its path. A file reached
    // twice, say by name and through its folder, is kept once. Two different files with one name
    // are refused, and so is a pair that cannot be compared, since `equivalent` then yields false.
    // `names` and `paths` run in parallel and must grow together.
    auto addSource = [&](const std::string& path) {
        qarn::ScriptSourceList one;
        one.add(path);
        for (size_t i = 0; i < sources.names.size(); ++i) {
            if (sources.names[i] != one.names[0]) continue;
            std::error_code ec;
            if (fs::equivalent(sources.paths[i], path, ec)) return true;
            std::fprintf(stderr, "qnd compile: %s and %s are the same script %s\n", printable(sources.paths[i]).c_str(),
                         printable(path).c_str(), printableSjis(one.names[0]).c_str());
            return false;
        }
        sources.names.push_back(one.names[0]);
        sources.paths.push_back(path);
        return true;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option that needs a value but comes last fails its own test and drops to the "unknown
        // option" branch.
        bool hasValue = i + 1 < args.size();
        if (a == "--force") {
            force = true;
        } else if (a == "--utf8") {
            utf8 = true;
        } else if (a == "--def" && hasValue) {
            defPath = args[++i];
        } else if (a == "--text-wait" && hasValue) {
            if (!parseMode(args[++i], settings.textWaitMode)) {
                std::fprintf(stderr, "qnd compile: --text-wait takes 0, 1 or 2\n");
                return 2;
            }
        } else if (a == "--name-bracket" && hasValue) {
            if (!parseMode(args[++i], settings.nameBracketMode)) {
                std::fprintf(stderr, "qnd compile: --name-bracket takes 0, 1 or 2\n");
                return 2;
            }
        } else if (a.starts_with("--")) {
            std::fprintf(stderr, "qnd compile: unknown option %s\n", printable(a).c_str());
            return 2;
        } else {
            std::error_code ec;
            if (fs::is_directory(a, ec)) {
                for (const auto& s : sourcesIn(a))
                    if (!addSource(s)) return 2;
            } else if (!isScriptSource(a)) {
                // Only the extension is checked here; a missing .S file passes and is reported
                // when it is read.
                std::fprintf(stderr, "qnd compile: %s: a script source is a .S file\n", printable(a).c_str());
                return 2;
            } else if (!addSource(a)) {
                return 2;
            }
        }
    }
    // Folders that hold no script sources also end here.
    if (sources.names.empty()) {
        std::fprintf(stderr, "usage: qnd compile [--force] [--utf8] [--def FILE] [--text-wait N] "
                             "[--name-bracket N] FILE.S|FOLDER...\n");
        return 2;
    }

    qarn::ScriptErrorSink sink;
    sink.onReport = [](const qarn::ScriptError& e) {
        std::string text = e.kind == qarn::kCompileWarning ? qarn::formatCompileWarning(e.script, e.line, e.message)
                                                            : qarn::formatScriptError(e);
        std::fprintf(stderr, "%s\n", printable(qarn::toUtf8(text)).c_str());
    };
    // Built after the option loop, so a mode given behind the file names still applies to them.
    qarn::ScriptCompiler compiler(sink, settings);

    // The global macros: --def, else a "_DEF" source among the sources or
    // beside the first of them.
    if (defPath.empty()) {
        if (auto p = sources.find("_DEF")) {
            defPath = *p;
        } else {
            // A bare "A.S" has an empty parent path, so "." is searched instead. Only the first
            // source's folder is looked at, even when the sources come from several.
            fs::path folder = fs::path(sources.paths.front()).parent_path();
            qarn::ScriptSourceList beside;
            for (const auto& s : sourcesIn(folder.empty() ? "." : folder.string())) beside.add(s);
            if (auto q = beside.find("_DEF")) defPath = *q;
        }
    }
    // What the compiled files depend on besides their sources.
    std::string inputs = "text-wait " + std::to_string(settings.textWaitMode) + "\nname-bracket " +
                         std::to_string(settings.nameBracketMode) + "\nutf8 " + (utf8 ? "1" : "0") + "\n";
    if (!defPath.empty()) {
        auto text = qarn::readWholeFile(defPath);
        if (!text) {
            // Ends the whole run, because the macros are shared by all the scripts.
            std::fprintf(stderr, "qnd: cannot read %s\n", printable(defPath).c_str());
            return 1;
        }
        auto def = sourceLines(defPath, *text, utf8);
        if (!def) return 1;
        // Set before the warnings so that they are reported under this name.
        sink.script = "_DEF";
        qarn::warnSourceText(*text, *def, utf8, sink);
        qarn::warnGlobalMacroFile(*def, sink);
        compiler.setGlobalMacros(qarn::readGlobalMacros(*def));
        // The hash covers the raw bytes, before any conversion; the utf8 flag is recorded
        // separately above. "def none" can never equal a hash line, so adding or removing the
        // macro file also changes the stamp.
        inputs += "def " + std::to_string(fnv1a(*text)) + "\n";
    } else {
        compiler.setGlobalMacros({});
        inputs += "def none\n";
    }

    bool failed = false;
    for (size_t i = 0; i < sources.names.size(); ++i) {
        const std::string& name = sources.names[i];
        const std::string& path = sources.paths[i];
        // The macro source gives no compiled file of its own, even when --def named a different
        // one.
        if (name == "_DEF") continue;
        const std::string target = qarn::compiledPathFor(path);
        auto text = qarn::readWholeFile(path);
        if (!text) {
            std::fprintf(stderr, "qnd: cannot read %s\n", printable(path).c_str());
            failed = true;
            continue;
        }
        const std::string stamp = inputs + "source " + std::to_string(fnv1a(*text)) + "\n";
        if (!force) {
            std::error_code e1, e2;
            auto sourceTime = fs::last_write_time(path, e1);
            auto targetTime = fs::last_write_time(target, e2);
            auto recorded = qarn::readWholeFile(stampPathFor(target));
            // Equal times count as out of date, since a source saved within the same clock tick
            // could be newer than the target. The stamp catches what times miss, such as a changed
            // source that carries an old date. A missing time or stamp also leads to compiling.
            if (!e1 && !e2 && sourceTime < targetTime && recorded && *recorded == stamp) continue;
        }
        auto lines = sourceLines(path, *text, utf8);
        if (!lines) {
            failed = true;
            continue;
        }
        sink.script = name;
        // Must come before compileLines, which takes the lines by move.
        qarn::warnSourceText(*text, *lines, utf8, sink);
        qarn::CompiledScript script = compiler.compileLines(name, std::move(*lines));
        if (!qarn::writeCompiledFile(target, script)) {
            std::fprintf(stderr, "qnd: cannot write %s\n", printable(target).c_str());
            failed = true;
            continue;
        }
        // Written after the compiled file, so a failed write above never leaves a new stamp
        // behind. Failing here does not set `failed`: the compiled file is in place, and at worst
        // the next run compiles it again.
        if (!qarn::writeFileAtomically(stampPathFor(target), stamp))
            std::fprintf(stderr, "qnd: cannot write %s\n", printable(stampPathFor(target)).c_str());
    }
    int errors = 0;
    // The sink gathers its counts over the whole run, so errors reported for the macro file affect
    // the exit status as well.
    for (int kind = 1; kind <= 5; ++kind) errors += sink.countByKind[kind];
    return failed || errors > 0 ? 1 : 0;
}

} // namespace qnd
