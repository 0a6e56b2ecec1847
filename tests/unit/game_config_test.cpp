/*
 * Checks how a 4096-byte configuration record is decoded and how it is turned into editable text
 * and back. Most tests start from a zero-filled record, write a few bytes at fixed offsets and
 * compare the decoded members, so the offsets here pin the file layout. The later tests walk the
 * table from configFields, which describes that layout for both the decoder and the text form. A
 * change to a field's offset, type or count therefore shows up in both groups.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "resources/game_config.h"
#include "resources/game_config_text.h"
#include "support/game_fixture.h"

namespace qarn {
namespace {

// The cast lets callers pass negative values: -540 is stored as the low 16 bits of its two's
// complement form.
void put16(std::string& b, size_t at, int v) { writeU16(b, at, static_cast<uint32_t>(v)); }
// Fills 8 bytes with x1, y1, x2, y2 in that order, the stride used for the button offsets below.
void rect(std::string& b, size_t at, int x1, int y1, int x2, int y2) {
    put16(b, at, x1);
    put16(b, at + 2, y1);
    put16(b, at + 4, x2);
    put16(b, at + 6, y2);
}

struct SizeCase {
    int code, customW, customH, width, height;
};

TEST(GameConfig, ScreenSizeFromTheSizeCode) {
    // Codes 0 to 3 ignore the custom size, as the 111 by 222 row shows; 4 and 9 use it. One custom
    // side of zero or less discards both, so 0 by 540 gives 640 by 480, while a side that is too
    // large is cut to 4096 on its own.
    const SizeCase cases[] = {
        {0, 0, 0, 640, 480},      {1, 0, 0, 800, 600},     {2, 111, 222, 1024, 768},
        {3, 0, 0, 1280, 720},     {4, 960, 540, 960, 540}, {9, 320, 200, 320, 200},
        {4, 0, 540, 640, 480},    {4, -5, 100, 640, 480},  {4, 30000, 100, 4096, 100},
    };
    for (const auto& c : cases) {
        std::string b(4096, '\0');
        b[520] = static_cast<char>(c.code);
        put16(b, 512, c.customW);
        put16(b, 514, c.customH);
        GameConfig g = decodeGameConfig(b);
        EXPECT_EQ(g.screenWidth(), c.width) << c.code << " " << c.customW;
        EXPECT_EQ(g.screenHeight(), c.height) << c.code << " " << c.customH;
    }
}

TEST(GameConfig, ShortFileReadsAsZeroPadded) {
    // The cut at 300 keeps the player name at 192 but loses the size code at 520, which then reads
    // as 0 and selects 640 by 480.
    std::string b = test::configBytes("NAME", "TITLE").substr(0, 300);
    b[192] = 'X'; // player name 1
    GameConfig g = decodeGameConfig(b);
    EXPECT_EQ(g.gameName, "NAME");
    EXPECT_EQ(g.playerNames[0], "X");
    EXPECT_EQ(g.sizeCode, 0);
    EXPECT_EQ(g.textColours[7], 0u);
    EXPECT_EQ(g.screenWidth(), 640);
    EXPECT_EQ(decodeGameConfig("").gameTitle, "");
}

TEST(GameConfig, TextFieldsEndAtNulOrTheirSize) {
    std::string b(4096, '\0');
    // The key fills bytes 128 to 159 completely, so its size and not a NUL has to end it. The
    // section starts right behind it at 160 and stays empty.
    std::fill(b.begin() + 128, b.begin() + 160, 'K'); // 32 bytes, no NUL
    GameConfig g = decodeGameConfig(b);
    EXPECT_EQ(g.registryKey, std::string(32, 'K'));
    EXPECT_EQ(g.registrySection, "");
}

TEST(GameConfig, SettingsNamesFallBackToNameAndTitle) {
    struct Case {
        const char* key;
        const char* section;
        const char* wantKey;
        const char* wantSection;
    } cases[] = {{"", "", "GAME", "Title"}, {"Maker", "", "Maker", "Title"}, {"", "Sec", "GAME", "Sec"}};
    // The two names fall back independently: a missing key takes the game name and a missing
    // section takes the title, whatever the other one holds.
    for (const auto& c : cases) {
        std::string b = test::configBytes("GAME", "Title");
        std::copy_n(c.key, std::strlen(c.key), b.begin() + 128);
        std::copy_n(c.section, std::strlen(c.section), b.begin() + 160);
        GameConfig g = decodeGameConfig(b);
        EXPECT_EQ(g.settingsKeyName(), c.wantKey);
        EXPECT_EQ(g.settingsSectionName(), c.wantSection);
    }
}

TEST(GameConfig, SpeedDefaultsZeroMeans) {
    std::string b(4096, '\0');
    // A stored 0 stands for the default, 127 or 100, so a speed of 0 cannot be expressed in the
    // file. Other values pass through unchanged.
    GameConfig g = decodeGameConfig(b);
    EXPECT_EQ(g.autoSpeedDefault(), 127);
    EXPECT_EQ(g.textSpeedDefault(), 100);
    b[1579] = 40;
    b[1580] = 9;
    g = decodeGameConfig(b);
    EXPECT_EQ(g.autoSpeedDefault(), 40);
    EXPECT_EQ(g.textSpeedDefault(), 9);
}

TEST(GameConfig, ButtonRectangleDefinedRules) {
    std::string b(4096, '\0');
    rect(b, 760 + 8 * 3, 1, 2, 3, 4);     // 3: all positive
    rect(b, 760 + 8 * 4, 0, 2, 3, 4);     // 4: one zero
    // Named buttons take 12 bytes each from 1024: the name first, the rectangle at + 4. Button 33
    // is thus the entry at 1036, and its name is decoded in upper case.
    rect(b, 1024 + 4, 5, 5, 9, 9);        // 32: rectangle but no name
    std::copy_n("ab", 2, b.begin() + 1024 + 12);
    rect(b, 1024 + 12 + 4, 5, 5, 9, 9);   // 33: named "AB"
    // Option entries are 34 bytes: a 16-bit variable number, then room for four rectangles of 8
    // bytes. Option 0 starts at button 48 and option 1 at 48 + 4 = 52. A variable number of 0
    // turns the option off, even with a valid rectangle.
    rect(b, 1216 + 2, 1, 1, 2, 2);        // 48: option 0 off
    put16(b, 1216 + 34, 123);             // option 1 mirrors V123
    rect(b, 1216 + 34 + 2, 1, 1, 2, 2);   // 52
    rect(b, 1776, -3, 0, 0, 0);           // 228: x non-zero
    rect(b, 1464, -3, 1, 1, 1);           // 275: x must be > 0
    rect(b, 1600, 1, 1, 5, 5);            // 73: never defined from the file
    GameConfig g = decodeGameConfig(b);
    const auto& t = g.buttons;
    EXPECT_TRUE(t[3].defined);
    EXPECT_EQ(t[3].x2, 3);
    EXPECT_FALSE(t[4].defined);
    EXPECT_FALSE(t[32].defined);
    EXPECT_TRUE(t[33].defined);
    EXPECT_EQ(t[33].name, "AB");
    EXPECT_FALSE(t[48].defined);
    EXPECT_TRUE(t[52].defined);
    EXPECT_EQ(g.gameOptionVars[1], 123);
    // Buttons 71 and 72 are defined although nothing was written for them. Button 73 is the
    // reverse: its coordinates are decoded, yet it stays undefined.
    EXPECT_TRUE(t[71].defined);
    EXPECT_TRUE(t[72].defined);
    EXPECT_TRUE(t[228].defined);
    EXPECT_FALSE(t[229].defined);
    EXPECT_FALSE(t[275].defined);
    EXPECT_FALSE(t[73].defined);
    EXPECT_EQ(t[73].x2, 5);
    // The sound option shares its byte with the low byte of button 275's x1, so the -3 written
    // there reads back as 253.
    EXPECT_EQ(g.soundOption, static_cast<uint8_t>(-3 & 0xFF));
    EXPECT_TRUE(t[3].contains(1, 2));
    // The right edge is exclusive: with x1 = 1 and x2 = 3, x = 1 is inside and x = 3 is not.
    EXPECT_FALSE(t[3].contains(3, 2));
}

// Turns a field's element count into bytes. Types without a case count as two bytes per element,
// so a new type of another width needs its own case.
size_t fieldBytes(const ConfigField& f) {
    switch (f.type) {
    case ConfigFieldType::Text: case ConfigFieldType::U8: case ConfigFieldType::I8: return f.count;
    case ConfigFieldType::Hex32: return f.count * 4;
    default: return f.count * 2;
    }
}

// The decoder works from the field table of the text form: every field must
// reach its own part of the record, and a byte no field covers none.
TEST(GameConfig, EachFieldDecodesIntoItsOwnPartOfTheRecord) {
    const GameConfig zero = decodeGameConfig("");
    std::vector<GameConfig> decoded;
    // Starts as all 0xFF and has each field's bytes cleared in the loop. What is left set belongs
    // to no field, and decoding it must give the same members as an empty file.
    std::string uncovered(4096, '\xFF');
    for (const ConfigField& f : configFields()) {
        const bool text = f.type == ConfigFieldType::Text;
        const size_t bytes = fieldBytes(f);
        std::fill_n(uncovered.begin() + static_cast<std::ptrdiff_t>(f.offset), bytes, '\0');
        // A text's first byte; the last byte of anything else (the high byte
        // of its last element), so that overlapping fields differ.
        std::string b(4096, '\0');
        b[text ? f.offset : f.offset + bytes - 1] = text ? 'A' : 1;
        GameConfig g = decodeGameConfig(b);
        // raw is made equal on both sides so that only the decoded members decide the comparison.
        g.raw = zero.raw;
        EXPECT_FALSE(g == zero) << f.key << " reaches nothing";
        // Comparing with every earlier result catches two fields that land in the same member,
        // which the check against zero alone would miss.
        for (size_t k = 0; k < decoded.size(); ++k)
            EXPECT_FALSE(g == decoded[k]) << f.key << " decodes like " << configFields()[k].key;
        decoded.push_back(g);
    }
    GameConfig rest = decodeGameConfig(uncovered);
    rest.raw = zero.raw;
    EXPECT_TRUE(rest == zero);
}

TEST(GameConfigText, DumpOfWrittenTextIsTheSameText) {
    std::string b = test::configBytes(test::sjis("ヴォルネル"), "Title \"quoted\"");
    b[520] = 4;
    put16(b, 512, 960);
    put16(b, 514, -540);
    writeU32(b, 1824, 0x00FF8000);
    b[518] = 48;         // the largest base font size
    b[611] = 7;          // no field: kept as a raw byte
    b[192] = '\x84';     // player name 1: bytes that are not valid Shift-JIS
    b[193] = '\x27';
    b[4000] = '\x99';
    std::string text = configToText(b);
    std::string error;
    auto back = configFromText(text, error);
    ASSERT_TRUE(back) << error;
    // The round trip is checked both ways: the bytes must survive, including the invalid name and
    // those without a field, and a second dump must give identical text.
    EXPECT_EQ(*back, b);
    EXPECT_EQ(configToText(*back), text);
    EXPECT_NE(text.find("custom_height = -540"), std::string::npos);
    EXPECT_NE(text.find("text_colours = 00ff8000"), std::string::npos);
    EXPECT_NE(text.find("raw.611 = 07"), std::string::npos);
}

TEST(GameConfigText, FieldsDoNotOverlapExceptTheSoundOption) {
    std::vector<std::string> owner(4096);
    for (const auto& f : configFields()) {
        for (size_t i = f.offset; i < f.offset + fieldBytes(f); ++i) {
            ASSERT_LT(i, 4096u) << f.key;
            if (!owner[i].empty()) {
                // Depends on table order: button_275 has to come before sound_option, because each
                // field overwrites the owner of its bytes. Swapped, the same overlap would fail
                // here.
                EXPECT_TRUE(f.key == "sound_option" && owner[i] == "button_275") << f.key << " overlaps " << owner[i];
            }
            owner[i] = f.key;
        }
    }
}

TEST(GameConfigText, BadLinesAreReportedWithTheirNumber) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"size_code = 256", "line 1"},
        {"\nnot a line", "line 2: expected"},
        {"bogus = 1", "unknown key"},
        {"normal_window = 1, 2", "expected 12 values"},
        {"settings_key = \"123456789012345678901234567890123\"", "longer than 32"},
        {"game_name = unquoted", "quoted text"},
        {"raw.4096 = 01", "bad raw offset"},
        {"raw.4095 = 01 02", "past the end"},
        {"size_code = 1\nsize_code = 2", "given twice"},
        {"\n\nbase_font_size = 49", "line 3: base_font_size: 49 is larger than 48, the largest font size"},
    };
    // Only a part of the message is matched, so its wording may grow around it. The rows sit just
    // past the limits: 256 for one byte, 33 characters for 32, and a second raw byte that would
    // land at 4096. Blank lines count towards the line number.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(configFromText(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
    }
}

} // namespace
} // namespace qarn
