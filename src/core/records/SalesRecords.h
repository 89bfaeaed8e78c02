// Reply records of the sales activity, commissions, bet listing, system record, cash back and
// casino windows, and the rows those windows make of them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Layout.h"
#include "vbUDF.h"

namespace sales {

// An amount in a reply field the windows read back with ParseAmount: the exact decimal text
// when it fits, otherwise the display form cut to the width (separators, then cents go first).
std::string ExactAmount(vbUDF::Money amount, std::size_t width);

// "ListWritersV2": one writer, for its name.
namespace writerList {
inline constexpr layout::Field kCode{"code", 1, 4};
inline constexpr layout::Field kName{"name", 5, 40};
inline constexpr layout::Field kBalance{"balance", 45, 10};
inline constexpr layout::Field kCellular{"cellular", 55, 10};
inline constexpr layout::Field kDisabled{"disabled", 65, 1};
const layout::Layout& Record();
// The first 20 characters of the name of the first record whose code is the code; "" if none.
std::string WriterName(const std::vector<std::string>& records, std::string_view code);
}  // namespace writerList

// "SalesActivityUsers": one line of one writer's sales.
namespace userSales {
inline constexpr layout::Field kWriter{"writer", 1, 4};
inline constexpr layout::Field kLabel{"label", 5, 8};
inline constexpr layout::Field kAmount{"amount", 13, 8, layout::Kind::Money};
const layout::Layout& Record();
// The rows of List1: a group per writer (heading, dashes, its lines, dashes and subtotal),
// an empty line between groups. lastWriter receives the code of the last group; recordOfRow,
// per row, 1 + the number of the record it shows (0 for headings and subtotals).
std::vector<std::string> Rows(std::string_view replyData,
                              const std::function<std::string(std::string_view)>& writerName,
                              std::string* lastWriter = nullptr,
                              std::vector<std::uint32_t>* recordOfRow = nullptr);
}  // namespace userSales

// "SalesActivityTotal": one line of the day's total sales.
namespace totalSales {
inline constexpr layout::Field kLabel{"label", 1, 8};
inline constexpr layout::Field kAmount{"amount", 9, 8, layout::Kind::Money};
const layout::Layout& Record();
// A row per record, then dashes and the total; recordOfRow as for the writers' sales.
std::vector<std::string> Rows(std::string_view replyData,
                              std::vector<std::uint32_t>* recordOfRow = nullptr);
}  // namespace totalSales

// "WatchList": a number played above its game's threshold, grouped by house.
namespace watch {
inline constexpr layout::Field kGroup{"group", 1, 8};
inline constexpr layout::Field kGame{"game", 9, 1};
inline constexpr layout::Field kNumber{"number", 10, 5};
inline constexpr layout::Field kPlayed{"played", 15, 10, layout::Kind::Money};
inline constexpr layout::Field kBets{"bets", 25, 7, layout::Kind::Count};
const layout::Layout& Record();
// The rows of List3; the current group starts as startKey (the last writer code shown).
// recordOfRow as for the writers' sales (0 for the group headings).
std::vector<std::string> Rows(std::string_view replyData, std::string_view startKey,
                              std::vector<std::uint32_t>* recordOfRow = nullptr);
}  // namespace watch

// "ForwardBalances2": one writer still to settle for the day.
namespace forward {
inline constexpr layout::Field kCode{"code", 1, 4};
inline constexpr layout::Field kText{"text", 5, 41};
inline constexpr layout::Field kLottoSales{"lottoSales", 46, 10};
inline constexpr layout::Field kLottoCount{"lottoCount", 56, 10};
inline constexpr layout::Field kTopUpSales{"topUpSales", 66, 10};
inline constexpr layout::Field kTopUpCount{"topUpCount", 76, 10};
inline constexpr layout::Field kCasinoPayments{"casinoPayments", 86, 10};
inline constexpr layout::Field kCasinoCount{"casinoCount", 96, 10};
inline constexpr layout::Field kLottoPayouts{"lottoPayouts", 106, 10};
inline constexpr layout::Field kCasinoCashOuts{"casinoCashOuts", 116, 10};
inline constexpr layout::Field kCellular{"cellular", 126, 10};
inline constexpr layout::Field kBalanceForward{"balanceForward", 136, 10};
const layout::Layout& Record();

// The writer combo item: record 1-45, 30 blanks, record 46-145 (175 characters).
constexpr std::size_t kItemLength = 175;
std::string Item(std::string_view record);

// What an item holds: the five figures in the order they are listed, the cellular number and
// the balance forward (both trimmed text).
struct Figure {
    vbUDF::Money amount;
    const char* caption;
};
struct ItemFigures {
    std::vector<Figure> figures;
    std::string cellular;
    std::string balanceForward;
};
ItemFigures FiguresOf(std::string_view item);

// A summary line: FormatMoney of the amount in 10, then the caption (" Lotto Sales").
std::string Line(vbUDF::Money amount, std::string_view caption);
inline constexpr const char* kBalanceForwardCaption = " Balance Forward";

// A line of the settlement as the manager sees it, for its export: the exact amount and the
// caption. No reply carries it; the window writes it from the line.
namespace line {
inline constexpr layout::Field kAmount{"amount", 1, 20, layout::Kind::Money};
inline constexpr layout::Field kCaption{"caption", 21, 30};
const layout::Layout& Record();
std::string Of(vbUDF::Money amount, std::string_view caption);
}  // namespace line

// The twelve line types the manager adds, in order.
const std::vector<std::string>& LineTypes();

// The summary posted with a settlement: each line's caption and exact amount in order, then
// the ending balance; every line break is written as the three characters backslash,
// backslash, n.
std::string Summary(std::string_view writer, const vbUDF::CivilDate& day,
                    const std::vector<std::pair<vbUDF::Money, std::string>>& lines,
                    vbUDF::Money balance);
}  // namespace forward

// "ListBets": one bet as a line of comma-separated values.
namespace bets {
inline constexpr layout::Field kLine{"line", 1, 28};
const layout::Layout& Record();
// "NY-2026-Dec-14.csv" from the house part and the day.
std::string ExportName(std::string_view safeHouse, const vbUDF::CivilDate& day);
}  // namespace bets

// "GetSys": the system record.
namespace sysRecord {
inline constexpr layout::Field kName{"Name", 1, 40};  // named as posted
inline constexpr layout::Field kH1{"H1", 41, 40};
inline constexpr layout::Field kH2{"H2", 81, 40};
inline constexpr layout::Field kH3{"H3", 121, 40};
inline constexpr layout::Field kH4{"H4", 161, 40};
inline constexpr layout::Field kH5{"H5", 201, 40};
inline constexpr layout::Field kF1{"F1", 241, 40};
inline constexpr layout::Field kF2{"F2", 281, 40};
inline constexpr layout::Field kF3{"F3", 321, 40};
inline constexpr layout::Field kF4{"F4", 361, 40};
inline constexpr layout::Field kF5{"F5", 401, 40};
inline constexpr layout::Field kScRate{"scrate", 441, 10};
inline constexpr layout::Field kWriterMinimum{"cbrMinimum", 451, 2};
inline constexpr layout::Field kWriterRate{"cbrRate", 453, 4};
inline constexpr layout::Field kWebMinimum{"cbwMinimum", 457, 2};
inline constexpr layout::Field kWebRate{"cbwRate", 459, 4};
const layout::Layout& Record();
// A rate as the window shows it: FormatMoney of the amount in 5.
std::string RateText(std::string_view field);
// A stored number as the record carries it: two decimals when they fit, else the exact text;
// empty when it does not fit the width at all.
std::string NumberField(vbUDF::Money number, std::size_t width);
}  // namespace sysRecord

// "CashBack": one ticket that earned cash back.
namespace cashBack {
inline constexpr layout::Field kWriter{"writer", 1, 4};
inline constexpr layout::Field kTransNo{"transNo", 5, 8};
inline constexpr layout::Field kDate{"date", 13, 8, layout::Kind::Date};
inline constexpr layout::Field kTime{"time", 21, 6};
inline constexpr layout::Field kAmount{"amount", 27, 8};
inline constexpr layout::Field kCashBack{"cashBack", 35, 6};
inline constexpr layout::Field kStatus{"status", 41, 1};
const layout::Layout& Record();
// Row columns 1-4 writer, 6-13 number, 15-25 date, 27-34 time, 36-44 amount, 46-53 cash back,
// 55-63 net, 64 blank.
std::string Row(std::string_view record);
void AppendRow(std::string& out, std::string_view record);
std::string TotalLine(vbUDF::Money amount, vbUDF::Money cashBack);
}  // namespace cashBack

// "GameStats": one casino game over the period.
namespace gameStats {
inline constexpr layout::Field kGame{"game", 1, 20};
inline constexpr layout::Field kDate{"date", 21, 8, layout::Kind::Date};
inline constexpr layout::Field kWinValue{"winValue", 29, 9};
inline constexpr layout::Field kWins{"wins", 38, 6, layout::Kind::Number};
inline constexpr layout::Field kLossValue{"lossValue", 44, 9};
inline constexpr layout::Field kLosses{"losses", 53, 6, layout::Kind::Number};
inline constexpr layout::Field kPushValue{"pushValue", 59, 9};
inline constexpr layout::Field kPushes{"pushes", 68, 6, layout::Kind::Number};
inline constexpr layout::Field kHighest{"highest", 74, 9};
inline constexpr layout::Field kLowest{"lowest", 83, 9};
const layout::Layout& Record();
inline constexpr const char* kHeading =
    "Game                      Value    Number  Average Highest  Lowest";
inline constexpr const char* kSeparator =
    "-------------------- ---- ------------------------ -------- --------";
// Value over number as money; 0 when the number is 0. The number is rounded to whole.
vbUDF::Money Average(vbUDF::Money value, vbUDF::Money number);
// The game's four lines and the empty line after them.
std::vector<std::string> Lines(std::string_view record);
}  // namespace gameStats

}  // namespace sales
