// Evaluation of compiled expression bytecode.
//
// Tokens: 0x00-0xEA a variable (two bytes, address high byte first);
// 235/236/237 an 8-bit, 16-bit signed or 32-bit signed constant; 238 + 239 -
// 240 * 241 / 244 % (242, 243 bitwise and, or); 245 = (assignment as the
// first operator of a statement); 246 <> 247 > 248 >= 249 < 250 <=; 251 &;
// 252 |; 253 [ and 254 ] (no effect); 255 end.
//
// There is no precedence: everything runs left to right (2 + 3 * 4 is 20);
// an operator replaces the pending one (V2 * -1 is V2 - 1); & and | record
// an outcome from the comparison before them and the last recorded outcome
// decides, else the final comparison does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qarn {

struct Engine;

enum class ExpressionMode { Condition, Statement };

// Evaluates the expression starting at code[pos]; never reads past the end
// of `code` (pass the record's bytes). `pos` is left after the end byte (or
// at the end of `code` when the expression is cut short). A statement
// performs its assignment and yields false.
bool evaluateExpression(Engine& engine, std::span<const uint8_t> code, size_t& pos, ExpressionMode mode);

inline bool evaluateCondition(Engine& engine, std::span<const uint8_t> code, size_t& pos) {
    return evaluateExpression(engine, code, pos, ExpressionMode::Condition);
}
inline void executeStatement(Engine& engine, std::span<const uint8_t> code, size_t& pos) {
    evaluateExpression(engine, code, pos, ExpressionMode::Statement);
}

} // namespace qarn
