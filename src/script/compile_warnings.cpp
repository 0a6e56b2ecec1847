/*
 * Finds script text that compiles but probably not as meant, and reports it through the error
 * sink. The checks of a whole source set the sink's line themselves and put the old one back; the
 * check of a single line reports at the line the sink already holds. That check runs the real
 * expression compiler, then inspects the bytecode and the offset where it stopped, so it judges
 * what is really compiled.
 */
#include "script/compile_warnings.h"

#include <cstdint>

#include "platform/text_encoding.h"
#include "script/expression_compiler.h"
#include "script/script_errors.h"
#include "script/script_text.h"
#include "script/variable_banks.h"

namespace qarn {
namespace {

void warn(ScriptErrorSink& sink, std::string_view message) {
    reportScriptError(sink, kCompileWarning, message);
}

std::string hexByte(uint8_t b) {
    static const char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[b >> 4] + digits[b & 15];
}

// Offset of the first byte that is not valid CP932, or npos.
size_t firstInvalidSjis(std::string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<uint8_t>(s[i]);
        // ASCII and the half-width katakana 0xA1 to 0xDF stand alone. Any other byte must be a
        // lead byte with a trail byte from 0x40 to 0xFC, except 0x7F; on a bad pair the lead's
        // offset is returned, so 0x82 0x20 reports 0x82.
        if (c < 0x80 || (c >= 0xA1 && c <= 0xDF)) continue;
        if (!isSjisLead(c) || i + 1 >= s.size()) return i;
        const auto t = static_cast<uint8_t>(s[i + 1]);
        if (t < 0x40 || t == 0x7F || t > 0xFC) return i;
        ++i;
    }
    return std::string_view::npos;
}

std::string withoutBlanks(std::string_view s) { return removeByte(removeByte(s, ' '), '\t'); }

// The text after the ")" at which an expression stopped, up to the next
// "@" or "!" (a following action), blanks and further ")" left out; empty
// when the expression did not stop at ")".
std::string ignoredAfterParen(std::string_view upper, size_t stop) {
    // For "F1=(1)+2" the compiler stops at the ")", offset 5, and the result is "+2".
    if (stop >= upper.size() || upper[stop] != ')') return {};
    std::string rest;
    for (size_t i = stop + 1; i < upper.size(); i += sjisCharLength(upper, i)) {
        if (upper[i] == '@' || upper[i] == '!') break;
        if (upper[i] == ')' || upper[i] == ' ' || upper[i] == '\t') continue;
        rest.append(upper.substr(i, sjisCharLength(upper, i)));
    }
    return rest;
}

// Compiles the expression as the compiler does (its own reports dropped);
// warns of text it leaves after a ")". Returns the bytecode.
std::vector<uint8_t> checkExpression(std::string_view text, ScriptErrorSink& sink) {
    std::vector<uint8_t> code;
    ScriptErrorSink quiet;
    // Cut and upper-cased before the call, because the returned offset counts in the prepared text
    // and is used below to index this same string.
    const std::string upper = sjisUpper(cutLineComments(text));
    size_t stop = compileExpression(upper, code, quiet);
    if (std::string rest = ignoredAfterParen(upper, stop); !rest.empty())
        warn(sink, "the expression ends at \")\"; \"" + rest + "\" after it is not compiled");
    return code;
}

// Addresses from base up to base + count - 1, and the values they can hold, low and high included.
struct Width {
    uint32_t base, count;
    int64_t low, high;
    const char* what;
};

// An assignment "X = constants" whose value X cannot hold.
void checkAssignment(const std::vector<uint8_t>& code, ScriptErrorSink& sink) {
    // Only code that starts with a variable (two bytes, high byte first, the first below 235)
    // followed by "=" (245) is an assignment. With fewer than 4 bytes there is no room for a
    // value.
    if (code.size() < 4 || code[0] >= 235 || code[2] != 245) return;
    const uint32_t target = uint32_t(code[0]) << 8 | code[1];
    static const Width widths[] = {{varaddr::V, 10000, -32768, 32767, "a 16-bit"},
                                   {varaddr::L, 1000, -32768, 32767, "a 16-bit"},
                                   {varaddr::F, 10000, 0, 1, "a one-bit"},
                                   {varaddr::E, 1000, 0, 1, "a one-bit"}};
    const Width* w = nullptr;
    for (const Width& c : widths)
        if (target >= c.base && target < c.base + c.count) w = &c;
    if (!w) return;
    // Constants only, folded left to right as the evaluator does.
    int32_t value = 0;
    // Starting with 0 and "+" (238) lets the first constant be added like any other. A leading "-"
    // just replaces the operator: "V1=-40000" becomes 0 - 40000, which is below -32768 and gives a
    // warning.
    uint8_t op = 238;
    for (size_t i = 3; i < code.size() && code[i] != 255;) {
        const uint8_t t = code[i];
        int32_t operand;
        if (t == 235 && i + 1 < code.size()) {
            operand = code[i + 1];
            i += 2;
        } else if (t == 236 && i + 2 < code.size()) {
            operand = int16_t(code[i + 1] | code[i + 2] << 8);
            i += 3;
        } else if (t == 237 && i + 4 < code.size()) {
            operand = int32_t(uint32_t(code[i + 1]) | uint32_t(code[i + 2]) << 8 | uint32_t(code[i + 3]) << 16 |
                              uint32_t(code[i + 4]) << 24);
            i += 5;
        } else if (t >= 238 && t <= 244) {
            op = t;
            ++i;
            continue;
        } else {
            return; // a variable, a comparison, a bracket: not a constant
        }
        // Worked out in 64 bits, so no step can overflow, then wrapped to 32 bits. There is no
        // precedence: 2+3*4 gives 20. Dividing by 0 gives 0.
        const int64_t a = value, b = operand;
        int64_t r = op == 238 ? a + b : op == 239 ? a - b : op == 240 ? a * b
                  : b == 0   ? 0
                  : op == 241 ? a / b
                  : op == 244 ? a % b
                              : a;
        value = static_cast<int32_t>(static_cast<uint32_t>(r));
    }
    if (value < w->low || value > w->high)
        warn(sink, "the value " + std::to_string(value) + " does not fit " + w->what + " variable");
}

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

} // namespace

std::string formatCompileWarning(std::string_view script, int line, std::string_view message) {
    return std::string(script) + "(" + std::to_string(line) + "):(WARNING) " + std::string(message);
}

size_t utf8SequenceLength(std::string_view s, size_t i) {
    // Reads s[i] before any length check, so i must be below s.size().
    const auto b = [&](size_t k) { return static_cast<uint8_t>(s[i + k]); };
    const uint8_t c = b(0);
    const size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((b(k) & 0xC0) != 0x80) return 0;
    // Second-byte limits that the bit patterns alone miss: E0 80 80 would be an overlong zero, ED
    // A0 80 the surrogate U+D800, and F4 90 80 80 lies above U+10FFFF.
    if (n == 2 && c < 0xC2) return 0;
    if (n == 3 && ((c == 0xE0 && b(1) < 0xA0) || (c == 0xED && b(1) >= 0xA0))) return 0;
    if (n == 4 && ((c == 0xF0 && b(1) < 0x90) || c > 0xF4 || (c == 0xF4 && b(1) >= 0x90))) return 0;
    return n;
}

bool looksLikeUtf8(std::string_view s) {
    if (startsWith(s, "\xEF\xBB\xBF")) return true;
    bool multiByte = false;
    for (size_t i = 0; i < s.size();) {
        const size_t n = utf8SequenceLength(s, i);
        if (n == 0) return false;
        multiByte = multiByte || n > 1;
        i += n;
    }
    // Pure ASCII ends here with false, since it gives no sign of either encoding.
    return multiByte;
}

void warnSourceText(std::string_view fileBytes, const std::vector<std::string>& lines, bool utf8,
                    ScriptErrorSink& sink) {
    if (utf8) return; // converted already; a byte CP932 cannot hold refuses the file
    const int saved = sink.line;
    if (looksLikeUtf8(fileBytes)) {
        // One report for the whole file; checking its lines as Shift-JIS could repeat the same
        // cause on many of them.
        sink.line = 1;
        warn(sink, "the file looks like UTF-8 but is read as Shift-JIS (compile it with --utf8)");
    } else {
        for (size_t i = 0; i < lines.size(); ++i) {
            // Only the first bad byte of a line is reported. Columns count bytes from 1, not
            // characters.
            const size_t at = firstInvalidSjis(lines[i]);
            if (at == std::string::npos) continue;
            sink.line = int(i + 1);
            warn(sink, "byte " + hexByte(static_cast<uint8_t>(lines[i][at])) + " at column " + std::to_string(at + 1) +
                           " is not valid Shift-JIS");
        }
    }
    sink.line = saved;
}

void warnGlobalMacroFile(const std::vector<std::string>& defLines, ScriptErrorSink& sink) {
    if (defLines.empty() || !startsWith(defLines[0], "#") || defLines[0].find_first_of(" \t") == std::string::npos)
        return;
    const int saved = sink.line;
    sink.line = 1;
    warn(sink, "the first line of the macro file is never read: its macro is not defined");
    sink.line = saved;
}

void warnScriptLine(std::string_view raw, ScriptErrorSink& sink) {
    // On a blank line the search gives npos; the min turns that into the line's size, so substr
    // returns an empty view instead of throwing.
    std::string_view line = raw.substr(std::min(raw.find_first_not_of(" \t"), raw.size()));
    if (startsWith(line, "!")) {
        checkAssignment(checkExpression(line.substr(1), sink), sink);
        return;
    }
    if (!startsWith(line, "@") && !startsWith(line, "*")) return;
    // IF (and its action, which may be another IF or a statement), LOOP.
    std::string command = sjisUpper(cutLineComments(removeByte(line.substr(1), '\t')));
    // Each round handles one IF and moves on to the action after its "@"; the limit bounds a chain
    // of nested IFs to 16 rounds.
    for (int guard = 0; guard < 16; ++guard) {
        if (startsWith(command, "LOOP")) {
            checkExpression(withoutBlanks(std::string_view(command).substr(4)), sink);
            return;
        }
        if (!startsWith(command, "IF ")) return;
        // Two copies are needed: the next round must still find the blank in "IF ", while the
        // expression is checked without blanks. "@IF V1=1 @IF F2=1 !V3=70000" checks V1=1, goes
        // round again with "IF F2=1 !V3=70000", and there warns that 70000 does not fit V3.
        std::string blanks = command.substr(3);
        std::string text = withoutBlanks(blanks);
        checkExpression(text, sink);
        size_t at = findSjis(blanks, "@");
        if (at != std::string::npos) {
            command = blanks.substr(at + 1);
            continue;
        }
        size_t bang = findSjis(text, "!");
        if (bang != std::string::npos) checkAssignment(checkExpression(text.substr(bang + 1), sink), sink);
        return;
    }
}

} // namespace qarn
