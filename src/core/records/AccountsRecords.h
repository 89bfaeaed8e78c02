// Reply records of the accounts and cash windows, and the rows the windows make of them.
#pragma once

#include <string>
#include <string_view>

#include "Layout.h"

namespace accounts {

// "ListAccounts2": one account with its balance and card.
namespace balance {
inline constexpr layout::Field kCode{"code", 1, 8};
inline constexpr layout::Field kName{"name", 9, 40};
inline constexpr layout::Field kFurther{"further", 49, 9};
inline constexpr layout::Field kBalance{"balance", 58, 10, layout::Kind::Money};
inline constexpr layout::Field kCard{"card", 68, 8};
inline constexpr layout::Field kTrailer{"trailer", 76, 4};
const layout::Layout& Record();

extern const char* const kHeading1;
extern const char* const kHeading2;
// Code, name, balance (in width 10) and card under the heading's columns.
std::string Row(std::string_view record);
// 39 blanks, "*** Total: " and the total in width 10, ending under the balances.
std::string TotalLine(vbUDF::Money total);
}  // namespace balance

// "ListCredits": one writer with its balance; the record is its own row.
namespace credit {
inline constexpr layout::Field kCode{"code", 1, 4};
inline constexpr layout::Field kName{"name", 6, 40};
inline constexpr layout::Field kBalance{"balance", 47, 10, layout::Kind::Money};
const layout::Layout& Record();

extern const char* const kHeading1;
extern const char* const kHeading2;
// "Writer Balances as of " and the time of the listing, "ddd dd-mmm-yyyy @ hh:nn:ss ampm".
std::string TitleLine(const vbUDF::CivilDate& date, int hour, int minute, int second);
std::string TotalLine(vbUDF::Money total);
}  // namespace credit

}  // namespace accounts
