/*
 * Keeps the menu as one flat list, in which a child names its parent by label bytes, and passes
 * choices from the window to whoever polls for them. Choosing sets a flag on the item, and
 * chosenSinceLastAsk reads and clears it. Changes to the list or to an enabled state raise
 * revision_, which tells a layout that it is stale; a choice does not raise it.
 */
#include "platform/menu_bar.h"

#include <algorithm>

namespace qarn {

MenuItem* MenuBar::find(const std::string& label) {
    for (auto& item : items_)
        if (item.bytes == label) return &item;
    return nullptr;
}

bool MenuBar::contains(const std::string& label) const {
    return std::any_of(items_.begin(), items_.end(), [&](const MenuItem& i) { return i.bytes == label; });
}

bool MenuBar::hasChildren(const std::string& label) const {
    return std::any_of(items_.begin(), items_.end(), [&](const MenuItem& i) { return i.parent == label; });
}

bool MenuBar::add(const std::string& label, Codepage cp, const std::string& parent) {
    if (!parent.empty()) {
        MenuItem* p = find(parent);
        // The parent must itself be at top level, which keeps the menu to two levels.
        if (!p || !p->parent.empty()) return false;
    }
    MenuItem item;
    item.bytes = label;
    item.utf8 = toUtf8(label, cp);
    item.parent = parent;
    items_.push_back(std::move(item));
    ++revision_;
    return true;
}

void MenuBar::deleteAll() {
    items_.clear();
    ++revision_;
}

bool MenuBar::deleteByName(const std::string& label) {
    auto before = items_.size();
    // Found out before the erase, while the item still exists.
    bool topLevel = false;
    if (MenuItem* item = find(label)) topLevel = item->parent.empty();
    else return false;
    items_.erase(std::remove_if(items_.begin(), items_.end(),
                                [&](const MenuItem& i) {
                                    return i.bytes == label || (topLevel && i.parent == label);
                                }),
                 items_.end());
    ++revision_;
    return items_.size() != before;
}

bool MenuBar::enableByName(const std::string& label, bool enabled) {
    MenuItem* item = find(label);
    if (!item) return false;
    if (item->enabled != enabled) {
        item->enabled = enabled;
        ++revision_;
    }
    return true;
}

bool MenuBar::chosenSinceLastAsk(const std::string& label) {
    MenuItem* item = find(label);
    if (!item || !item->chosen) return false;
    // Clearing here makes several choices between two asks count as one.
    item->chosen = false;
    return true;
}

bool MenuBar::chooseIndex(size_t index) {
    if (index >= items_.size()) return false;
    MenuItem& item = items_[index];
    if (!item.enabled || hasChildren(item.bytes)) return false;
    if (!item.parent.empty()) {
        // A child keeps its own enabled flag when its parent is disabled, so the parent has to be
        // checked as well.
        MenuItem* p = find(item.parent);
        if (p && !p->enabled) return false;
    }
    item.chosen = true;
    return true;
}

bool MenuBar::chooseUtf8(const std::string& utf8) {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].utf8 == utf8) return chooseIndex(i);
    return false;
}

} // namespace qarn
