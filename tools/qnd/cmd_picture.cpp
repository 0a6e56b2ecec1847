// qnd picture encode PNG OUT | decode PICTURE OUT.png
// Pictures in the engine's own format: encoding tries every stage choice
// and keeps the smallest; decoding writes the pixels (alpha kept) as PNG.
#include <cstdio>

#include "platform/atomic_file.h"
#include "platform/game_folder.h"
#include "platform/graphics/image_files.h"
#include "platform/graphics/png_writer.h"
#include "qnd/commands.h"
#include "qnd/printable.h"
#include "resources/picture_codec.h"

namespace qnd {

// Converts pictures between common image files and the engine's format. Encoding decodes the file
// to 32-bit pixels and hands them to the encoder as bytes; the packing command uses this same
// step. Decoding goes straight from the engine's bytes to a PNG. The command picks the direction
// by its first argument and writes only after the conversion has succeeded.
std::optional<std::string> encodePictureFile(const std::string& fileBytes, std::string& error) {
    auto image = qarn::decodeImageFile(
        std::span(reinterpret_cast<const uint8_t*>(fileBytes.data()), fileBytes.size()));
    if (!image) {
        error = "not a picture the encoder reads (PNG, JPEG or BMP), or damaged";
        return std::nullopt;
    }
    auto encoded = qarn::encodePictureSmallest(
        image->width, image->height,
        std::span(reinterpret_cast<const uint8_t*>(image->pixels.data()), image->pixels.size() * 4));
    if (!encoded) {
        error = "the picture is too large for the format";
        return std::nullopt;
    }
    return std::string(encoded->begin(), encoded->end());
}

// Returns 2 for wrong arguments, 1 when reading, converting or writing fails. Only encoding prints
// a line on success.
int cmdPicture(const Args& args) {
    if (args.size() != 3 || (args[0] != "encode" && args[0] != "decode")) {
        std::fprintf(stderr, "usage: qnd picture encode PNG OUT | decode PICTURE OUT.png\n");
        return 2;
    }
    auto in = qarn::readWholeFile(args[1]);
    if (!in) {
        std::fprintf(stderr, "qnd picture: cannot read %s\n", printable(args[1]).c_str());
        return 1;
    }
    if (args[0] == "encode") {
        std::string error;
        auto out = encodePictureFile(*in, error);
        if (!out) {
            std::fprintf(stderr, "qnd picture: %s: %s\n", printable(args[1]).c_str(), error.c_str());
            return 1;
        }
        if (!qarn::writeFileAtomically(args[2], *out)) {
            std::fprintf(stderr, "qnd picture: cannot write %s\n", printable(args[2]).c_str());
            return 1;
        }
        // What the encoder chose.
        const auto flags = static_cast<uint8_t>((*out)[2]);
        std::string stages = "dictionary";
        // Each stage is put in front of the text so far, so delta must be tested last to give
        // "delta + run-length + dictionary".
        if (flags & qarn::kPictureRunLength) stages = "run-length + " + stages;
        if (flags & qarn::kPictureDelta) stages = "delta + " + stages;
        std::printf("%s: %u x %u, %s, %zu bytes\n", printable(args[2]).c_str(),
                    unsigned(uint8_t((*out)[12]) | uint8_t((*out)[13]) << 8),
                    unsigned(uint8_t((*out)[14]) | uint8_t((*out)[15]) << 8), stages.c_str(), out->size());
        return 0;
    }
    std::string why;
    auto pic = qarn::decodePictureBytes(std::span(reinterpret_cast<const uint8_t*>(in->data()), in->size()), &why);
    if (!pic) {
        std::fprintf(stderr, "qnd picture: %s: %s\n", printable(args[1]).c_str(), why.c_str());
        return 1;
    }
    std::string error;
    // The decoded bytes are passed on as 32-bit pixels; the second width is the row length,
    // counted in pixels, as the rows follow each other without gaps.
    if (!qarn::writePng(args[2], reinterpret_cast<const uint32_t*>(pic->bytes.data()), pic->width, pic->height,
                        pic->width, &error)) {
        std::fprintf(stderr, "qnd picture: cannot write %s: %s\n", printable(args[2]).c_str(), error.c_str());
        return 1;
    }
    return 0;
}

} // namespace qnd
