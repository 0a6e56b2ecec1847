// Little-endian reads and writes on byte strings, for the engine's file
// formats. Reads assume the caller checked the bounds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qarn {

// The cast keeps bytes from 0x80 up positive; a signed char would spread its sign bit over the
// higher bytes when combined.
inline uint8_t readU8(std::string_view b, size_t at) { return static_cast<uint8_t>(b[at]); }
inline uint16_t readU16(std::string_view b, size_t at) {
    return static_cast<uint16_t>(readU8(b, at) | (readU8(b, at + 1) << 8));
}
// The bytes FF FF give -1.
inline int16_t readI16(std::string_view b, size_t at) { return static_cast<int16_t>(readU16(b, at)); }
inline uint32_t readU32(std::string_view b, size_t at) {
    // Each byte is widened to uint32_t before the shift, since shifting a promoted int by 24 could
    // reach its sign bit.
    return static_cast<uint32_t>(readU8(b, at)) | (static_cast<uint32_t>(readU8(b, at + 1)) << 8) |
           (static_cast<uint32_t>(readU8(b, at + 2)) << 16) |
           (static_cast<uint32_t>(readU8(b, at + 3)) << 24);
}
inline int32_t readI32(std::string_view b, size_t at) { return static_cast<int32_t>(readU32(b, at)); }

inline void writeU8(std::string& b, size_t at, uint32_t v) { b[at] = static_cast<char>(v & 0xFF); }
// Higher bits of v are dropped: 0x12345 is stored as 45 23. The string must already be long
// enough, as the writes do not grow it.
inline void writeU16(std::string& b, size_t at, uint32_t v) {
    writeU8(b, at, v);
    writeU8(b, at + 1, v >> 8);
}
inline void writeU32(std::string& b, size_t at, uint32_t v) {
    writeU16(b, at, v);
    writeU16(b, at + 2, v >> 16);
}

} // namespace qarn
