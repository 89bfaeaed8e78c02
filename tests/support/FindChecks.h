// What a quicker search must find: a plain pass over every row as shown.
#pragma once

#include <optional>
#include <string>

#include "RowList.h"

// The answer a plain pass from the start row gives, going round, case folded as Latin-1.
inline std::optional<std::size_t> PlainFind(const RowList& list, std::size_t start,
                                            std::string text, bool atStart) {
    const auto lower = [](std::string s) {
        for (char& c : s) {
            const auto u = static_cast<unsigned char>(c);
            if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7))
                c = static_cast<char>(u + 0x20);
        }
        return s;
    };
    text = lower(text);
    const auto count = static_cast<std::size_t>(list.ListCount());
    if (text.empty() || count == 0) return std::nullopt;
    for (std::size_t step = 0; step < count; ++step) {
        const std::size_t row = (start + step) % count;
        const std::string shown = lower(list.List(static_cast<int>(row)));
        if (atStart ? shown.rfind(text, 0) == 0 : shown.find(text) != std::string::npos) return row;
    }
    return std::nullopt;
}
