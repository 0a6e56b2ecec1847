// What a choice command leaves for the choice screen and the click map: per
// block depth the listed options (text and entry position), the enabled
// flag of each option and the cancel target. The interpreter fills it; the
// choice screen presents it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qarn {

// Run-time block depths the interpreter keeps tables for: ten call levels
// of scripts with up to nine nested blocks each, and a little room.
inline constexpr int kMaxBlockDepth = 100;
// Options listed per depth, and option flags per block.
inline constexpr int kMaxListedOptions = 30;

struct ListedOption {
    std::string text;    // Shift-JIS
    int32_t entry = 0;   // code position where the option's body starts
};

struct ChoiceState {
    std::array<std::vector<ListedOption>, kMaxBlockDepth + 1> listed;
    std::array<uint8_t, kMaxListedOptions> optionEnabled{};
    int32_t cancelTarget = 0;   // entry of the block's "CANCEL" option, 0 none
};

} // namespace qarn
