// The state dump of headless runs: one JSON object with the engine's visible
// state (frame, mode, overlay, waits, the script position and every non-zero
// variable, banks named as scripts name them).
#pragma once

#include <string>

namespace qarn {

struct Engine;

std::string stateDumpJson(const Engine& engine);
// Writes the dump through a temporary file; false with `error` on failure.
bool writeStateDump(const Engine& engine, const std::string& path, std::string* error);

// Appends `text` (UTF-8) to `out` as a JSON string literal.
void appendJsonString(std::string& out, const std::string& text);

} // namespace qarn
