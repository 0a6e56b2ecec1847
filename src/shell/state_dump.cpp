#include "shell/state_dump.h"

#include <cstdio>

#include <algorithm>

#include "engine.h"
#include "platform/atomic_file.h"
#include "platform/text_encoding.h"
#include "presentation/layers.h"
#include "script/system_values.h"
#include "script/variable_banks.h"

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

// The letter of the bank starting at `base` (script/variable_banks.h).
std::string bankLetter(uint16_t base) { return std::string(1, bankOfAddress(base)->letter); }

template <typename Bank>
void numbers(std::string& vars, const std::string& letter, const Bank& bank, size_t offset = 0, size_t count = 0) {
    if (count == 0) count = bank.size() - offset;
    for (size_t i = 0; i < count; ++i) {
        long v = bank[offset + i];
        if (v == 0) continue;
        vars += vars.empty() ? "\n    " : ",\n    ";
        vars += "\"" + letter + std::to_string(i) + "\": " + std::to_string(v);
    }
}

template <typename Bits>
void bits(std::string& vars, const std::string& letter, const Bits& bank) {
    for (size_t i = 0; i < bank.size() * 8; ++i) {
        if (!((bank[i / 8] >> (i % 8)) & 1)) continue;
        vars += vars.empty() ? "\n    " : ",\n    ";
        vars += "\"" + letter + std::to_string(i) + "\": 1";
    }
}

// The interpreter's visible state: the code slots, the call stack, the
// block depth, the SYNC queue and what the script last showed.
void appendInterpreterState(std::string& out, const Engine& e) {
    const InterpreterState& in = e.interp;
    out += "  \"interpreter\": {\n    \"slots\": [";
    for (size_t i = 0; i < e.scriptSlots.size(); ++i) {
        const ScriptSlot& slot = e.scriptSlots[i];
        out += i ? ", " : "";
        out += "{\"name\": ";
        appendJsonString(out, toUtf8(slot.name));
        out += ", \"position\": " + std::to_string(slot.position) + ", \"line\": " + std::to_string(slot.line) + "}";
    }
    out += "],\n    \"subScriptActive\": " + std::to_string(in.subScriptActive);
    out += ",\n    \"blockDepth\": " + std::to_string(in.blockDepth);
    out += ",\n    \"skipNext\": " + std::to_string(in.skipNext);
    out += ",\n    \"callStack\": [";
    for (int i = 0; i < in.callDepth && i < kCallLevels; ++i) {
        out += i ? ", " : "";
        out += "{\"script\": ";
        appendJsonString(out, toUtf8(in.callScript[size_t(i)]));
        out += ", \"return\": " + std::to_string(in.callReturn[size_t(i)]) + "}";
    }
    out += "],\n    \"sleepLeft\": " + std::to_string(in.sleepMs);
    out += ",\n    \"syncQueue\": " + std::to_string(in.syncEvents.size());
    out += ",\n    \"syncEvents\": [";
    for (size_t i = 0; i < in.syncEvents.size(); ++i) {
        const SyncEvent& ev = in.syncEvents[i];
        out += i ? ", " : "";
        out += "{\"time\": " + std::to_string(ev.time) + ", \"kind\": " + std::to_string(ev.kind) +
               ", \"first\": " + std::to_string(ev.first) + ", \"second\": " + std::to_string(ev.second) +
               ", \"text\": ";
        appendJsonString(out, toUtf8(ev.text));
        out += std::string(", \"ran\": ") + (ev.ran ? "true" : "false") + "}";
    }
    out += "],\n    \"message\": ";
    appendJsonString(out, toUtf8(in.currentMessage));
    out += ",\n    \"speaker\": ";
    appendJsonString(out, toUtf8(in.currentSpeaker));
    out += ",\n    \"sceneTitle\": ";
    appendJsonString(out, toUtf8(in.speakerNames[kSceneTitleName]));
    out += ",\n    \"web\": [";
    for (size_t i = 0; i < in.webRequests.size(); ++i) {
        out += i ? ", " : "";
        appendJsonString(out, toUtf8(in.webRequests[i]));
    }
    out += "],\n    \"readFlags\": [";
    bool first = true;
    for (size_t i = 0; i < e.vars.readFlags.size() * 8; ++i) {
        if (!((e.vars.readFlags[i / 8] >> (i % 8)) & 1)) continue;
        out += first ? "" : ", ";
        out += std::to_string(i);
        first = false;
    }
    out += "]\n  },\n";
}

// The layers: background, sprites in use, objects set, overlay and face.
void appendLayerState(std::string& out, const Engine& e) {
    const LayerState& l = e.layers;
    auto text = [&](const char* key, const std::string& value) {
        out += key;
        appendJsonString(out, toUtf8(value));
    };
    text("  \"layers\": {\n    \"background\": {\"name\": ", l.background.name);
    const BackgroundZoom& z = l.background.zoom;
    out += ", \"mode\": " + std::to_string(l.background.mode) + ", \"parts\": " +
           std::to_string(l.background.partCount) + ", \"zoom\": " + std::to_string(z.factor / 256) +
           ", \"zoomCentre\": [" + std::to_string(z.centreX / 256) + ", " + std::to_string(z.centreY / 256) + "]";
    text(", \"animation\": ", l.background.animation.name);
    out += "}";
    out += ",\n    \"spriteCount\": " + std::to_string(l.spriteCount);
    out += ",\n    \"drawPattern\": " + std::to_string(e.vars.s[sysval::DrawPattern]);
    out += ",\n    \"sprites\": [";
    bool first = true;
    for (size_t i = 0; i < l.sprites.size(); ++i) {
        const SpriteSlot& s = l.sprites[i];
        if (s.name.empty() && s.partCount == 0) continue;
        out += first ? "\n      " : ",\n      ";
        first = false;
        out += "{\"slot\": " + std::to_string(i);
        text(", \"name\": ", s.name);
        out += ", \"parts\": " + std::to_string(s.partCount) + ", \"x\": " + std::to_string(s.leftX) +
               ", \"y\": " + std::to_string(s.topY) + ", \"alpha\": " + std::to_string(s.alpha) +
               ", \"groupAlpha\": " + std::to_string(s.groupAlpha / 256) + ", \"zoom\": " + std::to_string(s.zoom) + "}";
    }
    out += first ? "]" : "\n    ]";
    // The brightness of the group positions (BRING): shown now, aimed at,
    // and the time the change still takes.
    auto levels = [&](const char* key, auto level) {
        out += key;
        for (int q = 0; q < 5; ++q) out += (q ? ", " : "") + std::to_string(level(q));
        out += "]";
    };
    levels(",\n    \"groupBrightness\": {\"levels\": [", [&](int q) { return groupBrightness(e, q); });
    levels(", \"targets\": [", [&](int q) { return l.brightness.target[size_t(q)]; });
    out += ", \"msLeft\": " + std::to_string(groupBrightnessMsLeft(e)) + "}";
    out += ",\n    \"objects\": [";
    first = true;
    for (size_t i = 0; i < l.objects.size(); ++i) {
        const int32_t* rec = &e.vars.s[sysval::ObjectRecords + 8 * i];
        if (rec[ObjectState] == ObjectEmpty) continue;
        out += first ? "" : ", ";
        first = false;
        out += "{\"object\": " + std::to_string(i);
        text(", \"name\": ", l.objects[i].name);
        out += ", \"state\": " + std::to_string(rec[ObjectState]) + ", \"x\": " + std::to_string(rec[ObjectX]) +
               ", \"y\": " + std::to_string(rec[ObjectY]) + ", \"alpha\": " + std::to_string(rec[ObjectAlpha]) + "}";
    }
    text("],\n    \"overlay\": {\"name\": ", l.overlay.name);
    out += std::string(", \"shown\": ") + (l.overlay.graphic >= 0 ? "true" : "false") +
           ", \"pass\": " + std::to_string(e.vars.s[sysval::OverlayPass]) + "}";
    text(",\n    \"face\": {\"name\": ", l.face.name);
    out += ", \"layers\": " + std::to_string(l.face.layerCount) + ", \"x\": " + std::to_string(l.face.x) +
           ", \"y\": " + std::to_string(l.face.y) + "}\n  },\n";
}

// The system shell: the open pop-up or dialog and what is hovered, the
// screen mode with its graph and offsets, and the menu-bar entries.
void appendScreenState(std::string& out, const Engine& e) {
    const SystemShellState& s = e.system;
    auto num = [&](const char* key, long v) { out += std::string("\"") + key + "\": " + std::to_string(v) + ", "; };
    auto flag = [](bool b) { return b ? "true" : "false"; };
    out += "  \"screens\": {";
    num("popup", s.popup.kind);
    num("popupHovered", s.popup.hovered);
    out += "\"popupEnabled\": [";
    const bool side = s.popup.kind == PopupSide;
    const size_t count = side ? size_t(kSideButtons) : size_t(std::max(s.popup.itemCount, 0));
    for (size_t i = 0; i < count && i < size_t(kSideFlags); ++i)
        out += std::string(i ? ", " : "") + flag(side ? s.popup.sideEnabled[i] : s.popup.enabled[i]);
    out += "], ";
    num("dialog", s.confirm.code);
    num("dialogHovered", s.confirm.hovered);
    num("dialogAnimation", s.confirm.animation);
    out += "\"dialogText\": ";
    appendJsonString(out, toUtf8(s.confirm.text.bytes, s.confirm.text.codepage));
    out += std::string(", \"dialogPicture\": ") + flag(s.confirm.pictureMessage);
    out += ", \"nameTyped\": ";
    appendJsonString(out, toUtf8(s.confirm.typed));
    out += ", \"names\": [";
    for (size_t i = 0; i < e.settings.names.size(); ++i) {
        if (i) out += ", ";
        appendJsonString(out, toUtf8(e.settings.names[i]));
    }
    out += "],\n    ";
    num("screenMode", s.screen.mode);
    out += "\"graph\": [" + std::to_string(s.screen.graphWidth ? s.screen.graphWidth : e.shell.screenWidth) + ", " +
           std::to_string(s.screen.graphHeight ? s.screen.graphHeight : e.shell.screenHeight) + "], ";
    out += "\"offsets\": [" + std::to_string(e.shell.drawOffsetX) + ", " + std::to_string(e.shell.drawOffsetY) + "], ";
    num("letterbox", s.screen.letterbox);
    num("menuContext", s.menuContext);
    out += std::string("\"quickSaveBlocked\": ") + flag(s.quickSaveBlocked) + ",\n    \"menuBar\": [";
    const auto& items = e.platform.menuBar().items();
    for (size_t i = 0; i < items.size(); ++i) {
        out += i ? ", {\"label\": " : "{\"label\": ";
        appendJsonString(out, items[i].utf8);
        out += std::string(", \"enabled\": ") + flag(items[i].enabled) + "}";
    }
    out += "]\n  },\n";
}

} // namespace

std::string stateDumpJson(const Engine& e) {
    std::string out = "{\n";
    field(out, "frame", e.shell.frameCounter);
    field(out, "mode", e.game.mode);
    field(out, "overlay", e.game.overlay);
    field(out, "waitKind", e.game.waitKind);
    field(out, "playKind", e.vars.s[sysval::PlayKind]);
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
    appendInterpreterState(out, e);
    appendLayerState(out, e);
    appendScreenState(out, e);

    const VariableBanks& v = e.vars;
    std::string vars;
    numbers(vars, bankLetter(varaddr::V), v.v);
    numbers(vars, bankLetter(varaddr::B), v.b);
    bits(vars, bankLetter(varaddr::F), v.f);
    bits(vars, bankLetter(varaddr::E), v.e);
    numbers(vars, bankLetter(varaddr::D), v.dr, 0, bankOfAddress(varaddr::D)->size);
    numbers(vars, bankLetter(varaddr::R), v.dr, varaddr::R - varaddr::D, bankOfAddress(varaddr::R)->size);
    numbers(vars, bankLetter(varaddr::S), v.s);
    numbers(vars, bankLetter(varaddr::L), v.l);
    numbers(vars, bankLetter(varaddr::G), v.g);
    out += "  \"vars\": {" + vars + (vars.empty() ? "}\n" : "\n  }\n");
    out += "}\n";
    return out;
}

bool writeStateDump(const Engine& engine, const std::string& path, std::string* error) {
    std::string why;
    if (writeFileAtomically(path, stateDumpJson(engine), &why)) return true;
    if (error) *error = "cannot write the state dump " + why;
    return false;
}

} // namespace qarn
