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
// The name plate shows the window's name while it is not hidden; the lines
// are the message's lines so far; the speaker and the voices are those the
// next backlog entry takes; the window picture is that of the custom type.
void saveMessageWindowFields(const Engine& e, SlotText& t) {
    const InterpreterState& in = e.interp;
    const MessageWindowState& m = e.message;
    t.namePlate = m.nameState != NameHidden ? m.name : std::string();
    t.windowLines.clear();
    for (size_t i = 0; i < m.lines.size(); ++i) t.windowLines += (i ? "\n" : "") + m.lines[i];
    t.windowPicture = m.customPicture;
    t.speaker = m.speaker;
    t.voice = m.voices;
    for (int i = 0; i < kSavedSpeakerNames; ++i) t.speakerNames[size_t(i)] = in.speakerNames[size_t(4 + i)];
    t.face = e.layers.face.name;
}

void restoreMessageWindowFields(Engine& e, const SlotText& t) {
    InterpreterState& in = e.interp;
    MessageWindowState& m = e.message;
    for (int i = 0; i < kSavedSpeakerNames; ++i) in.speakerNames[size_t(4 + i)] = t.speakerNames[size_t(i)];
    // The lines split at "\n" (a remainder after the last one is a line too),
    // drawn again at once in the text colour, then the name plate.
    std::vector<std::string> lines;
    for (size_t from = 0; from < t.windowLines.size();) {
        size_t end = t.windowLines.find('\n', from);
        if (end == std::string::npos) end = t.windowLines.size();
        lines.push_back(t.windowLines.substr(from, end - from));
        from = end + 1;
    }
    const VariableBanks& v = e.vars;
    const int32_t colour =
        v.g[setting::ReadColour] != 0 ? v.s[sysval::ReadTextColour] : v.s[sysval::TextColours];
    m.customPicture = t.windowPicture;
    if (!lines.empty()) layoutLinesAtOnce(e, lines, uint32_t(colour));
    m.lines = lines;
    if (!t.namePlate.empty()) showSpeakerName(e, t.namePlate, colour);
    m.speaker = t.speaker;
    m.voices = t.voice;
    in.currentSpeaker = t.speaker;
    in.currentVoice = t.voice;
    in.currentMessage = lines.empty() ? std::string() : lines.back();
}

// ---- Sound ----
// The last voice, the names of the eight loop channels and the background
// voice; the music number is S808, which the sound channels keep current.
void saveSoundFields(const Engine& e, SlotText& t) {
    const SoundState& s = e.sound;
    t.lastVoice = s.voiceName;
    std::array<std::string, kSlotLoopChannels> loops;
    for (size_t c = 0; c < loops.size() && c < s.loopName.size(); ++c) loops[c] = s.loopName[c];
    t.loops = joinLoopNames(loops);
    t.backgroundVoice = s.currentBgVoice;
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
// Written newest first; read back in front of one another, so that memory
// holds them oldest first again.
void saveBacklogFields(const Engine& e, SlotText& t) {
    const BacklogState& b = e.backlog;
    t.backlog.clear();
    for (size_t i = b.texts.size(); i-- > 0;)
        t.backlog.push_back({b.sprites[i], b.backgrounds[i], b.speakers[i], b.texts[i]});
}

void restoreBacklogFields(Engine& e, const SlotText& t) {
    resetBacklog(e);
    BacklogState& b = e.backlog;
    for (auto it = t.backlog.rbegin(); it != t.backlog.rend(); ++it)
        appendBacklogEntry(b, it->text, it->background, it->sprites, it->speakerVoice);
}

// ---- Transitions ----
// The rule picture of MASK and MFADE, loaded again by name.
void saveTransitionFields(const Engine& e, SlotText& t) { t.mask = e.transition.ruleName; }
void restoreTransitionFields(Engine& e, const SlotText& t) {
    if (!t.mask.empty()) loadTransitionMask(e, t.mask);
}

// ---- Manga symbols ----
// Each slot's current and previous (base) names; a load resets the slots
// and runs them again to their hold points.
void saveSymbolFields(const Engine& e, SlotText& t) {
    for (int i = 0; i < kSlotSymbols; ++i) {
        t.symbols[size_t(i)] = e.symbols.slots[size_t(i)].currentName;
        t.previousSymbols[size_t(i)] = e.symbols.slots[size_t(i)].baseName;
    }
}

static_assert(kSlotSymbols == kSymbolSlots, "a slot file keeps every symbol slot");

void restoreSymbolFields(Engine& e, const SlotText& t) { restoreSavedSymbols(e, t.symbols, t.previousSymbols); }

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
