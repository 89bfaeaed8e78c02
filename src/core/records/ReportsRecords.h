// Reply records of the report windows, and the rows the windows make of them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Layout.h"

namespace reports {

using vbUDF::CivilDate;
using vbUDF::Money;

// The date lines under a report's title: the first day after `indent` blanks, then, when the
// last day differs, `thru` and the last day; otherwise an empty line. Days "ddd dd-mmm-yyyy".
std::string FromLine(std::size_t indent, const CivilDate& from);
std::string ThruLine(std::string_view thru, const CivilDate& from, const CivilDate& to);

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

// How the Amount and Paid columns and the totals show money: whole units with separators, or
// the record's own texts and two decimals.
enum class Amounts { WholeUnits, AsSent };

// Row columns: Trans, User, House, Type, Num, Date, Amount, Paid, By, each and a blank.
inline constexpr std::size_t kRowLength = 80;
inline constexpr layout::Field kRowTransNo{"transNo", 1, 8};
inline constexpr layout::Field kRowWriter{"writer", 10, 4};
inline constexpr std::size_t kHeadingRows = 6;
extern const char* const kHeading;
extern const char* const kRule;

// The six heading rows.
std::vector<std::string> Heading(std::string_view title, const CivilDate& from,
                                 const CivilDate& to);
// From upTo on a row may be left blank: type-ahead and Find need only a row's start.
void AppendRow(std::string& out, std::string_view record, Amounts amounts,
               std::size_t upTo = std::string::npos);
std::string Row(std::string_view record, Amounts amounts);
// 53 blanks, then won, paid and still unpaid, each in width 10.
std::string TotalsRow(Money won, Money paid, Amounts amounts);
// Whether a record passes the writer and paid-state filters as their boxes read.
bool Passes(std::string_view record, std::string_view writerChoice, std::string_view paidChoice);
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

// The seven columns of a game, a house or all houses; Gross and Net follow from the sums.
struct Figures {
    Money sales;
    Money commission;
    Money winnings;
    Money recovery;  // the absolute value of the net recovery
    Money unclaimed;
    Money Gross() const { return sales - commission - winnings; }
    Money Net() const { return Gross() + recovery; }
    Figures& operator+=(const Figures& other);
};
Figures Read(std::string_view record);

inline constexpr std::size_t kRowLength = 107;
extern const char* const kHeading;
extern const char* const kRule;
// The game's name, then the seven columns, each in width 13 and a blank.
void AppendRow(std::string& out, std::string_view record, const Figures& figures);
// A row's start, its game's name: the first kNameWidth characters AppendRow writes. From there
// on the rows (a subtotal's too) hold only amounts and blanks.
inline constexpr std::size_t kNameWidth = 8;
void AppendRowStart(std::string& out, std::string_view record);
std::string Row(std::string_view record);
std::string SubtotalRow(const Figures& figures);  // under the game names: nine blanks
void AppendSubtotalRow(std::string& out, const Figures& figures);
std::string TotalRow(const Figures& figures);  // "*** Total"
void AppendTotalRow(std::string& out, const Figures& figures);
// The printed page's header.
std::vector<std::string> PageLines(const CivilDate& from, const CivilDate& to, int page);
}  // namespace summary

// "CashierSalesReport2": one writer's sales and commission of one day and transaction type.
namespace cashier {
inline constexpr layout::Field kDay{"day", 1, 8, layout::Kind::Date};
inline constexpr layout::Field kType{"type", 9, 1};
inline constexpr layout::Field kSales{"sales", 10, 10, layout::Kind::Money};
inline constexpr layout::Field kCommission{"commission", 20, 10, layout::Kind::Money};
const layout::Layout& Record();

inline constexpr std::size_t kRowLength = 58;
std::vector<std::string> Heading(std::string_view writer, const CivilDate& from,
                                 const CivilDate& to);
// Day, type, sales, commission and their sum.
void AppendRow(std::string& out, std::string_view record, std::size_t upTo = std::string::npos);
std::string Row(std::string_view record);
std::vector<std::string> ClosingRows(Money sales, Money commission);
}  // namespace cashier

// "CashierSalesReport": one writer's sales of one day.
namespace accountant {
inline constexpr layout::Field kDay{"day", 1, 8, layout::Kind::Date};
inline constexpr layout::Field kSales{"sales", 9, 10, layout::Kind::Money};
// Ten characters the accountant report does not read.
inline constexpr layout::Field kFurther{"further", 19, 10, layout::Kind::Money};
const layout::Layout& Record();

inline constexpr std::size_t kRowLength = 26;
// Five heading rows when the two days are the same, six when they differ.
std::vector<std::string> Heading(std::string_view writer, const CivilDate& from,
                                 const CivilDate& to);
void AppendRow(std::string& out, std::string_view record, std::size_t upTo = std::string::npos);
std::string Row(std::string_view record);
std::vector<std::string> ClosingRows(Money sales);
}  // namespace accountant

// "TopUpReport2": one top-up transaction.
namespace topup {
inline constexpr layout::Field kTransNo{"transNo", 1, 8};
inline constexpr layout::Field kWriter{"writer", 9, 4};
inline constexpr layout::Field kPhone{"phone", 13, 12};
inline constexpr layout::Field kStamp{"stamp", 25, 14};  // "yyyymmddhhnnss"
inline constexpr layout::Field kAmount{"amount", 39, 7, layout::Kind::Money};
const layout::Layout& Record();

inline constexpr std::size_t kRowLength = 66;
std::vector<std::string> Heading(std::string_view writer, const CivilDate& from,
                                 const CivilDate& to);
// Trans, User, Date and time, Phone, Amount.
void AppendRow(std::string& out, std::string_view record, std::size_t upTo = std::string::npos);
std::string Row(std::string_view record);
// The phone column: a number loses its leading zeros; any other text is shown as sent.
std::string PhoneText(std::string_view phone);
std::vector<std::string> ClosingRows(Money total);
}  // namespace topup

// "ListTimes": one clocking of a cashier.
namespace times {
inline constexpr layout::Field kWriter{"writer", 1, 4};
inline constexpr layout::Field kDay{"day", 5, 8, layout::Kind::Date};
inline constexpr layout::Field kTime{"time", 13, 6};  // "hhnnss"
const layout::Layout& Record();

std::vector<std::string> Heading(std::string_view writer, const CivilDate& from,
                                 const CivilDate& to);

// A time of day read from six digits; the minute of the day is what the hours count.
struct Clocking {
    std::string text;  // "hh:nn:ss", or the record's text as sent when it is no time of day
    int minute = -1;   // minutes since midnight; -1 when the text is no time of day
    bool Valid() const { return minute >= 0; }
};
Clocking ReadTime(std::string_view sixDigits);
// The same written in place: eight characters of text; returns the minute, or -1.
int WriteTime(std::string_view sixDigits, char* out8);
// Whole minutes from in to out, in hours rounded to four places.
Money Hours(const Clocking& in, const Clocking& out);
Money HoursBetween(int inMinute, int outMinute);

// One row of the report, by the places of its records in the listing: a day's In alone (an
// open day), or an Out with the day's In it is measured from, the In shown beside it only when
// the Out is the day's second record.
struct DayRow {
    std::size_t in = 0;
    std::size_t out = 0;
    bool hasOut = false;
    bool showIn = true;
};
// The row's text from its records (out is not read without an Out): 25 or 40 characters.
void AppendRow(std::string& text, std::string_view in, std::string_view out, const DayRow& row);

// The rows of one cashier's clockings, in day and time order: a day's first record is the
// In, each further one an Out measured from that In. Open days show the In alone.
class DayRows {
  public:
    // The row the record at this place completes (an Out, or the open day it ends), if any.
    std::optional<DayRow> Take(std::size_t place, std::string_view record);
    // The open day left at the end, if any.
    std::optional<DayRow> Finish();
    Money Total() const { return total_; }

  private:
    std::string day_ = "****";  // no day reads so
    std::size_t in_ = 0;
    int inMinute_ = -1;
    bool open_ = false;
    Money total_;
};
std::vector<std::string> ClosingRows(Money total);
}  // namespace times

}  // namespace reports
