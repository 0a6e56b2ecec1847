/*
 * Both directions of the script scramble share one loop from byte 16 on that adds or subtracts the
 * repeating key, so either call undoes the other under the same key.
 */
#include "resources/script_scramble.h"

namespace qarn {
namespace {

void addKey(std::string& entry, std::string_view key, int sign) {
    if (key.empty()) return;
    for (size_t i = 16; i < entry.size(); ++i) {
        unsigned k = static_cast<unsigned char>(key[i % key.size()]);
        unsigned b = static_cast<unsigned char>(entry[i]);
        entry[i] = static_cast<char>((sign > 0 ? b + k : b - k) & 0xFF);
    }
}

} // namespace

void unscrambleEntry(std::string& entry, std::string_view key) { addKey(entry, key, +1); }
void scrambleEntry(std::string& entry, std::string_view key) { addKey(entry, key, -1); }

} // namespace qarn
