// Integer handles for platform objects (graphics, software images).
//
// Handles start at 1 and are never reused while the table lives (until the
// counter would pass INT_MAX, when it starts over at 1 skipping live ones), so
// a handle kept after its object was deleted - one by one or all at once -
// stays invalid instead of naming a newer object. -1 is never a handle.
#pragma once

#include <climits>
#include <unordered_map>

namespace qarn {

template <typename T>
class HandleTable {
public:
    int add(T value) {
        do {
            next_ = next_ >= INT_MAX - 1 ? 1 : next_ + 1;
        } while (items_.count(next_) != 0);
        items_.emplace(next_, std::move(value));
        return next_;
    }
    T* find(int handle) {
        auto it = items_.find(handle);
        return it == items_.end() ? nullptr : &it->second;
    }
    const T* find(int handle) const {
        auto it = items_.find(handle);
        return it == items_.end() ? nullptr : &it->second;
    }
    bool erase(int handle) { return items_.erase(handle) != 0; }
    void clear() { items_.clear(); }
    size_t size() const { return items_.size(); }

private:
    std::unordered_map<int, T> items_;
    int next_ = 0;
};

} // namespace qarn
