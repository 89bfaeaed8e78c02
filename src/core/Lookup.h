// The shared house and writer lookups: combo item forms and reading the code back.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "Layout.h"

namespace lookup {

// "ListHouses": one house; windows read the code and the name only.
namespace house {
inline constexpr layout::Field kCode{"code", 1, 8};
inline constexpr layout::Field kName{"name", 9, 40};
inline constexpr layout::Field kFurther{"further", 49, 82};  // the server's own part
const layout::Layout& Record();
}  // namespace house

// "ListWriters": one writer; windows read the code and the name only.
namespace writer {
inline constexpr layout::Field kCode{"code", 1, 4};
inline constexpr layout::Field kName{"name", 5, 40};
inline constexpr layout::Field kFurther{"further", 45, 11};  // the server's own part
const layout::Layout& Record();
}  // namespace writer

constexpr std::size_t kHouseRecordLength = house::kFurther.End();
constexpr std::size_t kWriterRecordLength = writer::kFurther.End();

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
