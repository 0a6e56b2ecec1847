// The byte layouts of the save folder: the global data file "save00.sav"
// and the slot files "saveNN.sav". Pure functions over bytes, shared by the
// engine, `qnd save dump` and the fuzz targets. Readers check everything
// (size, checksum, every terminator and length) and refuse with a reason;
// they never read outside the bytes given.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/variable_banks.h"

namespace qarn {

// ---- The global data file ----
constexpr size_t kGlobalFileSize = 78629;
constexpr size_t kGlobalReadFlags = 4, kGlobalSeenFlags = 65540, kGlobalReservedFlags = 67588,
                 kGlobalEFlags = 68100, kGlobalSettings = 68225, kGlobalChecksum = 68625,
                 kGlobalBytes = 68629;
constexpr size_t kReservedFlagBytes = 512;
constexpr size_t kGlobalByteCount = 10000; // B20000-B29999
constexpr size_t kGlobalByteBase = 20000;

// What a global data file holds besides the banks: the four reserved bytes
// at its head (kept as found) and the reserved flag block.
struct GlobalExtras {
    std::array<uint8_t, 4> head{};
    std::array<uint8_t, kReservedFlagBytes> reservedFlags{};
};

// The checksum over bytes 0-68624 (start 0, no final complement).
uint32_t globalChecksum(std::string_view file);
// Whether the bytes are a whole global data file: the size and checksum.
// `why` says what is wrong.
bool globalFileValid(std::string_view file, std::string* why = nullptr);
// The file for the banks. `base` is the valid file on disk (or empty for
// none, then everything starts from zero): with `orFlags` the flag blocks of
// memory are ORed into the file's, otherwise written exactly as in memory.
// The head bytes are kept from `base` (or taken from `extras` when none).
std::string encodeGlobalData(const VariableBanks& v, const GlobalExtras& extras,
                             std::string_view base, bool orFlags);
// Applies a valid file: the four flag blocks ORed into memory, the settings
// and the global bytes copied.
void applyGlobalData(VariableBanks& v, GlobalExtras& extras, std::string_view validFile);

// ---- Slot files ----
constexpr size_t kTextBlockSize = 32768;
constexpr size_t kSlotFixedSize = 100018;
constexpr int kSlotFiles = 200;
constexpr int kMaxThumbSide = 1024; // thumbnails are clamped to this at start-up
// Strings of the text block before the backlog.
constexpr int kSlotSprites = 40, kSlotObjects = 32, kSlotSymbols = 5, kSlotLoopChannels = 8;
constexpr int kSavedSpeakerNames = 6; // entries 4-9

// The size of a slot file with a thumbnail of w x h (both 0..kMaxThumbSide).
size_t slotFileSize(int thumbW, int thumbH);

struct SavedBacklogEntry {
    std::string sprites, background, speakerVoice, text; // speaker and voice joined by ","
    bool operator==(const SavedBacklogEntry&) const = default;
};

// The text block (Shift-JIS strings, in file order).
struct SlotText {
    std::string summary;
    std::string script;
    std::array<std::string, 10> callScripts;
    std::string background, overlay, mask;
    std::array<std::string, kSlotSprites> sprites;
    std::string namePlate, lastVoice, thumbnail;
    std::string windowLines; // the window's lines joined with "\n"
    std::array<std::string, kSavedSpeakerNames> speakerNames;
    std::string loops;       // every channel's name followed by "."
    std::array<std::string, kSlotObjects> objects;
    std::string face, windowPicture, speaker, voice, backgroundAnimation, backgroundVoice;
    std::array<std::string, kSlotSymbols> symbols, previousSymbols;
    std::vector<SavedBacklogEntry> backlog; // newest first
    bool operator==(const SlotText&) const = default;
};

// The banks a slot file carries (B20000+ is written but ignored on load).
struct SlotBanks {
    std::array<int16_t, 10000> v{};
    std::array<uint8_t, 30000> b{};
    std::array<uint8_t, 1250> f{};
    std::array<int32_t, 2000> dr{};
    std::array<int16_t, 1000> l{};
    std::array<int32_t, 1000> s{};
};

struct SlotFile {
    SlotText text;
    std::vector<uint32_t> thumbnail; // w x h BGRA words, rows top to bottom
    SlotBanks banks;
};

// The 32768-byte block. Strings that would not leave room for the rest are
// cut (at a character boundary); backlog entries are written newest first
// while the running length after the entry stays at most 32767 bytes, and
// only the entries written are counted.
std::string encodeTextBlock(const SlotText& t);
// Reads a block back. Every string before the backlog must end inside the
// block (else refused with `why`); the backlog stops at its count, at the
// first string without its end, or once the position passes 32767.
std::optional<SlotText> decodeTextBlock(std::string_view block, std::string* why = nullptr);
// The summary as the slot list reads it: from offset 2 up to the first NUL
// within the first 256 bytes.
std::string slotSummaryOf(std::string_view fileHead);

std::string encodeSlotFile(const SlotText& t, const std::vector<uint32_t>& thumbnail, int thumbW,
                           int thumbH, const SlotBanks& banks);
// A whole slot file of the given thumbnail size; refused (with `why`) when
// the size differs or the text block is damaged.
std::optional<SlotFile> decodeSlotFile(std::string_view file, int thumbW, int thumbH,
                                       std::string* why = nullptr);
// The slot file's thumbnail only (the list's previews).
std::vector<uint32_t> slotThumbnailOf(std::string_view file, int thumbW, int thumbH);

// The banks of memory as a slot stores them, and back (B20000+ and S6 are
// left as they are in `v`).
void banksToSlot(const VariableBanks& v, SlotBanks& out);
void slotToBanks(const SlotBanks& in, VariableBanks& v);

// The interpreter state a slot carries in bank S.
namespace slotval {
constexpr int CallDepth = 800, BlockDepth = 801, Position = 802, WindowType = 803, NamePlate = 804,
              SpriteCount = 807, Music = 808, CallReturns = 820, CallBlockDepths = 830,
              BlockEnds = 840, Line = 850;
// The poses of the 40 sprite slots (a value pair per slot: x and y as two
// 16-bit halves, then alpha in the low byte and the zoom percent above).
constexpr int SpritePoses = 860;
constexpr int WindowValueA = 196, WindowValueB = 197;
} // namespace slotval

// Checks the interpreter values of a slot's bank S that do not need the
// script: depths, the sprite count, the window type and the call tables.
bool checkSlotState(const SlotBanks& b, std::string* why);

// Wraps a summary for the slot panel: at most 10 lines, "\N" breaks a line,
// and with wrapBytes > 0 a longer rest is cut after wrapBytes bytes (or one
// fewer when the byte after them is not a lead byte of a double-byte
// character).
std::vector<std::string> wrapSummary(std::string_view text, int wrapBytes);

} // namespace qarn
