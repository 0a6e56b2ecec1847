#include "shell/state_dump.h"

#include <cstdio>

#include "platform/atomic_file.h"
#include "platform/text_encoding.h"

namespace qarn {

void appendJsonString(std::string& out, const std::string& text) {
    out += '"';
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

namespace {

void field(std::string& out, const char* name, long value) {
    out += "  \"";
    out += name;
    out += "\": ";
    out += std::to_string(value);
    out += ",\n";
}

template <typename Bank>
void numbers(std::string& vars, const char* letter, const Bank& bank, size_t offset = 0, size_t count = 0) {
    if (count == 0) count = bank.size() - offset;
    for (size_t i = 0; i < count; ++i) {
        long v = bank[offset + i];
        if (v == 0) continue;
        vars += vars.empty() ? "\n    " : ",\n    ";
        vars += "\"" + std::string(letter) + std::to_string(i) + "\": " + std::to_string(v);
    }
}

template <typename Bits>
void bits(std::string& vars, const char* letter, const Bits& bank) {
    for (size_t i = 0; i < bank.size() * 8; ++i) {
        if (!((bank[i / 8] >> (i % 8)) & 1)) continue;
        vars += vars.empty() ? "\n    " : ",\n    ";
        vars += "\"" + std::string(letter) + std::to_string(i) + "\": 1";
    }
}

} // namespace

std::string stateDumpJson(const Engine& e) {
    std::string out = "{\n";
    field(out, "frame", e.shell.frameCounter);
    field(out, "mode", e.game.mode);
    field(out, "overlay", e.game.overlay);
    field(out, "waitKind", e.game.waitKind);
    field(out, "playKind", e.vars.s[1]);
    field(out, "mediaState", e.game.mediaState);
    field(out, "screenWidth", e.shell.screenWidth);
    field(out, "screenHeight", e.shell.screenHeight);
    field(out, "refreshHz", e.shell.refreshHz);
    field(out, "pacingMode", static_cast<long>(e.shell.pacingMode));
    field(out, "lagFrames", e.shell.lagFrames);
    field(out, "mouseX", e.shell.mouseX);
    field(out, "mouseY", e.shell.mouseY);
    field(out, "quitRequested", e.shell.quitRequested);
    field(out, "skip", e.message.skip);
    out += "  \"windowScale\": " + std::to_string(e.shell.windowScale) + ",\n";
    out += "  \"menu\": [";
    const auto& items = e.platform.menuBar().items();
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += ", ";
        appendJsonString(out, items[i].utf8);
    }
    out += "],\n";
    out += "  \"script\": ";
    appendJsonString(out, toUtf8(e.interp.scriptName));
    out += ",\n";
    field(out, "line", e.interp.line);
    field(out, "position", e.interp.position);
    field(out, "callDepth", e.interp.callDepth);
    field(out, "sleepMs", e.interp.sleepMs);

    const VariableBanks& v = e.vars;
    std::string vars;
    numbers(vars, "V", v.v);
    numbers(vars, "B", v.b);
    bits(vars, "F", v.f);
    bits(vars, "E", v.e);
    numbers(vars, "D", v.dr, 0, 1000);
    numbers(vars, "R", v.dr, 1000, 1000);
    numbers(vars, "S", v.s);
    numbers(vars, "L", v.l);
    numbers(vars, "G", v.g);
    out += "  \"vars\": {" + vars + (vars.empty() ? "}\n" : "\n  }\n");
    out += "}\n";
    return out;
}

bool writeStateDump(const Engine& engine, const std::string& path, std::string* error) {
    if (writeFileAtomically(path, stateDumpJson(engine))) return true;
    if (error) *error = "cannot write the state dump " + path;
    return false;
}

} // namespace qarn
