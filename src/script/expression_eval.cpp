/*
 * Runs one compiled expression against the engine's variables, either to answer a condition or to
 * carry out an assignment. A single loop reads tokens and folds operands into a running value: the
 * left side until a comparison or assignment token appears, the right side afterwards. Arithmetic,
 * comparison and token sizes sit in small helpers, the last of which also catches code that stops
 * in mid-token. The caller's position moves along as tokens are read, so it ends behind the
 * expression whatever the result was.
 */
#include "script/expression_eval.h"
#include "script/expression_tokens.h"

#include "script/script_errors.h"
#include "script/script_messages.h"
#include "script/variables.h"
#include "engine.h"

#include <limits>

namespace qarn {
namespace {

constexpr int kMaxTokens = 256;

enum class Op { None, Add, Sub, Mul, Div, Mod, And, Or };
enum class Cmp { None, Eq, Ne, Gt, Ge, Lt, Le, Assign };
enum class Logic { None, True, False };

// Adds, subtracts and multiplies as unsigned, so an overflow wraps instead of being undefined:
// 2147483647 + 1 gives -2147483648. A missing operator counts as plus.
int32_t apply(Op op, int32_t a, int32_t b) {
    uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
    switch (op) {
    case Op::None:
    case Op::Add: return static_cast<int32_t>(ua + ub);
    case Op::Sub: return static_cast<int32_t>(ua - ub);
    case Op::Mul: return static_cast<int32_t>(ua * ub);
    case Op::Div:
        if (b == 0) return 0;
        // The smallest int32 divided by -1 does not fit in int32, so a wrapping negation replaces
        // the division.
        if (b == -1) return static_cast<int32_t>(0u - ua);
        return a / b;
    case Op::Mod:
        if (b == 0 || b == -1) return 0;
        return a % b;
    case Op::And: return a & b;
    case Op::Or: return a | b;
    }
    return 0;
}

bool compare(Engine& engine, int32_t lhs, Cmp cmp, int32_t rhs) {
    switch (cmp) {
    case Cmp::Eq: return lhs == rhs;
    case Cmp::Ne: return lhs != rhs;
    case Cmp::Gt: return lhs > rhs;
    case Cmp::Ge: return lhs >= rhs;
    case Cmp::Lt: return lhs < rhs;
    case Cmp::Le: return lhs <= rhs;
    case Cmp::None:
    case Cmp::Assign: break;
    }
    reportScriptError(engine.scriptErrors, ErrorRuntime, kMsgBadExpression);
    return false;
}

// Length of the token at code[pos], or 0 when it would run past the end.
size_t tokenLength(std::span<const uint8_t> code, size_t pos) {
    uint8_t t = code[pos];
    // A variable takes 2 bytes, the constants 2, 3 and 5 including their first byte, everything
    // else 1.
    size_t n = t <= kLastVariableByte ? 2 : t == TokenByte ? 2 : t == TokenWord ? 3 : t == TokenLong ? 5 : 1;
    return pos + n <= code.size() ? n : 0;
}

} // namespace

bool evaluateExpression(Engine& engine, std::span<const uint8_t> code, size_t& pos, ExpressionMode mode) {
    const bool statement = mode == ExpressionMode::Statement;
    int32_t lhs = 0, rhs = 0;
    Op op = Op::None;
    Cmp cmp = Cmp::None;
    Logic logic = Logic::None;
    bool haveTarget = false, sawOperator = false, ended = false;
    uint16_t target = 0;

    int tokens = 0;
    while (pos < code.size() && tokens < kMaxTokens) {
        // Also the state after a bracket, & or |: the next operand is added to what its side
        // already holds.
        if (op == Op::None) op = Op::Add;
        size_t len = tokenLength(code, pos);
        if (len == 0) {
            pos = code.size();
            break;
        }
        const uint8_t* p = code.data() + pos;
        pos += len;
        ++tokens;
        uint8_t t = p[0];
        bool haveOperand = false;
        int32_t operand = 0;
        if (t <= kLastVariableByte) {
            uint16_t address = static_cast<uint16_t>((p[0] << 8) | p[1]);
            // The first variable of a statement is remembered by its address and not read; later
            // ones are read as values.
            if (statement && !haveTarget) {
                haveTarget = true;
                target = address;
            } else {
                operand = readVar(engine, address);
                haveOperand = true;
            }
        } else if (t == TokenByte) {
            operand = p[1];
            haveOperand = true;
        } else if (t == TokenWord) {
            // Going through int16_t extends the sign, so the bytes FF FF give -1.
            operand = static_cast<int16_t>(static_cast<uint16_t>(p[1] | (p[2] << 8)));
            haveOperand = true;
        } else if (t == TokenLong) {
            operand = static_cast<int32_t>(uint32_t(p[1]) | (uint32_t(p[2]) << 8) | (uint32_t(p[3]) << 16) |
                                           (uint32_t(p[4]) << 24));
            haveOperand = true;
        } else if (t == TokenEnd) {
            ended = true;
            break;
        } else if (t == TokenAnd || t == TokenOr) {
            // Nothing is short-circuited, and both sides start again at 0 for the next comparison.
            // With V1 at 1 and V2 at 3, V1 = 1 & V2 = 2 records nothing at the &, and the final
            // comparison makes it false.
            bool holds = compare(engine, lhs, cmp, rhs);
            if (t == TokenAnd && !holds) logic = Logic::False;
            if (t == TokenOr && holds) logic = Logic::True;
            lhs = rhs = 0;
            cmp = Cmp::None;
            op = Op::None;
            sawOperator = true;
        } else if (t == TokenOpen || t == TokenClose) {
            op = Op::None;
        } else {
            switch (t) {
            case TokenAdd: op = Op::Add; break;
            case TokenSub: op = Op::Sub; break;
            case TokenMul: op = Op::Mul; break;
            case TokenDiv: op = Op::Div; break;
            case TokenBitAnd: op = Op::And; break;
            case TokenBitOr: op = Op::Or; break;
            case TokenMod: op = Op::Mod; break;
            case TokenEq: cmp = statement && !sawOperator ? Cmp::Assign : Cmp::Eq; break;
            case TokenNe: cmp = Cmp::Ne; break;
            case TokenGt: cmp = Cmp::Gt; break;
            case TokenGe: cmp = Cmp::Ge; break;
            case TokenLt: cmp = Cmp::Lt; break;
            case TokenLe: cmp = Cmp::Le; break;
            default: break;
            }
            sawOperator = true;
        }
        if (haveOperand) {
            if (cmp != Cmp::None)
                rhs = apply(op, rhs, operand);
            else
                lhs = apply(op, lhs, operand);
        }
    }
    // Cut short by the token limit: move past the rest of the expression.
    while (!ended && pos < code.size()) {
        size_t len = tokenLength(code, pos);
        if (len == 0) {
            pos = code.size();
            break;
        }
        // Noted before the move, so pos comes to rest just behind the end byte.
        ended = code[pos] == TokenEnd;
        pos += len;
    }

    // Written only once the whole right side is folded, so V1 = V1 + 1 reads the old V1.
    if (cmp == Cmp::Assign) {
        if (haveTarget) writeVar(engine, target, rhs);
        return false;
    }
    if (logic != Logic::None) return logic == Logic::True;
    return compare(engine, lhs, cmp, rhs);
}

} // namespace qarn
