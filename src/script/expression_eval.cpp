#include "script/expression_eval.h"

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

int32_t apply(Op op, int32_t a, int32_t b) {
    uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
    switch (op) {
    case Op::None:
    case Op::Add: return static_cast<int32_t>(ua + ub);
    case Op::Sub: return static_cast<int32_t>(ua - ub);
    case Op::Mul: return static_cast<int32_t>(ua * ub);
    case Op::Div:
        if (b == 0) return 0;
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
    size_t n = t <= 0xEA ? 2 : t == 235 ? 2 : t == 236 ? 3 : t == 237 ? 5 : 1;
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
        if (t <= 0xEA) {
            uint16_t address = static_cast<uint16_t>((p[0] << 8) | p[1]);
            if (statement && !haveTarget) {
                haveTarget = true;
                target = address;
            } else {
                operand = readVar(engine, address);
                haveOperand = true;
            }
        } else if (t == 235) {
            operand = p[1];
            haveOperand = true;
        } else if (t == 236) {
            operand = static_cast<int16_t>(static_cast<uint16_t>(p[1] | (p[2] << 8)));
            haveOperand = true;
        } else if (t == 237) {
            operand = static_cast<int32_t>(uint32_t(p[1]) | (uint32_t(p[2]) << 8) | (uint32_t(p[3]) << 16) |
                                           (uint32_t(p[4]) << 24));
            haveOperand = true;
        } else if (t == 255) {
            ended = true;
            break;
        } else if (t == 251 || t == 252) {
            bool holds = compare(engine, lhs, cmp, rhs);
            if (t == 251 && !holds) logic = Logic::False;
            if (t == 252 && holds) logic = Logic::True;
            lhs = rhs = 0;
            cmp = Cmp::None;
            op = Op::None;
            sawOperator = true;
        } else if (t == 253 || t == 254) {
            op = Op::None;
        } else {
            switch (t) {
            case 238: op = Op::Add; break;
            case 239: op = Op::Sub; break;
            case 240: op = Op::Mul; break;
            case 241: op = Op::Div; break;
            case 242: op = Op::And; break;
            case 243: op = Op::Or; break;
            case 244: op = Op::Mod; break;
            case 245: cmp = statement && !sawOperator ? Cmp::Assign : Cmp::Eq; break;
            case 246: cmp = Cmp::Ne; break;
            case 247: cmp = Cmp::Gt; break;
            case 248: cmp = Cmp::Ge; break;
            case 249: cmp = Cmp::Lt; break;
            case 250: cmp = Cmp::Le; break;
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
        ended = code[pos] == 255;
        pos += len;
    }

    if (cmp == Cmp::Assign) {
        if (haveTarget) writeVar(engine, target, rhs);
        return false;
    }
    if (logic != Logic::None) return logic == Logic::True;
    return compare(engine, lhs, cmp, rhs);
}

} // namespace qarn
