/*
 * Translates expression text into tokens in one pass from left to right, and encodes variable
 * names as 16-bit addresses. Tokens come out in the order of the text, with no precedence applied
 * and no syntax check, so their meaning is left to whoever evaluates them. An index outside its
 * bank is reported, but compilation goes on and the code still gets its end token.
 */
#include "script/expression_compiler.h"
#include "script/expression_tokens.h"

#include "platform/text_encoding.h"
#include "script/script_errors.h"
#include "script/script_messages.h"
#include "script/script_text.h"
#include "script/variable_banks.h"

#include <cstring>

namespace qarn {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void emitConstant(std::vector<uint8_t>& out, int32_t c) {
    // Picks the shortest form: 200 takes one byte, 300 a word (2C 01), 40000 a long (40 9C 00 00).
    // Negative numbers take at least a word, so -1 is FF FF.
    if (c >= 0 && c < 256) {
        out.push_back(TokenByte);
        out.push_back(static_cast<uint8_t>(c));
    } else if (c >= -32768 && c <= 32767) {
        uint16_t u = static_cast<uint16_t>(c);
        out.insert(out.end(), {TokenWord, uint8_t(u & 0xFF), uint8_t(u >> 8)});
    } else {
        uint32_t u = static_cast<uint32_t>(c);
        out.insert(out.end(), {TokenLong, uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)});
    }
}

// The indexes an expression accepts per bank (fewer than the bank holds
// for E and L; Q from 1).
struct BankRule {
    char letter;
    uint32_t low, high; // accepted indexes low..high-1
};
constexpr BankRule kBanks[] = {
    {'V', 0, 10000}, {'B', 0, 30000}, {'F', 0, 10000}, {'E', 0, 5000}, {'G', 0, 100},
    {'D', 0, 1000},  {'R', 0, 1000},  {'S', 0, 1000},  {'L', 0, 100},  {'Q', 1, 1901},
};

const BankRule* bankRule(char c) {
    for (const BankRule& b : kBanks)
        if (b.letter == c) return &b;
    return nullptr;
}

} // namespace

int32_t toInt(std::string_view text) {
    // Reads blanks, then "-", then "$", in that order, and stops at the first other character: "
    // -$1F" gives -31. Hex letters must be upper case, so "$1f" gives 1. Text without digits gives
    // 0.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false, hex = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    if (i < text.size() && text[i] == '$') {
        hex = true;
        ++i;
    }
    uint32_t value = 0;
    for (; i < text.size(); ++i) {
        int d = hex ? hexValue(text[i]) : (isDigit(text[i]) ? text[i] - '0' : -1);
        if (d < 0) break;
        value = value * (hex ? 16u : 10u) + uint32_t(d);
    }
    // Negated while unsigned, where wrapping is defined.
    return static_cast<int32_t>(negative ? 0u - value : value);
}

uint16_t encodeVariableRef(std::string_view text) {
    if (text.empty()) return 0xFFFF;
    auto digitsFrom = [&](size_t i) {
        uint32_t v = 0;
        for (; i < text.size() && isDigit(text[i]); ++i) v = v * 10u + uint32_t(text[i] - '0');
        return v;
    };
    // A bare number means bank Q. The index is not checked against the bank here, and a letter
    // without digits means index 0.
    if (isDigit(text[0])) return static_cast<uint16_t>(varaddr::Q + digitsFrom(0));
    const BankRange* bank = bankOfLetter(text[0]);
    if (!bank) return 0xFFFF;
    const uint16_t base = bank->base;
    return static_cast<uint16_t>(base + digitsFrom(1));
}

uint16_t expressionVariableAddress(char bank, uint32_t index, bool& inRange) {
    const BankRule* rule = bankRule(bank);
    inRange = rule && index >= rule->low && index < rule->high;
    // Every letter in kBanks must also be known to bankOfLetter, whose result is used unchecked.
    // Out of range, the index itself becomes the address: V60500 is 0xEC54, which the line below
    // lowers to 0xEAFF.
    uint32_t address = inRange ? bankOfLetter(bank)->base + index : index & 0xFFFF;
    // A variable token's first byte must stay below 0xEB (the constant and
    // operator bytes); such a bare address is replaced by one that reads as
    // out of range.
    if (address >= 0xEB00) address = 0xEAFF;
    return static_cast<uint16_t>(address);
}

size_t compileExpression(std::string_view text, std::vector<uint8_t>& out, ScriptErrorSink& sink) {
    const std::string cut = cutLineComments(text);
    const std::string s = sjisUpper(cut);
    size_t i = 0;
    bool hexNext = false;
    while (i < s.size()) {
        char c = s[i];
        if (c == '@' || c == '!' || c == ')') break;
        size_t len = sjisCharLength(s, i);
        // Two-byte characters are skipped whole, because their second byte can equal an ASCII sign
        // such as "[" or "|". They produce no token.
        if (len == 2) {
            i += 2;
            hexNext = false;
            continue;
        }
        // "(" is dropped, though ")" ends the expression; grouping is done with "[" and "]". A
        // pending "$" survives a blank or "(".
        if (c == ' ' || c == '(') {
            ++i;
            continue;
        }
        if (c == '$') {
            hexNext = true;
            ++i;
            continue;
        }
        // Must come before the bank letters, since A to F are digits after "$": "$B1" is the
        // constant 177, while "B1" is a variable. The mark lasts for one number, so in "$10+10"
        // the second is decimal.
        if (hexNext && hexValue(c) >= 0) {
            uint32_t v = 0;
            while (i < s.size() && hexValue(s[i]) >= 0) v = v * 16u + uint32_t(hexValue(s[i++]));
            emitConstant(out, static_cast<int32_t>(v));
            hexNext = false;
            continue;
        }
        hexNext = false;
        if (isDigit(c)) {
            uint32_t v = 0;
            while (i < s.size() && isDigit(s[i])) v = v * 10u + uint32_t(s[i++] - '0');
            emitConstant(out, static_cast<int32_t>(v));
            continue;
        }
        if (bankRule(c)) {
            ++i;
            uint32_t index = 0;
            size_t digits = 0;
            // At most five digits belong to the index: "B123456" gives B12345 and then the
            // constant 6.
            while (i < s.size() && digits < 5 && isDigit(s[i])) {
                index = index * 10u + uint32_t(s[i++] - '0');
                ++digits;
            }
            bool inRange = false;
            uint16_t address = expressionVariableAddress(c, index, inRange);
            if (!inRange) {
                std::string msg = kMsgVariableRange;
                msg += c;
                msg += std::to_string(index);
                reportScriptError(sink, ErrorCompile, msg);
            }
            // High byte first, unlike the constants, so that the first byte alone tells a variable
            // from a constant or operator.
            out.push_back(static_cast<uint8_t>(address >> 8));
            out.push_back(static_cast<uint8_t>(address & 0xFF));
            continue;
        }
        auto next = [&](char n) { return i + 1 < s.size() && s[i + 1] == n; };
        uint8_t token = 0;
        size_t take = 1;
        switch (c) {
        case '+': token = TokenAdd; break;
        case '-': token = TokenSub; break;
        case '*': token = TokenMul; break;
        case '/': token = TokenDiv; break;
        case '%': token = TokenMod; break;
        case '=':
            // Both spellings of a comparison give one token: "=<" and "<=", "=>" and ">=".
            if (next('<')) token = TokenLe, take = 2;
            else if (next('>')) token = TokenGe, take = 2;
            else token = TokenEq;
            break;
        case '<':
            if (next('=')) token = TokenLe, take = 2;
            else if (next('>')) token = TokenNe, take = 2;
            else token = TokenLt;
            break;
        case '>':
            if (next('=')) token = TokenGe, take = 2;
            else token = TokenGt;
            break;
        case '&':
            token = TokenAnd;
            take = next('&') ? 2 : 1;
            break;
        case '|':
            token = TokenOr;
            take = next('|') ? 2 : 1;
            break;
        case '[': token = TokenOpen; break;
        case ']': token = TokenClose; break;
        default: break;
        }
        // A character with no meaning leaves the token 0 and is passed over silently.
        if (token) out.push_back(token);
        i += take;
    }
    out.push_back(TokenEnd);
    return i;
}

// Compares the variable at address 0 with itself, which holds whatever its value is.
std::vector<uint8_t> alwaysTrueExpression() { return {0x00, 0x00, TokenEq, 0x00, 0x00, TokenEnd}; }

} // namespace qarn
