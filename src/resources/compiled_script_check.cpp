/*
 * Walks the bytes from front to back and gives up at the first disagreement. The order matters:
 * the header sizes are checked first, and the later steps use them as bounds.
 */
#include "resources/compiled_script_check.h"

#include <algorithm>

#include "resources/bytes.h"

namespace qarn {

bool looksLikeCompiledScript(std::string_view b) {
    constexpr size_t kHeader = 16, kMaxCode = 60000, kMaxLabels = 256;
    if (b.size() < kHeader + 1) return false;
    const size_t payload = readU32(b, 0), code = readU32(b, 4);
    const size_t strings = readU16(b, 8), labels = readU16(b, 10);
    if (payload != b.size() - kHeader || code == 0 || code > kMaxCode || labels > kMaxLabels ||
        code + 2 * labels > payload)
        return false;
    // Records: line (2), length (1, never 0), body; then the end byte.
    size_t pos = 0;
    // code is at least 1 here, so code - 1 cannot wrap. With code = 9, one record of length 5
    // takes 3 + 5 bytes and leaves pos at 8, the end byte.
    while (pos + 3 <= code - 1) {
        const auto length = static_cast<uint8_t>(b[kHeader + pos + 2]);
        if (length == 0) return false;
        pos += 3 + length;
    }
    if (pos != code - 1 || b[kHeader + pos] != '\0') return false;
    for (size_t i = 0; i < labels; ++i)
        if (readU16(b, kHeader + code + 2 * i) >= code) return false;
    std::string_view tail = b.substr(kHeader + code + 2 * labels);
    return static_cast<size_t>(std::count(tail.begin(), tail.end(), '\0')) == strings + labels &&
           (tail.empty() || tail.back() == '\0');
}

} // namespace qarn
