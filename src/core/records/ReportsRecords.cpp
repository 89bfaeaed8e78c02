/*
 * Writes the fixed-column text rows of several reports from fixed-width records read through
 * layout fields: winnings detail, game summary, cashier sales, accountant, top-up and clock times.
 * Each row is filled into a RowText buffer of blanks and appended whole; the Append functions add
 * to a shared output string and the Row functions wrap them for a single row. An upTo column lets
 * a caller stop after the leading columns. Day texts and game names are cached per thread. For
 * times, DayRows is given each day's records in turn, decides which rows pair an In with an Out,
 * and keeps the total hours.
 */
#include "ReportsRecords.h"

#include <algorithm>
#include <cstdlib>

#include "vbUDF.h"

namespace reports {

using vbUDF::FitCount;
using vbUDF::FitMoney;
using vbUDF::FormatDayDate;
using vbUDF::PadRight;
using vbUDF::ParseYmdDate;

namespace {

// One row written in a fixed buffer of blanks and appended at once: a million rows build
// without allocating.
template <std::size_t N>
class RowText {
  public:
    // Starting all blanks means any column not written, or left short by Put, shows as blank;
    // AppendTo always appends all N characters.
    RowText() { std::fill(row_, row_ + N, ' '); }
    // The text at the 0-based column, cut to the width.
    void Put(std::size_t at, std::string_view text, std::size_t width) {
        std::copy_n(text.data(), std::min(text.size(), width), row_ + at);
    }
    char* At(std::size_t at) { return row_ + at; }
    void AppendTo(std::string& out) const { out.append(row_, N); }

  private:
    char row_[N];
};

// The game's name of a one-character code, made once per code.
std::string_view GameName(std::string_view code) {
    // Single-character codes are looked up once per thread and byte, then served from a 256-entry
    // table; any other length is looked up on every call into one shared string, so its view holds
    // only until the next such call on the same thread. An empty name is not cached and is asked
    // for again.
    if (code.size() != 1) {
        thread_local std::string other;
        other = vbUDF::GameTypeName(code);
        return other;
    }
    thread_local std::string names[256];
    std::string& name = names[static_cast<unsigned char>(code[0])];
    if (name.empty()) name = vbUDF::GameTypeName(code);
    return name;
}

// A report's rows share a few days: the last day read is formatted again only when it changes.
class DayText {
  public:
    std::string_view Of(std::string_view ymd) {
        // Recomputes when nothing is cached or the date text differs from the last one; a text
        // longer than 8 characters leaves known_ false, so it is never served from the cache. The
        // view points into this object and changes with the next different date.
        if (!known_ || ymd != std::string_view(ymd_, ymdLength_)) {
            ymdLength_ = std::min(ymd.size(), sizeof ymd_);
            std::copy_n(ymd.data(), ymdLength_, ymd_);
            known_ = ymd.size() <= sizeof ymd_;
            // FormatDayDate written in place: the weekday, a blank and "dd-mmm-yyyy", or blanks
            // for the missing date an unreadable text becomes.
            static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
            const CivilDate date = ParseYmdDate(ymd);
            if (date.IsMissing() || !date.IsValid()) {
                std::fill(text_, text_ + sizeof text_, ' ');
            } else {
                // The weekday index picks "Sun" to "Sat", 0 being Sunday; after the blank the date
                // goes at column 4, filling the 15 characters.
                std::copy_n(kDays[date.Weekday()], 3, text_);
                text_[3] = ' ';
                vbUDF::WriteShortDate(date, text_ + 4);
            }
        }
        return std::string_view(text_, sizeof text_);
    }

  private:
    bool known_ = false;
    char ymd_[8] = {};
    std::size_t ymdLength_ = 0;
    char text_[15] = {};
};

}  // namespace

std::string FromLine(std::size_t indent, const CivilDate& from) {
    return std::string(indent, ' ') + FormatDayDate(from);
}

std::string ThruLine(std::string_view thru, const CivilDate& from, const CivilDate& to) {
    // A single day gives an empty text; the winnings, cashier, top-up and times headings still
    // keep it as a line, so they are always six lines, while the summary and accountant headings
    // leave it out.
    if (from.Ymd() == to.Ymd()) return "";
    return std::string(thru) + FormatDayDate(to);
}

namespace winnings {
const layout::Layout& Record() {
    static const layout::Layout record(
        "DetailedWinnings3", 57,
        {&kTransNo, &kHouse, &kGame, &kNumber, &kDate, &kWon, &kPaid, &kWriter, &kBy});
    return record;
}

const char* const kHeading =
    "Trans    User House    Type     Num  Date            Amount     Paid       By";
const char* const kRule =
    "-------- ---- -------- -------- ---- --------------- ---------- ---------- ----";

std::vector<std::string> Heading(std::string_view title, const CivilDate& from,
                                 const CivilDate& to) {
    return {std::string(title),
            FromLine(9, from),
            ThruLine("    thru ", from, to),
            "",
            kHeading,
            kRule};
}

void AppendRow(std::string& out, std::string_view record, Amounts amounts, std::size_t upTo) {
    thread_local DayText days;
    RowText<kRowLength> row;
    // Columns follow the heading: Trans 0, User (the writer) 9, House 14, Type 23, Num 32, Date
    // 37, Amount 53, Paid 64, By 75.
    row.Put(0, kTransNo.Of(record), 8);
    row.Put(9, kWriter.Of(record), 4);
    row.Put(14, kHouse.Of(record), 8);
    row.Put(23, GameName(kGame.Of(record)), 8);
    row.Put(32, kNumber.Of(record), 4);
    // With upTo at 37 or below only the leading columns are filled; the row is still appended at
    // full length, the rest blank.
    if (upTo <= 37) {
        row.AppendTo(out);
        return;
    }
    row.Put(37, days.Of(kDate.Of(record)), 15);
    // WholeUnits rewrites both amounts through WriteFitCount in width 10; otherwise the amount
    // texts are copied as sent, cut to 10.
    if (amounts == Amounts::WholeUnits) {
        vbUDF::WriteFitCount(kWon.Amount(record), 10, row.At(53));
        vbUDF::WriteFitCount(kPaid.Amount(record), 10, row.At(64));
    } else {
        row.Put(53, kWon.Of(record), 10);
        row.Put(64, kPaid.Of(record), 10);
    }
    row.Put(75, kBy.Of(record), 4);
    row.AppendTo(out);
}

std::string Row(std::string_view record, Amounts amounts) {
    std::string row;
    AppendRow(row, record, amounts);
    return row;
}

std::string TotalsRow(Money won, Money paid, Amounts amounts) {
    const auto shown = [amounts](Money value) {
        return amounts == Amounts::WholeUnits ? FitCount(value, 10) : FitMoney(value, 10);
    };
    // Amounts start at columns 53, 64 and 75 like the rows; the third is won minus paid, so won
    // 100 and paid 40 show 60 under "By".
    return std::string(53, ' ') + shown(won) + ' ' + shown(paid) + ' ' + shown(won - paid);
}

bool Passes(std::string_view record, std::string_view writerChoice, std::string_view paidChoice) {
    // "*ALL" keeps every writer; otherwise the choice's first four characters must equal the
    // writer field as sent, untrimmed.
    if (writerChoice != "*ALL" && writerChoice.substr(0, 4) != kWriter.Of(record)) return false;
    if (paidChoice == "*ALL") return true;
    const Money paid = kPaid.Amount(record);
    // A paid choice other than these three rejects every record, and a negative paid amount counts
    // as neither Paid nor Unpaid.
    if (paidChoice == "Unpaid") return paid == Money();
    if (paidChoice == "Paid") return paid > Money();
    return false;
}
}  // namespace winnings

namespace summary {
const layout::Layout& Record() {
    static const layout::Layout record(
        "GameSummary", 59,
        {&kHouse, &kGame, &kSales, &kCommission, &kWinnings, &kRecovery, &kClaimed});
    return record;
}

Figures& Figures::operator+=(const Figures& other) {
    sales += other.sales;
    commission += other.commission;
    winnings += other.winnings;
    recovery += other.recovery;
    unclaimed += other.unclaimed;
    return *this;
}

Figures Read(std::string_view record) {
    Figures figures;
    figures.sales = kSales.Amount(record);
    figures.commission = kCommission.Amount(record);
    figures.winnings = kWinnings.Amount(record);
    const Money recovery = kRecovery.Amount(record);
    // Recovery is kept as its magnitude (-20 becomes 20), and unclaimed is winnings less claimed:
    // 500 won and 350 claimed give 150.
    figures.recovery = recovery < Money() ? -recovery : recovery;
    figures.unclaimed = figures.winnings - kClaimed.Amount(record);
    return figures;
}

const char* const kHeading =
    "         Sales         Commission    Winnings      Gross         Net Recovery  Net         "
    "  Un-Claimed";
const char* const kRule =
    "         ------------- ------------- ------------- ------------- ------------- ------------- "
    "-------------";

namespace {
// The seven columns from the tenth character on, each in width 13 and a blank.
void WriteColumns(char* row, const Figures& f) {
    // Seven columns of 13 plus a blank start at 9, 23, 37, 51, 65, 79 and 93, in the heading's
    // order; the last ends at column 105.
    std::size_t at = 9;
    for (const Money value :
         {f.sales, f.commission, f.winnings, f.Gross(), f.recovery, f.Net(), f.unclaimed}) {
        vbUDF::WriteFitMoney(value, 13, row + at);
        at += 14;
    }
}

void AppendColumns(std::string& out, std::string_view lead, const Figures& figures) {
    RowText<kRowLength> row;
    // The lead is cut to 9 characters, so "*** Total" fills it exactly and ends just before the
    // first amount.
    row.Put(0, lead, 9);
    WriteColumns(row.At(0), figures);
    row.AppendTo(out);
}

std::string Columns(std::string_view lead, const Figures& figures) {
    std::string text;
    AppendColumns(text, lead, figures);
    return text;
}
}  // namespace

void AppendSubtotalRow(std::string& out, const Figures& figures) {
    AppendColumns(out, "", figures);
}

// The figures come from the caller, not from the record, which here gives only the game name, cut
// to 8.
void AppendRow(std::string& out, std::string_view record, const Figures& figures) {
    RowText<kRowLength> row;
    row.Put(0, GameName(kGame.Of(record)), 8);
    WriteColumns(row.At(0), figures);
    row.AppendTo(out);
}

void AppendRowStart(std::string& out, std::string_view record) {
    // Appends just the game name, padded to kNameWidth, with no figures.
    RowText<kNameWidth> row;
    row.Put(0, GameName(kGame.Of(record)), kNameWidth);
    row.AppendTo(out);
}

std::string Row(std::string_view record) {
    std::string row;
    AppendRow(row, record, Read(record));
    return row;
}

std::string SubtotalRow(const Figures& figures) { return Columns("", figures); }

std::string TotalRow(const Figures& figures) { return Columns("*** Total", figures); }

void AppendTotalRow(std::string& out, const Figures& figures) {
    AppendColumns(out, "*** Total", figures);
}

std::vector<std::string> PageLines(const CivilDate& from, const CivilDate& to, int page) {
    std::vector<std::string> lines = {"Game Summary for " + FormatDayDate(from)};
    // Title with the first day, a thru line only for a range, then a blank, "Page N" and a blank:
    // one day on page 2 gives four lines.
    if (from.Ymd() != to.Ymd()) lines.push_back(ThruLine("            thru ", from, to));
    lines.insert(lines.end(), {"", "Page " + std::to_string(page), ""});
    return lines;
}
}  // namespace summary

namespace cashier {
const layout::Layout& Record() {
    static const layout::Layout record("CashierSalesReport2", 29,
                                       {&kDay, &kType, &kSales, &kCommission});
    return record;
}

std::vector<std::string> Heading(std::string_view writer, const CivilDate& from,
                                 const CivilDate& to) {
    return {"Cashier Sales Report for: " + std::string(writer),
            FromLine(8, from),
            ThruLine("   thru ", from, to),
            "",
            "Date            Type     Sales      Commission Net",
            "--------------- -------- ---------- ---------- ----------"};
}

void AppendRow(std::string& out, std::string_view record, std::size_t upTo) {
    thread_local DayText days;
    RowText<kRowLength> row;
    // Day at 0 (15) and type name at 16 (8); sales, commission and net follow at 25, 36 and 47,
    // each in width 10, under the heading's dashes.
    row.Put(0, days.Of(kDay.Of(record)), 15);
    row.Put(16, vbUDF::TransTypeName(kType.Of(record)), 8);
    if (upTo <= 25) {
        row.AppendTo(out);
        return;
    }
    const Money sales = kSales.Amount(record);
    const Money commission = kCommission.Amount(record);
    vbUDF::WriteFitMoney(sales, 10, row.At(25));
    vbUDF::WriteFitMoney(commission, 10, row.At(36));
    // Net is computed here as sales plus commission: sales of 200 with commission 15 show 215.
    vbUDF::WriteFitMoney(sales + commission, 10, row.At(47));
    row.AppendTo(out);
}

std::string Row(std::string_view record) {
    std::string row;
    AppendRow(row, record);
    return row;
}

std::vector<std::string> ClosingRows(Money sales, Money commission) {
    // Both rules are 57 characters, the width of the heading's rule; the 25-character lead puts
    // the three totals at columns 25, 36 and 47, under the rows' amounts.
    return {std::string(57, '-'),
            "      *** Total          " + FitMoney(sales, 10) + ' ' + FitMoney(commission, 10) +
                ' ' + FitMoney(sales + commission, 10) + ' ',
            std::string(57, '=')};
}
}  // namespace cashier

namespace accountant {
const layout::Layout& Record() {
    static const layout::Layout record("CashierSalesReport", 28, {&kDay, &kSales, &kFurther});
    return record;
}

std::vector<std::string> Heading(std::string_view writer, const CivilDate& from,
                                 const CivilDate& to) {
    std::vector<std::string> rows = {"Accountant Report for " + std::string(writer),
                                     FromLine(8, from)};
    // Unlike the cashier heading, the thru line is added only for a range, so a single day gives
    // five lines.
    if (from.Ymd() != to.Ymd()) rows.push_back(ThruLine("   thru ", from, to));
    rows.insert(rows.end(), {"", "Date            Sales     ", "--------------- ----------"});
    return rows;
}

void AppendRow(std::string& out, std::string_view record, std::size_t upTo) {
    thread_local DayText days;
    RowText<kRowLength> row;
    row.Put(0, days.Of(kDay.Of(record)), 15);
    // The day is always written; sales at column 16 only when upTo reaches past 16.
    if (upTo > 16) vbUDF::WriteFitMoney(kSales.Amount(record), 10, row.At(16));
    row.AppendTo(out);
}

std::string Row(std::string_view record) {
    std::string row;
    AppendRow(row, record);
    return row;
}

std::vector<std::string> ClosingRows(Money sales) {
    // The rules are 26 = 15 + 1 + 10 wide, like the heading; "      *** Total " is 16 characters,
    // so the total lands under the sales column.
    return {std::string(26, '-'), "      *** Total " + FitMoney(sales, 10), std::string(26, '=')};
}
}  // namespace accountant

namespace topup {
const layout::Layout& Record() {
    static const layout::Layout record("TopUpReport2", 45,
                                       {&kTransNo, &kWriter, &kPhone, &kStamp, &kAmount});
    return record;
}

std::vector<std::string> Heading(std::string_view writer, const CivilDate& from,
                                 const CivilDate& to) {
    return {"Top Up Report for: " + std::string(writer),
            FromLine(7, from),
            ThruLine("  thru ", from, to),
            "",
            "Trans    User Date                        Phone        Amount",
            "-------- ---- --------------------------- ------------ ----------"};
}

namespace {
// A number loses its leading zeros; any other text is as sent.
std::string_view PhoneShown(std::string_view phone) {
    // An all-digit phone loses its leading zeros ("0123" gives "123", "000" an empty text); an
    // empty text, or one with any non-digit, is returned unchanged.
    const bool number = !phone.empty() && std::all_of(phone.begin(), phone.end(),
                                                      [](char c) { return c >= '0' && c <= '9'; });
    if (!number) return phone;
    const std::size_t first = phone.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view() : phone.substr(first);
}
}  // namespace

std::string PhoneText(std::string_view phone) { return PadRight(PhoneShown(phone), 12); }

void AppendRow(std::string& out, std::string_view record, std::size_t upTo) {
    RowText<kRowLength> row;
    row.Put(0, kTransNo.Of(record), 8);
    row.Put(9, kWriter.Of(record), 4);
    if (upTo <= 14) {
        row.AppendTo(out);
        return;
    }
    // The time stamp is written from column 14, under the 27-dash Date column, then the phone at
    // 42 (12) and the amount at 55 (10).
    vbUDF::WriteTimestamp(kStamp.Of(record), row.At(14));
    row.Put(42, PhoneShown(kPhone.Of(record)), 12);
    vbUDF::WriteFitMoney(kAmount.Amount(record), 10, row.At(55));
    row.AppendTo(out);
}

std::string Row(std::string_view record) {
    std::string row;
    AppendRow(row, record);
    return row;
}

std::vector<std::string> ClosingRows(Money total) {
    // 45 blanks and "*** Total " take 55 characters, putting the total at column 55 under the
    // amounts; the rules are 65 wide like the heading's.
    return {std::string(65, '-'), std::string(45, ' ') + "*** Total " + FitMoney(total, 10),
            std::string(65, '=')};
}
}  // namespace topup

namespace times {
const layout::Layout& Record() {
    static const layout::Layout record("ListTimes", 18, {&kWriter, &kDay, &kTime});
    return record;
}

std::vector<std::string> Heading(std::string_view writer, const CivilDate& from,
                                 const CivilDate& to) {
    return {"Cashier Time Report for: " + std::string(writer),
            FromLine(8, from),
            ThruLine("   thru ", from, to),
            "",
            "Date            In       Out      Time",
            "--------------- -------- -------- ------"};
}

int WriteTime(std::string_view six, char* out) {
    // The digit check comes first and || stops there, so two() never reads a short or non-digit
    // text. "073015" writes "07:30:15" and returns 450 (7 * 60 + 30), seconds shown but not
    // counted; "250000" fails the hour check, is shown as sent and returns -1.
    const bool digits = six.size() == 6 && std::all_of(six.begin(), six.end(),
                                                       [](char c) { return c >= '0' && c <= '9'; });
    const auto two = [six](std::size_t at) { return (six[at] - '0') * 10 + (six[at + 1] - '0'); };
    if (!digits || two(0) > 23 || two(2) > 59 || two(4) > 59) {
        const std::size_t shown = std::min<std::size_t>(six.size(), 8);
        std::copy_n(six.data(), shown, out);
        std::fill(out + shown, out + 8, ' ');
        return -1;
    }
    const char text[8] = {six[0], six[1], ':', six[2], six[3], ':', six[4], six[5]};
    std::copy_n(text, 8, out);
    return two(0) * 60 + two(2);
}

Clocking ReadTime(std::string_view six) {
    Clocking clocking;
    char text[8];
    clocking.minute = WriteTime(six, text);
    clocking.text.assign(text, sizeof text);
    return clocking;
}

Money HoursBetween(int inMinute, int outMinute) {
    const std::int64_t minutes = outMinute - inMinute;
    // Ten-thousandths of an hour, rounded half away from zero.
    const std::int64_t scaled = minutes * Money::kScale;
    const std::int64_t ticks = (scaled + (scaled < 0 ? -30 : 30)) / 60;
    return Money::FromTicks(ticks);
}

Money Hours(const Clocking& in, const Clocking& out) { return HoursBetween(in.minute, out.minute); }

void AppendRow(std::string& text, std::string_view in, std::string_view out, const DayRow& row) {
    RowText<40> line;
    char inTime[8];
    const int inMinute = WriteTime(kTime.Of(in), inTime);
    // Day and In are written only when showIn is set; otherwise those columns stay blank.
    if (row.showIn) {
        thread_local DayText days;
        line.Put(0, days.Of(kDay.Of(in)), 15);
        line.Put(16, std::string_view(inTime, sizeof inTime), 8);
    }
    // Without an Out only the first 25 characters, Date and In, are appended instead of the full
    // 40.
    if (!row.hasOut) {
        text.append(line.At(0), 25);
        return;
    }
    const int outMinute = WriteTime(kTime.Of(out), line.At(25));
    // The Out time is always written; the hours go at 34 in width 6 only when both times are
    // readable, else the Time column stays blank.
    if (inMinute >= 0 && outMinute >= 0) {
        vbUDF::WriteFitMoney(HoursBetween(inMinute, outMinute), 6, line.At(34));
    }
    line.AppendTo(text);
}

std::optional<DayRow> DayRows::Take(std::size_t place, std::string_view record) {
    // Records must come grouped by day. A day's first record opens it and returns the row still
    // owed for the previous day if that day got no second record, or nothing. Each further record
    // of the same day pairs the day's first place with this one and adds hours from the day's In,
    // so an In at 09:00 with records at 12:00 and 17:00 adds 3, then 8 hours.
    const std::string_view day = kDay.Of(record);
    char shown[8];
    const int minute = WriteTime(kTime.Of(record), shown);
    if (day != day_) {
        std::optional<DayRow> ended;
        if (open_) ended = DayRow{in_, 0, false, true};
        in_ = place;
        inMinute_ = minute;
        open_ = true;
        day_.assign(day);
        return ended;
    }
    // A further record of a day already closed stands under Out, measured from the day's In.
    const DayRow row{in_, place, true, open_};
    open_ = false;
    if (inMinute_ >= 0 && minute >= 0) total_ += HoursBetween(inMinute_, minute);
    return row;
}

std::optional<DayRow> DayRows::Finish() {
    // Call once after the last record to emit the day still open; open_ is cleared, so a second
    // call returns nothing.
    if (!open_) return std::nullopt;
    open_ = false;
    return DayRow{in_, 0, false, true};
}

std::vector<std::string> ClosingRows(Money total) {
    // 24 blanks and "*** Total " place the total at column 34, under Time, in width 6 like the
    // rows; the rules are 40 wide.
    return {std::string(40, '-'), std::string(24, ' ') + "*** Total " + FitMoney(total, 6),
            std::string(40, '=')};
}
}  // namespace times

}  // namespace reports
