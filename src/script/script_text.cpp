/*
 * Walks script text one Shift-JIS character at a time to search it, find its last character and
 * cut off comments.
 */
#include "script/script_text.h"

#include "platform/text_encoding.h"

namespace qarn {

size_t findSjis(std::string_view text, std::string_view what, size_t from) {
    if (what.empty()) return from <= text.size() ? from : std::string_view::npos;
    // The walk starts at 0 even for a larger from, because character starts are known only by
    // stepping from the beginning.
    for (size_t i = 0; i < text.size(); i += sjisCharLength(text, i)) {
        if (i < from) continue;
        if (text.compare(i, what.size(), what) == 0) return i;
    }
    return std::string_view::npos;
}

size_t lastCharStart(std::string_view text) {
    size_t last = 0;
    for (size_t i = 0; i < text.size(); i += sjisCharLength(text, i)) last = i;
    return last;
}

std::string removeByte(std::string_view text, char c) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text)
        if (ch != c) out.push_back(ch);
    return out;
}

std::string cutLineComments(std::string_view text) {
    std::string_view s = text;
    size_t p = findSjis(s, ";;");
    if (p != std::string_view::npos) s = s.substr(0, p);
    if (!containsSjis(text, "://")) {
        p = findSjis(s, "//");
        if (p != std::string_view::npos) s = s.substr(0, p);
    }
    return std::string(s);
}

} // namespace qarn
