// The text copy for dictionary tools: readers who learn Japanese with
// clipboard-reading dictionaries get every finished message on the
// clipboard, UTF-8, the speaker's name on the first line.
#pragma once

#include <string>

namespace qarn {

struct Engine;

// The clipboard form of a message: the speaker's name (when there is one)
// on its own line, then the text. Both are Shift-JIS; bytes that are not
// Shift-JIS become U+FFFD, and control characters other than line breaks
// and tabs are dropped, so the result is always clean UTF-8.
std::string clipboardText(const std::string& speakerSjis, const std::string& textSjis);

// Called by the message window when a message has finished: copies it when
// the text-copy setting is on. Returns whether it was copied.
bool copyFinishedMessage(Engine& engine, const std::string& speakerSjis, const std::string& textSjis);

// Ctrl+C: copies the message being shown, whatever the setting.
bool copyCurrentMessage(Engine& engine);

} // namespace qarn
