// The scramble of script entries in the script archives: from byte 16 of an
// entry to its end, key byte (i mod key length) is added to byte i (modulo
// 256), i being the offset in the entry; bytes 0-15 stay plain. Packing
// subtracts the same bytes. The key hides the scripts from a casual look and
// protects nothing; it is a setting ("SCRIPT_KEY", --script-key) so that
// archives packed with another key can be played.
#pragma once

#include <string>
#include <string_view>

namespace qarn {

// The built-in key: 19 ASCII characters.
constexpr std::string_view kDefaultScriptKey = "QARN-Kestrune-2024!";

// In place, on a whole entry. An empty key leaves the bytes unchanged.
void unscrambleEntry(std::string& entry, std::string_view key);
void scrambleEntry(std::string& entry, std::string_view key);

} // namespace qarn
static_assert(qarn::kDefaultScriptKey.size() == 19);
