// The compiled script file: a 16-byte header, the code, the label
// positions, the string table and the label names.
//
//   0  u32 payload size (everything after the header)
//   4  u32 code size (the records, then one end byte 0)
//   8  u16 string count     10 u16 label count
//   12 u16 source lines     14 u16 0
//   16 code; u16 position per label; strings with NULs; label names with NULs
//
// Every source line is a record: s16 line, u8 body length, body (kind byte
// and operands). All numbers little-endian.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qarn {

inline constexpr size_t kMaxCodeSize = 60000;
inline constexpr size_t kMaxLabels = 256;
inline constexpr size_t kCompiledHeaderSize = 16;

struct CompiledScript {
    std::vector<uint8_t> code;           // ends with the end byte 0
    std::vector<std::string> strings;    // Shift-JIS
    std::vector<std::string> labelNames;
    std::vector<uint16_t> labelOffsets;  // one per label name
    uint16_t lineCount = 0;
};

std::vector<uint8_t> serializeCompiledScript(const CompiledScript& script);

// Writes the file in one piece through a temporary file in the same folder
// renamed over the target. False when it cannot be written.
bool writeCompiledFile(const std::string& path, const CompiledScript& script);

// Reads a compiled file (or an archive entry holding one). Refuses, with a
// reason, a header that does not match the data: code over 60000 bytes or
// past the payload, more than 256 labels, a label at or past the code end,
// a string or label name without its NUL.
std::optional<CompiledScript> parseCompiledScript(std::string_view bytes, std::string* reason = nullptr);

// A record of the code: where it starts, its line, and its body.
struct RecordView {
    size_t start = 0;     // position of the line field
    int16_t line = 0;
    size_t bodyStart = 0; // position of the kind byte
    size_t bodyLength = 0;
    size_t next() const { return bodyStart + bodyLength; }
};

// The record at `pos`, or nullopt when it does not fit in the code (a
// position at the end byte 0 or past it yields nullopt too).
std::optional<RecordView> recordAt(const std::vector<uint8_t>& code, size_t pos);

} // namespace qarn
