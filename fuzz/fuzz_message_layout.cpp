// Message text is outside data: any bytes lay out, break and go to the
// backlog without a read past the text, and the item limits hold.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "presentation/message_layout.h"
#include "presentation/message_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    qarn::LayoutParams p;
    p.columns = data[0] % 41;       // 0 too: the layout takes at least one
    p.lines = data[1] % 9;
    p.indent = data[0] & 0x80;
    p.pitch = 22;
    p.linePitch = 30;
    p.textSpeed = data[1];
    p.hurry = data[1] & 1;
    p.fontSize = 20;
    const bool breaking = data[0] & 0x40;
    std::vector<std::string> lines(1);
    for (size_t i = 2; i < size; ++i) {
        if (data[i] == '\n') lines.emplace_back();
        else lines.back() += static_cast<char>(data[i]);
    }
    qarn::LayoutState s;
    qarn::startLayout(s, p);
    for (const std::string& line : lines) {
        const std::string text = breaking ? qarn::insertLineBreaks(line, 2 * std::max(1, p.columns), p.indent) : line;
        qarn::layoutLine(s, p, text);
    }
    if (s.items.size() > qarn::kMaxTextItems || s.commands.size() > qarn::kMaxInlineCommands) std::abort();
    for (const qarn::TextItem& item : s.items)
        if (item.command < 0 || size_t(item.command) > s.commands.size()) std::abort();
    std::string voices;
    qarn::backlogText(lines, voices);
    qarn::substitutePlayerNames(lines.front(), std::array<std::string, 4>{"[", "\x82", "$0", "\\"});
    return 0;
}
