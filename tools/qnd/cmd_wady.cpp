// qnd wady encode WAV OUT [--scale N] [--loop START END]: a WAVE file of
//   16-bit PCM as a WADY track (loop points in frames; END 0 = the end).
// qnd wady decode WADY OUT.wav: the track's data once from the top.
#include <cstdio>

#include "platform/atomic_file.h"
#include "platform/game_folder.h"
#include "platform/plain_text.h"
#include "platform/sound_decode.h"
#include "qnd/commands.h"
#include "qnd/printable.h"
#include "sound/wady.h"

namespace qnd {

// Channel count and sample rate come from the decoded WAVE, so the options only carry scale and
// loop points. When decoding fails, the caller gets nullopt and prints the error text.
std::optional<std::string> encodeWadyFile(const std::string& wav, const qarn::WadyEncodeOptions& options,
                                          std::string& error) {
    auto sound = qarn::decodeWav(wav, error);
    if (!sound) return std::nullopt;
    return qarn::encodeWady(sound->samples, sound->channels, static_cast<uint32_t>(sound->rate), options);
}

// Exit codes are 2 for bad usage, 1 for a failed read, conversion or write, and 0 for success.
// Both directions only fill a string, and the one write comes last, so a failed conversion never
// touches the output path.
int cmdWady(const Args& args) {
    auto usage = [] {
        std::fprintf(stderr, "usage: qnd wady encode WAV OUT [--scale N] [--loop START END] | decode WADY OUT.wav\n");
        return 2;
    };
    if (args.size() < 3) return usage();
    auto input = qarn::readWholeFile(args[1]);
    if (!input) {
        std::fprintf(stderr, "qnd wady: cannot read %s\n", printable(args[1]).c_str());
        return 1;
    }
    std::string output, error;
    if (args[0] == "encode") {
        qarn::WadyEncodeOptions options;
        // Options start at index 3, after the verb, input and output. Each branch skips the values
        // it used: --loop 100 200 at i = 3 moves i to 5, and the loop step to 6. A repeated option
        // overrides the earlier one.
        for (size_t i = 3; i < args.size(); ++i) {
            long a = 0, b = 0;
            if (args[i] == "--scale" && i + 1 < args.size() && qarn::parseWholeNumber(args[i + 1], 10, 1, 255, a)) {
                options.scale = static_cast<int>(a);
                // The limit 0x7FFFFFFF fits even a 32-bit long, so the casts to uint32_t lose
                // nothing.
                i += 1;
            } else if (args[i] == "--loop" && i + 2 < args.size() &&
                       qarn::parseWholeNumber(args[i + 1], 10, 0, 0x7FFFFFFF, a) &&
                       qarn::parseWholeNumber(args[i + 2], 10, 0, 0x7FFFFFFF, b)) {
                options.loopStartFrame = static_cast<uint32_t>(a);
                options.loopEndFrame = static_cast<uint32_t>(b);
                i += 2;
            } else {
                return usage();
            }
        }
        auto encoded = encodeWadyFile(*input, options, error);
        if (!encoded) {
            std::fprintf(stderr, "qnd wady: %s: %s\n", printable(args[1]).c_str(), error.c_str());
            return 1;
        }
        output = std::move(*encoded);
    } else if (args[0] == "decode" && args.size() == 3) {
        // The sizes are unsigned, so an input shorter than the header must give 0 here, as the
        // subtraction would wrap to a huge length.
        auto header = qarn::parseWadyHeader(*input, input->size() > qarn::kWadyHeaderSize ? input->size() - qarn::kWadyHeaderSize : 0, error);
        if (!header) {
            std::fprintf(stderr, "qnd wady: %s: %s\n", printable(args[1]).c_str(), error.c_str());
            return 1;
        }
        auto pcm = qarn::decodeWadyOnce(*header, std::string_view(*input).substr(qarn::kWadyHeaderSize));
        // The samples of all channels are counted together, so 2000 stereo samples make 1000
        // frames.
        output = qarn::wavFileBytes(pcm.data(), pcm.size() / static_cast<size_t>(header->channels), header->channels,
                                    static_cast<int>(header->rate));
    } else {
        return usage();
    }
    if (!qarn::writeFileAtomically(args[2], output, &error)) {
        std::fprintf(stderr, "qnd wady: %s\n", printable(error).c_str());
        return 1;
    }
    return 0;
}

} // namespace qnd
