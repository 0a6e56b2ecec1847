// The game configuration file "_CONFIG.QND": 4096 bytes of fixed layout and
// options of the game, decoded into named fields. A shorter file reads as if
// padded with zero bytes. Each field's meaning is given by the subsystem that
// reads it; the raw bytes are kept for the option bytes no subsystem names.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qarn {

constexpr size_t kConfigFileSize = 4096;
constexpr int kButtonCount = 300;

// Font sizes in pixels that text is drawn at: the base size (byte 518) plus
// "FONT_ADJ" is held in this range. 48 px is the largest size a message
// window can use on the smallest screen, 640 x 480: the glyph cell is then
// 70 px high, so three lines take close to half the picture, and a line of
// the screen's width holds thirteen full-width characters. The glyph atlas
// at that size is 2 x 60 x 70 x 24768 bytes (about 208 MB).
constexpr int kMinFontSize = 8, kMaxFontSize = 48;
constexpr int kMaxFontAdjust = kMaxFontSize - kMinFontSize;

struct GameConfig;

// The layout of the file: one named field a run of bytes, in file order.
// Both the decoder and the readable text form (game_config_text.h) work
// from this table, so an offset is written once.
enum class ConfigFieldType { Text, U8, I8, I16, U16, Hex32 };

struct ConfigField {
    std::string key;
    size_t offset;
    ConfigFieldType type;
    size_t count;   // array elements, or the byte size of a text
    // Stores the field, read from the whole (zero-padded) file, into the record.
    std::function<void(GameConfig&, std::string_view)> decode;
};

// Every named field, in the order of the text form.
const std::vector<ConfigField>& configFields();

struct ButtonRect {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0; // inside: x1 <= x < x2, y1 <= y < y2
    int32_t kind = 0;
    bool defined = false;
    std::string name;                        // entries 32-47: upper-cased 4-byte name
    bool contains(int x, int y) const { return x1 <= x && x < x2 && y1 <= y && y < y2; }
    bool operator==(const ButtonRect&) const = default;
};

using ButtonTable = std::array<ButtonRect, kButtonCount>;

struct ConfigPoint {
    int16_t x = 0, y = 0;
    bool operator==(const ConfigPoint&) const = default;
};

// GameConfig::defaultFont.
enum DefaultFont : uint8_t { FontMincho = 0, FontGothic = 1 };

struct GameConfig {
    std::array<uint8_t, kConfigFileSize> raw{};

    std::string gameName;          // 0
    std::string gameTitle;         // 64
    std::string registryKey;       // 128 (as stored; see settingsKeyName)
    std::string registrySection;   // 160
    std::array<std::string, 4> playerNames; // 192
    std::array<uint16_t, 32> musicRates{};  // 384
    int16_t customWidth = 0, customHeight = 0; // 512, 514
    uint8_t defaultFont = FontMincho; // 516: a DefaultFont
    uint8_t preferMeiryo = 0;      // 517
    uint8_t baseFontSize = 0;      // 518, at most kMaxFontSize
    uint8_t sizeCode = 0;          // 520
    uint8_t textOption522 = 0;
    uint8_t deriveColumnsLines = 0; // 523
    uint8_t textWaitMode = 0;      // 524
    uint8_t nameOption525 = 0;
    uint8_t nameBracketMode = 0;   // 526
    uint8_t resizePolicy = 0;      // 527: 0 free, 1 fixed, 2 enlarge only
    std::array<int16_t, 12> normalWindow{}; // 528
    uint8_t spriteVerticalMode = 0;    // 552
    uint8_t spriteScalePercent = 0;    // 553
    uint8_t spriteBaseLinePercent = 0; // 554
    uint8_t faceAlignX = 0, faceAlignY = 0; // 555, 556
    int8_t faceBaseX = 0, faceBaseY = 0;    // 557, 558
    uint8_t faceTextIndent = 0;             // 559
    std::array<int16_t, 12> fullWindow{};   // 560
    uint8_t messageValue584 = 0;   // 0 means 10
    uint8_t messageValue585 = 0;   // 0 means 7
    int16_t spriteVerticalOffset = 0; // 586
    uint8_t clickMarkPingPong = 0, clickMarkImages = 0, clickMarkFrames = 0; // 588-590
    uint8_t nameFaceOption = 0;    // 591
    std::array<int16_t, 8> namePlate{}; // 592
    uint8_t systemMenuOption = 0;  // 609
    uint8_t configScreenOption = 0; // 610
    uint8_t useDiamond = 0;        // 612
    uint8_t configLayout = 0;      // 613: 0 old, else new
    uint8_t windowPartsOption = 0; // 614
    uint8_t textOption615 = 0;
    int16_t clickMarkX = 0, clickMarkY = 0; // 616, 618
    uint8_t quickButtonOption622 = 0, quickButtonOption623 = 0;
    std::array<ConfigPoint, 16> quickButtons{}; // 624
    uint8_t spriteGroupLayoutMode = 0;          // 704
    std::array<int16_t, 15> spriteGroupX{};     // 706
    std::array<uint16_t, 4> gameOptionVars{};   // 1216 + 34g
    uint8_t soundOption = 0;                    // 1464
    std::array<int16_t, 8> savePanel{};         // 1472
    std::array<int16_t, 6> saveTabs{};          // 1488
    uint8_t saveOption = 0;                     // 1500
    std::array<int16_t, 4> saveThumb{};         // 1504
    std::array<int16_t, 8> saveCloseDelete{};   // 1512
    std::array<uint8_t, 8> saveGrid{};          // 1528
    uint8_t defaultOpacity = 0;                 // 1544
    std::array<uint8_t, 5> oldVolumes{};        // 1545
    std::array<int16_t, 7> confirmAdjust{};     // 1552
    std::array<uint8_t, 16> defaults{};         // 1568 (1575, 1582, 1583 unnamed: see raw)
    std::array<uint8_t, 16> soundValues{};      // 1584 (0 means 256)
    std::array<int16_t, 6> configPlusMinus{};   // 1672
    std::array<int16_t, 24> saveButtons{};      // 1696
    std::array<int16_t, 6> saveTextPositions{}; // 1744
    uint8_t saveSummaryFontSize = 0, saveDateFontSize = 0; // 1758, 1759
    int16_t latestMarkerX = 0, latestMarkerY = 0;           // 1760, 1762
    std::array<int16_t, 14> backlogLayout{};    // 1792
    uint8_t backlogOption = 0;                  // 1820
    std::array<uint32_t, 8> textColours{};      // 1824 (0x00RRGGBB as stored)
    std::array<uint8_t, 6> keyLocks{};          // 1856
    int16_t choiceValue1872 = 0, choiceValue1874 = 0;
    uint8_t choiceValue1876 = 0;
    std::array<uint8_t, 32> voiceFilterVolumes{}; // 2016

    ButtonTable buttons{};

    // Screen size from the size code (4 or any other: the custom size).
    int screenWidth() const;
    int screenHeight() const;
    // The settings key and section names (empty: game name and title).
    std::string settingsKeyName() const { return registryKey.empty() ? gameName : registryKey; }
    std::string settingsSectionName() const {
        return registrySection.empty() ? gameTitle : registrySection;
    }
    // Defaults with their "0 means" rules.
    int autoSpeedDefault() const { return defaults[11] ? defaults[11] : 127; } // 1579
    int textSpeedDefault() const { return defaults[12] ? defaults[12] : 100; } // 1580
    int defaultScreenMode() const { return defaults[0]; }                      // 1568
    int defaultSoundGlobal() const { return defaults[6]; }                     // 1574

    bool operator==(const GameConfig&) const = default;
};

// Decodes the bytes of the file (any length; missing bytes are zero).
GameConfig decodeGameConfig(std::string_view bytes);

} // namespace qarn
