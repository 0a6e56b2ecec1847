// Fuzzes the global-data reader: any bytes are accepted only with the exact
// size and checksum, and a valid file read into empty banks and written
// back exactly gives the same bytes. The first byte picks the shape: odd,
// the rest is the file as it is; even, the rest padded (or cut) to the
// file's size with its checksum made right, so that the reader is reached.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "screens/save_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string file(reinterpret_cast<const char*>(data + 1), size - 1);
    if (!(data[0] & 1)) {
        file.resize(qarn::kGlobalFileSize, '\0');
        const uint32_t crc = qarn::globalChecksum(file);
        for (int k = 0; k < 4; ++k) file[qarn::kGlobalChecksum + size_t(k)] = char((crc >> (8 * k)) & 0xFF);
    }
    std::string why;
    if (!qarn::globalFileValid(file, &why)) {
        if (why.empty()) __builtin_trap();
        return 0;
    }
    auto v = std::make_unique<qarn::VariableBanks>();
    qarn::GlobalExtras extras;
    qarn::applyGlobalData(*v, extras, file);
    if (qarn::encodeGlobalData(*v, extras, file, false) != file) __builtin_trap();
    if (qarn::encodeGlobalData(*v, extras, "", false) != file) __builtin_trap();
    if (!qarn::globalFileValid(qarn::encodeGlobalData(*v, extras, file, true))) __builtin_trap();
    return 0;
}
