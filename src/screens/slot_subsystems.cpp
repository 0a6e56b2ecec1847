#include "screens/slot_subsystems.h"

#include "engine.h"
#include "presentation/backlog.h"
#include "presentation/manga_symbols.h"
#include "presentation/message_window.h"
#include "presentation/transitions.h"
#include "script/setting_values.h"
#include "script/system_values.h"
#include "sound/sound_channels.h"

namespace qarn {

// ---- Message window ----
// Today the engine keeps the speaker, the voice and the text of the current
// message in the interpreter record; the name plate, the window's lines
// (beyond the one message) and the window picture are the message window's
// and are written empty until it keeps them.
void saveMessageWindowFields(const Engine& e, SlotText& t) {
    const InterpreterState& in = e.interp;
    t.namePlate = in.currentSpeaker;
    t.windowLines = in.currentMessage;
    t.windowPicture.clear();
    t.speaker = in.currentSpeaker;
    t.voice = in.currentVoice;
    for (int i = 0; i < kSavedSpeakerNames; ++i) t.speakerNames[size_t(i)] = in.speakerNames[size_t(4 + i)];
    t.face = e.layers.face.name;
}

void restoreMessageWindowFields(Engine& e, const SlotText& t) {
    InterpreterState& in = e.interp;
    for (int i = 0; i < kSavedSpeakerNames; ++i) in.speakerNames[size_t(4 + i)] = t.speakerNames[size_t(i)];
    in.currentSpeaker = t.speaker;
    in.currentVoice = t.voice;
    in.currentMessage = t.windowLines;
    // The lines again in the text colour, then the name plate.
    const VariableBanks& v = e.vars;
    const int32_t colour =
        v.g[setting::ReadColour] != 0 ? v.s[sysval::ReadTextColour] : v.s[sysval::TextColours];
    size_t from = 0;
    const std::string& lines = t.windowLines;
    while (from < lines.size()) {
        size_t end = lines.find('\n', from);
        if (end == std::string::npos) end = lines.size();
        showMessageText(e, lines.substr(from, end - from), colour);
        from = end + 1;
    }
    if (!t.namePlate.empty()) showSpeakerName(e, t.namePlate, colour);
}

// ---- Sound ----
// The sound record keeps no voice, loop or background-voice names yet:
// written empty.
void saveSoundFields(const Engine&, SlotText& t) {
    t.lastVoice.clear();
    t.loops = joinLoopNames({});
    t.backgroundVoice.clear();
}

void restoreBackgroundVoice(Engine& e, const SlotText& t) {
    if (!t.backgroundVoice.empty()) playBackgroundVoice(e, t.backgroundVoice);
}

void restoreMusicAndLoops(Engine& e, const SlotText& t) {
    stopMusic(e);
    playMusic(e, e.vars.s[size_t(slotval::Music)]);
    stopLoops(e);
    const auto names = splitLoopNames(t.loops);
    for (int c = 0; c < kSlotLoopChannels; ++c)
        if (!names[size_t(c)].empty()) playLoopEffect(e, names[size_t(c)], c);
}

// ---- Backlog ----
// The backlog keeps no entries yet: none are written; a load empties it.
void saveBacklogFields(const Engine&, SlotText& t) { t.backlog.clear(); }
void restoreBacklogFields(Engine& e, const SlotText&) { resetBacklog(e); }

// ---- Transitions ----
// The mask picture's name is not kept yet: written empty.
void saveTransitionFields(const Engine&, SlotText& t) { t.mask.clear(); }
void restoreTransitionFields(Engine& e, const SlotText& t) {
    if (!t.mask.empty()) loadTransitionMask(e, t.mask);
}

// ---- Manga symbols ----
// The symbol slots keep no names yet: written empty; a load clears them and
// shows the saved ones again (the previous name first when it differs).
void saveSymbolFields(const Engine&, SlotText& t) {
    for (auto& s : t.symbols) s.clear();
    for (auto& s : t.previousSymbols) s.clear();
}

void restoreSymbolFields(Engine& e, const SlotText& t) {
    clearAllSymbols(e);
    for (int i = 0; i < kSlotSymbols; ++i) {
        const std::string& name = t.symbols[size_t(i)];
        const std::string& previous = t.previousSymbols[size_t(i)];
        if (name.empty()) continue;
        if (!previous.empty() && previous != name) runSymbolCommand(e, previous, i);
        runSymbolCommand(e, name, i);
    }
}

std::string joinLoopNames(const std::array<std::string, kSlotLoopChannels>& names) {
    std::string out;
    for (const std::string& n : names) out += n + ".";
    return out;
}

std::array<std::string, kSlotLoopChannels> splitLoopNames(const std::string& joined) {
    std::array<std::string, kSlotLoopChannels> names;
    if (joined.find('.') == std::string::npos) {
        names[0] = joined;
        return names;
    }
    size_t from = 0;
    for (int c = 0; c < kSlotLoopChannels && from < joined.size(); ++c) {
        size_t dot = joined.find('.', from);
        if (dot == std::string::npos) dot = joined.size();
        names[size_t(c)] = joined.substr(from, dot - from);
        from = dot + 1;
    }
    return names;
}

} // namespace qarn
