// The window menu bar: items at top level and one drop-down level below a
// parent, each enabled or disabled, with a "chosen since the last ask" flag
// per label. Labels are held as UTF-8 (converted from GBK or Shift-JIS when
// added) and looked up by their original bytes.
#pragma once

#include <string>
#include <vector>

#include "platform/text_encoding.h"

namespace qarn {

struct MenuItem {
    std::string bytes;     // label as the engine gave it
    std::string utf8;      // label for display
    std::string parent;    // bytes of the parent label; empty at top level
    bool enabled = true;
    bool chosen = false;
};

class MenuBar {
public:
    // Adds an item (under `parent` when it is not empty). Returns false when
    // the parent does not exist at top level.
    bool add(const std::string& label, Codepage cp, const std::string& parent = {});
    void deleteAll();
    // Deletes the item and, for a top-level item, its children.
    bool deleteByName(const std::string& label);
    bool enableByName(const std::string& label, bool enabled);
    // True once after the item was chosen; clears the flag.
    bool chosenSinceLastAsk(const std::string& label);
    // Marks an item chosen by its display label (UTF-8); used by the window
    // and by scripted input. Disabled items and parents of drop-downs are not
    // chosen. Returns whether an item was chosen.
    bool chooseUtf8(const std::string& utf8);
    bool chooseIndex(size_t index);
    bool contains(const std::string& label) const;
    const std::vector<MenuItem>& items() const { return items_; }
    bool empty() const { return items_.empty(); }
    // Bumped on every change so a window can redraw its strip lazily.
    unsigned revision() const { return revision_; }

private:
    MenuItem* find(const std::string& label);
    bool hasChildren(const std::string& label) const;
    std::vector<MenuItem> items_;
    unsigned revision_ = 0;
};

} // namespace qarn
