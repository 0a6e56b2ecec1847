/*
 * Turns a Shift-JIS speaker and message into one UTF-8 string for the platform clipboard, through
 * a shared helper that refuses empty text and updates the last text and the count in e.players
 * only once the clipboard has taken it.
 */
#include "shell/text_hook.h"

#include "engine.h"
#include "platform/text_encoding.h"

namespace qarn {
namespace {

// Drops C0 controls (but line breaks and tabs) and DEL from UTF-8 text.
std::string withoutControls(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        // Testing single bytes is enough, because each byte of a multi-byte UTF-8 character is
        // 0x80 or above.
        if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) continue;
        out += ch;
    }
    return out;
}

bool copy(Engine& e, const std::string& utf8) {
    if (utf8.empty() || !e.platform.setClipboardText(utf8)) return false;
    e.players.copiedText = utf8;
    ++e.players.copies;
    return true;
}

} // namespace

std::string clipboardText(const std::string& speakerSjis, const std::string& textSjis) {
    const std::string speaker = withoutControls(toUtf8(speakerSjis));
    const std::string text = withoutControls(toUtf8(textSjis));
    return speaker.empty() ? text : speaker + "\n" + text;
}

bool copyFinishedMessage(Engine& e, const std::string& speakerSjis, const std::string& textSjis) {
    if (!e.players.copyText) return false;
    return copy(e, clipboardText(speakerSjis, textSjis));
}

bool copyCurrentMessage(Engine& e) {
    return copy(e, clipboardText(e.interp.currentSpeaker, e.interp.currentMessage));
}

} // namespace qarn
