// Fuzzes the table-of-contents reader of every archive family.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "resources/archive_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (auto family : {qarn::ArchiveFamily::Append, qarn::ArchiveFamily::Script, qarn::ArchiveFamily::Image,
                        qarn::ArchiveFamily::Music}) {
        qarn::ArchiveTable t;
        if (!qarn::parseArchiveTable(bytes, size, family, t)) continue;
        for (size_t i = 0; i < t.size(); ++i) {
            // Every entry kept must lie inside the file.
            if (t.offsets[i] < 0 || t.sizes[i] < 0 ||
                static_cast<uint64_t>(t.offsets[i]) + static_cast<uint64_t>(t.sizes[i]) > size)
                __builtin_trap();
            t.find(t.names[i]);
        }
        // The inspection tool's reading of a file that may be shorter than
        // its table: what is listed lies inside the file.
        const uint64_t fileSize = size / 2;
        if (!qarn::parseTruncatedArchiveTable(bytes, fileSize, family, t)) continue;
        for (size_t i = 0; i < t.size(); ++i)
            if (static_cast<uint64_t>(t.offsets[i]) + static_cast<uint64_t>(t.sizes[i]) > fileSize) __builtin_trap();
    }
    return 0;
}
