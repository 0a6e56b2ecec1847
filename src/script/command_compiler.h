// The command keywords of script lines beginning with "@" or "*", in the
// order they are matched (a keyword's trailing blank is part of it: "SE "
// does not match "SELOOP"), each with its opcode (script/command_table.h)
// and the encoder that writes the opcode's operand layout.
#pragma once

#include <string_view>
#include <vector>

namespace qarn {

class ScriptCompiler;

// Encodes one command line (with its "@" or "*") into the open record. An
// unknown keyword reports "Syntax: " + the upper-cased line and emits kind
// 14 with the line appended to the string table. IF with an action on the
// same line closes the record and compiles the action into a second record
// of the same line.
void compileCommand(ScriptCompiler& compiler, std::string_view line);

struct CommandKeyword {
    std::string_view keyword;
    int opcode;
};

// Every keyword with its opcode, in matching order.
std::vector<CommandKeyword> commandKeywords();

} // namespace qarn
