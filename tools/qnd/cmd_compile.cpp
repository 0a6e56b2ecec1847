// qnd compile: script sources to compiled files beside them.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/plain_text.h"
#include "platform/text_encoding.h"
#include "qnd/commands.h"
#include "script/script_compiler.h"
#include "script/script_errors.h"
#include "script/script_source.h"

namespace qnd {
namespace {

namespace fs = std::filesystem;

// Reads a source as lines of CP932 text; with `utf8` the file is converted
// first and a character CP932 cannot hold refuses the file, naming the line.
std::optional<std::vector<std::string>> readSource(const std::string& path, bool utf8) {
    auto text = qarn::readWholeFile(path);
    if (!text) {
        std::fprintf(stderr, "qnd: cannot read %s\n", path.c_str());
        return std::nullopt;
    }
    std::vector<std::string> lines = qarn::splitSourceLines(*text);
    if (!utf8) return lines;
    for (size_t i = 0; i < lines.size(); ++i) {
        auto converted = qarn::fromUtf8(lines[i]);
        if (!converted) {
            std::fprintf(stderr, "qnd: %s(%zu): a character that CP932 cannot hold\n", path.c_str(), i + 1);
            return std::nullopt;
        }
        lines[i] = std::move(*converted);
    }
    return lines;
}

bool parseMode(const std::string& s, int& out) { return qarn::parseWholeNumber(s, 10, 0, 2, out); }

} // namespace

int cmdCompile(const Args& args) {
    bool force = false, utf8 = false;
    std::string defPath;
    qarn::CompilerSettings settings;
    qarn::ScriptSourceList sources;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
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
            std::fprintf(stderr, "qnd compile: unknown option %s\n", a.c_str());
            return 2;
        } else {
            std::error_code ec;
            if (fs::is_directory(a, ec))
                sources.addFolder(a);
            else
                sources.add(a);
        }
    }
    if (sources.names.empty()) {
        std::fprintf(stderr, "usage: qnd compile [--force] [--utf8] [--def FILE] [--text-wait N] "
                             "[--name-bracket N] FILE.S|FOLDER...\n");
        return 2;
    }

    qarn::ScriptErrorSink sink;
    sink.onReport = [](const qarn::ScriptError& e) {
        std::fprintf(stderr, "%s\n", qarn::toUtf8(qarn::formatScriptError(e)).c_str());
    };
    qarn::ScriptCompiler compiler(sink, settings);

    // The global macros: --def, else a "_DEF" source among the sources or
    // beside the first of them.
    if (defPath.empty()) {
        if (auto p = sources.find("_DEF")) {
            defPath = *p;
        } else {
            fs::path folder = fs::path(sources.paths.front()).parent_path();
            qarn::ScriptSourceList beside;
            beside.addFolder(folder.empty() ? "." : folder.string());
            if (auto q = beside.find("_DEF")) defPath = *q;
        }
    }
    if (!defPath.empty()) {
        auto def = readSource(defPath, utf8);
        if (!def) return 1;
        compiler.setGlobalMacros(qarn::readGlobalMacros(*def));
    } else {
        compiler.setGlobalMacros({});
    }

    bool failed = false;
    for (size_t i = 0; i < sources.names.size(); ++i) {
        const std::string& name = sources.names[i];
        const std::string& path = sources.paths[i];
        if (name == "_DEF") continue;
        std::string target = qarn::compiledPathFor(path);
        if (!force) {
            std::error_code e1, e2;
            auto sourceTime = fs::last_write_time(path, e1);
            auto targetTime = fs::last_write_time(target, e2);
            if (!e1 && !e2 && sourceTime < targetTime) continue;
        }
        auto lines = readSource(path, utf8);
        if (!lines) {
            failed = true;
            continue;
        }
        qarn::CompiledScript script = compiler.compileLines(name, std::move(*lines));
        if (!qarn::writeCompiledFile(target, script)) {
            std::fprintf(stderr, "qnd: cannot write %s\n", target.c_str());
            failed = true;
        }
    }
    return failed || sink.count > 0 ? 1 : 0;
}

} // namespace qnd
