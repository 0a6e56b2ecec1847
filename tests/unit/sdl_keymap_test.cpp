/*
 * Checks the mapping from SDL scancodes to the engine's key numbers from three sides: a table of
 * expected numbers, the named key constants, and a sweep over the whole SDL range for clashes. The
 * result 0 means that a key has no engine number.
 */
#include <gtest/gtest.h>

#include <map>

#include <SDL_keyboard.h>

#include "platform/platform.h"
#include "platform/sdl_keymap.h"

namespace qarn {
namespace {

// Works for 'A' to 'Z' because SDL numbers its letters consecutively: 'C' is SDL_SCANCODE_A + 2.
SDL_Scancode letter(char c) { return SDL_Scancode(SDL_SCANCODE_A + (c - 'A')); }

TEST(SdlKeymap, EveryEngineKeyHasItsScanCodeNumber) {
    std::vector<std::pair<SDL_Scancode, int>> cases = {
        {SDL_SCANCODE_ESCAPE, 1},     {SDL_SCANCODE_BACKSPACE, 14}, {SDL_SCANCODE_TAB, 15},
        {SDL_SCANCODE_RETURN, 28},    {SDL_SCANCODE_LCTRL, 29},     {SDL_SCANCODE_LSHIFT, 42},
        {SDL_SCANCODE_RSHIFT, 54},    {SDL_SCANCODE_SPACE, 57},     {SDL_SCANCODE_KP_ENTER, 156},
        {SDL_SCANCODE_RCTRL, 157},    {SDL_SCANCODE_HOME, 199},     {SDL_SCANCODE_UP, 200},
        {SDL_SCANCODE_PAGEUP, 201},   {SDL_SCANCODE_LEFT, 203},     {SDL_SCANCODE_RIGHT, 205},
        {SDL_SCANCODE_END, 207},      {SDL_SCANCODE_DOWN, 208},     {SDL_SCANCODE_PAGEDOWN, 209},
        {SDL_SCANCODE_INSERT, 210},   {SDL_SCANCODE_DELETE, 211},
    };
    // The digit row 1..9, 0 is 2..11.
    cases.push_back({SDL_SCANCODE_0, 11});
    // SDL places 0 after 9, so 0 needs its own entry above and the loop covers 1 to 9, giving 2 to
    // 10.
    for (int d = 1; d <= 9; ++d) cases.push_back({SDL_Scancode(SDL_SCANCODE_1 + d - 1), d + 1});
    // The letter rows.
    const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    // Engine codes follow the keyboard rows while SDL's are alphabetical, hence the walk along
    // each row: W is second in the first row, so 16 + 1 = 17.
    const int firstCode[] = {16, 30, 44};
    for (int r = 0; r < 3; ++r)
        for (int i = 0; rows[r][i]; ++i) cases.push_back({letter(rows[r][i]), firstCode[r] + i});
    for (int f = 0; f < 10; ++f) cases.push_back({SDL_Scancode(SDL_SCANCODE_F1 + f), 59 + f});

    for (const auto& [sdl, code] : cases)
        EXPECT_EQ(engineKeyCode(sdl), code) << SDL_GetScancodeName(sdl);
}

TEST(SdlKeymap, AgreesWithTheEngineKeyNames) {
    EXPECT_EQ(engineKeyCode(SDL_SCANCODE_ESCAPE), key::Escape);
    EXPECT_EQ(engineKeyCode(SDL_SCANCODE_W), key::W);
    EXPECT_EQ(engineKeyCode(SDL_SCANCODE_R), key::R);
    EXPECT_EQ(engineKeyCode(SDL_SCANCODE_S), key::S);
    EXPECT_EQ(engineKeyCode(SDL_SCANCODE_L), key::L);
    EXPECT_EQ(engineKeyCode(SDL_SCANCODE_M), key::M);
    EXPECT_EQ(engineKeyCode(SDL_SCANCODE_KP_ENTER), key::KeypadEnter);
    EXPECT_EQ(engineKeyCode(SDL_SCANCODE_RCTRL), key::RightCtrl);
    EXPECT_EQ(engineKeyCode(SDL_SCANCODE_PAGEDOWN), key::PageDown);
}

TEST(SdlKeymap, NoTwoKeysShareACodeAndUnknownKeysHaveNone) {
    std::map<int, SDL_Scancode> seen;
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
        const int code = engineKeyCode(SDL_Scancode(s));
        // Codes index a 256-entry key table, so a value outside it must stop the test.
        ASSERT_GE(code, 0);
        ASSERT_LT(code, 256);
        if (code == 0) continue;
        // emplace fails if the code is already taken, and seen[code] then names the key that took
        // it first.
        EXPECT_TRUE(seen.emplace(code, SDL_Scancode(s)).second)
            << "code " << code << " for " << SDL_GetScancodeName(SDL_Scancode(s)) << " and "
            << SDL_GetScancodeName(seen[code]);
    }
    // Guards against a map that answers 0 nearly everywhere, which the loop would skip without
    // complaint.
    EXPECT_GT(seen.size(), 100u);
    EXPECT_EQ(engineKeyCode(SDL_SCANCODE_UNKNOWN), 0);
    // Values just outside SDL's range must also give 0.
    EXPECT_EQ(engineKeyCode(SDL_Scancode(-1)), 0);
    EXPECT_EQ(engineKeyCode(SDL_Scancode(SDL_NUM_SCANCODES)), 0);
}

} // namespace
} // namespace qarn
