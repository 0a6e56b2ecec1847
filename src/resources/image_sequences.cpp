/*
 * Builds the paths of numbered JPEG frames and learns the width of their numbers by loading trial
 * frames through the engine's graphics. Both finders return an ImageSequence from which frame
 * paths are built later; a miss leaves its digits at 0, and only the full-screen finder also
 * reports a script error.
 */
#include "resources/image_sequences.h"

#include <cstdio>

#include "platform/text_encoding.h"
#include "engine.h"

namespace qarn {

std::string sequenceFrameName(std::string_view prefix, std::string_view name, int number, int digits) {
    char num[16];
    // Digits is a minimum width: number 7 with 3 digits gives "007", number 12 with 1 digit gives
    // "12".
    std::snprintf(num, sizeof num, "%0*d", digits < 1 ? 1 : digits > 5 ? 5 : digits, number);
    return std::string(prefix) + std::string(name) + num + ".JPG";
}

std::string sequenceFramePath(const ImageSequence& seq, int number) {
    return sequenceFrameName(number <= 1 ? seq.firstPrefix : seq.laterPrefix, seq.name, number, seq.digits);
}

int probeSequenceDigits(Engine& e, std::string_view prefix, std::string_view name) {
    // With three digits frame 10 is "010", so "10" misses and "100" is the first probe to load;
    // the sequence must hold that frame to be found.
    static constexpr const char* kProbes[] = {"1", "10", "100", "1000", "10000"};
    for (int d = 1; d <= 5; ++d) {
        const std::string path = std::string(prefix) + std::string(name) + kProbes[d - 1] + ".JPG";
        if (!GameFolder::splitDataPath(path)) return 0; // a name that would leave its folder
        const int image = e.graphics.loadImage(e.folders.game, path);
        if (image >= 0) {
            // The load only tests for existence, so the image is released at once.
            e.graphics.deleteImage(image);
            return d;
        }
    }
    return 0;
}

ImageSequence findFullScreenSequence(Engine& e, std::string_view name) {
    ImageSequence seq;
    seq.name = std::string(name);
    for (const char* prefix : {"QN_JPG\\", "QN_JPG2\\", "QN_JPG3\\"}) {
        seq.digits = probeSequenceDigits(e, prefix, name);
        if (seq.found()) {
            seq.firstPrefix = seq.laterPrefix = prefix;
            return seq;
        }
    }
    reportScriptError(e.scriptErrors, ErrorRuntime,
                      "ANIM:" + std::string(name) + fromUtf8(" がない").value_or(""));
    return seq;
}

ImageSequence findBackgroundSequence(Engine& e, std::string_view name) {
    ImageSequence seq;
    seq.name = std::string(name);
    seq.firstPrefix = "qn_jpg\\";
    seq.laterPrefix = "qn_anim\\";
    seq.digits = probeSequenceDigits(e, seq.firstPrefix, name);
    return seq;
}

} // namespace qarn
