/*
 * Turns a compiled script into a text listing and such a listing back into a script. Both
 * directions follow the operand layouts of the command table through the same walkLayout, with
 * Decoder making text from bytes and Encoder bytes from text, so the two must offer the same
 * operations and keep their formats in step. disassembleScript prints strings, labels and then a
 * row per record, falling back to raw bytes where a body does not fit its layout. assembleScript
 * splits the rows into tokens and appends what it reads in row order, without recomputing offsets.
 */
#include "script/script_disassembler.h"

#include "platform/plain_text.h"
#include "platform/text_encoding.h"
#include "script/command_table.h"
#include "script/expression_tokens.h"
#include "script/quoted_text.h"
#include "script/variable_banks.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>

namespace qarn {
namespace {

// Encoder::expression reads these spellings back by comparing a word with the name of each code
// from TokenAdd to TokenClose, so a code in that range needs a name here that no other code has.
// "&" and "|" are taken by TokenAnd and TokenOr, which is why the bitwise pair is spelled out.
const char* operatorName(uint8_t t) {
    switch (t) {
    case TokenAdd: return "+";
    case TokenSub: return "-";
    case TokenMul: return "*";
    case TokenDiv: return "/";
    case TokenBitAnd: return "band";
    case TokenBitOr: return "bor";
    case TokenMod: return "%";
    case TokenEq: return "=";
    case TokenNe: return "<>";
    case TokenGt: return ">";
    case TokenGe: return ">=";
    case TokenLt: return "<";
    case TokenLe: return "<=";
    case TokenAnd: return "&";
    case TokenOr: return "|";
    case TokenOpen: return "[";
    case TokenClose: return "]";
    default: return nullptr;
    }
}

// One operand of a layout (Operand in command_table.h), walked over a side
// of the listing: the Decoder (record bytes to text) or the Encoder (text to
// record bytes). The conditional operands look at the number just before.
template <typename Side>
void walkLayout(Side& side, std::string_view layout);

// last() is the value of the latest number operand; strings, variables and expressions leave it
// unchanged. A new layout letter needs a case here, and an operation on both sides if the existing
// ones do not fit.
template <typename Side>
void walkOperand(Side& side, char c) {
    switch (c) {
    case 'b':
    case 't': side.number(1); break;
    case 'w': side.number(2); break;
    case 'd': side.number(4); break;
    case 's': side.string(); break;
    case 'v': side.variable(); break;
    case 'e': side.expression(); break;
    case 'S': side.counted('s', false); break;
    case 'B': side.counted('b', false); break;
    case 'W': side.counted('w', false); break;
    case 'V': side.counted('v', false); break;
    case 'O': side.counted('w', true); break;
    case '?':
        if (side.last() != WatchOff && side.last() != WatchOn) side.variable();
        break;
    case 'G':
        if (side.last() != LayoutReset) side.counted('w', false);
        break;
    case 'F': side.flagValues(); break;
    case 'Y':
        side.number(1);
        // The number just read selects the rest of the layout, so the walk recurses. The test
        // keeps a failed read from choosing one.
        if (side.ok()) walkLayout(side, syncEventLayout(int(side.last())));
        break;
    default: side.fail(); break;
    }
}

// Stops at the first failure, since the operands behind it would be taken from the wrong place.
template <typename Side>
void walkLayout(Side& side, std::string_view layout) {
    for (size_t i = 0; i < layout.size() && side.ok(); ++i) walkOperand(side, layout[i]);
}

// Prints the operands of one record. It refers to the script and the bytes without copying them,
// so both must outlive it. A failure is lasting: ok_ does not become true again, and the caller
// then discards the text.
class Decoder {
public:
    Decoder(const CompiledScript& s, const uint8_t* p, size_t n) : script_(s), p_(p), n_(n) {}
    bool ok() const { return ok_; }
    bool done() const { return at_ == n_; }
    std::string text() const { return out_.str(); }
    std::string comment() const { return comment_; }

    // Low byte first, so 34 12 gives 0x1234. A read that would pass the end consumes nothing,
    // clears ok_ and gives 0.
    uint32_t take(int bytes) {
        if (at_ + size_t(bytes) > n_) {
            ok_ = false;
            return 0;
        }
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= uint32_t(p_[at_ + i]) << (8 * i);
        at_ += bytes;
        return v;
    }
    // Printed unsigned: a word FF FF appears as 65535. Encoder::number makes the same two bytes
    // from 65535 and from -1.
    void number(int bytes) {
        uint32_t v = take(bytes);
        last_ = v;
        if (ok_) out_ << ' ' << v;
    }
    void string() {
        uint32_t v = take(2);
        if (!ok_) return;
        // The no-string index is shown as -1, which Encoder::string turns back into FF FF. For
        // other indexes the text itself goes to the trailing comment, which tokenize skips, so
        // editing it there has no effect.
        if (v == 0xFFFF) {
            out_ << " #-1";
            return;
        }
        out_ << " #" << v;
        if (v < script_.strings.size()) comment_ += " " + quoteSjisText(script_.strings[v]);
    }
    // A variable operand of a command: 16 bits, low byte first.
    void variable() {
        uint32_t v = take(2);
        if (ok_) out_ << ' ' << variableName(uint16_t(v));
    }
    void expression() {
        out_ << " {";
        for (;;) {
            uint32_t t = take(1);
            if (!ok_) return;
            if (t == TokenEnd) break;
            // A variable has no token in front: its high byte comes first and is recognised by
            // being no greater than kLastVariableByte. That is why the byte order differs from
            // variable().
            if (t <= kLastVariableByte) {
                uint32_t lo = take(1);
                if (!ok_) return;
                out_ << ' ' << variableName(uint16_t((t << 8) | lo));
            } else if (t == TokenByte) {
                uint32_t v = take(1);
                out_ << ' ' << v;
            } else if (t == TokenWord) {
                int32_t v = int16_t(take(2));
                // The suffix keeps the stored width where Encoder::expression would pick a shorter
                // form from the value alone: word 5 prints as 5:w and long 300 as 300:d, while
                // word 300 and long 70000 need none.
                out_ << ' ' << v << ((v >= 0 && v < 256) ? ":w" : "");
            } else if (t == TokenLong) {
                int32_t v = int32_t(take(4));
                out_ << ' ' << v << ((v >= -32768 && v <= 32767) ? ":d" : "");
            } else {
                out_ << ' ' << operatorName(uint8_t(t));
            }
        }
        if (ok_) out_ << " }";
    }
    void counted(char what, bool tail) {
        uint32_t count = take(1);
        if (!ok_) return;
        out_ << " [";
        for (uint32_t i = 0; i < count && ok_; ++i) element(what);
        out_ << " ]";
        if (tail) number(2);
    }
    // In the bytes the count stands before the word; the listing shows the word first and leaves
    // the count to the number of values in brackets.
    void flagValues() {
        uint32_t count = take(1);
        number(2);
        out_ << " [";
        for (uint32_t i = 0; i < count && ok_; ++i) number(2);
        out_ << " ]";
    }
    uint32_t last() const { return last_; }
    void fail() { ok_ = false; }
    void element(char c) { walkOperand(*this, c); }
    void layout(std::string_view l) { walkLayout(*this, l); }

private:
    const CompiledScript& script_;
    const uint8_t* p_;
    size_t n_;
    size_t at_ = 0;
    bool ok_ = true;
    uint32_t last_ = 0; // the last number, which the conditional operands look at
    std::ostringstream out_;
    std::string comment_;
};

// ---- reading the listing back ----

struct Tokens {
    std::vector<std::string> t;
    size_t i = 0;
    bool more() const { return i < t.size(); }
    // An empty string means the end of the row; tokenize makes no empty tokens, so the two cannot
    // be confused.
    std::string next() { return i < t.size() ? t[i++] : std::string(); }
};

// Splits a row at blanks and tabs, keeping a quoted text as one token with its quotes. A ";"
// starts a comment where a token would begin, so "a;b" stays whole.
std::vector<std::string> tokenize(std::string_view line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t') {
            ++i;
        } else if (c == ';') {
            break;
        } else if (c == '"') {
            // A backslash takes the next character with it, so an escaped quote does not end the
            // text. This may carry j past the end of the line, hence the min below.
            size_t j = i + 1;
            while (j < line.size() && line[j] != '"') j += line[j] == '\\' ? 2 : 1;
            out.emplace_back(line.substr(i, std::min(j + 1, line.size()) - i));
            i = j + 1;
        } else {
            size_t j = i;
            while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
            out.emplace_back(line.substr(i, j - i));
            i = j;
        }
    }
    return out;
}

// A decimal number, alone or before a ":".
bool parseNumber(const std::string& s, int64_t& v) {
    const std::string_view number = std::string_view(s).substr(0, s.find(':'));
    return parseWholeNumber(number, 10, INT64_MIN, INT64_MAX, v);
}

// The inverse of variableName. A bank letter takes an offset below the bank's size and gives base
// + offset; "@" takes the address itself, so "@65535" is accepted and "@65536" refused.
std::optional<uint16_t> parseVariable(const std::string& s) {
    if (s.size() < 2) return std::nullopt;
    int64_t n = 0;
    if (!parseNumber(s.substr(1), n) || n < 0) return std::nullopt;
    if (s[0] == '@') return n < 65536 ? std::optional<uint16_t>(uint16_t(n)) : std::nullopt;
    const BankRange* bank = bankOfLetter(s[0]);
    if (bank && n < int64_t(bank->size)) return uint16_t(bank->base + n);
    return std::nullopt;
}

// Builds one record body from the tokens of a row. Bytes may still be appended after a failure, so
// the caller has to check ok() before using them.
class Encoder {
public:
    explicit Encoder(Tokens& t) : t_(t) {}
    bool ok() const { return ok_; }
    std::vector<uint8_t> bytes;

    void put(uint32_t v, int n) {
        for (int i = 0; i < n; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
    }
    int64_t num() {
        int64_t v = 0;
        if (!parseNumber(t_.next(), v)) ok_ = false;
        return v;
    }
    void number(int n) {
        int64_t v = num();
        last_ = v;
        put(uint32_t(v), n);
    }
    void string() {
        std::string s = t_.next();
        int64_t v = 0;
        if (s.size() < 2 || s[0] != '#' || !parseNumber(s.substr(1), v)) ok_ = false;
        put(uint32_t(v), 2);
    }
    // Command operands are low byte first, expression tokens high byte first.
    void variable(bool highFirst = false) {
        auto v = parseVariable(t_.next());
        if (!v) ok_ = false;
        uint16_t a = v.value_or(0);
        bytes.push_back(uint8_t(highFirst ? a >> 8 : a));
        bytes.push_back(uint8_t(highFirst ? a : a >> 8));
    }
    void expression() {
        if (t_.next() != "{") ok_ = false;
        while (ok_) {
            std::string s = t_.next();
            if (s.empty()) {
                ok_ = false;
                break;
            }
            if (s == "}") break;
            bool isOperator = false;
            // Operators are tried before numbers: a lone "-" is a subtraction, while "-5" matches
            // no name and goes on to the number branch.
            for (int op = TokenAdd; op <= TokenClose; ++op) {
                if (s == operatorName(uint8_t(op))) {
                    bytes.push_back(uint8_t(op));
                    isOperator = true;
                    break;
                }
            }
            if (isOperator) continue;
            int64_t v = 0;
            if ((s[0] >= '0' && s[0] <= '9') || (s[0] == '-' && s.size() > 1)) {
                if (!parseNumber(s, v)) ok_ = false;
                bool w = s.ends_with(":w"), d = s.ends_with(":d");
                // The shortest form is taken unless a suffix asks for a wider one: 5 becomes a
                // byte, 300 and -5 words, 70000 a long, 5:w a word and 5:d a long.
                if (!w && !d && v >= 0 && v < 256) {
                    bytes.push_back(TokenByte);
                    put(uint32_t(v), 1);
                } else if (!d && v >= -32768 && v <= 32767) {
                    bytes.push_back(TokenWord);
                    put(uint32_t(v), 2);
                } else {
                    bytes.push_back(TokenLong);
                    put(uint32_t(v), 4);
                }
                continue;
            }
            // The token has already been taken; stepping back lets variable() read it again.
            t_.i--;
            variable(true);
        }
        bytes.push_back(TokenEnd);
    }
    void counted(char what, bool tail) {
        if (t_.next() != "[") ok_ = false;
        // The count is known after the loop, so its byte is reserved and remembered by index,
        // which stays valid when the vector grows. More than 255 elements would not fit it, but
        // such a body also exceeds 255 bytes and is refused by assembleScript.
        size_t countAt = bytes.size();
        bytes.push_back(0);
        int count = 0;
        while (ok_ && t_.more() && t_.t[t_.i] != "]") {
            element(what);
            ++count;
        }
        if (t_.next() != "]") ok_ = false;
        bytes[countAt] = uint8_t(count);
        if (tail) number(2);
    }
    void flagValues() {
        // The count byte is reserved before the word is read, matching the order that
        // Decoder::flagValues expects.
        size_t countAt = bytes.size();
        bytes.push_back(0);
        number(2);
        if (t_.next() != "[") ok_ = false;
        int count = 0;
        while (ok_ && t_.more() && t_.t[t_.i] != "]") {
            number(2);
            ++count;
        }
        if (t_.next() != "]") ok_ = false;
        bytes[countAt] = uint8_t(count);
    }
    int64_t last() const { return last_; }
    void fail() { ok_ = false; }
    void element(char c) { walkOperand(*this, c); }
    void layout(std::string_view l) { walkLayout(*this, l); }

private:
    Tokens& t_;
    bool ok_ = true;
    int64_t last_ = 0; // the last number, which the conditional operands look at
};

} // namespace

// An address outside the banks is written as "@" and its number, so it too has a spelling that
// parseVariable accepts.
std::string variableName(uint16_t a) {
    if (const BankRange* b = bankOfAddress(a)) return std::string(1, b->letter) + std::to_string(a - b->base);
    return "@" + std::to_string(a);
}

std::string disassembleScript(const CompiledScript& s) {
    std::ostringstream out;
    out << "lines " << s.lineCount << '\n';
    for (size_t i = 0; i < s.strings.size(); ++i) out << "string " << i << ' ' << quoteSjisText(s.strings[i]) << '\n';
    for (size_t i = 0; i < s.labelNames.size(); ++i)
        out << "label " << i << ' ' << quoteSjisText(s.labelNames[i]) << ' '
            << (i < s.labelOffsets.size() ? s.labelOffsets[i] : 0) << '\n';
    size_t pos = 0;
    while (pos < s.code.size()) {
        auto r = recordAt(s.code, pos);
        // Where no record is found the loop ends, and the remaining bytes go to the "end" row so
        // that the listing still holds them.
        if (!r) break;
        const uint8_t* body = s.code.data() + r->bodyStart;
        int kind = body[0];
        out << pos << ' ' << r->line << ' ';
        const CommandEntry* command = findCommand(kind);
        bool decoded = false;
        if (command) {
            Decoder d(s, body + 1, r->bodyLength - 1);
            d.layout(command->layout);
            // Both tests are needed: ok() catches a body shorter than its layout, done() one with
            // bytes left over. In either case the raw row keeps the exact bytes.
            if (d.ok() && d.done()) {
                out << command->name << d.text();
                if (!d.comment().empty()) out << "   ;" << d.comment();
                decoded = true;
            }
        }
        if (!decoded) {
            // A raw row includes the kind byte; in a named row the mnemonic stands for it.
            out << "raw";
            for (size_t i = 0; i < r->bodyLength; ++i) out << ' ' << int(body[i]);
        }
        out << '\n';
        pos = r->next();
    }
    if (pos < s.code.size()) {
        out << pos << " end";
        for (size_t i = pos; i < s.code.size(); ++i) out << ' ' << int(s.code[i]);
        out << '\n';
    }
    return out.str();
}

// Entries are stored in row order: the printed index of a string or label and the position of a
// record are read past. Label offsets and jump operands are taken as written, so an edit that
// changes a record's length also needs these adjusted in the listing. A failure gives nullopt and,
// when error is not null, the row number and the reason.
std::optional<CompiledScript> assembleScript(std::string_view listing, std::string* error) {
    CompiledScript s;
    std::map<std::string, const CommandEntry*, std::less<>> opcodes;
    // Should two commands share a name, emplace keeps the one that comes first in the table.
    for (const CommandEntry& command : commandTable()) opcodes.emplace(std::string(command.name), &command);
    size_t lineNo = 0;
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
        return std::nullopt;
    };
    std::istringstream in{std::string(listing)};
    std::string line;
    while (std::getline(in, line)) {
        // Counted before blank rows are skipped, so messages match the listing's own line numbers.
        ++lineNo;
        Tokens t{tokenize(line)};
        if (!t.more()) continue;
        std::string first = t.next();
        if (first == "lines") {
            int64_t n = 0;
            if (!parseNumber(t.next(), n)) return fail("bad line count");
            s.lineCount = uint16_t(n);
        } else if (first == "string" || first == "label") {
            t.next();
            auto text = unquoteSjisText(t.next());
            if (!text) return fail("bad text");
            if (first == "string") {
                s.strings.push_back(*text);
            } else {
                int64_t p = 0;
                if (!parseNumber(t.next(), p)) return fail("bad label position");
                s.labelNames.push_back(*text);
                s.labelOffsets.push_back(uint16_t(p));
            }
        } else {
            std::string second = t.next();
            // These bytes go into the code as they are, without a line number or length in front.
            if (second == "end") {
                while (t.more()) {
                    int64_t b = 0;
                    if (!parseNumber(t.next(), b)) return fail("bad end byte");
                    s.code.push_back(uint8_t(b));
                }
                continue;
            }
            int64_t recordLine = 0;
            if (!parseNumber(second, recordLine)) return fail("bad record line");
            std::string name = t.next();
            Encoder e(t);
            if (name == "raw") {
                while (t.more()) e.number(1);
            } else {
                auto op = opcodes.find(name);
                if (op == opcodes.end()) return fail("unknown mnemonic " + name);
                e.bytes.push_back(uint8_t(op->second->opcode));
                e.layout(op->second->layout);
            }
            // Tokens left over mean too many operands for the layout. The limit of 255 comes from
            // the single length byte written below.
            if (!e.ok() || t.more() || e.bytes.size() > 255) return fail("bad operands");
            s.code.push_back(uint8_t(recordLine));
            s.code.push_back(uint8_t(uint64_t(recordLine) >> 8));
            s.code.push_back(uint8_t(e.bytes.size()));
            s.code.insert(s.code.end(), e.bytes.begin(), e.bytes.end());
        }
    }
    return s;
}

} // namespace qarn
