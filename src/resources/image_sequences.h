// Numbered JPEG frame sequences of the full-screen and background
// animations. Frame n of a sequence is prefix + name + n + ".JPG", the
// number written with D digits (1..5, leading zeros up to D; D = 1 means
// none). D is found by probing name + "1.JPG", "10.JPG", "100.JPG",
// "1000.JPG", "10000.JPG" in that order: the first that loads gives D.
// Prefixes are folders of the game folder ("QN_JPG\", "qn_anim\", ...).
#pragma once

#include <string>
#include <string_view>

namespace qarn {

struct Engine;

struct ImageSequence {
    std::string firstPrefix;  // where frame 1 is
    std::string laterPrefix;  // where the frames after it are
    std::string name;
    int digits = 0;           // 1..5; 0 = no such sequence
    bool found() const { return digits > 0; }
};

// prefix + name + the number with `digits` digits + ".JPG".
std::string sequenceFrameName(std::string_view prefix, std::string_view name, int number, int digits);
// The data path of frame n (1-based).
std::string sequenceFramePath(const ImageSequence& seq, int number);
// The digit count of a sequence under a prefix, or 0 when none loads.
int probeSequenceDigits(Engine& e, std::string_view prefix, std::string_view name);
// The full-screen animation: the first of "QN_JPG\", "QN_JPG2\",
// "QN_JPG3\" that has it; else "ANIM:" + name + " がない" is reported.
ImageSequence findFullScreenSequence(Engine& e, std::string_view name);
// The background animation: frame 1 under "qn_jpg\", the rest under
// "qn_anim\".
ImageSequence findBackgroundSequence(Engine& e, std::string_view name);

} // namespace qarn
