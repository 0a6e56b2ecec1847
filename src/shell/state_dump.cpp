/*
 * Turns the engine's current state into one JSON text and can write that text to a file.
 * stateDumpJson fixes the order: a run of simple top-level numbers first, then one append function
 * after another, then the variable banks. They all add to the same string, and the sections built
 * here end in a comma and line break, so they can be moved about freely as long as "vars", which
 * has no comma after it, stays last. Text that is not UTF-8 yet goes through toUtf8 before
 * appendJsonString quotes it. The engine is passed as const throughout, so a dump reads the game
 * without steering it.
 */
#include "minigames/battle.h"
#include "script/scene_tree.h"
#include "shell/state_dump.h"

#include <algorithm>
#include <cstdio>

#include <algorithm>

#include "engine.h"
#include "screens/config_screen.h"
#include "platform/atomic_file.h"
#include "platform/text_encoding.h"
#include "presentation/layers.h"
#include "script/setting_values.h"
#include "script/system_values.h"
#include "script/variable_banks.h"
#include "shell/player_wait.h"

namespace qarn {

// Adds the text with its surrounding quotes, so callers write only the key before it. Bytes from
// 0x80 up are copied unchanged, which gives valid JSON only when the text is already UTF-8; that
// is why callers convert script text first.
void appendJsonString(std::string& out, const std::string& text) {
    out += '"';
    // The bytes are taken as unsigned char because, where plain char is signed, a UTF-8 byte such
    // as 0xE3 would be negative, pass the test below 0x20 and be escaped as a control character.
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

// Writes one top-level member and always ends it with a comma, so another member has to follow.
// The name is not escaped and must be plain text without quotes or backslashes.
void field(std::string& out, const char* name, long value) {
    out += "  \"";
    out += name;
    out += "\": ";
    out += std::to_string(value);
    out += ",\n";
}

// The letter of the bank starting at `base` (script/variable_banks.h).
std::string bankLetter(uint16_t base) { return std::string(1, bankOfAddress(base)->letter); }

// Adds the values of one bank to `vars`, leaving out zeros, so a key that is absent from the dump
// means zero. The key counts from `offset`, not from the start of the container: with letter "R",
// offset 100 and bank[103] equal to 7, the entry is "R3": 7.
template <typename Bank>
void numbers(std::string& vars, const std::string& letter, const Bank& bank, size_t offset = 0, size_t count = 0) {
    // A count of 0 stands for everything from `offset` to the end of the container, so it cannot
    // be used to ask for an empty range.
    if (count == 0) count = bank.size() - offset;
    for (size_t i = 0; i < count; ++i) {
        long v = bank[offset + i];
        if (v == 0) continue;
        // Whether a comma is needed is read from `vars` itself. Calls for different banks can
        // therefore share one string, and a bank without any non-zero value leaves no stray comma.
        vars += vars.empty() ? "\n    " : ",\n    ";
        vars += "\"" + letter + std::to_string(i) + "\": " + std::to_string(v);
    }
}

// The same listing for banks packed eight flags to a byte, lowest bit first: flag 10 is bit 2 of
// byte 1. Only set flags are written, with the value 1, and `vars` decides the comma as in
// numbers().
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
    // The slots list takes position and line from each ScriptSlot, while the top-level "line" and
    // "position" in stateDumpJson come from the interpreter itself, so the two need not agree.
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
    // The loop is held to kCallLevels as well as to callDepth, so a depth beyond that limit lists
    // only the first levels. The top-level "callDepth" still shows the unlimited number.
    for (int i = 0; i < in.callDepth && i < kCallLevels; ++i) {
        out += i ? ", " : "";
        out += "{\"script\": ";
        appendJsonString(out, toUtf8(in.callScript[size_t(i)]));
        out += ", \"return\": " + std::to_string(in.callReturn[size_t(i)]) + "}";
    }
    out += "],\n    \"sleepLeft\": " + std::to_string(in.sleepMs);
    // This counts the whole event list, including events whose "ran" is true, so it is not the
    // number still to come.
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
    // The scene title has no field of its own here: it is the entry kSceneTitleName of the speaker
    // name table.
    appendJsonString(out, toUtf8(in.speakerNames[kSceneTitleName]));
    out += ",\n    \"web\": [";
    for (size_t i = 0; i < in.webRequests.size(); ++i) {
        out += i ? ", " : "";
        appendJsonString(out, toUtf8(in.webRequests[i]));
    }
    out += "],\n    \"readFlags\": [";
    // Read flags are listed as the numbers of the set bits, lowest bit of each byte first. The
    // comma depends on `first` and not on the index, because the first set flag is seldom number
    // 0.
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
    // The key argument carries its own punctuation, such as the comma, the quotes and the colon,
    // so the helper adds only the converted and quoted value.
    auto text = [&](const char* key, const std::string& value) {
        out += key;
        appendJsonString(out, toUtf8(value));
    };
    text("  \"layers\": {\n    \"background\": {\"name\": ", l.background.name);
    const BackgroundZoom& z = l.background.zoom;
    // Zoom and centre are stored in 256ths and divided for the dump, so a factor of 512 is shown
    // as 2. The mode and the part count are shown as stored.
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
        // A slot is passed over only when it has neither a name nor parts; one with parts but no
        // name still appears. The slot number is written out because the gaps make the place in
        // the list meaningless.
        if (s.name.empty() && s.partCount == 0) continue;
        out += first ? "\n      " : ",\n      ";
        first = false;
        out += "{\"slot\": " + std::to_string(i);
        text(", \"name\": ", s.name);
        // Only groupAlpha is divided by 256. The sprite's own alpha is written as stored, so 256
        // in groupAlpha appears as 1 while 256 in alpha stays 256.
        out += ", \"parts\": " + std::to_string(s.partCount) + ", \"x\": " + std::to_string(s.leftX) +
               ", \"y\": " + std::to_string(s.topY) + ", \"alpha\": " + std::to_string(s.alpha) +
               ", \"groupAlpha\": " + std::to_string(s.groupAlpha / 256) + ", \"zoom\": " + std::to_string(s.zoom) + "}";
    }
    // With no sprite written, the bracket closes at once and gives an empty list; otherwise it
    // goes on a line of its own after the last entry.
    out += first ? "]" : "\n    ]";
    // The brightness of the group positions (BRING): shown now, aimed at,
    // and the time the change still takes.
    auto levels = [&](const char* key, auto level) {
        out += key;
        for (int q = 0; q < 5; ++q) out += (q ? ", " : "") + std::to_string(level(q));
        out += "]";
    };
    // The present levels are asked from groupBrightness, while the targets are read straight from
    // the layer state. The first key also opens the object that the line with "msLeft" closes, so
    // the three pieces have to stay in this order.
    levels(",\n    \"groupBrightness\": {\"levels\": [", [&](int q) { return groupBrightness(e, q); });
    levels(", \"targets\": [", [&](int q) { return l.brightness.target[size_t(q)]; });
    out += ", \"msLeft\": " + std::to_string(groupBrightnessMsLeft(e)) + "}";
    out += ",\n    \"objects\": [";
    first = true;
    for (size_t i = 0; i < l.objects.size(); ++i) {
        // An object is split over two places: its name is in the layer state, its numbers are a
        // record of eight values in the S bank. Object 2 starts at ObjectRecords + 16. Changing
        // the record length means changing the factor here too.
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
    // "shown" goes by the graphic handle, where a negative value means none, and not by the name,
    // so a named overlay can still be reported as not shown.
    out += std::string(", \"shown\": ") + (l.overlay.graphic >= 0 ? "true" : "false") +
           ", \"pass\": " + std::to_string(e.vars.s[sysval::OverlayPass]) + "}";
    text(",\n    \"face\": {\"name\": ", l.face.name);
    out += ", \"layers\": " + std::to_string(l.face.layerCount) + ", \"x\": " + std::to_string(l.face.x) +
           ", \"y\": " + std::to_string(l.face.y) + "}\n  },\n";
}

// The open choice or click map: the listed options of its depth, the
// shown choices or areas, the hover and the decide animation.
void appendChoiceState(std::string& out, const Engine& e) {
    const ChoiceState& ch = e.choice;
    // Choices and click maps share one state, so either mode counts as open. Only the options
    // depend on this; the count, hover, timers and rectangles below are written in any mode.
    const bool open = e.game.mode == ModeChoice || e.game.mode == ModeClickMap;
    out += "  \"choice\": {\"gameMode\": " + std::to_string(e.game.mode) + ", \"open\": " + (open ? "true" : "false");
    out += ", \"options\": [";
    if (open) {
        // The depth is held between 0 and kMaxBlockDepth before it is used as an index, so a depth
        // outside that range picks the nearest list and does not read past the table.
        const auto& listed = ch.listed[size_t(std::clamp(ch.depth, 0, kMaxBlockDepth))];
        for (size_t i = 0; i < listed.size(); ++i) {
            out += i ? ", " : "";
            appendJsonString(out, toUtf8(listed[i].text));
        }
    }
    out += "], \"count\": " + std::to_string(ch.count) + ", \"hover\": " + std::to_string(ch.hover) +
           ", \"decided\": " + std::to_string(ch.decided) + ", \"decideTimer\": " + std::to_string(ch.decideTimer) +
           ", \"cancelTarget\": " + std::to_string(ch.cancelTarget) + ",\n    \"rects\": [";
    // One rectangle is written for each of the `count` entries, map areas first and choice frames
    // only where no area exists. An entry with neither gives [0, 0, 0, 0], which keeps the places
    // in the list equal to the choice numbers.
    for (int i = 0; i < ch.count; ++i) {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (size_t(i) < ch.areas.size()) {
            const MapArea& a = ch.areas[size_t(i)];
            x1 = a.x1, y1 = a.y1, x2 = a.x2, y2 = a.y2;
        } else if (size_t(i) < ch.frames.size()) {
            const ChoiceFrame& f = ch.frames[size_t(i)];
            x1 = f.x1, y1 = f.y1, x2 = f.x2, y2 = f.y2;
        }
        out += i ? ", " : "";
        out += "[" + std::to_string(x1) + ", " + std::to_string(y1) + ", " + std::to_string(x2) + ", " +
               std::to_string(y2) + "]";
    }
    out += "],\n    \"map\": ";
    appendJsonString(out, toUtf8(ch.mapName));
    out += ", \"mapType\": " + std::to_string(ch.mapType) + ", \"partsAllowed\": " + (ch.partsAllowed ? "true" : "false") +
           "},\n";
}

// The transition: the running effect, its progress and total, the speed,
// whether a capture and the masks are held, and the shake.
void appendTransitionState(std::string& out, const Engine& e) {
    const TransitionState& t = e.transition;
    const ShakeState& s = t.shake;
    // As in the other sections, the keys given to these helpers hold the commas and braces. The
    // opening brace of "shake" sits in the key for its type, and the end of the function closes
    // both objects.
    auto number = [&](const char* key, long value) { out += std::string(key) + std::to_string(value); };
    auto flag = [&](const char* key, bool value) { out += std::string(key) + (value ? "true" : "false"); };
    number("  \"transition\": {\"effect\": ", t.effect);
    number(", \"progress\": ", t.progress);
    number(", \"total\": ", t.total);
    // The speed is not part of the transition state: it is read from the S bank, so it shows the
    // present value of the variable, also while an effect is running.
    number(", \"speed\": ", e.vars.s[sysval::TransitionSpeed]);
    // Capture, rule and mask are graphic handles, and a negative one means that none is held. The
    // rule's name is written separately and says nothing about whether its graphic exists.
    flag(", \"capture\": ", t.capture >= 0);
    out += ", \"rule\": ";
    appendJsonString(out, toUtf8(t.ruleName));
    flag(", \"ruleShown\": ", t.ruleGraphic >= 0);
    flag(", \"mask\": ", t.maskGraphic >= 0);
    number(",\n    \"shake\": {\"type\": ", s.type);
    number(", \"amplitude\": ", s.amplitude);
    number(", \"count\": ", s.count);
    number(", \"initialCount\": ", s.initialCount);
    number(", \"x\": ", s.x);
    number(", \"y\": ", s.y);
    number(", \"jitterX\": ", s.jitterX);
    number(", \"jitterY\": ", s.jitterY);
    out += "}\n  },\n";
}

// The desktop services: text copy, screenshots, pad, developer mode.
void appendPlayerServices(std::string& out, const Engine& e) {
    const PlayerServicesState& ps = e.players;
    // Unlike the helpers of the same name elsewhere, this one takes a bare member name, adds the
    // leading comma itself and does no conversion, so the strings given to it must be UTF-8
    // already.
    auto text = [&out](const char* name, const std::string& utf8) {
        out += std::string(", \"") + name + "\": ";
        appendJsonString(out, utf8);
    };
    out += "  \"players\": {\"copyText\": " + std::to_string(ps.copyText) +
           ", \"integerScale\": " + std::to_string(ps.integerScale) +
           ", \"developer\": " + std::to_string(ps.developer) + ", \"copies\": " + std::to_string(ps.copies);
    text("copiedText", ps.copiedText);
    out += ", \"screenshots\": " + std::to_string(ps.screenshots);
    text("screenshot", ps.screenshot);
    text("screenshotError", ps.screenshotError);
    // The number of errors comes from the script error record, the number shown from the player
    // services. The two are counted apart, so a difference between them is visible in the dump.
    out += ", \"scriptErrors\": " + std::to_string(e.scriptErrors.count) +
           ", \"scriptErrorsShown\": " + std::to_string(ps.scriptErrorsShown);
    text("lastScriptError", ps.lastScriptError);
    out += ", \"reloads\": " + std::to_string(ps.reloads) + ", \"padButtons\": " + std::to_string(ps.padButtons) +
           "},\n";
}

// The characters of the message window from the first drawn item on (the
// ones fully shown when `shownOnly`), a line break between lines.
std::string windowText(const Engine& e, bool shownOnly) {
    const MessageWindowState& m = e.message;
    std::string text;
    // No line has been seen yet. The value below zero keeps a break from being put before the
    // first character.
    int line = -1;
    for (size_t i = m.firstDrawn; i < m.layout.items.size(); ++i) {
        const TextItem& item = m.layout.items[i];
        // Items of kind 1 and ruby never enter the text. With `shownOnly`, a character whose
        // countdown has not reached 0 is left out too, so the result holds just what has fully
        // appeared.
        if (item.kind == 1 || item.ruby || (shownOnly && item.countdown != 0)) continue;
        if (item.line > 0) {
            if (line > 0 && item.line != line) text += '\n';
            line = item.line;
        }
        // Codes above 0xFF are two-byte characters and are written high byte first, so 0x82A0
        // becomes the bytes 0x82 and 0xA0. The result is still in the game's encoding, and the
        // caller has to convert it.
        if (item.code > 0xFF) text += char(item.code >> 8);
        text += char(item.code & 0xFF);
    }
    return text;
}

// Gives the message in three forms that are useful to compare: "shown" is what has appeared so
// far, "laidOut" is all the layout holds from the first drawn item on, and "text" is the lines as
// stored, before any layout.
void appendMessageWindowState(std::string& out, const Engine& e) {
    const MessageWindowState& m = e.message;
    auto text = [&](const char* key, const std::string& sjis) {
        out += key;
        appendJsonString(out, toUtf8(sjis));
    };
    auto number = [&](const char* key, long v) { out += key + std::to_string(v); };
    std::string whole;
    for (size_t i = 0; i < m.lines.size(); ++i) whole += (i ? "\n" : "") + m.lines[i];
    // These totals run over all layout items, not from firstDrawn as windowText does. Once
    // firstDrawn has moved on, "characters" can therefore be greater than the length of "laidOut".
    // Typing is complete when "typed" equals "characters".
    size_t characters = 0, shown = 0;
    for (const TextItem& item : m.layout.items) {
        if (item.kind == 1 || item.ruby) continue;
        ++characters;
        if (item.countdown == 0) ++shown;
    }
    text("  \"messageWindow\": {\n    \"shown\": ", windowText(e, true));
    text(",\n    \"laidOut\": ", windowText(e, false));
    text(",\n    \"text\": ", whole);
    text(",\n    \"speaker\": ", m.name);
    number(", \"nameState\": ", m.nameState);
    number(",\n    \"typed\": ", long(shown));
    number(", \"characters\": ", long(characters));
    number(", \"items\": ", long(m.layout.items.size()));
    number(", \"commands\": ", long(m.layout.commands.size()));
    number(", \"displayState\": ", m.typing);
    number(", \"line\": ", m.layout.line);
    number(", \"column\": ", m.layout.column);
    out += std::string(", \"overflow\": ") + (m.layout.overflow ? "true" : "false");
    number(",\n    \"auto\": ", m.autoMode);
    number(", \"autoCountdown\": ", m.autoCountdown);
    number(", \"skip\": ", m.skip);
    number(", \"skipRule\": ", e.vars.g[setting::SkipRule]);
    number(", \"clickState\": ", e.game.clickState);
    number(",\n    \"windowType\": ", e.vars.s[sysval::MessageWindowType]);
    number(", \"visible\": ", e.vars.s[sysval::WindowSetting]);
    number(", \"fade\": ", m.fadeValue);
    number(", \"fadeFrames\": ", m.fadeFrames);
    number(", \"faceIndent\": ", m.faceIndent);
    const BacklogState& b = e.backlog;
    number(",\n    \"backlog\": ", long(b.texts.size()));
    out += ", \"backlogLast\": ";
    // The test is needed because back() on an empty vector is undefined. Only `texts` is tested,
    // so backgrounds, sprites and speakers must gain and lose their entries together with it.
    if (b.texts.empty()) {
        out += "null";
    } else {
        text("{\"text\": ", b.texts.back());
        text(", \"background\": ", b.backgrounds.back());
        text(", \"sprites\": ", b.sprites.back());
        text(", \"speaker\": ", b.speakers.back());
        out += "}";
    }
    out += "\n  },\n";
}

// The quick buttons (state and pop of each, -1 absent) and the backlog's
// views: which one is open ("none", "review", "list") with its position.
void appendWindowPartsState(std::string& out, const Engine& e) {
    const WindowPartsState& w = e.windowParts;
    out += "  \"windowParts\": {\"hovered\": " + std::to_string(w.hovered) + ", \"buttons\": [";
    // States and pops are two lists in the same button order, so entry i of each belongs to button
    // i.
    for (size_t i = 0; i < w.buttons.size(); ++i)
        out += (i ? ", " : "") + std::to_string(w.buttons[i].state);
    out += "], \"pops\": [";
    for (size_t i = 0; i < w.buttons.size(); ++i) out += (i ? ", " : "") + std::to_string(w.buttons[i].pop);
    out += "], \"secondSkip\": " + std::to_string(e.message.secondSkip) + ", \"panic\": ";
    out += e.game.overlay == OverlayPanic ? "true" : "false";
    out += "},\n";
    const BacklogState& b = e.backlog;
    const BacklogList& l = b.list;
    // The view is worked out from the overlay alone. The offsets, rows and thumb after it are
    // written in any case, so with "none" they show merely what the backlog state still holds.
    const char* view = e.game.overlay == OverlayWindowBacklog ? "review" : e.game.overlay == OverlayBacklog ? "list" : "none";
    out += "  \"backlogView\": {\"count\": " + std::to_string(b.texts.size()) + ", \"view\": \"" + view + "\"";
    out += ", \"reviewOffset\": " + std::to_string(b.reviewOffset) + ", \"rows\": " + std::to_string(l.rows.size());
    out += ", \"visible\": " + std::to_string(l.visible) + ", \"offset\": " + std::to_string(l.offset);
    out += ", \"thumb\": " + std::to_string(l.thumb) + ", \"hover\": " + std::to_string(l.hover);
    out += ", \"dragging\": ";
    out += l.dragging ? "true" : "false";
    out += ", \"rowVoices\": [";
    for (size_t i = 0; i < l.rowVoices.size(); ++i) {
        out += i ? ", " : "";
        appendJsonString(out, toUtf8(l.rowVoices[i]));
    }
    out += "]},\n";
}

// Saving and loading: the save folder, the latest save, the slot files
// there, the open screen and how the last save or load went.
void appendSaveState(std::string& out, const Engine& e) {
    const SaveScreenState& s = e.saveScreen;
    out += "  \"saves\": {\n    \"folder\": ";
    appendJsonString(out, e.folders.save.string());
    out += ",\n    \"latestSave\": " + std::to_string(s.latestSave);
    out += ",\n    \"slots\": [";
    bool first = true;
    // Slot files are numbered from 1 but `exists` is indexed from 0, so slot 1 is exists[0]. The
    // dump lists the slot numbers. It relies on the flags in the save screen state and does not
    // look into the folder.
    for (int n = 1; n <= kSlotFiles; ++n) {
        if (!s.exists[size_t(n - 1)]) continue;
        out += (first ? "" : ", ") + std::to_string(n);
        first = false;
    }
    out += "],\n    \"screen\": {\"open\": " + std::string(e.game.overlay == OverlaySaveLoad ? "true" : "false") +
           ", \"save\": " + std::to_string(s.isSaveScreen) + ", \"page\": " + std::to_string(s.page) +
           ", \"hover\": " + std::to_string(s.hover) + ", \"operation\": " + std::to_string(s.operation) +
           ", \"source\": " + std::to_string(s.source) + "}";
    out += ",\n    \"lastAction\": ";
    appendJsonString(out, s.lastAction);
    // There is no separate failure flag: "failed" is true exactly when lastError holds text. Code
    // that saves or loads has to leave lastError empty on success for this to be right.
    out += ",\n    \"failed\": " + std::string(s.lastError.empty() ? "false" : "true") + ",\n    \"why\": ";
    appendJsonString(out, s.lastError);
    out += ",\n    \"globalDataError\": ";
    appendJsonString(out, e.globalData.lastError);
    out += "\n  },\n";
}

// The configuration screen: open, page, hovered button and part, the slider
// held, the font chooser, the text speed in use, and the settings G the
// screen has changed since it opened (from -> to).
void appendConfigState(std::string& out, const Engine& e) {
    const ConfigScreenState& c = e.configScreen;
    const bool open = e.game.overlay == OverlayConfig;
    // The hovered button is written one lower than it is stored, so 0 becomes -1 and 1 becomes 0.
    // "fontList" packs three numbers: x, y and how many font names there are.
    out += "  \"configScreen\": {\"open\": " + std::string(open ? "true" : "false") +
           ", \"page\": " + std::to_string(c.page) + ", \"hovered\": " + std::to_string(c.hovered - 1) +
           ", \"part\": " + std::to_string(c.hoveredPart) + ", \"dragging\": " + std::to_string(c.dragging) +
           ", \"fontChooser\": " + std::string(c.fonts.open ? "true" : "false") +
           ", \"fontList\": [" + std::to_string(c.fonts.x) + ", " + std::to_string(c.fonts.y) + ", " +
           std::to_string(c.fonts.names.size()) + "], \"fontRebuilds\": " + std::to_string(c.fontRebuilds) +
           ", \"textSpeedInUse\": " + std::to_string(textSpeedInUse(e)) + ", \"fontFace\": ";
    appendJsonString(out, toUtf8(e.settings.fontFace));
    out += ", \"changed\": {";
    bool first = true;
    // `open` is part of the loop condition because the copy is compared only while the screen is
    // up; when it is closed, "changed" is empty. The index serves both containers, so cancelCopy
    // must not be longer than the G bank.
    for (size_t n = 0; open && n < c.cancelCopy.size(); ++n) {
        if (c.cancelCopy[n] == e.vars.g[n]) continue;
        // The first number is the copied value and the second the present one: G5 changed from 3
        // to 1 gives "G5": [3, 1]. A setting that was changed and put back is not listed.
        out += std::string(first ? "" : ", ") + "\"G" + std::to_string(n) + "\": [" + std::to_string(c.cancelCopy[n]) +
               ", " + std::to_string(e.vars.g[n]) + "]";
        first = false;
    }
    out += "}},\n";
}

// The manga symbols: per slot the name, state, frame, program position and
// the hold on the story.
void appendSymbolState(std::string& out, const Engine& e) {
    out += "  \"symbols\": {\n    \"symbolState\": " + std::to_string(e.game.symbolState) + ",\n    \"slots\": [";
    // All slots are written, including unused ones, so the index alone can decide the comma.
    for (size_t i = 0; i < e.symbols.slots.size(); ++i) {
        const SymbolSlot& s = e.symbols.slots[i];
        out += i ? ",\n      " : "\n      ";
        out += "{\"slot\": " + std::to_string(i) + ", \"name\": ";
        appendJsonString(out, toUtf8(s.currentName));
        out += ", \"base\": ";
        appendJsonString(out, toUtf8(s.baseName));
        out += ", \"state\": " + std::to_string(s.state) + ", \"frame\": " + std::to_string(s.frame) +
               ", \"frames\": " + std::to_string(s.frameCount) + ", \"pc\": " + std::to_string(s.pc) +
               ", \"x\": " + std::to_string(s.x) + ", \"y\": " + std::to_string(s.y) +
               ", \"alpha\": " + std::to_string(s.alpha) + ", \"pass\": " + std::to_string(s.pass) + "}";
    }
    out += "\n    ]\n  },\n";
}

// The staff roll: its lines on the screen, oldest first, and the backgrounds.
void appendStaffRollState(std::string& out, const Engine& e) {
    const StaffRollState& r = e.roll;
    out += "  \"staffRoll\": {\"ready\": " + std::to_string(e.shell.rollRunsScript) +
           ", \"fast\": " + std::to_string(r.fast) + ", \"ending\": " + std::to_string(r.ending) +
           ", \"paused\": " + std::to_string(r.paused) + ", \"lines\": [";
    bool first = true;
    const size_t n = r.lines.size();
    // The lines form a ring in which `current` is the newest, so reading starts one after it and
    // ends on it. With four lines and current 2, the order is 3, 0, 1, 2. An empty ring never
    // enters the loop, which also keeps the remainder from dividing by zero.
    for (size_t k = 1; k <= n; ++k) {
        const RollLine& l = r.lines[(size_t(r.current) + k) % n];
        if (l.text.empty()) continue;
        out += first ? "" : ", ";
        first = false;
        out += "{\"text\": ";
        appendJsonString(out, toUtf8(l.text));
        out += ", \"x\": " + std::to_string(l.x) + ", \"y\": " + std::to_string(l.y) +
               ", \"alpha\": " + std::to_string(l.alpha) + "}";
    }
    out += "], \"backgrounds\": [";
    for (size_t i = 0; i < r.backgrounds.size(); ++i) {
        out += i ? ", " : "";
        out += "{\"name\": ";
        appendJsonString(out, toUtf8(r.backgrounds[i].name));
        out += ", \"alpha\": " + std::to_string(r.backgrounds[i].alpha) + "}";
    }
    out += "], \"current\": " + std::to_string(r.currentBackground) + "},\n";
}

// The system shell: the open pop-up or dialog and what is hovered, the
// screen mode with its graph and offsets, and the menu-bar entries.
void appendScreenState(std::string& out, const Engine& e) {
    const SystemShellState& s = e.system;
    // Each number ends with a comma and a space, so this helper cannot write the last member of an
    // object. The last one, the menu bar, is put together by hand.
    auto num = [&](const char* key, long v) { out += std::string("\"") + key + "\": " + std::to_string(v) + ", "; };
    auto flag = [](bool b) { return b ? "true" : "false"; };
    out += "  \"screens\": {";
    num("popup", s.popup.kind);
    num("popupHovered", s.popup.hovered);
    out += "\"popupEnabled\": [";
    const bool side = s.popup.kind == PopupSide;
    // The side pop-up has a fixed number of buttons, the others their item count. A negative count
    // is raised to 0 before the cast, since -1 as size_t would be a huge number.
    const size_t count = side ? size_t(kSideButtons) : size_t(std::max(s.popup.itemCount, 0));
    // kSideFlags is a second upper limit for either kind of pop-up, so an item count above it does
    // not lead to more flags being read.
    for (size_t i = 0; i < count && i < size_t(kSideFlags); ++i)
        out += std::string(i ? ", " : "") + flag(side ? s.popup.sideEnabled[i] : s.popup.enabled[i]);
    out += "], ";
    num("dialog", s.confirm.code);
    num("dialogHovered", s.confirm.hovered);
    num("dialogAnimation", s.confirm.animation);
    out += "\"dialogText\": ";
    // The dialog text carries its own code page, which has to be passed on; the names and the
    // typed text use the conversion's default.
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
    // A graph width or height of 0 means that none is set, and the shell's screen size is written
    // in its place. Each is tested by itself.
    out += "\"graph\": [" + std::to_string(s.screen.graphWidth ? s.screen.graphWidth : e.shell.screenWidth) + ", " +
           std::to_string(s.screen.graphHeight ? s.screen.graphHeight : e.shell.screenHeight) + "], ";
    out += "\"offsets\": [" + std::to_string(e.shell.drawOffsetX) + ", " + std::to_string(e.shell.drawOffsetY) + "], ";
    num("letterbox", s.screen.letterbox);
    num("menuContext", s.menuContext);
    out += std::string("\"quickSaveBlocked\": ") + flag(s.quickSaveBlocked) + ",\n    \"menuBar\": [";
    const auto& items = e.platform.menuBar().items();
    // These are the entries that the top-level "menu" lists by label only; here the enabled state
    // is added. The labels are UTF-8 already and are not converted.
    for (size_t i = 0; i < items.size(); ++i) {
        out += i ? ", {\"label\": " : "{\"label\": ";
        appendJsonString(out, items[i].utf8);
        out += std::string(", \"enabled\": ") + flag(items[i].enabled) + "}";
    }
    out += "]\n  },\n";
}

// The extras viewer: page, kind, set, hovered entry, the picture view.
void appendViewerState(std::string& out, const Engine& e) {
    const ViewerState& v = e.viewer;
    // The picture view and the character page are written as nested objects even when "open" is 0,
    // so a reader should look at the open values before trusting the rest.
    out += "  \"viewer\": {\"open\": " + std::to_string(v.open) + ", \"page\": " + std::to_string(v.page) +
           ", \"kind\": " + std::to_string(v.kind) + ", \"set\": " + std::to_string(v.set) +
           ", \"hovered\": " + std::to_string(v.hovered) + ", \"seen\": " + std::to_string(v.pageSeen) +
           ", \"total\": " + std::to_string(v.pageTotal) + ", \"track\": " + std::to_string(v.track) +
           ", \"hidden\": " + std::to_string(v.hidden) + ", \"galleryPictures\": " +
           std::to_string(v.gallery.names.size()) + ", \"caption\": ";
    appendJsonString(out, toUtf8(v.captionText));
    out += ", \"cgView\": {\"open\": " + std::to_string(v.cg.open) +
           ", \"entry\": " + std::to_string(v.cg.entry) + ", \"field\": " + std::to_string(v.cg.field) +
           ", \"picture\": ";
    appendJsonString(out, toUtf8(v.cg.name));
    out += ", \"pan\": " + std::to_string(v.cg.pan) + ", \"scale\": " + std::to_string(v.cg.scale) + "}";
    // The character page's places (0 alone, or 1-3 left, centre, right).
    out += ", \"characters\": {\"selected\": " + std::to_string(v.chars.selected) + ", \"places\": [";
    for (size_t k = 0; k < v.chars.places.size(); ++k) {
        const CharPlace& p = v.chars.places[k];
        out += k ? ", " : "";
        out += "{\"character\": " + std::to_string(p.character) + ", \"body\": " + std::to_string(p.body) +
               ", \"face\": " + std::to_string(p.face) + "}";
    }
    out += "], \"rows\": [";
    for (size_t k = 0; k < v.chars.rows.size(); ++k) {
        out += k ? ", " : "";
        appendJsonString(out, toUtf8(v.chars.rows[k]));
    }
    out += "], \"speaker\": ";
    appendJsonString(out, toUtf8(v.chars.message.speaker));
    out += ", \"lines\": [";
    for (size_t k = 0; k < v.chars.message.lines.size(); ++k) {
        out += k ? ", " : "";
        appendJsonString(out, toUtf8(v.chars.message.lines[k]));
    }
    out += "], \"fade\": " + std::to_string(v.chars.fade) + ", \"messageWindow\": " +
           std::to_string(v.chars.messageOn) + ", \"scroll\": " + std::to_string(v.chars.scrollOffset) +
           ", \"scrollState\": " + std::to_string(v.chars.scrollState) + "}},\n";
}

} // namespace

// The sound channels: music, voice, effect, loops with levels, the stream.
void appendSoundState(std::string& out, const Engine& e) {
    // Like stateDumpJson, this function stands outside the unnamed namespace and can therefore be
    // called from other source files.
    const SoundState& s = e.sound;
    auto text = [&](const char* key, const std::string& value) {
        out += key;
        appendJsonString(out, toUtf8(value));
    };
    out += "  \"sound\": {\"ready\": " + std::to_string(s.ready) + ", \"soundOn\": " + std::to_string(s.soundOn) +
           ", \"musicNumber\": " + std::to_string(s.musicNumber) + ", \"musicRequest\": " +
           std::to_string(s.musicRequest) + ", \"musicFadeLeft\": " + std::to_string(s.musicFadeLeft) +
           ", \"streamState\": " + std::to_string(s.streamState) + ", \"streamFade\": " + std::to_string(s.wady.fade);
    // The voice and the effect while they play.
    const SoundMixer& m = e.platform.mixer();
    // The mixer is asked whether the handle is still playing. If not, the name is written as an
    // empty string, even though voiceName or effectName may still hold the last one.
    text(", \"voice\": ", m.playing(s.voiceHandle) ? s.voiceName : std::string());
    text(", \"effect\": ", m.playing(s.effectHandle) ? s.effectName : std::string());
    text(", \"currentLoop\": ", s.currentLoopName);
    out += ", \"crossSide\": " + std::to_string(s.crossSide);
    text(", \"backgroundVoice\": ", s.currentBgVoice);
    out += ",\n    \"loops\": [";
    bool first = true;
    for (size_t c = 0; c < s.loopHandle.size(); ++c) {
        // A negative handle marks a free channel. The others are listed with their channel number,
        // because the place in the list no longer tells it once channels have been skipped.
        if (s.loopHandle[c] < 0) continue;
        out += first ? "" : ", ";
        first = false;
        out += "{\"channel\": " + std::to_string(c);
        text(", \"name\": ", s.loopName[c]);
        out += ", \"level\": " + std::to_string(s.loopLevel[c]) + ", \"step\": " + std::to_string(s.loopStep[c]) + "}";
    }
    out += "],\n    \"multi\": [";
    first = true;
    for (size_t i = 0; i < s.multiHandle.size(); ++i) {
        if (s.multiHandle[i] < 0) continue;
        out += first ? "" : ", ";
        first = false;
        out += "{\"slot\": " + std::to_string(i);
        text(", \"name\": ", s.multiName[i]);
        out += "}";
    }
    int system = 0;
    // Each comparison adds 1 for a handle that is not negative, so handles 4, -1, 7, -1 count as
    // 2. The mixer is not asked here, so this counts the handles held and not the sounds that can
    // be heard.
    for (int h : s.systemRing) system += h >= 0;
    out += "], \"systemSounds\": " + std::to_string(system) + ", \"systemNext\": " + std::to_string(s.systemNext);
    // The full-screen animation of ANIM: numbered frames or a movie.
    const FullScreenAnimation& a = e.animation;
    out += ",\n    \"animation\": {\"running\": " + std::to_string(a.sequenceRunning);
    text(", \"sequence\": ", a.sequence.name);
    out += ", \"frame\": " + std::to_string(a.frameNumber) + "}";
    text(",\n    \"movie\": {\"name\": ", a.movieName);
    out += ", \"open\": " + std::to_string(a.movie != nullptr) + ", \"running\": " + std::to_string(a.movieRunning) +
           ", \"finished\": " + std::to_string(a.movieFinished) + "}},\n";
}

// Returns the complete document, ending in a line break. The simple members come first so that
// mode, overlay and wait kind can be read without searching through the sections.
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
    // The cast is written out because a scoped enumeration does not turn into a number by itself.
    field(out, "pacingMode", static_cast<long>(e.shell.pacingMode));
    field(out, "lagFrames", e.shell.lagFrames);
    // field() can write only whole numbers, so members that should be true or false in the JSON
    // are put together by hand, each with its own comma.
    out += std::string("  \"waitingForPlayer\": ") + (waitingForPlayer(e) ? "true" : "false") + ",\n";
    // Frames drawn from the frame journal, and frames kept as they were.
    out += std::string("  \"frameJournal\": {\"on\": ") + (e.graphics.frameJournal() ? "true" : "false") +
           ", \"drawn\": " + std::to_string(e.graphics.journalFramesDrawn()) +
           ", \"kept\": " + std::to_string(e.graphics.journalFramesKept()) + "},\n";
    field(out, "mouseX", e.shell.mouseX);
    field(out, "mouseY", e.shell.mouseY);
    field(out, "quitRequested", e.shell.quitRequested);
    field(out, "skip", e.message.skip);
    // The value goes to std::to_string in its own type; through field() it would first become a
    // long and lose any fraction.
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
    appendChoiceState(out, e);
    appendTransitionState(out, e);
    appendPlayerServices(out, e);
    appendMessageWindowState(out, e);
    appendWindowPartsState(out, e);
    appendSaveState(out, e);
    appendConfigState(out, e);
    appendSymbolState(out, e);
    appendStaffRollState(out, e);
    appendSoundState(out, e);
    appendScreenState(out, e);
    appendBattleState(out, e);
    appendSceneTreeState(out, e);
    appendViewerState(out, e);

    // The banks are gathered in a string of their own because numbers() and bits() decide on the
    // comma by whether it is empty, which would not work on `out`.
    const VariableBanks& v = e.vars;
    std::string vars;
    numbers(vars, bankLetter(varaddr::V), v.v);
    numbers(vars, bankLetter(varaddr::B), v.b);
    bits(vars, bankLetter(varaddr::F), v.f);
    bits(vars, bankLetter(varaddr::E), v.e);
    // D and R lie one behind the other in the same container. Both sizes are given, since a count
    // of 0 would let D run on through R. R starts varaddr::R - varaddr::D elements in, and its
    // keys begin again at 0.
    numbers(vars, bankLetter(varaddr::D), v.dr, 0, bankOfAddress(varaddr::D)->size);
    numbers(vars, bankLetter(varaddr::R), v.dr, varaddr::R - varaddr::D, bankOfAddress(varaddr::R)->size);
    numbers(vars, bankLetter(varaddr::S), v.s);
    numbers(vars, bankLetter(varaddr::L), v.l);
    numbers(vars, bankLetter(varaddr::G), v.g);
    // With every bank at zero the object closes on the same line as an empty one. No comma
    // follows, as this is the last member.
    out += "  \"vars\": {" + vars + (vars.empty() ? "}\n" : "\n  }\n");
    out += "}\n";
    return out;
}

// The whole text is built before the file is touched. On failure the result is false and `error`,
// if given, receives the reason; on success `error` is left as it was, so callers should go by the
// result and not by the string.
bool writeStateDump(const Engine& engine, const std::string& path, std::string* error) {
    std::string why;
    if (writeFileAtomically(path, stateDumpJson(engine), &why)) return true;
    if (error) *error = "cannot write the state dump " + why;
    return false;
}

} // namespace qarn
