#include "shell/dev_mode.h"

#include <cstdio>

#include "engine.h"
#include "platform/text_encoding.h"
#include "shell/startup.h"

namespace qarn {

std::string devErrorLine(const ScriptError& error) {
    // The interpreter reports the record's source line index (from 0); the
    // game maker's editor and qnd's compile errors count from 1.
    ScriptError shown = error;
    if (shown.kind != ErrorCompile) ++shown.line;
    const std::string utf8 = toUtf8(formatScriptError(shown));
    std::string line = "qarn: ";
    // toUtf8 gives valid UTF-8, so each step starts on a whole character.
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        if (len == 1 && (c < 0x20 || c == 0x7F)) {
            ++i;
            continue;
        }
        if (line.size() + len > kMaxDevLineBytes) break;
        line.append(utf8, i, len);
        i += len;
    }
    return line;
}

void startDevReports(Engine& e) {
    if (!e.players.developer) return;
    e.scriptErrors.onReport = [&e](const ScriptError& error) {
        const std::string line = devErrorLine(error);
        std::fprintf(stderr, "%s\n", line.c_str());
        e.players.lastScriptError = line;
        ++e.players.scriptErrorsShown;
        e.platform.setNoticeLine(line);
    };
}

void devReload(Engine& e) {
    std::string why;
    if (reloadGameFolder(e, &why)) {
        ++e.players.reloads;
        std::fputs("qarn: the game folder was reloaded\n", stderr);
        e.platform.setNoticeLine("");
    } else {
        std::fprintf(stderr, "qarn: the game folder was not reloaded: %s\n", why.c_str());
        e.platform.setNoticeLine("not reloaded: " + why);
    }
}

} // namespace qarn
