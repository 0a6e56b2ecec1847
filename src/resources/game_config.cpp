#include "resources/game_config.h"

#include <algorithm>

#include "platform/text_encoding.h"
#include "resources/bytes.h"

namespace qarn {
namespace {

struct Reader {
    std::string_view b;
    uint8_t u8(size_t at) const { return readU8(b, at); }
    int8_t i8(size_t at) const { return static_cast<int8_t>(readU8(b, at)); }
    int16_t i16(size_t at) const { return readI16(b, at); }
    uint16_t u16(size_t at) const { return readU16(b, at); }
    uint32_t u32(size_t at) const { return readU32(b, at); }
    std::string text(size_t at, size_t n) const {
        std::string_view t = b.substr(at, n);
        size_t nul = t.find('\0');
        return std::string(nul == std::string_view::npos ? t : t.substr(0, nul));
    }
    template <size_t N> void i16s(size_t at, std::array<int16_t, N>& out) const {
        for (size_t i = 0; i < N; ++i) out[i] = i16(at + 2 * i);
    }
    template <size_t N> void u8s(size_t at, std::array<uint8_t, N>& out) const {
        for (size_t i = 0; i < N; ++i) out[i] = u8(at + i);
    }
    void rect(size_t at, ButtonRect& r) const {
        r.x1 = i16(at);
        r.y1 = i16(at + 2);
        r.x2 = i16(at + 4);
        r.y2 = i16(at + 6);
    }
};

bool allPositive(const ButtonRect& r) { return r.x1 > 0 && r.y1 > 0 && r.x2 > 0 && r.y2 > 0; }

void decodeButtons(const Reader& r, GameConfig& c) {
    ButtonTable& t = c.buttons;
    t = ButtonTable{};
    r.rect(736, t[72]);
    r.rect(744, t[230]);
    for (int i = 0; i < 32; ++i) r.rect(760 + 8 * static_cast<size_t>(i), t[i]);
    r.rect(1016, t[71]);
    for (int i = 0; i < 16; ++i) {
        size_t at = 1024 + 12 * static_cast<size_t>(i);
        t[32 + i].name = sjisUpper(r.text(at, 4));
        r.rect(at + 4, t[32 + i]);
    }
    for (int g = 0; g < 4; ++g) {
        size_t at = 1216 + 34 * static_cast<size_t>(g);
        c.gameOptionVars[g] = r.u16(at);
        for (int k = 0; k < 4; ++k) r.rect(at + 2 + 8 * static_cast<size_t>(k), t[48 + 4 * g + k]);
    }
    for (int i = 0; i < 7; ++i) r.rect(1352 + 8 * static_cast<size_t>(i), t[82 + i]);
    for (int i = 0; i < 7; ++i) r.rect(1408 + 8 * static_cast<size_t>(i), t[64 + i]);
    r.rect(1464, t[275]);
    for (int i = 0; i < 9; ++i) r.rect(1600 + 8 * static_cast<size_t>(i), t[73 + i]);
    r.rect(1776, t[228]);
    r.rect(1784, t[229]);
    r.rect(1888, t[231]);
    r.rect(1896, t[232]);
    for (int i = 0; i < 4; ++i) r.rect(1904 + 8 * static_cast<size_t>(i), t[233 + i]);
    for (int i = 0; i < 3; ++i) r.rect(1936 + 8 * static_cast<size_t>(i), t[237 + i]);

    // Which entries count as defined.
    for (int i = 0; i < 32; ++i) t[i].defined = allPositive(t[i]);
    for (int i = 32; i < 48; ++i) t[i].defined = allPositive(t[i]) && !t[i].name.empty();
    for (int g = 0; g < 4; ++g)
        for (int k = 0; k < 4; ++k) {
            ButtonRect& b = t[48 + 4 * g + k];
            b.defined = allPositive(b) && c.gameOptionVars[g] != 0;
        }
    for (int i = 64; i <= 70; ++i) t[i].defined = allPositive(t[i]);
    for (int i = 82; i <= 88; ++i) t[i].defined = allPositive(t[i]);
    t[71].defined = true;
    t[72].defined = true;
    for (int i = 228; i <= 239; ++i) t[i].defined = t[i].x1 != 0;
    t[275].defined = t[275].x1 > 0;
}

} // namespace

int GameConfig::screenWidth() const {
    switch (sizeCode) {
    case 0: return 640;
    case 1: return 800;
    case 2: return 1024;
    case 3: return 1280;
    default:
        // A custom size of 0 or less would leave no picture to draw into.
        if (customWidth < 1 || customHeight < 1) return 640;
        return std::min<int>(customWidth, 4096);
    }
}

int GameConfig::screenHeight() const {
    switch (sizeCode) {
    case 0: return 480;
    case 1: return 600;
    case 2: return 768;
    case 3: return 720;
    default:
        if (customWidth < 1 || customHeight < 1) return 480;
        return std::min<int>(customHeight, 4096);
    }
}

GameConfig decodeGameConfig(std::string_view bytes) {
    GameConfig c;
    std::copy_n(bytes.begin(), std::min(bytes.size(), kConfigFileSize), c.raw.begin());
    std::string_view b(reinterpret_cast<const char*>(c.raw.data()), c.raw.size());
    Reader r{b};
    c.gameName = r.text(0, 64);
    c.gameTitle = r.text(64, 64);
    c.registryKey = r.text(128, 32);
    c.registrySection = r.text(160, 32);
    for (size_t i = 0; i < 4; ++i) c.playerNames[i] = r.text(192 + 16 * i, 16);
    for (size_t i = 0; i < 32; ++i) c.musicRates[i] = r.u16(384 + 2 * i);
    c.customWidth = r.i16(512);
    c.customHeight = r.i16(514);
    c.defaultFont = r.u8(516);
    c.preferMeiryo = r.u8(517);
    c.baseFontSize = std::min<uint8_t>(r.u8(518), kMaxFontSize);
    c.sizeCode = r.u8(520);
    c.textOption522 = r.u8(522);
    c.deriveColumnsLines = r.u8(523);
    c.textWaitMode = r.u8(524);
    c.nameOption525 = r.u8(525);
    c.nameBracketMode = r.u8(526);
    c.resizePolicy = r.u8(527);
    r.i16s(528, c.normalWindow);
    c.spriteVerticalMode = r.u8(552);
    c.spriteScalePercent = r.u8(553);
    c.spriteBaseLinePercent = r.u8(554);
    c.faceAlignX = r.u8(555);
    c.faceAlignY = r.u8(556);
    c.faceBaseX = r.i8(557);
    c.faceBaseY = r.i8(558);
    c.faceTextIndent = r.u8(559);
    r.i16s(560, c.fullWindow);
    c.messageValue584 = r.u8(584);
    c.messageValue585 = r.u8(585);
    c.spriteVerticalOffset = r.i16(586);
    c.clickMarkPingPong = r.u8(588);
    c.clickMarkImages = r.u8(589);
    c.clickMarkFrames = r.u8(590);
    c.nameFaceOption = r.u8(591);
    r.i16s(592, c.namePlate);
    c.systemMenuOption = r.u8(609);
    c.configScreenOption = r.u8(610);
    c.useDiamond = r.u8(612);
    c.configLayout = r.u8(613);
    c.windowPartsOption = r.u8(614);
    c.textOption615 = r.u8(615);
    c.clickMarkX = r.i16(616);
    c.clickMarkY = r.i16(618);
    c.quickButtonOption622 = r.u8(622);
    c.quickButtonOption623 = r.u8(623);
    for (size_t i = 0; i < 16; ++i) c.quickButtons[i] = {r.i16(624 + 4 * i), r.i16(626 + 4 * i)};
    c.spriteGroupLayoutMode = r.u8(704);
    r.i16s(706, c.spriteGroupX);
    c.soundOption = r.u8(1464);
    r.i16s(1472, c.savePanel);
    r.i16s(1488, c.saveTabs);
    c.saveOption = r.u8(1500);
    r.i16s(1504, c.saveThumb);
    r.i16s(1512, c.saveCloseDelete);
    r.u8s(1528, c.saveGrid);
    c.defaultOpacity = r.u8(1544);
    r.u8s(1545, c.oldVolumes);
    r.i16s(1552, c.confirmAdjust);
    r.u8s(1568, c.defaults);
    r.u8s(1584, c.soundValues);
    r.i16s(1672, c.configPlusMinus);
    r.i16s(1696, c.saveButtons);
    r.i16s(1744, c.saveTextPositions);
    c.saveSummaryFontSize = r.u8(1758);
    c.saveDateFontSize = r.u8(1759);
    c.latestMarkerX = r.i16(1760);
    c.latestMarkerY = r.i16(1762);
    r.i16s(1792, c.backlogLayout);
    c.backlogOption = r.u8(1820);
    for (size_t i = 0; i < 8; ++i) c.textColours[i] = r.u32(1824 + 4 * i);
    r.u8s(1856, c.keyLocks);
    c.choiceValue1872 = r.i16(1872);
    c.choiceValue1874 = r.i16(1874);
    c.choiceValue1876 = r.u8(1876);
    r.u8s(2016, c.voiceFilterVolumes);
    decodeButtons(r, c);
    return c;
}

} // namespace qarn
