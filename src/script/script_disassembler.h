// A readable listing of a compiled script, and the reverse: the listing
// read back into the same compiled script, byte for byte.
//
// Listing (UTF-8):
//   lines N
//   string I "TEXT"          (texts that do not convert are written as \xNN)
//   label I "NAME" POSITION
//   POSITION LINE MNEMONIC OPERANDS    ; comment with the texts named
// Operands: numbers; #I a string index (#-1 none); a variable name (V5,
// D3, Q7, @N outside every bank); [a b c] a counted list; { tokens } an
// expression; "raw" followed by the body's bytes for a record that does not
// decode.
#pragma once

#include "script/compiled_file.h"

#include <optional>
#include <string>
#include <string_view>

namespace qarn {

std::string disassembleScript(const CompiledScript& script);

std::optional<CompiledScript> assembleScript(std::string_view listing, std::string* error = nullptr);

// The name of a variable address as the listing writes it.
std::string variableName(uint16_t address);

} // namespace qarn
