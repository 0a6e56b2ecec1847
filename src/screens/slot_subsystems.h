// What a slot file holds of the message window, sound, the backlog,
// transitions and manga symbols: one writer and one reader per subsystem,
// each filling or applying its own fields of the text block (SlotText) and
// nothing else. The sound channels keep no names yet: their fields are
// written empty and their readers go through the sound hooks.
#pragma once

#include "screens/save_files.h"

namespace qarn {

struct Engine;

// The message window: the name plate, the window's lines, the window
// picture, the speaker and voice of the current message, speaker-name
// entries 4-9, and the face picture's name.
void saveMessageWindowFields(const Engine& e, SlotText& t);
// Applied after the interpreter was restored (the text colour is read from
// the restored banks).
void restoreMessageWindowFields(Engine& e, const SlotText& t);

// Sound: the voice played last, the loop-effect names of the 8 channels,
// the background voice. The music number travels in S808.
void saveSoundFields(const Engine& e, SlotText& t);
void restoreBackgroundVoice(Engine& e, const SlotText& t);
void restoreMusicAndLoops(Engine& e, const SlotText& t);

// The backlog entries, newest first.
void saveBacklogFields(const Engine& e, SlotText& t);
void restoreBacklogFields(Engine& e, const SlotText& t);

// The transition mask picture.
void saveTransitionFields(const Engine& e, SlotText& t);
void restoreTransitionFields(Engine& e, const SlotText& t);

// The 5 manga-symbol names and their previous names.
void saveSymbolFields(const Engine& e, SlotText& t);
void restoreSymbolFields(Engine& e, const SlotText& t);

// The loop names as the text block joins them ("." after each), and back
// (a list without any "." is one name for channel 0).
std::string joinLoopNames(const std::array<std::string, kSlotLoopChannels>& names);
std::array<std::string, kSlotLoopChannels> splitLoopNames(const std::string& joined);

} // namespace qarn
