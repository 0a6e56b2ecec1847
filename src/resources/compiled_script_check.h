// A quick test that bytes are a compiled script (after unscrambling): a
// wrong scramble key turns the code and tables into noise, which this
// tells apart from a real script.
#pragma once

#include <string_view>

namespace qarn {

// True when the header's sizes match the bytes, the records of the code
// (none empty) end exactly at its end byte 0, every label lies inside the
// code and the tail holds exactly the strings and label names the header
// counts.
bool looksLikeCompiledScript(std::string_view bytes);

} // namespace qarn
