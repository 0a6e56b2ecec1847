// The layout of message text on the window's grid: every character becomes
// a text item at its place, with its colour, its appearance timing and its
// appearance effect; every inline tag that acts while the text comes up
// becomes a command item (and, for the commands that carry names, an entry
// of the message's inline command table).
//
// The grid: C full-width positions a line (2C half-width columns), L lines;
// a column is half the character pitch P, a line is the line pitch Q. A
// glyph stands at x = column x P / 2 + face indent, y = line x Q + 12 inside
// the text area.
//
// Placing a character:
//   hanging   - the line's last character (nothing but tags or a break
//               follows) that may not begin a line may use two more columns;
//   push-out  - a character that would take the last full-width position,
//               may begin a line and is followed (by at least two bytes) by
//               one that may not, starts a new line;
//   wrap      - at column 2C (plus the hanging allowance) a new line starts,
//               at column 2 with the indent setting;
//   indent    - with the indent setting a character at column 0 moves to
//               column 2 unless it is one of the opening brackets.
// A line of text ends with a new line at column 0 (the indent rule then
// moves its first character as above).
//
// Timing: each character's countdown is the running delay total when it is
// made; at speed v < 255 a character first adds (255 - v) / 3 + 2 to the
// total and gets the step v / 4 + 8, at speed 255 the step 255 and the
// total stays. A message starts with the total 255, or 0 at speed 255 or in
// skip mode.
//
// Layout only records items; the glyph pictures are made by the message
// window afterwards, so that this code runs on any input without an engine.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qarn {

constexpr size_t kMaxTextItems = 2000;
constexpr size_t kMaxInlineCommands = 19;
constexpr int kFirstHiraganaKind = 2;

// What a command item does when its turn comes.
enum class InlineOp : uint8_t {
    None,
    Wait,          // W n: the countdown itself is the wait
    WaitSound,     // U: a young tag voice's first second, or until nothing plays
    WaitVoice,     // U CV
    WaitEffect,    // U SE
    StopEffect,    // SEOFF
    Voice,         // CV name
    Effect,        // SE name
    Symbol,        // MANP name,slot
    Background,    // BG name,effect
    Face,          // FACE name,effect
    Sprite,        // SPR name,slot,effect
    Name,          // NAME name
    Flash,         // FLASH a,b (inert)
    Shake,         // SHAKE a,b (inert)
    Page,          // P
    ClickWait,     // =
    Nothing,       // |
};

// An entry of the inline command table.
struct InlineCommand {
    InlineOp op = InlineOp::None;
    int32_t a = 0, b = 0;
    std::string text;
};

struct TextItem {
    int kind = 0;           // 0 character, 1 inline command, 2.. a hiragana (shared image kind - 2)
    uint32_t code = 0;      // the character
    int image = -1, graphic = -1; // the glyph of a kind-0 item (owned by the item)
    int width = 0, height = 0;    // its cell
    int inkX = 0, inkY = 0, inkWidth = 0, inkHeight = 0; // the part of the cell with alpha
    uint32_t colour = 0;    // 0xAARRGGBB
    int x = 0, y = 0;       // inside the text area
    int line = 0;           // 1-based; 0 for ruby and enlarged glyphs
    int step = 0;           // appearance step
    int size = 0;           // glyph size of ruby and enlarged glyphs (0: the atlas glyph)
    bool ruby = false;
    int effect = 0;         // appearance effect 0-6
    InlineOp op = InlineOp::None;
    int command = 0;        // entry of the command table, 1-based (0 none)
    int32_t countdown = 0;
    int phase = 0;          // a command that waits after it acted
};

struct LayoutParams {
    int columns = 1;        // C
    int lines = 1;          // L
    int pitch = 0;          // P
    int linePitch = 0;      // Q
    bool indent = false;
    int faceIndent = 0;
    int textSpeed = 255;    // the speed setting
    bool skip = false;
    bool hurry = false;     // right button or fast-forward key held: W waits a quarter
    int fontSize = 0;       // s
    int rubySize = 10;
    int rubyOffset = 7;
    uint32_t rubyColour = 0xFFFFFFFF;
    int defaultEffect = 0;  // S23
};

struct LayoutState {
    int column = 0, line = 0;
    bool overflow = false;
    uint32_t colour = 0xFFFFFFFF;
    int speedOverride = 0;  // 0 none
    int effect = 0;         // 0: the default effect
    int sizeMode = 0;       // 0 normal, 1-3 enlarged
    int32_t delayTotal = 0;
    std::vector<TextItem> items;
    std::vector<InlineCommand> commands;
};

// A new message: position, modes and tables reset, the delay total set
// for the speed. The items must have been released by the caller.
void startLayout(LayoutState& s, const LayoutParams& p);
// Lays out one line of text after what is there; returns the number of
// characters it placed (for the auto mode's timing).
int layoutLine(LayoutState& s, const LayoutParams& p, std::string_view line);
// The speed a character gets now.
int characterSpeed(const LayoutState& s, const LayoutParams& p);

} // namespace qarn
