// The bytes of compiled expressions. A first byte up to 0xEA starts a
// variable token (its 16-bit address, high byte first); the bytes from 235
// on are constants, operators and the end byte.
#pragma once

#include <cstdint>

namespace qarn {

inline constexpr uint8_t kLastVariableByte = 0xEA;

enum ExpressionToken : uint8_t {
    TokenByte = 235,  // an 8-bit constant follows
    TokenWord = 236,  // a 16-bit constant follows (low byte first)
    TokenLong = 237,  // a 32-bit constant follows (low byte first)
    TokenAdd = 238,
    TokenSub = 239,
    TokenMul = 240,
    TokenDiv = 241,
    TokenBitAnd = 242,
    TokenBitOr = 243,
    TokenMod = 244,
    TokenEq = 245,    // comparison, or the assignment of a statement
    TokenNe = 246,
    TokenGt = 247,
    TokenGe = 248,
    TokenLt = 249,
    TokenLe = 250,
    TokenAnd = 251,   // "&": both conditions
    TokenOr = 252,    // "|": either condition
    TokenOpen = 253,  // "["
    TokenClose = 254, // "]"
    TokenEnd = 255,
};

} // namespace qarn
