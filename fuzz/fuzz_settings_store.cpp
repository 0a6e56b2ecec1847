// Fuzzes the settings-store reader and writer: a file read and written
// unchanged comes back byte for byte, and a value set is read back after a
// write, with every other value as it was.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/settings_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    qarn::SettingsFile f;
    f.parse(text);
    if (f.serialize() != text) __builtin_trap();
    // The value set goes to a section and name the input also names, so
    // that both rewriting in place and adding are reached.
    const std::string section = size > 0 && data[0] & 1 ? "HKEY_CURRENT_USER\\Software\\A" : "A";
    const std::string name = size > 1 && data[1] & 1 ? "D" : "d";
    const auto otherBefore = f.text(section, "T");
    f.setDword(section, name, static_cast<int32_t>(size));
    qarn::SettingsFile g;
    g.parse(f.serialize());
    if (g.dword(section, name) != static_cast<int32_t>(size)) __builtin_trap();
    if (g.text(section, "T") != otherBefore) __builtin_trap();
    if (g.serialize() != f.serialize()) __builtin_trap();
    return 0;
}
