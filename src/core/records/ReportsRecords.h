// Reply records of the report windows, and the rows the windows make of them.
#pragma once

#include <string>
#include <string_view>

#include "Layout.h"

namespace reports {

// "DetailedWinnings3" and "SecondChance3": one winning ticket.
namespace winnings {
inline constexpr layout::Field kTransNo{"transNo", 1, 8};
inline constexpr layout::Field kHouse{"house", 9, 8};
inline constexpr layout::Field kGame{"game", 17, 1};
inline constexpr layout::Field kNumber{"number", 18, 4};
inline constexpr layout::Field kDate{"date", 22, 8, layout::Kind::Date};
inline constexpr layout::Field kWon{"won", 30, 10, layout::Kind::Money};
inline constexpr layout::Field kPaid{"paid", 40, 10, layout::Kind::Money};
inline constexpr layout::Field kWriter{"writer", 50, 4};
inline constexpr layout::Field kBy{"by", 54, 4};
const layout::Layout& Record();
}  // namespace winnings

// "GameSummary": the money of one house and game type.
namespace summary {
inline constexpr layout::Field kHouse{"house", 1, 8};
inline constexpr layout::Field kGame{"game", 9, 1};
inline constexpr layout::Field kSales{"sales", 10, 10, layout::Kind::Money};
inline constexpr layout::Field kCommission{"commission", 20, 10, layout::Kind::Money};
inline constexpr layout::Field kWinnings{"winnings", 30, 10, layout::Kind::Money};
inline constexpr layout::Field kRecovery{"recovery", 40, 10, layout::Kind::Money};
inline constexpr layout::Field kClaimed{"claimed", 50, 10, layout::Kind::Money};
const layout::Layout& Record();
}  // namespace summary

// "CashierSalesReport2": one writer's sales and commission of one day and transaction type.
namespace cashier {
inline constexpr layout::Field kDay{"day", 1, 8, layout::Kind::Date};
inline constexpr layout::Field kType{"type", 9, 1};
inline constexpr layout::Field kSales{"sales", 10, 10, layout::Kind::Money};
inline constexpr layout::Field kCommission{"commission", 20, 10, layout::Kind::Money};
const layout::Layout& Record();
}  // namespace cashier

// "CashierSalesReport": one writer's sales of one day.
namespace accountant {
inline constexpr layout::Field kDay{"day", 1, 8, layout::Kind::Date};
inline constexpr layout::Field kSales{"sales", 9, 10, layout::Kind::Money};
// Ten characters the accountant report does not read.
inline constexpr layout::Field kFurther{"further", 19, 10, layout::Kind::Money};
const layout::Layout& Record();
}  // namespace accountant

// "TopUpReport2": one top-up transaction.
namespace topup {
inline constexpr layout::Field kTransNo{"transNo", 1, 8};
inline constexpr layout::Field kWriter{"writer", 9, 4};
inline constexpr layout::Field kPhone{"phone", 13, 12};
inline constexpr layout::Field kStamp{"stamp", 25, 14};  // "yyyymmddhhnnss"
inline constexpr layout::Field kAmount{"amount", 39, 7, layout::Kind::Money};
const layout::Layout& Record();
}  // namespace topup

// "ListTimes": one clocking of a cashier.
namespace times {
inline constexpr layout::Field kWriter{"writer", 1, 4};
inline constexpr layout::Field kDay{"day", 5, 8, layout::Kind::Date};
inline constexpr layout::Field kTime{"time", 13, 6};  // "hhnnss"
const layout::Layout& Record();
}  // namespace times

}  // namespace reports
