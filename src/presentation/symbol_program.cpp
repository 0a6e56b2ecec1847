/*
 * Compiles the comma-separated letter commands of symbol blocks into bytecode, and reads and steps
 * the value tables those commands can refer to. The lines of one block go through the same
 * SymbolCode, whose position, full flag and loop starts carry over from line to line, and
 * appendSymbolEnd closes the program. Within a line an Emitter counts the faults while each piece
 * is trimmed, matched to a command, its operand parsed and clamped, room checked and the bytes
 * written. symbolCommandSize describes the same encoding, so a change to the bytes written must be
 * made there too.
 */
#include "presentation/symbol_program.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

#include "shell/fields.h"

namespace qarn {
namespace {

enum class Width { None, Byte, Word };

struct CommandInfo {
    std::string_view letters;
    uint8_t op;
    Width width;
    bool valueForms; // takes the V operand forms
    int32_t fallback; // the default operand
};

// Two-letter commands first, so that "RY" is not read as "R".
constexpr CommandInfo kCommands[] = {
    {"RY", SymTurnY, Width::Byte, true, 0},   {"RX", SymTurnX, Width::Byte, true, 0},
    {"P", SymFrame, Width::Byte, true, 0},    {"X", SymX, Width::Word, true, 0},
    {"Y", SymY, Width::Word, true, 0},        {"F", SymAlpha, Width::Byte, true, 0},
    {"R", SymRotation, Width::Byte, true, 0}, {"M", SymZoom, Width::Word, true, 1000},
    {"D", SymDepth, Width::Word, false, 0},   {"W", SymWait, Width::Byte, false, 0},
    {"T", SymDelay, Width::Byte, false, 2},   {"[", SymLoop1, Width::Word, false, 0},
    {"]", SymLoop1End, Width::None, false, 0}, {"{", SymLoop2, Width::Word, false, 0},
    {"}", SymLoop2End, Width::None, false, 0}, {"H", SymHold, Width::None, false, 0},
    {"~", SymNext, Width::None, false, 0},    {"U", SymPass, Width::Byte, false, 0},
    {"Q", SymShake, Width::Byte, false, 0},   {"S", SymSound, Width::Byte, false, 0},
    {"E", SymEnd, Width::None, false, 0},
};

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A whole decimal number (an optional "-", then digits), or nothing.
std::optional<int64_t> wholeNumber(std::string_view s) {
    if (s.empty()) return std::nullopt;
    int64_t v = 0;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v);
    // Digits beyond 64 bits become a huge number of the same sign, so that the caller's clamp
    // counts the fault and lands on the nearest limit.
    if (ec == std::errc::result_out_of_range) return s.front() == '-' ? INT64_MIN / 2 : INT64_MAX / 2;
    // The parse must reach the end of the text, so "12a" is no number. from_chars takes a "-" but
    // no "+", which is why valueOperand strips the plus first.
    if (ec != std::errc() || p != end) return std::nullopt;
    return v;
}

// A single digit 0..9 as the whole text, or nothing.
std::optional<int> oneDigit(std::string_view s) {
    if (s.size() != 1 || !isDigit(s[0])) return std::nullopt;
    return s[0] - '0';
}

struct Emitter {
    SymbolCode& code;
    int faults = 0;

    std::array<uint8_t, kSymbolProgramBytes>& bytes() { return *code.bytes; }
    // Room for n more bytes, keeping the last byte for the end command.
    bool room(int n) {
        // Once a command has been refused, all later ones are too, even shorter ones that would
        // fit, and the overflow counts as one fault only.
        if (code.full) return false;
        // With 1000 bytes the commands may fill 0..998: at position 996 a 3-byte command still
        // fits, a 4-byte one does not.
        if (code.position + n <= kSymbolProgramBytes - 1) return true;
        code.full = true;
        ++faults;
        return false;
    }
    // Neither writer checks the space, so room() must have agreed to the whole command first.
    // Negative values keep their low bits: -2 as a word is FE FF.
    void u8(int v) { bytes()[size_t(code.position++)] = uint8_t(v & 0xFF); }
    void u16(int v) {
        u8(v);
        u8(v >> 8);
    }
    // v clamped into lo..hi (a fault when it had to move).
    int32_t clamp(int64_t v, int64_t lo, int64_t hi) {
        if (v < lo || v > hi) {
            ++faults;
            v = std::clamp(v, lo, hi);
        }
        return int32_t(v);
    }
};

int widthBytes(Width w) { return w == Width::Word ? 2 : w == Width::Byte ? 1 : 0; }

// The operand of a plain-number command: nothing (the default) or a number.
int32_t numberOperand(Emitter& out, const CommandInfo& c, std::string_view operand) {
    if (operand.empty()) return c.fallback;
    std::optional<int64_t> v = wholeNumber(operand.front() == '=' ? operand.substr(1) : operand);
    if (!v) {
        ++out.faults;
        return 0;
    }
    return c.width == Width::Word ? out.clamp(*v, -32768, 32767) : out.clamp(*v, 0, 255);
}

// A value operand: its form and the operand it compiles to.
struct Value {
    uint8_t form = FormSet;
    int32_t operand = 0;
};

// The first character picks the form: "5" and "=5" set, "+5" and "-5" add, ">5" and "?5" read.
// Since a bare "-" means add, a negative value is set with "=-5".
Value valueOperand(Emitter& out, Width width, int32_t fallback, std::string_view operand) {
    if (operand.empty()) return {FormSet, fallback};
    const char first = operand.front();
    if (first == '>' || first == '?') {
        std::optional<int> k = oneDigit(operand.substr(1));
        if (!k) {
            ++out.faults;
            return {FormSet, 0};
        }
        // Tables and variables share one operand byte: ">3" gives 3 and "?3" gives 13.
        return {FormRead, first == '>' ? *k : 10 + *k};
    }
    const bool add = first == '+' || first == '-';
    std::optional<int64_t> v = wholeNumber(first == '+' || first == '=' ? operand.substr(1) : operand);
    if (!v || (!add && !isDigit(first) && first != '=')) {
        ++out.faults;
        return {FormSet, 0};
    }
    if (width == Width::Word) return {add ? FormAdd : FormSet, out.clamp(*v, -32768, 32767)};
    // A byte that is added is signed and one that is set is not, so "P200" stays 200 while "P+200"
    // becomes an add of 127 with a fault.
    return add ? Value{FormAdd, out.clamp(*v, -128, 127)} : Value{FormSet, out.clamp(*v, 0, 255)};
}

void emitValue(Emitter& out, uint8_t op, Width width, const Value& v) {
    // A read takes one operand byte even for a word command: "X100" compiles to 4, 100, 0 but
    // "X>3" to 6, 3.
    const int size = v.form == FormRead ? 1 : widthBytes(width);
    if (!out.room(1 + size)) return;
    out.u8(int(op) + int(v.form));
    if (v.form == FormRead || width == Width::Byte)
        out.u8(v.operand);
    else
        out.u16(v.operand);
}

void compileOne(Emitter& out, std::string_view piece) {
    // Doubled or trailing commas give empty pieces, which write nothing and are no fault.
    if (piece.empty()) return;
    if (isDigit(piece.front())) {
        emitValue(out, SymFrame, Width::Byte, valueOperand(out, Width::Byte, 0, piece));
        return;
    }
    if (piece.front() == '?') {
        // Just one digit names the variable, so "?12" sets variable 1 to 2. "?2+5" compiles to 26,
        // 2, 5, 0.
        std::optional<int> k = piece.size() >= 2 ? oneDigit(piece.substr(1, 1)) : std::nullopt;
        if (!k) {
            ++out.faults;
            if (out.room(1)) out.u8(SymEnd);
            return;
        }
        const Value v = valueOperand(out, Width::Word, 0, trim(piece.substr(2)));
        const int size = v.form == FormRead ? 1 : 2;
        if (!out.room(2 + size)) return;
        out.u8(int(SymVariable) + int(v.form));
        out.u8(*k);
        if (v.form == FormRead)
            out.u8(v.operand);
        else
            out.u16(v.operand);
        return;
    }
    const CommandInfo* info = nullptr;
    for (const CommandInfo& c : kCommands)
        if (piece.starts_with(c.letters)) {
            info = &c;
            break;
        }
    if (!info) { // not a command: the end command in its place
        ++out.faults;
        if (out.room(1)) out.u8(SymEnd);
        return;
    }
    const std::string_view operand = trim(piece.substr(info->letters.size()));
    if (info->valueForms) {
        emitValue(out, info->op, info->width, valueOperand(out, info->width, info->fallback, operand));
        return;
    }
    // A loop end stores where the body begins. With "[3" written at 10..12 the body starts at 13,
    // and "]" becomes 34, 13, 0.
    if (info->op == SymLoop1End || info->op == SymLoop2End) {
        const int kind = info->op == SymLoop1End ? 0 : 1;
        if (!operand.empty()) ++out.faults;
        if (out.code.loopBody[size_t(kind)] < 0) { // a loop end with no start is left out
            ++out.faults;
            return;
        }
        if (!out.room(3)) return;
        out.u8(info->op);
        out.u16(out.code.loopBody[size_t(kind)]);
        return;
    }
    if (info->width == Width::None) {
        if (!operand.empty()) ++out.faults;
        if (out.room(1)) out.u8(info->op);
        return;
    }
    int32_t n = numberOperand(out, *info, operand);
    if (info->op == SymSound && n > kSymbolSounds) { // no such sound name: silent
        ++out.faults;
        n = 0;
    }
    if (!out.room(1 + widthBytes(info->width))) return;
    out.u8(info->op);
    if (info->width == Width::Word)
        out.u16(n);
    else
        out.u8(n);
    // Taken after the operand is written, so that the position is that of the first command inside
    // the loop. A start refused for lack of room has already returned and leaves the old value.
    if (info->op == SymLoop1) out.code.loopBody[0] = out.code.position;
    if (info->op == SymLoop2) out.code.loopBody[1] = out.code.position;
}

} // namespace

int32_t nextTableValue(SymbolTable& t) {
    if (t.length <= 0 || t.length > kSymbolTableValues) return 0;
    // A position outside the table, for example after the length shrank, is brought back to the
    // restart point before the read.
    if (t.position < 0 || t.position >= t.length) t.position = std::clamp(t.restart, 0, t.length - 1);
    const int32_t v = t.values[size_t(t.position)];
    // With values 5, 6, 7 a restart of 0 reads 5, 6, 7, 5, while a restart of 2 reads 5, 6, 7, 7.
    if (++t.position >= t.length) t.position = std::clamp(t.restart, 0, t.length - 1);
    return v;
}

int compileSymbolCommands(SymbolCode& code, std::string_view line) {
    Emitter out{code};
    size_t start = 0;
    // The "<=" lets a line that ends in a comma yield one last empty piece; the step past the end
    // of the line then stops the loop.
    while (start <= line.size()) {
        size_t comma = line.find(',', start);
        if (comma == std::string_view::npos) comma = line.size();
        compileOne(out, trim(line.substr(start, comma - start)));
        start = comma + 1;
    }
    return out.faults;
}

int compileSubObjectLine(SymbolCode& code, std::string_view line) {
    Emitter out{code};
    std::optional<int> n = line.size() >= 2 ? oneDigit(line.substr(1, 1)) : std::nullopt;
    if (!n) return 1; // no sub-object number: the line is left out
    const std::string_view rest = line.size() > 3 ? line.substr(3) : std::string_view();
    int16_t words[6];
    for (int i = 0; i < 6; ++i) {
        const std::string field(trim(getField(rest, i)));
        if (field.empty()) {
            words[i] = kSubKeep;
        } else if (field[0] == '>' || field[0] == '?') {
            std::optional<int> k = oneDigit(std::string_view(field).substr(1));
            if (!k) ++out.faults;
            // ">4" becomes 30005 and "?4" 30015. Without a valid digit it counts a fault and reads
            // number 0.
            words[i] = int16_t((field[0] == '>' ? kSubTable : kSubVariable) + k.value_or(0));
        } else if (std::optional<int64_t> v = wholeNumber(field)) {
            // Plain numbers stop at 30000 either way so that they cannot be taken for a table, a
            // variable or the keep mark.
            words[i] = int16_t(out.clamp(*v, -30000, 30000));
        } else {
            ++out.faults;
            words[i] = 0;
        }
    }
    if (!out.room(2 + 12)) return out.faults;
    out.u8(SymSubObject);
    out.u8(*n);
    for (int16_t w : words) out.u16(w);
    return out.faults;
}

void appendSymbolEnd(SymbolCode& code) {
    // room() never gives out the last byte, so the end command has a place even in a full program.
    code.position = std::clamp(code.position, 0, kSymbolProgramBytes - 1);
    (*code.bytes)[size_t(code.position++)] = SymEnd;
}

int readSymbolTable(SymbolTables& tables, std::string_view line) {
    int faults = 0;
    if (line.size() < 6) return 1;
    int k = 0;
    char flag = line[5];
    // A line without a digit after "TABLE" goes to table 0 and keeps that table's old restart
    // position, cut to the new length.
    const bool numbered = isDigit(line[5]);
    if (numbered) {
        k = line[5] - '0';
        flag = line.size() > 6 ? line[6] : '\0';
    }
    SymbolTable& t = tables[size_t(k)];
    int n = 0;
    // Values start at field 1, after the table's name, and the first empty field ends the list.
    for (int i = 1;; ++i) {
        const std::string field = getField(line, i);
        if (trim(field).empty()) break;
        if (n == kSymbolTableValues) {
            ++faults; // values past the table's size are left out
            break;
        }
        t.values[size_t(n++)] = parseInt(trim(field));
    }
    const int given = n;
    // The way back leaves out both ends, so 1, 2, 3, 4 becomes 1, 2, 3, 4, 3, 2 and neither end is
    // doubled when the table repeats.
    if (flag == 'R')
        for (int p = given - 2; p >= 1 && n < kSymbolTableValues; --p) t.values[size_t(n++)] = t.values[size_t(p)];
    t.length = n;
    t.position = 0;
    if (numbered) t.restart = flag == 'S' && n > 0 ? n - 1 : 0;
    t.restart = n > 0 ? std::clamp(t.restart, 0, n - 1) : 0;
    return faults;
}

int symbolCommandSize(uint8_t op) {
    switch (op) {
    case SymEnd:
    case SymHold:
    case SymNext: return 1;
    case SymLoop1End:
    case SymLoop2End:
    case SymDepth:
    case SymLoop1:
    case SymLoop2: return 3;
    case SymWait:
    case SymDelay:
    case SymPass:
    case SymShake:
    case SymSound: return 2;
    case SymSubObject: return 14;
    default: break;
    }
    if (op >= SymFrame && op < SymVariable) {
        // Rounds down to the set code of the group of three: for op 5 the base is 4 (X) and the
        // form 1 (add), which makes 3 bytes.
        const int base = (op - SymFrame) / 3 * 3 + SymFrame, form = op - base;
        const bool word = base == SymX || base == SymY || base == SymZoom;
        return form == FormRead ? 2 : word ? 3 : 2;
    }
    if (op >= SymVariable && op < SymVariable + 3) return op - SymVariable == FormRead ? 3 : 4;
    return 0;
}

} // namespace qarn
