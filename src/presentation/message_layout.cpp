/*
 * Turns lines of message text into a list of timed text items and inline commands. A caller runs
 * startLayout once for a message and then layoutLine for each line; position, colour, modes and
 * the delay total live in LayoutState, so they carry on from line to line. The run method cuts a
 * line into tags, break markers and characters. A tag either changes the state for what follows or
 * appends a command item, while a character first settles its line and column and then becomes a
 * glyph item. Items stay in text order, commands among the glyphs.
 */
#include "presentation/message_layout.h"

#include <algorithm>

#include "platform/text_encoding.h"
#include "presentation/glyph_atlas.h"
#include "presentation/message_text.h"
#include "shell/fields.h"

namespace qarn {
namespace {

// Limits W before the hurry division: 900000 becomes 600000, and 150000 with hurry.
constexpr int32_t kMaxWaitMs = 600000;

// Lives for one layoutLine call. It holds references only, so whatever must outlast the line
// belongs in LayoutState; placed starts again at 0.
struct Layout {
    LayoutState& s;
    const LayoutParams& p;
    int placed = 0;

    int twoC() const { return 2 * std::max(1, p.columns); }

    void newLine(int column) {
        ++s.line;
        if (s.line >= std::max(1, p.lines)) s.overflow = true;
        s.column = column;
    }
    int wrapColumn() const { return p.indent ? 2 : 0; }

    // Appends an item unless the message is full; the timing of a character.
    TextItem* addItem(int kind) {
        // Callers must accept null once the list is full. The pointer is good only until the next
        // append, which may move the vector's storage.
        if (s.items.size() >= kMaxTextItems) return nullptr;
        TextItem& item = s.items.emplace_back();
        item.kind = kind;
        return &item;
    }
    // At speed 128 a character adds 127 / 3 + 2 = 44 to the total and gets the step 40. Ruby
    // passes false, so it takes the current total without holding back the text after it.
    void time(TextItem& item, bool addsDelay) {
        const int v = characterSpeed(s, p);
        if (v < 255) {
            if (addsDelay) s.delayTotal += (255 - v) / 3 + 2;
            item.step = v / 4 + 8;
        } else {
            item.step = 255;
        }
        item.countdown = s.delayTotal;
        item.effect = s.effect != 0 ? s.effect : std::clamp(p.defaultEffect, 0, 6);
    }

    void placeGlyph(uint32_t code) {
        // A character the atlas cannot render leaves a gap: no item is made, but character() still
        // counts it and advances the column.
        if (!atlasRenders(code)) return;
        const int s0 = p.fontSize;
        // Multiplying before halving keeps the half pixel of an odd pitch: column 3 at pitch 25
        // gives 37, not 36.
        const int x = s.column * p.pitch / 2 + p.faceIndent, y = s.line * p.linePitch + 12;
        if (s.sizeMode == 0) {
            const bool hiragana = code >= kFirstHiragana && code < kFirstHiragana + kHiraganaCount;
            TextItem* item = addItem(hiragana ? kFirstHiraganaKind + int(code - kFirstHiragana) : 0);
            if (!item) return;
            item->code = code;
            item->colour = s.colour;
            item->x = x;
            item->y = y;
            item->line = s.line + 1;
            time(*item, true);
            return;
        }
        // Size and upward shift as fractions of the font size, indexed by sizeMode. A font size of
        // 24 gives glyphs of 40, 48 and 72, raised by 16, 36 and 60. Entry 0 is not reached, as
        // normal size has returned above.
        static constexpr int kNum[4] = {0, 5, 2, 3}, kDen[4] = {1, 3, 1, 1};
        static constexpr int kUpNum[4] = {0, 2, 3, 5}, kUpDen[4] = {1, 3, 2, 2};
        TextItem* item = addItem(0);
        if (!item) return;
        item->code = code;
        item->colour = s.colour;
        item->size = std::max(1, s0 * kNum[s.sizeMode] / kDen[s.sizeMode]);
        item->x = x;
        item->y = y - s0 * kUpNum[s.sizeMode] / kUpDen[s.sizeMode];
        time(*item, true);
    }

    void ruby(std::string_view content) {
        // Ruby stands over the text that follows its tag, so at column 0 it takes the indent that
        // text is about to get.
        const int column = p.indent && s.column == 0 ? 2 : s.column;
        const int size = std::max(1, (p.rubySize > 0 ? p.rubySize : 10) * 4 / 5);
        const int offset = p.rubyOffset > 0 ? p.rubyOffset : 7;
        for (size_t i = 1; i < content.size();) {
            size_t len = 0;
            const uint32_t code = sjisCodeAt(content, i, len);
            // The byte index sets the place, 5 pixels a byte after the "~". Two double-byte
            // characters land at 0 and 10, and skipped spaces still take up room, so they can
            // shift the ruby.
            const size_t index = i;
            i += len;
            if (code == ' ' || code == 0x8140 || !atlasRenders(code)) continue;
            TextItem* item = addItem(0);
            if (!item) return;
            item->code = code;
            item->colour = p.rubyColour;
            item->size = size;
            item->ruby = true;
            item->x = column * p.pitch / 2 + p.faceIndent + 5 * int(index - 1);
            item->y = s.line * p.linePitch - offset + 12;
            time(*item, false);
        }
    }

    void command(InlineOp op, int32_t countdown) {
        TextItem* item = addItem(1);
        if (!item) return;
        item->op = op;
        item->countdown = countdown;
    }

    void entry(InlineOp op, const std::string& text, int32_t a, int32_t b) {
        // Both limits are tested before the push, so a table entry and its item are made together
        // or not at all. Otherwise the back() below could mark an unrelated item.
        if (s.commands.size() >= kMaxInlineCommands || s.items.size() >= kMaxTextItems) return;
        s.commands.push_back({op, a, b, text});
        command(op, 1);
        s.items.back().command = int(s.commands.size());
    }

    static bool hexDigit(char c, int& v) {
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        else return false;
        return true;
    }

    // The content of a tag (between "[" and "]").
    void tag(std::string_view raw) {
        // Upper-casing comes before the comparisons, so keywords match in either case; hexDigit
        // relies on it too, as it takes only A to F. Arguments and ruby text are converted along
        // with the keyword.
        const std::string content = sjisUpper(raw);
        if (!content.empty() && content[0] == '~') return ruby(content);
        const size_t space = content.find(' ');
        const std::string key = content.substr(0, space);
        const std::string arg = space == std::string::npos ? std::string() : content.substr(space + 1);
        auto field = [&](int n) { return getField(arg, n); };
        // A fallback of -1 makes a missing number fail the range tests below, so the tag is
        // ignored.
        auto number = [&](int n, int fallback) {
            return field(n).empty() ? fallback : int32_t(getIntField(arg, n));
        };
        if (key == "U") {
            if (arg.empty()) command(InlineOp::WaitSound, 1);
            else if (arg == "CV") command(InlineOp::WaitVoice, 1);
            else if (arg == "SE") command(InlineOp::WaitEffect, 1);
        } else if (key == "SEOFF") {
            command(InlineOp::StopEffect, 1);
        } else if (key == "CV" || key == "SE" || key == "NAME") {
            const InlineOp op = key == "CV" ? InlineOp::Voice : key == "SE" ? InlineOp::Effect : InlineOp::Name;
            if (op == InlineOp::Name || !field(0).empty()) entry(op, field(0), 0, 0);
        } else if (key == "MANP") {
            const int32_t slot = number(1, -1);
            if (!field(0).empty() && slot >= 0 && slot < 5) entry(InlineOp::Symbol, field(0), slot, 0);
        } else if (key == "BG" || key == "FACE") {
            entry(key == "BG" ? InlineOp::Background : InlineOp::Face, field(0), number(1, 4), 0);
        } else if (key == "SPR") {
            const int32_t slot = number(1, -1);
            if (slot >= 0 && slot < 5) entry(InlineOp::Sprite, field(0), slot, number(2, 4));
        } else if (key == "FLASH" || key == "SHAKE") {
            entry(key == "FLASH" ? InlineOp::Flash : InlineOp::Shake, "", number(0, 0), number(1, 0));
        } else if (key == "W") {
            const int32_t ms = number(0, -1);
            if (ms >= 0) command(InlineOp::Wait, std::min(ms, kMaxWaitMs) / (p.hurry ? 4 : 1));
        } else if (key == "P") {
            // Text after the tag starts again at the top left. Colour, size, effect and the delay
            // total run on; only the speed override ends.
            s.column = 0;
            s.line = 0;
            s.overflow = false;
            s.speedOverride = 0;
            command(InlineOp::Page, 1);
        } else if (key == "=") {
            command(InlineOp::ClickWait, 1);
        } else if (key == "|") {
            command(InlineOp::Nothing, 1);
        } else if (key == "S") {
            const int32_t v = number(0, -1);
            // S 0 passes and removes the override, because characterSpeed reads 0 as none.
            if (v >= 0 && v <= 255) s.speedOverride = v;
        } else if (key == "E") {
            const int32_t v = number(0, -1);
            if (v >= 0 && v <= 6) s.effect = v;
        } else if (key == "F") {
            const int32_t v = number(0, -1);
            if (v >= 0 && v <= 3) s.sizeMode = v;
        } else if (key == "C") {
            int r = 0, g = 0, b = 0;
            // Each digit is multiplied by 16, so F80 gives 0xFFF08000 and the brightest channel
            // value is 240.
            if (arg.size() >= 3 && hexDigit(arg[0], r) && hexDigit(arg[1], g) && hexDigit(arg[2], b))
                s.colour = 0xFF000000u | uint32_t(r * 16) << 16 | uint32_t(g * 16) << 8 | uint32_t(b * 16);
        }
        // Any other keyword is ignored.
    }

    // The next character after i, skipping tags; false at the line's end
    // (or a break marker).
    static bool nextCharacter(std::string_view line, size_t i, uint32_t& code) {
        // Must step over tags and stop at breaks just as run does, or the line-start rules would
        // judge a character by the wrong neighbour.
        while (i < line.size()) {
            if (line[i] == '[') {
                const size_t end = tagEnd(line, i);
                if (end == std::string_view::npos) {
                    ++i;
                    continue;
                }
                i = end + 1;
                continue;
            }
            if (lineBreakAt(line, i)) return false;
            size_t len = 0;
            code = sjisCodeAt(line, i, len);
            return true;
        }
        return false;
    }

    void character(std::string_view line, size_t i, size_t len, uint32_t code) {
        const int edge = twoC();
        uint32_t next = 0;
        const bool hasNext = nextCharacter(line, i + len, next);
        const int allowance = !hasNext && !mayBeginLine(code) ? 2 : 0;
        // With 20 columns the edge is 40 and this acts at column 38. Left there, the character
        // would fill the line and the next one, which may not begin a line, could wrap to the
        // start of a new one; so this one moves down as well.
        if (line.size() - (i + len) >= 2 && edge == s.column + 2 && mayBeginLine(code) && hasNext &&
            !mayBeginLine(next))
            newLine(wrapColumn());
        if (s.column >= edge + allowance) newLine(wrapColumn());
        // Wrapped lines already start at column 2, so this serves the first character of a text
        // line, or one after a break or page tag.
        if (p.indent && s.column == 0 && !keepsIndentColumn(code)) s.column = 2;
        placeGlyph(code);
        ++placed;
        // Extra half-width columns for enlarged glyphs: a double-byte character takes 2, 3, 4 or 6
        // columns in modes 0 to 3.
        static constexpr int kExtra[4] = {0, 1, 2, 4};
        s.column += (len == 2 ? 2 : 1) + kExtra[std::clamp(s.sizeMode, 0, 3)];
    }

    void run(std::string_view line) {
        for (size_t i = 0; i < line.size();) {
            if (line[i] == '[') {
                const size_t end = tagEnd(line, i);
                if (end == std::string_view::npos) {
                    ++i; // an unterminated "[" is skipped
                    continue;
                }
                tag(line.substr(i + 1, end - i - 1));
                i = end + 1;
                continue;
            }
            if (lineBreakAt(line, i)) {
                newLine(0);
                i += 2;
                continue;
            }
            size_t len = 0;
            const uint32_t code = sjisCodeAt(line, i, len);
            character(line, i, len, code);
            i += len;
        }
        // Runs for an empty line too, which therefore takes up one line of the grid.
        newLine(0);
    }
};

} // namespace

// An override wins even over skip: after S 100, characters keep speed 100 in skip mode.
int characterSpeed(const LayoutState& s, const LayoutParams& p) {
    if (s.speedOverride != 0) return s.speedOverride;
    if (p.skip) return 255;
    return std::clamp(p.textSpeed, 0, 255);
}

// Colour and sizeMode are not touched here, so they keep the values already in the state.
void startLayout(LayoutState& s, const LayoutParams& p) {
    s.column = 0;
    s.line = 0;
    s.overflow = false;
    s.speedOverride = 0;
    s.effect = 0;
    s.items.clear();
    s.commands.clear();
    // At speed 128 the first character's countdown is 255 + 44 = 299; at full speed or in skip
    // mode the total starts at 0.
    s.delayTotal = p.skip || std::clamp(p.textSpeed, 0, 255) == 255 ? 0 : 255;
}

// The count leaves out ruby and commands, but includes characters that got no item.
int layoutLine(LayoutState& s, const LayoutParams& p, std::string_view line) {
    Layout layout{s, p};
    layout.run(line);
    return layout.placed;
}

} // namespace qarn
