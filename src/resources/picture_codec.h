// The engine's own compressed picture format.
//
// A picture is a 16-byte header and packed data (little-endian):
//   0  2  not read (written as 0)
//   2  1  flags: 0x40 a run-length stage follows the dictionary stage,
//                0x80 byte-lane delta coding
//   3  1  bytes per pixel p (4: blue, green, red, alpha)
//   4  4  length of the packed data after the header
//   8  4  length of the dictionary stage's output when 0x40 is set
//   12 2  width, 14 2 height
// Decoding runs the stages in this order:
//  1. Dictionary stage, until its target T is out (T = the value at 8 with
//     0x40, else the raw length w x h x p). A control byte gives one bit per
//     token, most significant first; bit 0 copies one literal byte, bit 1
//     reads d:
//       d < 0x80, d & 3 == 3  (d >> 2) + 9 literal bytes (9..40)
//       d < 0x80              (d & 3) + 2 bytes from (d >> 2) + 1 back
//       0x80 <= d < 0xC0, e   (e & 15) + 3 bytes from ((d & 63) x 16 +
//                             (e >> 4)) + 1 back (1..1024)
//       d >= 0xC0, e, f       from (d & 63) x 256 + e + 1 back (1..16384);
//                             f 255: 4096 bytes, 254: 1024, 253: 256,
//                             else f + 3
//     Back-references copy byte by byte from the front, so a distance below
//     the length repeats the recent bytes.
//  2. Run-length stage (0x40), until the raw length is out, from byte c:
//     c < 0x80 copies the next c + 1 bytes; c >= 0x80 writes the u-byte
//     value that follows (u = ((c >> 5) & 3) + 1) n = ((c & 31) x 256 +
//     next) + 1 times, n cut so that the output ends at the raw length.
//  3. Delta stage (0x80): in each byte lane k = 0..3 every byte (positions
//     k, k + 4, ...) has the previous decoded byte of its lane added.
//
// Streams are outside data. A stream whose header sizes are not a valid
// picture, whose tokens reach before the start of the output, run past
// their stage's target, read past the packed data, or end before the
// target is full is refused: nothing is read or written out of bounds.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qarn {

class Graphics;

constexpr size_t kPictureHeaderSize = 16;
constexpr uint8_t kPictureRunLength = 0x40;
constexpr uint8_t kPictureDelta = 0x80;

struct PictureHeader {
    uint8_t flags = 0;
    uint8_t bytesPerPixel = 0;
    uint32_t packedLength = 0;
    uint32_t stageOneLength = 0;
    uint16_t width = 0, height = 0;
};

// The decoded raw bytes of a picture (w x h x 4, rows top to bottom).
struct RawPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;
};

// Reads the header; nullopt when the stream is shorter than it.
std::optional<PictureHeader> readPictureHeader(std::span<const uint8_t> stream);

// Decodes a whole picture. nullopt, with the reason in `error` when given,
// for every bad stream (see above), and for p other than 4.
std::optional<RawPicture> decodePictureBytes(std::span<const uint8_t> stream,
                                             std::string* error = nullptr);

// The individual stages, for the encoder's checks and the tests. Each
// returns false for a bad stream; `out` then holds what was made so far.
bool decodeDictionaryStage(std::span<const uint8_t> packed, size_t target,
                           std::vector<uint8_t>& out);
bool decodeRunLengthStage(std::span<const uint8_t> in, size_t rawLength,
                          std::vector<uint8_t>& out);
void decodeDeltaStage(std::span<uint8_t> bytes);

// A 32-bit pixel image (alpha as stored) made from the stream: its handle,
// or -1 for a bad stream.
int decodePicture(Graphics& graphics, std::span<const uint8_t> stream,
                  std::string* error = nullptr);

// --- encoding (the game maker's tool and the tests) ---

// How hard the encoder looks for matches: in full, or bounded so that the
// largest picture encodes within seconds (fewer candidates, no lazy step,
// and the search spaced out over data that does not compress).
enum class PictureEffort { Full, Bounded };

// The dictionary stage of `raw`.
std::vector<uint8_t> encodeDictionaryStage(std::span<const uint8_t> raw,
                                           PictureEffort effort = PictureEffort::Full);
std::vector<uint8_t> encodeRunLengthStage(std::span<const uint8_t> raw);
void encodeDeltaStage(std::span<uint8_t> bytes);

// A whole picture with the given flags (0, 0x40, 0x80 or 0xC0) from BGRA
// pixels (pitch = width x 4). nullopt when the size is not a valid
// picture (1..65535 on each side and a valid image size).
std::optional<std::vector<uint8_t>> encodePicture(int width, int height, std::span<const uint8_t> bgra,
                                                  uint8_t flags, PictureEffort effort = PictureEffort::Full);
// The smallest of the four flag choices. A picture of more than 4 MiB of
// pixels has its choice made on a sample of rows and is encoded once with
// bounded effort, so that even the largest takes seconds.
std::optional<std::vector<uint8_t>> encodePictureSmallest(int width, int height,
                                                          std::span<const uint8_t> bgra);

} // namespace qarn
