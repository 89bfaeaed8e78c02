// Reading fixed-width replies: slices by 1-based position and walks by record length.
// Every accessor is bounds-safe: a short or empty text gives a short or empty slice.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace record {

// Characters pos1 .. pos1+width-1 (1-based), clipped to the text.
std::string_view Mid(std::string_view text, std::size_t pos1, std::size_t width);
// The same slice with blanks trimmed on both sides.
std::string MidTrim(std::string_view text, std::size_t pos1, std::size_t width);
// True when the text holds every character of the slice.
inline bool Has(std::string_view text, std::size_t pos1, std::size_t width) {
    return pos1 >= 1 && text.size() >= pos1 - 1 + width;
}

// Reply conventions: success is "ACK" in the first three characters; data from character 4.
bool IsAck(std::string_view reply);
std::string_view ReplyData(std::string_view reply);

enum class StopRule {
    WhileAnyLeft,    // a trailing short piece still becomes a record
    WhileFullRecord  // stop when fewer than a record's length remain
};

// Calls each(std::string_view record) for each record of the data, walking by offset.
template <class Each>
void WalkRecords(std::string_view data, std::size_t length, StopRule rule, Each&& each) {
    if (length == 0) return;
    std::size_t offset = 0;
    while (offset < data.size()) {
        const std::size_t left = data.size() - offset;
        if (left < length && rule == StopRule::WhileFullRecord) break;
        each(data.substr(offset, left < length ? left : length));
        offset += length;
    }
}

}  // namespace record
