/*
 * Turns the fixed-width reply records of the sales windows into display rows and texts: writer
 * names, per-writer and total sales activity, watch-list groups, forward-balance items and
 * settlement lines, export file names, system-setting fields, cash-back rows and game statistics.
 * Each record kind builds its static Layout once, on first call, from its field constants. The
 * three Rows functions step through reply data one record length at a time with
 * record::WalkRecords. When asked, they also fill recordOfRow through MarkLastRow, so each row
 * maps to 1 + its record's index, or to 0 for headings and totals. Money goes through FitMoney,
 * FormatCount or ExactAmount so that every column keeps its width.
 */
#include "SalesRecords.h"

#include <algorithm>

#include "Record.h"
#include "WritersRecords.h"

namespace sales {

using vbUDF::FitMoney;
using vbUDF::FormatCount;
using vbUDF::Money;
using vbUDF::PadRight;
using vbUDF::Trim;

// Pads the full decimal text on the left when it fits; a 7-character text in width 10 gets 3
// leading blanks. A longer text falls back to FitMoney and loses the exact digits.
std::string ExactAmount(Money amount, std::size_t width) {
    const std::string exact = amount.DecimalText();
    if (exact.size() <= width) return vbUDF::PadLeft(exact, width);
    return FitMoney(amount, width);
}

namespace {
// Rows not yet marked get 0 (headings, totals); then the last row gets the value when it is one
// (1 + the number of the record it shows).
void MarkLastRow(const std::vector<std::string>& rows, std::vector<std::uint32_t>* recordOfRow,
                 std::uint32_t value) {
    if (!recordOfRow) return;
    // resize keeps the marks already set and gives only the newly added rows 0. So group headings,
    // dashes and blanks pushed before a record's row stay 0, and the final call with 0 covers the
    // trailing total rows.
    recordOfRow->resize(rows.size(), 0);
    if (value != 0 && !rows.empty()) recordOfRow->back() = value;
}
}  // namespace

namespace writerList {

const layout::Layout& Record() {
    static const layout::Layout record("ListWritersV2", 65,
                                       {&kCode, &kName, &kBalance, &kCellular, &kDisabled});
    return record;
}

// Linear search; the first record whose characters 1 to 4 equal the code wins. Returns characters
// 5 to 24 untrimmed, or an empty string when no record matches.
std::string WriterName(const std::vector<std::string>& records, std::string_view code) {
    for (const std::string& item : records) {
        if (record::Mid(item, 1, 4) == code) return std::string(record::Mid(item, 5, 20));
    }
    return {};
}

}  // namespace writerList

namespace userSales {

const layout::Layout& Record() {
    static const layout::Layout record("SalesActivityUsers", 20, {&kWriter, &kLabel, &kAmount});
    return record;
}

namespace {
// The 16 dashes match the subtotal row's width: 8 blanks and the count in width 8.
void CloseGroup(std::vector<std::string>& rows, Money subtotal) {
    rows.emplace_back(16, '-');
    rows.push_back(std::string(8, ' ') + FormatCount(subtotal, 8));
}
}  // namespace

// Groups consecutive records by writer code, so a code that comes back later starts a new group.
// For records A, A, B the rows are: heading A, 17 dashes, label, label, 16 dashes, subtotal,
// blank, heading B, 17 dashes, label, 16 dashes, subtotal. recordOfRow reads
// 0,0,1,2,0,0,0,0,0,3,0,0.
std::vector<std::string> Rows(std::string_view replyData,
                              const std::function<std::string(std::string_view)>& writerName,
                              std::string* lastWriter, std::vector<std::uint32_t>* recordOfRow) {
    std::vector<std::string> rows;
    std::string current;
    Money subtotal;
    std::uint32_t number = 0;
    record::WalkRecords(
        replyData, Record().Length(), record::StopRule::WhileAnyLeft, [&](std::string_view one) {
            const std::string_view code = kWriter.Of(one);
            if (code != current) {
                current.assign(code);
                // The first group has nothing to close, and it gets no blank row above it.
                if (!rows.empty()) {
                    CloseGroup(rows, subtotal);
                    rows.emplace_back();
                }
                // With no writerName function the heading is the code and a trailing blank.
                rows.push_back(current + " " + (writerName ? writerName(current) : std::string()));
                rows.emplace_back(17, '-');
                subtotal = Money();
            }
            rows.emplace_back(record::Mid(one, kLabel.pos, 16));
            MarkLastRow(rows, recordOfRow, ++number);
            subtotal += kAmount.Amount(one);
        });
    // Runs even when the reply held no record, so an empty reply still gives dashes and a zero
    // subtotal. In that case lastWriter is set to an empty string.
    CloseGroup(rows, subtotal);
    MarkLastRow(rows, recordOfRow, 0);
    if (lastWriter) *lastWriter = current;
    return rows;
}

}  // namespace userSales

namespace totalSales {

const layout::Layout& Record() {
    static const layout::Layout record("SalesActivityTotal", 16, {&kLabel, &kAmount});
    return record;
}

// Each 16-character record is shown as sent. The closing rows are 16 dashes and six stars followed
// by the total in width 10, both 16 characters wide.
std::vector<std::string> Rows(std::string_view replyData, std::vector<std::uint32_t>* recordOfRow) {
    std::vector<std::string> rows;
    Money total;
    std::uint32_t number = 0;
    record::WalkRecords(replyData, Record().Length(), record::StopRule::WhileAnyLeft,
                        [&](std::string_view one) {
                            rows.emplace_back(one);
                            MarkLastRow(rows, recordOfRow, ++number);
                            total += kAmount.Amount(one);
                        });
    rows.emplace_back(16, '-');
    rows.push_back("******" + FormatCount(total, 10));
    MarkLastRow(rows, recordOfRow, 0);
    return rows;
}

}  // namespace totalSales

namespace watch {

const layout::Layout& Record() {
    static const layout::Layout record("WatchList", 31,
                                       {&kGroup, &kGame, &kNumber, &kPlayed, &kBets});
    return record;
}

std::vector<std::string> Rows(std::string_view replyData, std::string_view startKey,
                              std::vector<std::uint32_t>* recordOfRow) {
    std::vector<std::string> rows;
    // Records at the start whose group equals startKey get no group heading or dashes; only a
    // change of group adds them.
    std::string current(startKey);
    std::uint32_t number = 0;
    record::WalkRecords(replyData, Record().Length(), record::StopRule::WhileAnyLeft,
                        [&](std::string_view one) {
                            const std::string_view key = kGroup.Of(one);
                            if (key != current) {
                                current.assign(key);
                                // A blank row separates groups, but none goes above the first row.
                                if (!rows.empty()) rows.emplace_back();
                                rows.push_back(current);
                                rows.emplace_back(31, '-');
                            }
                            rows.push_back(vbUDF::GameTypeName(kGame.Of(one)) + " " +
                                           std::string(record::Mid(one, kNumber.pos, 22)));
                            MarkLastRow(rows, recordOfRow, ++number);
                        });
    MarkLastRow(rows, recordOfRow, 0);
    return rows;
}

}  // namespace watch

namespace forward {

const layout::Layout& Record() {
    static const layout::Layout record(
        "ForwardBalances2", 145,
        {&kCode, &kText, &kLottoSales, &kLottoCount, &kTopUpSales, &kTopUpCount, &kCasinoPayments,
         &kCasinoCount, &kLottoPayouts, &kCasinoCashOuts, &kCellular, &kBalanceForward});
    return record;
}

// A short record still gives a whole item, so the figures are read from their own places.
std::string Item(std::string_view record) {
    return PadRight(record::Mid(record, 1, 45), 45) + std::string(30, ' ') +
           PadRight(record::Mid(record, 46, 100), 100);
}

ItemFigures FiguresOf(std::string_view item) {
    // Reading from the last 100 characters serves both an Item and a raw record, since both end
    // with characters 46 to 145. An item of 100 characters or fewer is read whole.
    const std::string_view tail = item.size() > 100 ? item.substr(item.size() - 100) : item;
    const auto amount = [tail](std::size_t pos) {
        return vbUDF::ParseAmount(record::Mid(tail, pos, 10));
    };
    ItemFigures figures;
    // Only the ten-character amounts at 1, 21, 41, 61 and 71 of the tail are read; those at 11, 31
    // and 51 are left alone.
    figures.figures = {{amount(1), " Lotto Sales"},
                       {amount(21), " Top Up Sales"},
                       {amount(41), " Casino Payments"},
                       {amount(61), " Lotto Payouts"},
                       {amount(71), " Casino Cashout"}};
    figures.cellular = record::MidTrim(tail, 81, 10);
    figures.balanceForward = record::MidTrim(tail, 91, 10);
    return figures;
}

// An amount too wide for the column keeps its leading digits and sign (the exact amount is
// kept beside the line by the window).
std::string Line(Money amount, std::string_view caption) {
    return FitMoney(amount, 10) + std::string(caption);
}

namespace line {

const layout::Layout& Record() {
    static const layout::Layout record("SettlementLine", 50, {&kAmount, &kCaption});
    return record;
}

// Writes the 50-character SettlementLine record, whose amount keeps its exact text whenever that
// fits kAmount's width.
std::string Of(Money amount, std::string_view caption) {
    return layout::RecordWriter(Record())
        .Set(kAmount, ExactAmount(amount, kAmount.width))
        .Set(kCaption, caption)
        .Text();
}

}  // namespace line

const std::vector<std::string>& LineTypes() {
    static const std::vector<std::string> types = {"+ Lotto Sales",
                                                   "+ Top Up Sales",
                                                   "+ Casino Payments",
                                                   "+ Cash Sent To Writer",
                                                   "+ Misc",
                                                   "- Misc",
                                                   "- Deposits",
                                                   "- Lotto Payouts",
                                                   "- Casino Cash Outs",
                                                   "- Lotto Commissions",
                                                   "- Top Up Commissions",
                                                   "- Casino Commissions"};
    return types;
}

std::string Summary(std::string_view writer, const vbUDF::CivilDate& day,
                    const std::vector<std::pair<Money, std::string>>& lines, Money balance) {
    // As C++ text this is two backslash characters followed by n, not a newline, so the summary's
    // lines are joined by that escape.
    static constexpr std::string_view kBreak = "\\\\n";
    // Formatted in width 32 and then trimmed, so an amount carries no padding.
    const auto amountText = [](Money amount) { return Trim(vbUDF::FormatMoney(amount, 32)); };
    std::string text = "Summary for " + std::string(writer);
    text.append(kBreak).append(kBreak).append("for ").append(vbUDF::FormatDayDate(day));
    text.append(kBreak);
    // Each line is preceded by a break, and its caption is trimmed before the amount.
    for (const auto& [amount, caption] : lines) {
        text.append(kBreak).append(Trim(caption)).append(" ").append(amountText(amount));
    }
    text.append(kBreak).append(kBreak).append("Ending Balance ").append(amountText(balance));
    return text;
}

}  // namespace forward

namespace bets {

const layout::Layout& Record() {
    static const layout::Layout record("ListBets", 28, {&kLine});
    return record;
}

// Expects FormatShortDate to give "dd-Mmm-yyyy" and reorders the pieces by fixed offsets into
// "yyyy-Mmm-dd". A blank date text gives "0000-000-00" instead of taking substrings of it.
std::string ExportName(std::string_view safeHouse, const vbUDF::CivilDate& day) {
    const std::string shown = vbUDF::FormatShortDate(day);  // "14-Dec-2026"
    const std::string date = Trim(shown).empty() ? std::string("0000-000-00")
                                                 : shown.substr(7, 4) + "-" + shown.substr(3, 3) +
                                                       "-" + shown.substr(0, 2);
    return std::string(safeHouse) + "-" + date + ".csv";
}

}  // namespace bets

namespace sysRecord {

const layout::Layout& Record() {
    static const layout::Layout record(
        "GetSys", 462,
        {&kName, &kH1, &kH2, &kH3, &kH4, &kH5, &kF1, &kF2, &kF3, &kF4, &kF5, &kScRate,
         &kWriterMinimum, &kWriterRate, &kWebMinimum, &kWebRate});
    return record;
}

std::string RateText(std::string_view field) {
    return vbUDF::FormatMoney(vbUDF::ParseAmount(field), 5);
}

// Prefers the text with at least two decimals, then the exact text, then an empty string when
// neither fits. If DecimalText gives "12.5", width 5 yields "12.50" and width 4 yields "12.5".
// More than two decimals are kept as they are.
std::string NumberField(Money number, std::size_t width) {
    std::string exact = number.DecimalText();
    std::string twoPlaces = exact;
    const std::size_t point = twoPlaces.find('.');
    if (point == std::string::npos) {
        twoPlaces += ".00";
    } else if (twoPlaces.size() - point - 1 < 2) {
        twoPlaces.append(2 - (twoPlaces.size() - point - 1), '0');
    }
    if (twoPlaces.size() <= width) return twoPlaces;
    if (exact.size() <= width) return exact;
    return {};
}

}  // namespace sysRecord

namespace cashBack {

const layout::Layout& Record() {
    static const layout::Layout record(
        "CashBack", 41, {&kWriter, &kTransNo, &kDate, &kTime, &kAmount, &kCashBack, &kStatus});
    return record;
}

// Writer, trans number, date, time, amount in width 9, cash back in width 8 and their difference
// in width 9, each followed by a blank.
void AppendRow(std::string& out, std::string_view record) {
    const Money amount = kAmount.Amount(record);
    const Money back = kCashBack.Amount(record);
    out.reserve(out.size() + 64);
    out += PadRight(kWriter.Of(record), 4);
    out += ' ';
    out += PadRight(kTransNo.Of(record), 8);
    out += ' ';
    out += vbUDF::FormatShortDate(vbUDF::ParseYmdDate(kDate.Of(record)));
    out += ' ';
    out += writers::review::TimeText(kTime.Of(record));
    out += ' ';
    out += FitMoney(amount, 9);
    out += ' ';
    out += FitMoney(back, 8);
    out += ' ';
    out += FitMoney(amount - back, 9);
    out += ' ';
}

std::string Row(std::string_view record) {
    std::string row;
    AppendRow(row, record);
    return row;
}

// Uses the same widths as the row's three amounts, and the last figure is again amount minus cash
// back.
std::string TotalLine(Money amount, Money back) {
    return std::string(25, ' ') + "*** Total " + FitMoney(amount, 9) + " " + FitMoney(back, 8) +
           " " + FitMoney(amount - back, 9);
}

}  // namespace cashBack

namespace gameStats {

const layout::Layout& Record() {
    static const layout::Layout record("GameStats", 91,
                                       {&kGame, &kDate, &kWinValue, &kWins, &kLossValue, &kLosses,
                                        &kPushValue, &kPushes, &kHighest, &kLowest});
    return record;
}

Money Average(Money value, Money number) {
    // A zero count after rounding to units gives zero rather than dividing.
    const std::int64_t count = number.RoundedUnits();
    if (count == 0) return Money();
    const std::int64_t ticks = value.Ticks();
    // Division truncates toward zero, and the remainder's doubled size decides whether to step one
    // tick further out. Ticks 7 over count 2: quotient 3, remainder 1, 2 ≥ 2, result 4. Ticks −7
    // over count 2: quotient −3, remainder −1, result −4.
    std::int64_t quotient = ticks / count;
    const std::int64_t remainder = ticks % count;
    // Half away from zero, like every other rounding of money here.
    const bool negative = (ticks < 0) != (count < 0);
    const std::int64_t twice = remainder < 0 ? -remainder * 2 : remainder * 2;
    const std::int64_t divisor = count < 0 ? -count : count;
    if (twice >= divisor) quotient += negative ? -1 : 1;
    return Money::FromTicks(quotient);
}

namespace {

// A count in five characters: grouped when it fits, then plain digits, else stars.
std::string CountText(Money number) {
    // A count whose grouped text is six characters but whose digits number only five is still
    // shown as plain digits. Six or more digits show as five stars.
    const std::string grouped = FormatCount(number, 32);
    if (Trim(grouped).size() <= 5) return vbUDF::PadLeft(Trim(grouped), 5);
    const std::string plain = Trim(vbUDF::NumberText(number.RoundedUnits()));
    if (plain.size() <= 5) return vbUDF::PadLeft(plain, 5);
    return std::string(5, '*');
}

}  // namespace

// Gives five lines: the win line with the highest and lowest figures, the loss line under the
// date, the push line, the net line and a blank. Each average is value over count, rounded by
// Average.
std::vector<std::string> Lines(std::string_view record) {
    const Money wins = kWins.Amount(record);
    const Money losses = kLosses.Amount(record);
    const Money pushes = kPushes.Amount(record);
    const Money winValue = kWinValue.Amount(record);
    const Money lossValue = kLossValue.Amount(record);
    const Money pushValue = kPushValue.Amount(record);
    std::vector<std::string> lines;
    lines.push_back(PadRight(kGame.Of(record), 20) + " Win  " + FitMoney(winValue, 9) + " " +
                    CountText(wins) + " " + FitMoney(Average(winValue, wins), 8) + " " +
                    FitMoney(kHighest.Amount(record), 8) + " " +
                    FitMoney(kLowest.Amount(record), 8) + " ");
    lines.push_back(std::string(4, ' ') +
                    vbUDF::FormatShortDate(vbUDF::ParseYmdDate(kDate.Of(record))) + "      Loss " +
                    FitMoney(lossValue, 9) + " " + CountText(losses) + " " +
                    FitMoney(Average(lossValue, losses), 8) + " ");
    lines.push_back(std::string(21, ' ') + "Push " + FitMoney(pushValue, 9) + " " +
                    CountText(pushes) + " " + FitMoney(Average(pushValue, pushes), 8) + " ");
    // Net is the loss value minus the win value.
    lines.push_back(std::string(21, ' ') + "*Net " + FitMoney(lossValue - winValue, 9) + " ");
    lines.emplace_back();
    return lines;
}

}  // namespace gameStats

}  // namespace sales
