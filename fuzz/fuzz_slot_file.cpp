// Fuzzes the slot-file reader: any bytes are refused or read, never read
// past; what is read passes the state checks or is refused by them, and its
// text block writes out and reads back. The first byte picks the shape:
// odd, the rest is the file as it is; even, the rest padded (or cut) to a
// slot file without a thumbnail, so that short inputs reach every block.
#include <cstddef>
#include <cstdint>
#include <string>

#include "screens/save_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string file(reinterpret_cast<const char*>(data + 1), size - 1);
    if (!(data[0] & 1)) file.resize(qarn::slotFileSize(0, 0), '\0');
    const int w = (data[0] >> 1) & 3, h = (data[0] >> 3) & 3;
    std::string why;
    auto slot = qarn::decodeSlotFile(file, w, h, &why);
    if (!slot) {
        if (why.empty()) __builtin_trap();
        return 0;
    }
    if (slot->thumbnail.size() != size_t(w * h)) __builtin_trap();
    qarn::checkSlotState(slot->banks, &why);
    qarn::wrapSummary(slot->text.summary, data[0]);
    qarn::slotSummaryOf(file);
    const std::string again = qarn::encodeSlotFile(slot->text, slot->thumbnail, w, h, slot->banks);
    auto back = qarn::decodeSlotFile(again, w, h);
    if (!back || back->banks.s != slot->banks.s || back->text.script != slot->text.script) __builtin_trap();
    return 0;
}
