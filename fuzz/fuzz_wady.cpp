// Fuzzes the WADY header check and the decoder, following loops: a track
// that passes the check decodes without reading outside its data, and a
// looping one keeps producing samples.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sound/wady.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    const size_t available = size > qarn::kWadyHeaderSize ? size - qarn::kWadyHeaderSize : 0;
    auto header = qarn::parseWadyHeader(bytes, available, error);
    if (!header) return 0;
    if (header->dataLength > available) __builtin_trap();
    const std::string_view body = bytes.substr(qarn::kWadyHeaderSize);
    qarn::WadyDecoder decoder(*header, body);
    const size_t frames = 3 * static_cast<size_t>(header->frames()) + 16;
    std::vector<int16_t> out(std::min<size_t>(frames, 1 << 20) * static_cast<size_t>(header->channels));
    const size_t got = decoder.decode(out.data(), out.size() / static_cast<size_t>(header->channels), size & 1);
    if (header->loops && got != out.size() / static_cast<size_t>(header->channels)) __builtin_trap();
    qarn::decodeWadyOnce(*header, body);
    return 0;
}
