// The operand encoders of the command compiler: numbers, variable
// references and expressions. The engine also uses compileExpression while
// it runs (click-map conditions).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace qarn {

struct ScriptErrorSink;

// Leading blanks and tabs skipped; optional "-"; optional "$" for
// hexadecimal (0-9, A-F); digits up to the first other character; no digits
// gives 0. Wraps at 32 bits.
int32_t toInt(std::string_view text);

// A variable name or number as a 16-bit address: empty -> 0xFFFF; a leading
// digit -> 55100 + the number (a constant); else bank letter + decimal index
// (no range check); another letter -> 0xFFFF.
uint16_t encodeVariableRef(std::string_view text);

// Address to store for a variable token whose bank letter and index the
// expression compiler accepted or refused (a refused index is kept as the
// bare address).
uint16_t expressionVariableAddress(char bank, uint32_t index, bool& inRange);

// Encodes the expression in `text` (upper-cased, cut at ";;" and "//") up to
// the end or the first "@", "!" or ")" and appends the end byte 255.
// Returns the number of bytes of `text` consumed. Out-of-range variables are
// reported (kind 2) to the sink.
size_t compileExpression(std::string_view text, std::vector<uint8_t>& out, ScriptErrorSink& sink);

// The always-true condition V0 = V0.
std::vector<uint8_t> alwaysTrueExpression();

} // namespace qarn
