/*
 * Turns an input script into events, one line at a time: a frame word, an action and its argument.
 * Lines with a frame number feed one list that is sorted by frame at the end, while "next" lines
 * are kept apart in script order, each holding its own events. The name lookups answer with a
 * value no valid name has, which the parser turns into an error. The first bad line ends the parse
 * and discards what was read.
 */
#include "platform/scripted_input.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <sstream>

#include "platform/plain_text.h"
#include "platform/platform.h"

namespace qarn {
namespace {

// The bounds fit an int, so the narrowing in parseWholeNumber cannot change the value.
bool parseInt(const std::string& s, int& out) { return parseWholeNumber(s, 10, -1000000000L, 1000000000L, out); }

struct NamedValue {
    const char* name;
    int value;
};

// The value of a name in a table, or `missing`.
template <size_t N>
int valueNamed(const NamedValue (&table)[N], const std::string& name, int missing) {
    for (const NamedValue& n : table)
        if (name == n.name) return n.value;
    return missing;
}

// The same bits as Platform::mouseButtons; 0 marks an unknown name.
int buttonBits(const std::string& s) {
    if (s == "left") return 1;
    if (s == "right") return 2;
    if (s == "middle") return 4;
    return 0;
}

} // namespace

int keyCodeFromName(const std::string& name) {
    static const NamedValue named[] = {{"esc", key::Escape},     {"backspace", key::Backspace}, {"enter", key::Enter},
                                       {"space", key::Space},    {"ctrl", key::LeftCtrl},       {"shift", key::LeftShift},
                                       {"up", key::Up},          {"down", key::Down},           {"pageup", key::PageUp},
                                       {"pagedown", key::PageDown}};
    if (int code = valueNamed(named, name, -1); code >= 0) return code;
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
        // Key codes follow the keyboard's rows, not the alphabet (A is 30, B is 48), so a letter
        // needs a table instead of an offset.
        static const int letters[26] = {key::A, key::B, key::C, key::D, key::E, key::F, key::G,
                                        key::H, key::I, key::J, key::K, key::L, key::M, key::N,
                                        key::O, key::P, key::Q, key::R, key::S, key::T, key::U,
                                        key::V, key::W, key::X, key::Y, key::Z};
        return letters[name[0] - 'a'];
    }
    // f1-f12
    int fn = 0;
    // parseInt alone would also take "f05" and "f+5", hence the look at the character after the f.
    // The codes run on from F1 to F10 (59 to 68) but F11 starts again at 87, so f12 gives 87 + 12
    // - 11 = 88.
    if (name.size() >= 2 && name[0] == 'f' && parseInt(name.substr(1), fn) && fn >= 1 && fn <= 12 &&
        name[1] != '0' && name[1] != '+' && name[1] != '-')
        return fn <= 10 ? key::F1 + fn - 1 : key::F11 + fn - 11;
    int code;
    // A plain number is a raw key code, not the digit key: "28" means Enter.
    if (parseInt(name, code) && code >= 0 && code < 256) return code;
    return -1;
}

int padButtonFromName(const std::string& name) {
    static const NamedValue buttons[] = {{"a", pad::A},       {"b", pad::B},         {"x", pad::X},
                                         {"y", pad::Y},       {"back", pad::Back},   {"start", pad::Start},
                                         {"lb", pad::LeftShoulder}, {"rb", pad::RightShoulder}, {"up", pad::Up},
                                         {"down", pad::Down}, {"left", pad::Left},   {"right", pad::Right}};
    // 0 can stand for "unknown" because each button is a nonzero bit.
    return valueNamed(buttons, name, 0);
}

ScriptedInput parseScriptedInput(const std::string& text) {
    ScriptedInput out;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    // The last frame of the previous line when it was numbered, or -1 when
    // it was a "next" line.
    long previousEnd = -1;
    // Both lists are emptied so that a caller never gets half a script together with an error.
    auto fail = [&](const std::string& why) {
        out.events.clear();
        out.waited.clear();
        out.error = "line " + std::to_string(lineNo) + ": " + why;
        return out;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        // A # cuts the line wherever it stands, even inside the argument of a text or drop action.
        size_t hash = raw.find('#');
        std::string line(trimBlanks(hash == std::string::npos ? raw : raw.substr(0, hash)));
        if (line.empty()) continue;
        std::istringstream words(line);
        std::string frameText, action;
        words >> frameText >> action;
        std::string rest;
        // The remainder is taken whole, not word by word, so spaces inside an argument survive.
        std::getline(words, rest);
        rest = std::string(trimBlanks(rest));
        InputEvent ev;
        const bool waited = frameText == "next" || frameText.starts_with("next+");
        if (waited) {
            // For a "next+N" line the frame field holds the delay N instead of a frame number.
            // "next+" with nothing after it leaves an empty string, which fails to parse.
            if (frameText.size() > 4 && !parseWholeNumber(frameText.substr(5), 10, 0, 1000000000L, ev.frame))
                return fail("bad delay in '" + frameText + "'");
        } else if (!parseWholeNumber(frameText, 10, 0, LONG_MAX, ev.frame)) {
            return fail("bad frame number '" + frameText + "'");
        }
        if (action.empty()) return fail("missing action");
        // Marks where this line's events begin, so that a "next" line can lift its own back out
        // below.
        const size_t before = out.events.size();
        std::istringstream args(rest);
        std::string x, y, extra;
        if (action == "move") {
            args >> x >> y >> extra;
            // Missing words stay empty and fail in parseInt; a third word lands in extra.
            if (!parseInt(x, ev.a) || !parseInt(y, ev.b) || !extra.empty()) return fail("move takes X Y");
            ev.kind = InputEvent::Move;
        } else if (action == "down" || action == "up" || action == "click") {
            ev.a = buttonBits(rest);
            if (!ev.a) return fail("unknown button '" + rest + "'");
            ev.kind = action == "up" ? InputEvent::Up : InputEvent::Down;
            // A click is a press and a release one frame later: "10 click left" gives Down at 10
            // and Up at 11. The press is stored here, the release by the shared push_back after
            // the chain.
            if (action == "click") {
                out.events.push_back(ev);
                ev.kind = InputEvent::Up;
                ev.frame += 1;
            }
        } else if (action == "wheel") {
            if (!parseInt(rest, ev.a)) return fail("wheel takes N");
            ev.kind = InputEvent::Wheel;
        } else if (action == "keydown" || action == "keyup" || action == "key") {
            ev.a = keyCodeFromName(rest);
            if (ev.a < 0) return fail("unknown key '" + rest + "'");
            ev.kind = action == "keyup" ? InputEvent::KeyUp : InputEvent::KeyDown;
            if (action == "key") {
                out.events.push_back(ev);
                ev.kind = InputEvent::KeyUp;
                ev.frame += 1;
            }
        } else if (action == "drop" || action == "menu" || action == "text" || action == "shot") {
            if (rest.empty()) return fail(action + " needs an argument");
            ev.text = rest;
            ev.kind = action == "drop"   ? InputEvent::Drop
                      : action == "menu" ? InputEvent::Menu
                      : action == "text" ? InputEvent::Text
                                         : InputEvent::Shot;
        } else if (action == "pad") {
            std::string button, state;
            args >> button >> state >> extra;
            ev.a = padButtonFromName(button);
            if (!ev.a) return fail("unknown pad button '" + button + "'");
            if ((state != "down" && state != "up") || !extra.empty()) return fail("pad takes BUTTON down|up");
            ev.kind = state == "down" ? InputEvent::PadDown : InputEvent::PadUp;
        } else if (action == "focus") {
            if (rest != "on" && rest != "off") return fail("focus takes on or off");
            ev.kind = InputEvent::Focus;
            ev.a = rest == "on";
        } else if (action == "scale") {
            char* end = nullptr;
            ev.factor = std::strtod(rest.c_str(), &end);
            // An empty argument needs its own test, since strtod then stops at the terminator as
            // if all was read. Writing the range as a negated "inside" test also refuses NaN, for
            // which both comparisons are false.
            if (rest.empty() || *end != '\0' || !(ev.factor > 0.05 && ev.factor < 20))
                return fail("scale takes a factor");
            ev.kind = InputEvent::Scale;
        } else {
            return fail("unknown action '" + action + "'");
        }
        out.events.push_back(ev);
        // After "100 click left", the line "next+5 key enter" gets notBefore 101, the frame of the
        // release, and events at 5 and 6. They are copied before the resize drops them from the
        // numbered list.
        if (waited) {
            WaitedLine w;
            w.line = lineNo;
            w.notBefore = previousEnd;
            w.text = line;
            w.events.assign(out.events.begin() + long(before), out.events.end());
            out.events.resize(before);
            out.waited.push_back(std::move(w));
            previousEnd = -1;
        } else {
            previousEnd = ev.frame;
        }
    }
    // Lines may come in any frame order, and a click's release can fall after events of later
    // lines. The sort must be stable so that events of one frame keep their script order, such as
    // a move before the press that relies on it.
    std::stable_sort(out.events.begin(), out.events.end(),
                     [](const InputEvent& l, const InputEvent& r) { return l.frame < r.frame; });
    return out;
}

} // namespace qarn
