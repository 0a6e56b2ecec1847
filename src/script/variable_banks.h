// Storage of the script variable banks. Every variable has a 16-bit address:
//   V 0-9999 (int16), B 10000-39999 (uint8; B20000+ global), F 40000-49999
//   (bits), E 50000-50999 (bits, global), D/R 51000-52999 (int32, one table),
//   S 53000-53999 (int32 system values), L 54000-54999 (int16), G 55000-55099
//   (int32 settings, global), Q 55100-65099 (constants / random, no storage).
// Read flags (524288 bits) and seen flags (16384 bits) are global and only
// changed by commands.
#pragma once

#include <array>
#include <cstdint>

namespace qarn {

namespace varaddr {
constexpr uint16_t V = 0, B = 10000, F = 40000, E = 50000, D = 51000, R = 52000, S = 53000,
                   L = 54000, G = 55000, Q = 55100;
}

// The banks as addresses see them: letter, first address, number of entries.
struct BankRange {
    char letter;
    uint16_t base;
    uint32_t size;
};
inline constexpr BankRange kBankRanges[] = {
    {'V', varaddr::V, 10000}, {'B', varaddr::B, 30000}, {'F', varaddr::F, 10000}, {'E', varaddr::E, 1000},
    {'D', varaddr::D, 1000},  {'R', varaddr::R, 1000},  {'S', varaddr::S, 1000},  {'L', varaddr::L, 1000},
    {'G', varaddr::G, 100},   {'Q', varaddr::Q, 10000},
};
// The bank of a letter (upper case), nullptr for none.
constexpr const BankRange* bankOfLetter(char letter) {
    for (const BankRange& b : kBankRanges)
        if (b.letter == letter) return &b;
    return nullptr;
}
// The bank an address lies in, nullptr past the last.
constexpr const BankRange* bankOfAddress(uint32_t address) {
    for (const BankRange& b : kBankRanges)
        if (address >= b.base && address < b.base + b.size) return &b;
    return nullptr;
}

struct VariableBanks {
    std::array<int16_t, 10000> v{};
    std::array<uint8_t, 30000> b{};
    std::array<uint8_t, 1250> f{};
    std::array<uint8_t, 125> e{};
    std::array<int32_t, 2000> dr{};
    std::array<int32_t, 1000> s{};
    std::array<int16_t, 1000> l{};
    std::array<int32_t, 100> g{};
    std::array<uint8_t, 65536> readFlags{};
    std::array<uint8_t, 2048> seenFlags{};
};

// PlayKind, the system value S1: 0 title, 1 story, 2 recollection.
enum PlayKind : int32_t { PlayTitle = 0, PlayStory = 1, PlayRecollection = 2 };

} // namespace qarn
