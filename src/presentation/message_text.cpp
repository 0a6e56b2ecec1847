#include "presentation/message_text.h"

#include <algorithm>

#include "platform/text_encoding.h"

namespace qarn {
namespace {

// Shift-JIS codes of the characters that may not begin a line, sorted.
constexpr uint32_t kNoLineStart[] = {
    0x8141, 0x8142, 0x8145, 0x8148, 0x8149, 0x8158, 0x815B, 0x815C, 0x8160, 0x8163, 0x8176,
    0x8178, 0x817A, 0x817C, 0x829F, 0x82A1, 0x82A3, 0x82A5, 0x82A7, 0x82C1, 0x82E1, 0x82E3,
    0x82E5, 0x82EC, 0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8362, 0x8383, 0x8385, 0x8387,
    0x838E, 0x8395, 0x8396,
};

bool isBreakLetter(char c) { return c == 'n' || c == 'N'; }

// Appends the character at i to `out`; the index after it.
size_t appendCharacter(std::string& out, std::string_view text, size_t i) {
    size_t len = 0;
    sjisCodeAt(text, i, len);
    out.append(text.substr(i, len));
    return i + len;
}

// The characters of a text without its tags and break markers.
std::string plainCharacters(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '[') {
            const size_t end = tagEnd(text, i);
            if (end != std::string_view::npos) {
                i = end + 1;
                continue;
            }
        }
        if (lineBreakAt(text, i)) {
            i += 2;
            continue;
        }
        i = appendCharacter(out, text, i);
    }
    return out;
}

// The width of a run of text in half-width units (tags and break markers
// count nothing).
int runWidth(std::string_view text) {
    const std::string plain = plainCharacters(text);
    int width = 0;
    for (size_t i = 0; i < plain.size();) {
        size_t len = 0;
        sjisCodeAt(plain, i, len);
        width += len == 2 ? 2 : 1;
        i += len;
    }
    return width;
}

// Replaces every occurrence of `pattern` (a whole character sequence) by
// `by`, character by character so that a match never starts on a trail byte.
std::string replaceAll(std::string_view text, std::string_view pattern, std::string_view by) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text.substr(i, pattern.size()) == pattern) {
            out += by;
            i += pattern.size();
            continue;
        }
        i = appendCharacter(out, text, i);
    }
    return out;
}

// A player name as text: its single-byte "[", "]" and "\" are left out, so
// that a name never opens a tag or a line break in the message.
std::string plainName(std::string_view name) {
    std::string out;
    for (size_t i = 0; i < name.size();) {
        size_t len = 0;
        sjisCodeAt(name, i, len);
        const char c = name[i];
        if (len == 2 || (c != '[' && c != ']' && c != '\\')) out.append(name.substr(i, len));
        i += len;
    }
    return out;
}

} // namespace

uint32_t sjisCodeAt(std::string_view text, size_t i, size_t& length) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (isSjisLead(lead) && i + 1 < text.size()) {
        length = 2;
        return uint32_t(lead) << 8 | static_cast<unsigned char>(text[i + 1]);
    }
    length = 1;
    return lead;
}

bool mayBeginLine(uint32_t code) {
    return !std::binary_search(std::begin(kNoLineStart), std::end(kNoLineStart), code);
}

bool keepsIndentColumn(uint32_t code) {
    return code == 0x8169 || code == 0x8175 || code == 0x8177 || code == 0x8179;
}

size_t tagEnd(std::string_view text, size_t open) {
    for (size_t i = open + 1; i < text.size();) {
        if (text[i] == ']') return i;
        size_t len = 0;
        sjisCodeAt(text, i, len);
        i += len;
    }
    return std::string_view::npos;
}

bool lineBreakAt(std::string_view text, size_t i) {
    return i + 1 < text.size() && text[i] == '\\' && isBreakLetter(text[i + 1]);
}

std::string insertLineBreaks(std::string_view line, int width, bool indent) {
    const int start = indent ? 2 : 0;
    std::string out;
    out.reserve(line.size() + 16);
    size_t lineStart = 0; // where the current line begins in `out`
    int counter = start;
    for (size_t i = 0; i < line.size();) {
        if (line[i] == '[') {
            const size_t end = tagEnd(line, i);
            if (end != std::string_view::npos) {
                out.append(line.substr(i, end + 1 - i));
                i = end + 1;
                continue;
            }
        }
        if (lineBreakAt(line, i)) {
            out.append(line.substr(i, 2));
            i += 2;
            lineStart = out.size();
            counter = start;
            continue;
        }
        size_t len = 0;
        const uint32_t code = sjisCodeAt(line, i, len);
        const int w = len == 2 ? 2 : 1;
        counter += w;
        if (counter > width) {
            if (mayBeginLine(code)) {
                out += "\\n";
                lineStart = out.size();
                counter = start + w;
            } else {
                // The nearest earlier double-byte character of this line that
                // may begin one (not its first character).
                size_t best = std::string::npos;
                for (size_t j = lineStart; j < out.size();) {
                    if (out[j] == '[') {
                        const size_t end = tagEnd(out, j);
                        if (end != std::string::npos) {
                            j = end + 1;
                            continue;
                        }
                    }
                    size_t l = 0;
                    const uint32_t c = sjisCodeAt(out, j, l);
                    if (l == 2 && j > lineStart && mayBeginLine(c)) best = j;
                    j += l;
                }
                if (best != std::string::npos) {
                    out.insert(best, "\\n");
                    lineStart = best + 2;
                    counter = start + runWidth(std::string_view(out).substr(lineStart)) + w;
                }
            }
        }
        out.append(line.substr(i, len));
        i += len;
    }
    return out;
}

std::string substitutePlayerNames(std::string_view text, const std::array<std::string, 4>& names) {
    static constexpr const char* kWide[4] = {"\x81\x90\x82\x4F", "\x81\x90\x82\x50", "\x81\x90\x82\x51",
                                             "\x81\x90\x82\x52"};
    static constexpr const char* kNarrow[4] = {"$0", "$1", "$2", "$3"};
    std::string out(text);
    for (int pass = 0; pass < 2; ++pass)
        for (size_t n = 0; n < 4; ++n)
            out = replaceAll(out, pass == 0 ? kWide[n] : kNarrow[n], plainName(names[n]));
    return out;
}

std::string backlogText(const std::vector<std::string>& lines, std::string& voices) {
    std::string joined;
    for (size_t k = 0; k < lines.size(); ++k) {
        if (k) joined += '\n';
        joined += lines[k];
    }
    // The lower-case voice tags give the voice list.
    std::string text;
    for (size_t i = 0; i < joined.size();) {
        if (joined.compare(i, 4, "[cv ") == 0) {
            const size_t end = tagEnd(joined, i);
            if (end != std::string::npos) {
                if (!voices.empty()) voices += ',';
                voices += joined.substr(i + 4, end - i - 4);
                i = end + 1;
                continue;
            }
        }
        i = appendCharacter(text, joined, i);
    }
    // Doubled line breaks reduced.
    std::string single;
    for (char c : text)
        if (c != '\n' || single.empty() || single.back() != '\n') single += c;
    // The break markers and the remaining tags removed.
    return plainCharacters(single);
}

} // namespace qarn
