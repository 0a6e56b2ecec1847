/*
 * Decodes the fixed-layout configuration file into a GameConfig by means of a table of fields.
 * buildFields describes each field by key, offset, type and count, together with a function that
 * copies it from the bytes into its member. decodeGameConfig takes a raw copy of the file, runs
 * those functions over it in table order, limits the font size and then works out which buttons
 * are defined. Table order matters where two fields share bytes, and the button step must come
 * last because it reads decoded rectangles, names and option variables.
 */
#include "resources/game_config.h"

#include <algorithm>
#include <type_traits>

#include "platform/text_encoding.h"
#include "resources/bytes.h"

namespace qarn {
namespace {

using T = ConfigFieldType;

// Derives the type tag of a field from the C++ type of its member, so the table cannot disagree
// with what readAs decodes. A member type not listed here stops the build at the static_assert.
template <typename V> constexpr T typeOf() {
    if constexpr (std::is_same_v<V, uint8_t>) return T::U8;
    else if constexpr (std::is_same_v<V, int8_t>) return T::I8;
    else if constexpr (std::is_same_v<V, int16_t>) return T::I16;
    else if constexpr (std::is_same_v<V, uint16_t>) return T::U16;
    else {
        static_assert(std::is_same_v<V, uint32_t>);
        return T::Hex32;
    }
}

// The member type alone decides how many bytes are read and whether they are signed, so changing a
// member's type in GameConfig also changes how the file is read.
template <typename V> V readAs(std::string_view b, size_t at) {
    if constexpr (std::is_same_v<V, uint8_t>) return readU8(b, at);
    else if constexpr (std::is_same_v<V, int8_t>) return static_cast<int8_t>(readU8(b, at));
    else if constexpr (std::is_same_v<V, int16_t>) return readI16(b, at);
    else if constexpr (std::is_same_v<V, uint16_t>) return readU16(b, at);
    else return readU32(b, at);
}

// A text field ends at its first NUL byte or at its size.
std::string textAt(std::string_view b, size_t at, size_t n) {
    // A text that fills its whole field needs no NUL: sixteen non-zero bytes in a player name
    // field are all kept.
    std::string_view t = b.substr(at, n);
    size_t nul = t.find('\0');
    return std::string(nul == std::string_view::npos ? t : t.substr(0, nul));
}

// Builds the field table; each kind of member has its own adder.
class Layout {
public:
    // Kept in the order of the adder calls, which is also the order of decoding.
    std::vector<ConfigField> fields;

    // A number member.
    template <typename V> void number(std::string key, size_t at, V GameConfig::*m) {
        // The function holds an offset and a pointer to member, not a GameConfig, so one table
        // serves any number of decoded configurations.
        add(std::move(key), at, typeOf<V>(), 1,
            [at, m](GameConfig& c, std::string_view b) { c.*m = readAs<V>(b, at); });
    }
    // An array member, its elements one after the other.
    template <typename V, size_t N> void numbers(std::string key, size_t at, std::array<V, N> GameConfig::*m) {
        add(std::move(key), at, typeOf<V>(), N, [at, m](GameConfig& c, std::string_view b) {
            // Elements are packed without gaps: for int16_t, element 2 is read at at + 4.
            for (size_t i = 0; i < N; ++i) (c.*m)[i] = readAs<V>(b, at + i * sizeof(V));
        });
    }
    // One element of an array member.
    template <typename V, size_t N>
    void element(std::string key, size_t at, std::array<V, N> GameConfig::*m, size_t i) {
        add(std::move(key), at, typeOf<V>(), 1,
            [at, m, i](GameConfig& c, std::string_view b) { (c.*m)[i] = readAs<V>(b, at); });
    }
    // A text of n bytes, handed to `store`.
    void text(std::string key, size_t at, size_t n, std::function<void(GameConfig&, std::string)> store) {
        // For a text, the count in the table is its size in bytes, not a number of elements.
        add(std::move(key), at, T::Text, n,
            [at, n, store](GameConfig& c, std::string_view b) { store(c, textAt(b, at, n)); });
    }
    // The rectangle of button entry `number`: x1, y1, x2, y2.
    void rect(int number, size_t at) {
        // Takes 8 bytes of the file. The number is both part of the key and the index into
        // buttons, so it must lie inside that table.
        add("button_" + std::to_string(number), at, T::I16, 4, [at, number](GameConfig& c, std::string_view b) {
            ButtonRect& r = c.buttons[static_cast<size_t>(number)];
            r.x1 = readI16(b, at);
            r.y1 = readI16(b, at + 2);
            r.x2 = readI16(b, at + 4);
            r.y2 = readI16(b, at + 6);
        });
    }
    void add(std::string key, size_t at, T type, size_t count,
             std::function<void(GameConfig&, std::string_view)> decode) {
        fields.push_back({std::move(key), at, type, count, std::move(decode)});
    }
};

using C = GameConfig;

std::vector<ConfigField> buildFields() {
    Layout f;
    f.text("game_name", 0, 64, [](C& c, std::string t) { c.gameName = std::move(t); });
    f.text("game_title", 64, 64, [](C& c, std::string t) { c.gameTitle = std::move(t); });
    f.text("settings_key", 128, 32, [](C& c, std::string t) { c.registryKey = std::move(t); });
    f.text("settings_section", 160, 32, [](C& c, std::string t) { c.registrySection = std::move(t); });
    // The keys count from 1 but the array from 0: "player_name_4" is element 3, at 192 + 48 = 240.
    for (size_t i = 0; i < 4; ++i)
        f.text("player_name_" + std::to_string(i + 1), 192 + 16 * i, 16,
               [i](C& c, std::string t) { c.playerNames[i] = std::move(t); });
    f.numbers("music_rates", 384, &C::musicRates);
    f.number("custom_width", 512, &C::customWidth);
    f.number("custom_height", 514, &C::customHeight);
    f.number("default_font", 516, &C::defaultFont);
    f.number("prefer_meiryo", 517, &C::preferMeiryo);
    f.number("base_font_size", 518, &C::baseFontSize);
    f.number("size_code", 520, &C::sizeCode);
    f.number("text_option_522", 522, &C::textOption522);
    f.number("derive_columns_lines", 523, &C::deriveColumnsLines);
    f.number("text_wait_mode", 524, &C::textWaitMode);
    f.number("name_option_525", 525, &C::nameOption525);
    f.number("name_bracket_mode", 526, &C::nameBracketMode);
    f.number("resize_policy", 527, &C::resizePolicy);
    f.numbers("normal_window", 528, &C::normalWindow);
    f.number("sprite_vertical_mode", 552, &C::spriteVerticalMode);
    f.number("sprite_scale_percent", 553, &C::spriteScalePercent);
    f.number("sprite_base_line_percent", 554, &C::spriteBaseLinePercent);
    f.number("face_align_x", 555, &C::faceAlignX);
    f.number("face_align_y", 556, &C::faceAlignY);
    f.number("face_base_x", 557, &C::faceBaseX);
    f.number("face_base_y", 558, &C::faceBaseY);
    f.number("face_text_indent", 559, &C::faceTextIndent);
    f.numbers("full_window", 560, &C::fullWindow);
    f.number("message_value_584", 584, &C::messageValue584);
    f.number("message_value_585", 585, &C::messageValue585);
    f.number("sprite_vertical_offset", 586, &C::spriteVerticalOffset);
    f.number("click_mark_ping_pong", 588, &C::clickMarkPingPong);
    f.number("click_mark_images", 589, &C::clickMarkImages);
    f.number("click_mark_frames", 590, &C::clickMarkFrames);
    f.number("name_face_option", 591, &C::nameFaceOption);
    f.numbers("name_plate", 592, &C::namePlate);
    f.number("system_menu_option", 609, &C::systemMenuOption);
    f.number("config_screen_option", 610, &C::configScreenOption);
    f.number("use_diamond", 612, &C::useDiamond);
    f.number("config_layout", 613, &C::configLayout);
    f.number("window_parts_option", 614, &C::windowPartsOption);
    f.number("text_option_615", 615, &C::textOption615);
    f.number("click_mark_x", 616, &C::clickMarkX);
    f.number("click_mark_y", 618, &C::clickMarkY);
    f.number("quick_button_option_622", 622, &C::quickButtonOption622);
    f.number("quick_button_option_623", 623, &C::quickButtonOption623);
    // Sixteen x, y pairs.
    f.add("quick_buttons", 624, T::I16, 32, [](C& c, std::string_view b) {
        // Decoders get the whole file, not their own part of it, hence the absolute offsets. Pair
        // 15 is read at 684 and 686.
        for (size_t i = 0; i < 16; ++i) c.quickButtons[i] = {readI16(b, 624 + 4 * i), readI16(b, 626 + 4 * i)};
    });
    f.number("sprite_group_layout_mode", 704, &C::spriteGroupLayoutMode);
    f.numbers("sprite_group_x", 706, &C::spriteGroupX);
    // The rectangles do not lie in the file in the order of their button numbers, so each call or
    // loop pairs a number with its own offset.
    f.rect(72, 736);
    f.rect(230, 744);
    // Button 31 is at 760 + 248 = 1008 and ends at 1016, where button 71 starts.
    for (int i = 0; i < 32; ++i) f.rect(i, 760 + 8 * static_cast<size_t>(i));
    f.rect(71, 1016);
    // Buttons 32-47 take 12 bytes each: a 4-byte name, then the rectangle. The name is
    // upper-cased, and an empty one leaves the button undefined in markDefinedButtons.
    for (size_t i = 0; i < 16; ++i) {
        const size_t at = 1024 + 12 * i;
        f.text("button_" + std::to_string(32 + i) + "_name", at, 4,
               [i](C& c, std::string t) { c.buttons[32 + i].name = sjisUpper(t); });
        f.rect(32 + static_cast<int>(i), at + 4);
    }
    // Each group takes 34 bytes: the variable at its start, then four rectangles from byte 2 on.
    // For g = 1 and k = 2 this gives button 54 at 1250 + 2 + 16 = 1268.
    for (size_t g = 0; g < 4; ++g) {
        const size_t at = 1216 + 34 * g;
        f.element("game_option_" + std::to_string(g) + "_variable", at, &C::gameOptionVars, g);
        for (size_t k = 0; k < 4; ++k) f.rect(static_cast<int>(48 + 4 * g + k), at + 2 + 8 * k);
    }
    for (int i = 0; i < 7; ++i) f.rect(82 + i, 1352 + 8 * static_cast<size_t>(i));
    for (int i = 0; i < 7; ++i) f.rect(64 + i, 1408 + 8 * static_cast<size_t>(i));
    // The sound option is the low byte of button 275's x: it comes after the
    // rectangle so that it wins when both are given.
    f.rect(275, 1464);
    f.number("sound_option", 1464, &C::soundOption);
    f.numbers("save_panel", 1472, &C::savePanel);
    f.numbers("save_tabs", 1488, &C::saveTabs);
    f.number("save_option", 1500, &C::saveOption);
    f.numbers("save_thumbnail", 1504, &C::saveThumb);
    f.numbers("save_close_delete", 1512, &C::saveCloseDelete);
    // The position of a key in this list is both its byte offset from 1528 and its index in
    // saveGrid, so reordering or inserting keys would attach them to other bytes.
    const char* grid[] = {"save_columns", "save_rows", "save_pages", "save_auto_page",
                          "save_quick_page", "save_column_major", "save_summary_wrap",
                          "save_summary_pitch"};
    for (size_t i = 0; i < 8; ++i) f.element(grid[i], 1528 + i, &C::saveGrid, i);
    f.number("default_opacity", 1544, &C::defaultOpacity);
    f.numbers("old_volumes", 1545, &C::oldVolumes);
    f.numbers("confirm_adjust", 1552, &C::confirmAdjust);
    // The index is written out with each key because 7 is left out. It serves as the offset from
    // 1568 and as the index in defaults: "default_window_red" is byte 1576 and element 8.
    const std::pair<const char*, size_t> defaults[] = {
        {"default_screen_mode", 0}, {"default_right_button", 1},
        {"default_voice_continues", 2}, {"default_read_text_colour", 3},
        {"default_skip_after_choice", 4}, {"default_wheel_backlog_screen", 5},
        {"default_sound_global", 6}, {"default_window_red", 8},
        {"default_window_green", 9}, {"default_window_blue", 10},
        {"default_auto_speed", 11}, {"default_text_speed", 12}, {"default_skip_mode", 13}};
    for (const auto& [key, i] : defaults) f.element(key, 1568 + i, &C::defaults, i);
    f.numbers("sound_values", 1584, &C::soundValues);
    for (int i = 0; i < 9; ++i) f.rect(73 + i, 1600 + 8 * static_cast<size_t>(i));
    f.numbers("config_plus_minus", 1672, &C::configPlusMinus);
    f.numbers("save_buttons", 1696, &C::saveButtons);
    f.numbers("save_text_positions", 1744, &C::saveTextPositions);
    f.number("save_summary_font_size", 1758, &C::saveSummaryFontSize);
    f.number("save_date_font_size", 1759, &C::saveDateFontSize);
    f.number("latest_marker_x", 1760, &C::latestMarkerX);
    f.number("latest_marker_y", 1762, &C::latestMarkerY);
    f.rect(228, 1776);
    f.rect(229, 1784);
    f.numbers("backlog_layout", 1792, &C::backlogLayout);
    f.number("backlog_option", 1820, &C::backlogOption);
    f.numbers("text_colours", 1824, &C::textColours);
    f.numbers("key_locks", 1856, &C::keyLocks);
    f.number("choice_value_1872", 1872, &C::choiceValue1872);
    f.number("choice_value_1874", 1874, &C::choiceValue1874);
    f.number("choice_value_1876", 1876, &C::choiceValue1876);
    f.rect(231, 1888);
    f.rect(232, 1896);
    for (int i = 0; i < 4; ++i) f.rect(233 + i, 1904 + 8 * static_cast<size_t>(i));
    for (int i = 0; i < 3; ++i) f.rect(237 + i, 1936 + 8 * static_cast<size_t>(i));
    f.numbers("voice_filter_volumes", 2016, &C::voiceFilterVolumes);
    // fields is a member of a local object, so without std::move the return would copy the vector.
    return std::move(f.fields);
}

// One coordinate of 0 or less is enough to fail, so an all-zero rectangle counts as not set. The
// order of the corners is not tested.
bool allPositive(const ButtonRect& r) { return r.x1 > 0 && r.y1 > 0 && r.x2 > 0 && r.y2 > 0; }

// Which button entries count as defined.
void markDefinedButtons(GameConfig& c) {
    ButtonTable& t = c.buttons;
    for (int i = 0; i < 32; ++i) t[i].defined = allPositive(t[i]);
    for (int i = 32; i < 48; ++i) t[i].defined = allPositive(t[i]) && !t[i].name.empty();
    for (int g = 0; g < 4; ++g)
        for (int k = 0; k < 4; ++k) {
            ButtonRect& b = t[48 + 4 * g + k];
            // An option variable of 0 switches off all four buttons of its group, whatever their
            // rectangles hold.
            b.defined = allPositive(b) && c.gameOptionVars[g] != 0;
        }
    for (int i = 64; i <= 70; ++i) t[i].defined = allPositive(t[i]);
    for (int i = 82; i <= 88; ++i) t[i].defined = allPositive(t[i]);
    // Buttons 71 and 72 count as defined even when their rectangles are zero.
    t[71].defined = true;
    t[72].defined = true;
    // For these, x1 alone decides, and a negative value counts too: -5 defines the button here,
    // while allPositive would refuse it.
    for (int i = 228; i <= 239; ++i) t[i].defined = t[i].x1 != 0;
    // The low byte of this x1 is also the sound option, so a sound option of 1 with a high byte of
    // 0 gives x1 = 1 and defines the button.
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
        // Capped at 4096. The explicit <int> makes std::min compare both values as int, whatever
        // the type of the member.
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
        // Tests both members, as screenWidth does, so the two fall back together: a custom size of
        // 1920 x 0 becomes 640 x 480, not 1920 x 480.
        if (customWidth < 1 || customHeight < 1) return 480;
        return std::min<int>(customHeight, 4096);
    }
}

const std::vector<ConfigField>& configFields() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid between calls.
    static const std::vector<ConfigField> fields = buildFields();
    return fields;
}

GameConfig decodeGameConfig(std::string_view bytes) {
    GameConfig c;
    // Input beyond kConfigFileSize is ignored. After a shorter input, the rest of raw keeps its
    // initial values.
    std::copy_n(bytes.begin(), std::min(bytes.size(), kConfigFileSize), c.raw.begin());
    // The decoders read raw rather than the input, so a short file cannot make them read past its
    // end.
    const std::string_view b(reinterpret_cast<const char*>(c.raw.data()), c.raw.size());
    for (const ConfigField& f : configFields()) f.decode(c, b);
    // Must follow the decoding loop, which would otherwise overwrite the limited value with the
    // one from the file.
    c.baseFontSize = std::min<uint8_t>(c.baseFontSize, kMaxFontSize);
    markDefinedButtons(c);
    return c;
}

} // namespace qarn
