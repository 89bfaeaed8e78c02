#include "CodeSet.h"

#include <algorithm>

void CodeSet::Clear() {
    std::fill(slots_.begin(), slots_.end(), 0);
    used_ = 0;
}

bool CodeSet::Insert(std::string_view code) {
    code = code.substr(0, 4);
    // The bytes and the length: "100" and "100 " stay apart, and no code is 0.
    std::uint64_t key = code.size() + 1;
    for (const char c : code) key = key << 8 | static_cast<unsigned char>(c);
    std::size_t mask = slots_.size() - 1;
    std::size_t at = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 40) & mask;
    while (slots_[at] != 0) {
        if (slots_[at] == key) return false;
        at = (at + 1) & mask;
    }
    slots_[at] = key;
    if (++used_ * 2 <= slots_.size()) return true;
    // Half full: twice the room, every code placed again.
    std::vector<std::uint64_t> old(slots_.size() * 2, 0);
    old.swap(slots_);
    mask = slots_.size() - 1;
    for (const std::uint64_t held : old) {
        if (held == 0) continue;
        std::size_t place = static_cast<std::size_t>((held * 0x9E3779B97F4A7C15ull) >> 40) & mask;
        while (slots_[place] != 0) place = (place + 1) & mask;
        slots_[place] = held;
    }
    return true;
}
