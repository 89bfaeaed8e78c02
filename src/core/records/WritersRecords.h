// Reply records of the writers and tickets windows, and the rows the windows make of them.
#pragma once

#include <string>
#include <string_view>

#include "Layout.h"

namespace writers {

// "TransactionReview": one ticket sold.
namespace review {
inline constexpr layout::Field kWriter{"writer", 1, 4};
inline constexpr layout::Field kTransNo{"transNo", 5, 8};
inline constexpr layout::Field kDate{"date", 13, 8, layout::Kind::Date};
inline constexpr layout::Field kTime{"time", 21, 6};
inline constexpr layout::Field kDetail{"detail", 27, 8};
inline constexpr layout::Field kStatus{"status", 35, 1};
const layout::Layout& Record();

// Row columns (1-based): 1-4 writer, 6-13 number, 15-25 date, 27-34 time, 36-43 detail,
// 45-54 "*** Voided".
inline constexpr layout::Field kRowWriter{"writer", 1, 4};
inline constexpr layout::Field kRowTransNo{"transNo", 6, 8};

// Appends the row of one record to out, in place: a million rows build without allocating.
void AppendRow(std::string& out, std::string_view record);
std::string Row(std::string_view record);
// The sale time "hhnnss" through the mask "00:00:00" (a shorter number gains leading zeros);
// eight blanks when the text is not a number of at most six digits.
std::string TimeText(std::string_view sixDigits);
}  // namespace review

}  // namespace writers
