// The shared house and writer lookups: combo item forms and reading the code back.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lookup {

constexpr std::size_t kHouseRecordLength = 130;
constexpr std::size_t kWriterRecordLength = 55;

enum class ComboForm {
    HouseCodeFirst,  // code, blanks, name (positions 1-48 trimmed); code = first 8
    HouseNameFirst,  // name (40) then code (8); code = last 8
    WriterWideGap,   // code, four blanks, trimmed name; code = first 8
    WriterOneBlank   // code, one blank, trimmed name; code = first 4
};

std::size_t RecordLength(ComboForm form);
std::string ComboItem(ComboForm form, std::string_view record);
std::string ComboCode(ComboForm form, std::string_view item);

}  // namespace lookup
