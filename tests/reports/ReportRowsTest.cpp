// The rows the report windows build from their records, headings and totals, without a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReportsRecords.h"
#include "vbUDF.h"

namespace {

using vbUDF::CivilDate;
using vbUDF::Money;
using vbUDF::PadRight;

// Builds the text of one winnings record through the record writer, with the house, number and
// paid-by columns fixed so that each case varies only the ticket number, writer, date, amounts and
// game; the game code defaults to "B".
std::string Winning(const std::string& transNo, const std::string& writer, const std::string& date,
                    Money won, Money paid, const std::string& game = "B") {
    namespace w = reports::winnings;
    return layout::RecordWriter(w::Record())
        .Set(w::kTransNo, transNo)
        .Set(w::kHouse, "HOUSE01")
        .Set(w::kGame, game)
        .Set(w::kNumber, "1234")
        .Set(w::kDate, date)
        .Set(w::kWon, won)
        .Set(w::kPaid, paid)
        .Set(w::kWriter, writer)
        .Set(w::kBy, "CASH")
        .Text();
}

TEST(WinningsRows, TicketRowInEitherAmountForm) {
    namespace w = reports::winnings;
    // 12,345,600 ticks at four decimals is 1,234.56, so the whole-unit row rounds it to 1,235
    // while the as-sent row keeps 1,234.56 with its separator.
    const std::string record =
        Winning("10000042", "1001", "20240314", Money::FromTicks(12'345'600), Money());
    const std::string common = "10000042 1001 HOUSE01  Borlette 1234 Thu 14-Mar-2024 ";
    EXPECT_EQ(w::Row(record, w::Amounts::WholeUnits), common + "     1,235          0 CASH ");
    EXPECT_EQ(w::Row(record, w::Amounts::AsSent), common + "  1,234.56       0.00 CASH ");
    // Both amount forms keep the row at kRowLength, so the two amount columns are the same width
    // in either form.
    EXPECT_EQ(w::Row(record, w::Amounts::AsSent).size(), w::kRowLength);
    // The row column descriptors read a field back out of a built row, so the transaction number
    // and writer can be recovered from a row shown in a list.
    EXPECT_EQ(w::kRowTransNo.Of(w::Row(record, w::Amounts::AsSent)), "10000042");
    EXPECT_EQ(w::kRowWriter.Of(w::Row(record, w::Amounts::AsSent)), "1001");

    // An unreadable date is the missing date, which shows as blanks; an unknown game keeps its
    // code; a short record keeps every column in its place.
    const std::string odd = Winning("10000043", "1002", "20240230", Money(), Money(), "Q");
    // February 30 cannot be read as a date, so its 15-character date column is blank; the unknown
    // game code "Q" is padded with asterisks to the game column's eight characters.
    EXPECT_EQ(w::Row(odd, w::Amounts::WholeUnits), "10000043 1002 HOUSE01  Q******* 1234 " +
                                                       std::string(15, ' ') +
                                                       "          0          0 CASH ");
    // A record of only four characters still yields a full-length row: the transaction number pads
    // to eight characters and the 42 characters from column 38 to the end are all blanks, so
    // kRowLength is 80.
    const std::string shortRow = w::Row("1000", w::Amounts::AsSent);
    EXPECT_EQ(shortRow.size(), w::kRowLength);
    EXPECT_EQ(w::kRowTransNo.Of(shortRow), "1000    ");
    EXPECT_EQ(shortRow.substr(38), std::string(42, ' '));

    // The totals row is 53 blanks, then won, paid, and won less paid, each right-aligned in ten
    // characters after a space; with zero amounts all three show 0.
    EXPECT_EQ(w::TotalsRow(Money(), Money(), w::Amounts::WholeUnits),
              std::string(53, ' ') + "         0          0          0");
    EXPECT_EQ(w::TotalsRow(Money::FromTicks(12'345'600), Money(), w::Amounts::AsSent),
              std::string(53, ' ') + "  1,234.56       0.00   1,234.56");
    // Totals too wide for their column lose separators, never a leading digit.
    EXPECT_EQ(
        w::TotalsRow(Money::FromWhole(123'456'789), Money::FromWhole(1), w::Amounts::WholeUnits),
        std::string(53, ' ') + " 123456789          1  123456788");
}

// The heading is the title, the first day, a line that holds the thru day only when the last day
// differs, a blank, the column heading and the rule.
TEST(WinningsRows, HeadingNamesTheRangeAndTheThruRowOnlyWhenTheDaysDiffer) {
    namespace w = reports::winnings;
    const std::vector<std::string> sameDay =
        w::Heading("Detailed Winnings Report for: ", {2024, 3, 14}, {2024, 3, 14});
    EXPECT_EQ(sameDay, (std::vector<std::string>{
                           "Detailed Winnings Report for: ", "         Thu 14-Mar-2024", "", "",
                           w::kHeading, w::kRule}));
    EXPECT_EQ(w::Heading("x", {2024, 3, 14}, {2024, 3, 16})[2], "    thru Sat 16-Mar-2024");
    // The rule is 79 characters, one short of the 80-character row, which ends in a space.
    EXPECT_EQ(std::string(w::kRule).size(), 79u);
}

// A writer choice matches only on the whole code before the first space, so "10" matches nothing;
// "Unpaid" passes a zero paid amount, "Paid" a positive one, and a negative paid amount passes
// only "*ALL". Both choices are compared exactly, so "*all", "paid" and an empty state pass
// nothing.
TEST(WinningsRows, FiltersByWriterAndPaidState) {
    namespace w = reports::winnings;
    const std::string unpaid = Winning("1", "1001", "20240314", Money::FromWhole(5), Money());
    const std::string paid =
        Winning("2", "1002", "20240314", Money::FromWhole(5), Money::FromWhole(5));
    const std::string negative =
        Winning("3", "1001", "20240314", Money::FromWhole(5), Money::FromWhole(-1));
    // Each case lists the expected Passes result for the unpaid, paid and negative-paid records in
    // that order.
    struct Case {
        std::string writer;
        std::string paidState;
        bool unpaid, paid, negative;
    };
    const std::vector<Case> cases = {
        {"*ALL", "*ALL", true, true, true},
        {"*ALL", "Unpaid", true, false, false},
        {"*ALL", "Paid", false, true, false},
        {"1001 Marie", "*ALL", true, false, true},
        {"1002", "Unpaid", false, false, false},
        {"*ALL", "paid", false, false, false},  // exact and case-sensitive
        {"*all", "*ALL", false, false, false},
        {"10", "*ALL", false, false, false},
        {"*ALL", "", false, false, false},
    };
    for (const Case& c : cases) {
        // The writer and paid state are streamed after a failure so the failing case can be told
        // apart.
        EXPECT_EQ(w::Passes(unpaid, c.writer, c.paidState), c.unpaid) << c.writer << c.paidState;
        EXPECT_EQ(w::Passes(paid, c.writer, c.paidState), c.paid) << c.writer << c.paidState;
        EXPECT_EQ(w::Passes(negative, c.writer, c.paidState), c.negative)
            << c.writer << c.paidState;
    }
}

// Builds a game summary record from whole amounts, so each column is a round figure whose derived
// columns can be checked by hand.
std::string Summary(const std::string& house, const std::string& game, std::int64_t sales,
                    std::int64_t commission, std::int64_t winnings, std::int64_t recovery,
                    std::int64_t claimed) {
    namespace s = reports::summary;
    return layout::RecordWriter(s::Record())
        .Set(s::kHouse, house)
        .Set(s::kGame, game)
        .Set(s::kSales, Money::FromWhole(sales))
        .Set(s::kCommission, Money::FromWhole(commission))
        .Set(s::kWinnings, Money::FromWhole(winnings))
        .Set(s::kRecovery, Money::FromWhole(recovery))
        .Set(s::kClaimed, Money::FromWhole(claimed))
        .Text();
}

// 400.00 is 1,000 − 100 − 500; recovery of −50 and of 50 give the same row, so its column shows
// 50.00 and the next column 400 + 50 = 450.00 either way; the last column, 200.00, equals winnings
// 500 less the claimed 300 here.
TEST(GameSummaryRows, DerivedColumnsFromTheExactAmounts) {
    namespace s = reports::summary;
    const std::string values =
        "     1,000.00        100.00        500.00        400.00         50.00        450.00 "
        "       200.00 ";
    for (const std::int64_t recovery : {-50, 50}) {
        const std::string record = Summary("HOUSE01", "2", 1000, 100, 500, recovery, 300);
        EXPECT_EQ(s::Row(record), "2 Ball   " + values);
        EXPECT_EQ(s::Row(record).size(), s::kRowLength);
        // A subtotal puts nine blanks where a game row names the game, and the grand total puts
        // "*** Total" in those nine characters.
        EXPECT_EQ(s::SubtotalRow(s::Read(record)), std::string(9, ' ') + values);
        EXPECT_EQ(s::TotalRow(s::Read(record)), "*** Total" + values);
    }
    // Sums keep the four decimals of every record: three thirds of a cent make one cent.
    s::Figures sum;
    // A hand-made record: eight blank house characters, game "2", a sales text of 0.0033 (33
    // ticks) in ten characters, and 40 blanks for the other amounts.
    const std::string third =
        std::string(8, ' ') + "2" + PadRight("0.0033", 10) + std::string(40, ' ');
    // Adding three reads gives 99 ticks; rounding each record to cents first would have given
    // zero.
    for (int i = 0; i < 3; ++i) sum += s::Read(third);
    EXPECT_EQ(sum.sales, Money::FromTicks(99));
    EXPECT_EQ(sum.Gross(), Money::FromTicks(99));
    // The rule stands under the seven columns of a game row.
    EXPECT_EQ(std::string(s::kRule).size(), s::kRowLength - 1);

    // Page lines follow the heading rule: the thru line appears only when the two days differ,
    // then a blank, the page number and a blank.
    EXPECT_EQ(s::PageLines({2024, 3, 14}, {2024, 3, 14}, 2),
              (std::vector<std::string>{"Game Summary for Thu 14-Mar-2024", "", "Page 2", ""}));
    EXPECT_EQ(s::PageLines({2024, 3, 14}, {2024, 3, 15}, 1),
              (std::vector<std::string>{"Game Summary for Thu 14-Mar-2024",
                                        "            thru Fri 15-Mar-2024", "", "Page 1", ""}));
}

TEST(CashierRows, SalesAndCommissionAreAlwaysAdded) {
    namespace c = reports::cashier;
    // The commission is given in cents and multiplied by 100 to make ticks, so −1000 shows as
    // −10.00.
    const auto record = [](const std::string& type, std::int64_t commissionCents) {
        return layout::RecordWriter(c::Record())
            .Set(c::kDay, "20240301")
            .Set(c::kType, type)
            .Set(c::kSales, Money::FromWhole(100))
            .Set(c::kCommission, Money::FromTicks(commissionCents * 100))
            .Text();
    };
    // Net is sales plus commission for each type: 100 + (−10) = 90 for type 1 and 100 + 10 = 110
    // for type 2.
    EXPECT_EQ(c::Row(record("1", -1000)),
              "Fri 01-Mar-2024 Sales        100.00     -10.00      90.00 ");
    EXPECT_EQ(c::Row(record("2", 1000)),
              "Fri 01-Mar-2024 Cash In      100.00      10.00     110.00 ");
    // An unknown type code puts "Error***" in the eight-character type column at column 16.
    EXPECT_EQ(c::Row(record("9", 0)).substr(16, 8), "Error***");
    EXPECT_EQ(c::Row(record("1", 0)).size(), c::kRowLength);
    // The closing rows are 57 dashes, the totals with net 200 + 0 = 200.00, and 57 equals signs.
    EXPECT_EQ(
        c::ClosingRows(Money::FromWhole(200), Money()),
        (std::vector<std::string>{std::string(57, '-'),
                                  "      *** Total              200.00       0.00     200.00 ",
                                  std::string(57, '=')}));
    EXPECT_EQ(
        c::Heading("1001", {2024, 3, 1}, {2024, 3, 1}),
        (std::vector<std::string>{"Cashier Sales Report for: 1001", "        Fri 01-Mar-2024", "",
                                  "", "Date            Type     Sales      Commission Net",
                                  "--------------- -------- ---------- ---------- ----------"}));

    namespace a = reports::accountant;
    // The accountant row reads the date from the first eight characters and the amount from the
    // next ten; anything after them is ignored.
    EXPECT_EQ(a::Row("20240301    250.00xxxxxxxxxx"), "Fri 01-Mar-2024     250.00");
    // With the same first and last day the accountant heading has five lines, because the thru
    // line is left out rather than left blank.
    EXPECT_EQ(a::Heading("1001", {2024, 3, 1}, {2024, 3, 1}).size(), 5u);
    EXPECT_EQ(a::Heading("1001", {2024, 3, 1}, {2024, 3, 3}),
              (std::vector<std::string>{"Accountant Report for 1001", "        Fri 01-Mar-2024",
                                        "   thru Sun 03-Mar-2024", "", "Date            Sales     ",
                                        "--------------- ----------"}));
    EXPECT_EQ(a::ClosingRows(Money::FromWhole(250))[1], "      *** Total     250.00");
}

TEST(TopUpRows, TransactionRow) {
    namespace t = reports::topup;
    const std::string record = layout::RecordWriter(t::Record())
                                   .Set(t::kTransNo, "00000012")
                                   .Set(t::kWriter, "1001")
                                   .Set(t::kPhone, "005095551234")
                                   .Set(t::kStamp, "20240301143005")
                                   .Set(t::kAmount, Money::FromTicks(1'250'000))
                                   .Text();
    // 1,250,000 ticks is 125.00; the 14-digit stamp shows as a date and a twelve-hour time, and
    // the phone loses its two leading zeros.
    EXPECT_EQ(t::Row(record), "00000012 1001 Fri 01-Mar-2024 02:30:05 PM 5095551234       125.00 ");
    EXPECT_EQ(t::Row(record).size(), t::kRowLength);
    // A phone of all zeros or an empty one shows as twelve blanks, and one holding a non-digit is
    // shown as it stands.
    for (const auto& [phone, shown] : {std::pair{"005095551234", "5095551234  "},
                                       {"000000000000", "            "},
                                       {"12345678901x", "12345678901x"},
                                       {"", "            "}}) {
        EXPECT_EQ(t::PhoneText(phone), shown) << phone;
    }
    // A blank or impossible time stamp shows the fallback texts in the date column.
    std::string blank = record;
    // The stamp starts at 24 because it follows the transaction number, writer and phone, 8 + 4 +
    // 12 characters.
    blank.replace(24, 14, std::string(14, ' '));
    // The 27-character date column at column 14 holds the fallback text in place of the date and
    // time.
    EXPECT_EQ(t::Row(blank).substr(14, 27), "Not Reconciled             ");
    EXPECT_EQ(t::ClosingRows(Money::FromWhole(5))[1],
              std::string(45, ' ') + "*** Total       5.00");
}

TEST(CashierTimeRows, TimesOfDayAndHours) {
    namespace t = reports::times;
    struct Case {
        std::string six;
        std::string text;
        bool valid;
    };
    // A time is valid only as six digits below 24:00:00 with minutes under 60; any other text is
    // shown as it stands, padded to eight characters.
    for (const Case& c : std::vector<Case>{{"083000", "08:30:00", true},
                                           {"235959", "23:59:59", true},
                                           {"240000", "240000  ", false},
                                           {"086000", "086000  ", false},
                                           {"8:30  ", "8:30    ", false},
                                           {"0830", "0830    ", false}}) {
        const t::Clocking time = t::ReadTime(c.six);
        EXPECT_EQ(time.text, c.text) << c.six;
        EXPECT_EQ(time.Valid(), c.valid) << c.six;
    }
    // Whole minutes count; seconds do not.
    EXPECT_EQ(t::Hours(t::ReadTime("080059"), t::ReadTime("080100")), Money::FromTicks(167));
    EXPECT_EQ(t::Hours(t::ReadTime("080000"), t::ReadTime("163000")), Money::FromTicks(85'000));
}

// A times record is the four-character writer, eight-digit day and six-character time run
// together.
std::string Clock(const std::string& writer, const std::string& day, const std::string& time) {
    return writer + day + time;
}

TEST(CashierTimeRows, DaysInOutOpenAndFurtherRecords) {
    namespace t = reports::times;
    t::DayRows days;
    std::vector<std::string> records;
    std::vector<std::string> rows;
    // When a row has no Out, an empty record stands in for it and the row stops after the In time.
    const auto write = [&](const t::DayRow& row) {
        std::string text;
        t::AppendRow(text, records[row.in], row.hasOut ? records[row.out] : std::string(), row);
        rows.push_back(text);
    };
    const auto take = [&](const std::string& record) {
        records.push_back(record);
        // The record is stored before Take so that the index it is given, and the indices a
        // returned row holds, point into records.
        if (const auto row = days.Take(records.size() - 1, record)) write(*row);
    };
    take(Clock("1001", "20240301", "080000"));
    take(Clock("1001", "20240301", "163000"));
    take(Clock("1001", "20240302", "090000"));  // open: no Out that day
    take(Clock("1001", "20240303", "080000"));
    take(Clock("1001", "20240303", "120000"));
    take(Clock("1001", "20240303", "170000"));  // a further Out, from the day's first In
    take(Clock("1001", "20240304", "08:00 "));  // no time of day: shown, counts nothing
    take(Clock("1001", "20240304", "120000"));
    take(Clock("1001", "20240305", "070000"));
    // Finish returns the day still being gathered, here 05-Mar, which no later record closed.
    if (const auto row = days.Finish()) write(*row);
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "Fri 01-Mar-2024 08:00:00 16:30:00   8.50",
                        "Sat 02-Mar-2024 09:00:00 ",
                        "Sun 03-Mar-2024 08:00:00 12:00:00   4.00",
                        std::string(25, ' ') + "17:00:00   9.00",
                        "Mon 04-Mar-2024 08:00    12:00:00       ",
                        "Tue 05-Mar-2024 07:00:00 ",
                    }));
    // 8.50 from the first day plus 4.00 and 9.00 from the third; the fourth day's In is no time of
    // day, so it adds nothing.
    EXPECT_EQ(days.Total(), Money::FromWhole(8) + Money::FromTicks(5000) + Money::FromWhole(13));
    EXPECT_EQ(t::ClosingRows(days.Total())[1], std::string(24, ' ') + "*** Total  21.50");
    // A zero total still shows two decimals.
    EXPECT_EQ(t::ClosingRows(Money())[1], std::string(24, ' ') + "*** Total   0.00");
}

}  // namespace
