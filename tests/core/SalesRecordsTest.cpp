// The rows the sales, commissions, cash back and casino windows make of their records.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "SalesRecords.h"
#include "vbUDF.h"

namespace {

using vbUDF::Money;
using vbUDF::PadRight;
using Rows = std::vector<std::string>;

// Builds a 20-character sales record: writer padded to 4, label to 8, amount right-aligned in 8.
std::string Sale(const std::string& writer, const std::string& label, const std::string& amount) {
    return PadRight(writer, 4) + PadRight(label, 8) + vbUDF::PadLeft(amount, 8);
}

TEST(SalesActivityRows, WritersGroupedWithSubtotalsAndNames) {
    const std::map<std::string, std::string> names = {{"1001", "Marie Celestin"}};
    // Unknown codes give an empty name rather than failing.
    const auto nameOf = [&](std::string_view code) {
        const auto found = names.find(std::string(code));
        return found == names.end() ? std::string() : found->second;
    };
    // Receives the code of the last writer grouped.
    std::string last;
    const Rows rows = sales::userSales::Rows(Sale("1001", "2 Ball", "10.00") +
                                                 Sale("1001", "Borlette", "1,250.50") +
                                                 Sale("1002", "3 Ball", "5.00"),
                                             nameOf, &last);
    // Each writer gets a heading of code and name, a 17-dash rule, each record's last 16
    // characters, a 16-dash rule and a subtotal right-aligned in 16 without cents, so 10.00 +
    // 1,250.50 = 1,260.50 shows as 1,261; a blank line separates writers.
    EXPECT_EQ(rows, (Rows{"1001 Marie Celestin", std::string(17, '-'), "2 Ball     10.00",
                          "Borlette1,250.50", std::string(16, '-'), "           1,261", "",
                          "1002 ",  // a writer the list does not know: the code and a blank
                          std::string(17, '-'), "3 Ball      5.00", std::string(16, '-'),
                          "               5"}));
    // The last pointer may be left out, as the calls below do; an empty day then gives only the
    // rule and zero.
    EXPECT_EQ(last, "1002");

    // A day without sales: only the closing lines, with nothing in the subtotal.
    EXPECT_EQ(sales::userSales::Rows("", nameOf), (Rows{std::string(16, '-'), "               0"}));
    // A short last record is a line of what there is.
    EXPECT_EQ(sales::userSales::Rows("1003Misc", nameOf).at(2), "Misc");
}

TEST(SalesActivityRows, TotalLinesAndGrandTotal) {
    // An empty day still gives the rule and a zero total behind six stars.
    EXPECT_EQ(sales::totalSales::Rows(""), (Rows{std::string(16, '-'), "******         0"}));
    // Each 16-character record is a line as it stands; 100.00 + 50.50 = 150.50 totals as 151,
    // right-aligned in 10 after the stars.
    EXPECT_EQ(
        sales::totalSales::Rows("2 Ball    100.00Borlette   50.50"),
        (Rows{"2 Ball    100.00", "Borlette   50.50", std::string(16, '-'), "******       151"}));
}

TEST(SalesActivityRows, WatchListGroupsByKeyAndNamesTheGame) {
    // Each watch record is an 8-character key, a one-letter game and 22 characters of detail, 31
    // in all.
    const std::string detail1 = PadRight("13", 22);
    const std::string detail2 = PadRight("4567", 22);
    const Rows rows = sales::watch::Rows(
        "MORNING B" + detail1 + "MORNING X" + detail2 + "EVENING 4" + detail2, "1001");
    // Records sharing a key go under it and a 31-dash rule; 'B' is named Borlette and '4' 4 Ball,
    // padded to 9, while an unknown 'X' shows as itself and seven stars. A blank line separates
    // groups.
    EXPECT_EQ(rows,
              (Rows{"MORNING ", std::string(31, '-'), "Borlette " + detail1, "X******* " + detail2,
                    "", "EVENING ", std::string(31, '-'), "4 Ball   " + detail2}));
    EXPECT_TRUE(sales::watch::Rows("", "").empty());
}

TEST(CommissionItems, RecordBecomesItemAndItsFiguresReadBack) {
    namespace forward = sales::forward;
    const std::string record = layout::RecordWriter(forward::Record())
                                   .Set(forward::kCode, "1001")
                                   .Set(forward::kText, "Marie Celestin")
                                   .Set(forward::kLottoSales, "     150.5")
                                   .Set(forward::kLottoCount, "        12")
                                   .Set(forward::kTopUpSales, "       100")
                                   .Set(forward::kCasinoPayments, "        40")
                                   .Set(forward::kLottoPayouts, "       -60")
                                   .Set(forward::kCasinoCashOuts, "      -5.5")
                                   .Set(forward::kCellular, "5091234567")
                                   .Set(forward::kBalanceForward, "   1234.25")
                                   .Text();
    // The item is kItemLength long: the record's first 45 characters, then 30 blanks.
    const std::string item = forward::Item(record);
    ASSERT_EQ(item.size(), forward::kItemLength);
    EXPECT_EQ(item.substr(0, 45), record.substr(0, 45));
    EXPECT_EQ(item.substr(45, 30), std::string(30, ' '));
    // FiguresOf parses five amounts, each with a caption that keeps its leading blank; '
    // 150.5' is 1,505,000 ticks, and the lotto count is not among them.
    const forward::ItemFigures figures = forward::FiguresOf(item);
    ASSERT_EQ(figures.figures.size(), 5u);
    const std::vector<std::pair<std::int64_t, std::string>> expected = {
        {1'505'000, " Lotto Sales"},
        {1'000'000, " Top Up Sales"},
        {400'000, " Casino Payments"},
        {-600'000, " Lotto Payouts"},
        {-55'000, " Casino Cashout"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(figures.figures[i].amount, Money::FromTicks(expected[i].first)) << i;
        EXPECT_EQ(figures.figures[i].caption, expected[i].second) << i;
    }
    // Cellular and balance forward come back as text, the latter with its blanks trimmed.
    EXPECT_EQ(figures.cellular, "5091234567");
    EXPECT_EQ(figures.balanceForward, "1234.25");

    // A short record still gives a whole item whose figures are blank, never the name.
    const forward::ItemFigures shortOne = forward::FiguresOf(forward::Item("1002Short"));
    // A short record is padded to the full item length, and its figures come out zero.
    EXPECT_EQ(forward::Item("1002Short").size(), forward::kItemLength);
    EXPECT_EQ(shortOne.figures[0].amount, Money());
    EXPECT_EQ(shortOne.balanceForward, "");
}

TEST(CommissionItems, LinesTypesAndTheSummaryText) {
    namespace forward = sales::forward;
    // The amount is right-aligned in 10 with cents, then the caption as given; too wide, as below,
    // 12,345,678.90 becomes 12345679, rounded and without separators.
    EXPECT_EQ(forward::Line(Money::FromWhole(-25), " Deposits"), "    -25.00 Deposits");
    // Too wide for the column: the leading digits stay, the cents go.
    EXPECT_EQ(forward::Line(Money::FromTicks(123'456'789'000), " Misc"), "  12345679 Misc");
    EXPECT_EQ(forward::LineTypes().size(), 12u);
    EXPECT_EQ(forward::LineTypes().front(), "+ Lotto Sales");
    EXPECT_EQ(forward::LineTypes().back(), "- Casino Commissions");

    // The ending balance passed in is 100 + 50 + 12,345,678.90 = 12,345,828.90; here amounts keep
    // separators and cents at any width, and captions lose their leading blank.
    const std::string summary = forward::Summary("1234", {2026, 12, 14},
                                                 {{Money::FromWhole(100), " Balance Forward"},
                                                  {Money::FromWhole(50), " Lotto Sales"},
                                                  {Money::FromTicks(123'456'789'000), " Misc"}},
                                                 Money::FromTicks(123'458'289'000));
    // The literal is backslash, backslash, n; Summary joins lines with that text, not a newline,
    // and doubles it for a blank line.
    const std::string br = "\\\\n";
    EXPECT_EQ(summary, "Summary for 1234" + br + br + "for Mon 14-Dec-2026" + br + br +
                           "Balance Forward 100.00" + br + "Lotto Sales 50.00" + br +
                           "Misc 12,345,678.90" + br + br + "Ending Balance 12,345,828.90");
}

TEST(BetExport, FileNameFromHouseAndDay) {
    // House, a dash, the year, the month's short name and the zero-padded day, then '.csv'; an
    // empty house still leaves the dash.
    EXPECT_EQ(sales::bets::ExportName("NY", {2026, 12, 14}), "NY-2026-Dec-14.csv");
    EXPECT_EQ(sales::bets::ExportName("", {2026, 1, 5}), "-2026-Jan-05.csv");
}

TEST(SystemRecord, RatesAndNumbersInTheirWidths) {
    namespace sys = sales::sysRecord;
    // RateText right-aligns in 5 with two decimals, and empty text reads as zero.
    EXPECT_EQ(sys::RateText("5"), " 5.00");
    EXPECT_EQ(sys::RateText("12.5"), "12.50");
    EXPECT_EQ(sys::RateText(""), " 0.00");
    // NumberField adds no padding: 12.50 drops a trailing zero to fit 4, 100 cannot fit 2 and
    // gives empty text, 0.0025 keeps four decimals, and 2 at width 10 shows two decimals.
    const std::vector<std::tuple<std::int64_t, std::size_t, std::string>> numbers = {
        {50'000, 4, "5.00"}, {125'000, 4, "12.5"}, {100'000, 2, "10"}, {1'000'000, 2, ""},
        {25, 10, "0.0025"},  {20'000, 10, "2.00"}, {0, 2, "0"}};
    for (const auto& [ticks, width, text] : numbers) {
        EXPECT_EQ(sys::NumberField(Money::FromTicks(ticks), width), text) << ticks;
    }
}

// The five-digit time '93005' shows as 09:30:05 in the row.
std::string CashBackRecord(const std::string& writer, const std::string& amount,
                           const std::string& back, const std::string& status = " ") {
    return layout::RecordWriter(sales::cashBack::Record())
        .Set(sales::cashBack::kWriter, writer)
        .Set(sales::cashBack::kTransNo, "10000042")
        .Set(sales::cashBack::kDate, "20261214")
        .Set(sales::cashBack::kTime, "93005")
        .Set(sales::cashBack::kAmount, amount)
        .Set(sales::cashBack::kCashBack, back)
        .Set(sales::cashBack::kStatus, status)
        .Text();
}

TEST(CashBackRows, ColumnsAndTotals) {
    const std::string row = sales::cashBack::Row(CashBackRecord("1001", "20", "1.5"));
    // Net is amount less cash back, 20.00 - 1.50 = 18.50, and the row ends with a blank for the
    // status.
    EXPECT_EQ(row, "1001 10000042 14-Dec-2026 09:30:05     20.00     1.50     18.50 ");
    ASSERT_EQ(row.size(), 64u);
    EXPECT_EQ(row.substr(35, 9), "    20.00");  // columns 36-44
    EXPECT_EQ(row.substr(45, 8), "    1.50");   // 46-53
    EXPECT_EQ(row.substr(54, 9), "    18.50");  // 55-63
    // TotalLine takes the amount and cash back totals and works out the net itself; 15,000 ticks
    // is 1.50.
    const std::string total =
        sales::cashBack::TotalLine(Money::FromWhole(20), Money::FromTicks(15'000));
    EXPECT_EQ(total, std::string(25, ' ') + "*** Total     20.00     1.50     18.50");
    // The total's amount must sit under the rows' amount, columns 36 to 44.
    EXPECT_EQ(total.substr(35, 9), row.substr(35, 9));
}

TEST(CasinoRows, AveragesNetAndColumns) {
    // Average divides value by count, 100 / 4 = 25, and a zero count gives zero rather than a
    // division error.
    EXPECT_EQ(sales::gameStats::Average(Money::FromWhole(100), Money::FromWhole(4)),
              Money::FromWhole(25));
    EXPECT_EQ(sales::gameStats::Average(Money::FromWhole(100), Money()), Money());
    // Results round to the nearest tick: 10 / 3 gives 33,333 ticks and 20 / 3 gives 66,667.
    EXPECT_EQ(sales::gameStats::Average(Money::FromWhole(10), Money::FromWhole(3)),
              Money::FromTicks(33'333));
    EXPECT_EQ(sales::gameStats::Average(Money::FromWhole(20), Money::FromWhole(3)),
              Money::FromTicks(66'667));

    namespace stats = sales::gameStats;
    const std::string record = layout::RecordWriter(stats::Record())
                                   .Set(stats::kGame, "Blackjack")
                                   .Set(stats::kDate, "20261214")
                                   .Set(stats::kWinValue, "350")
                                   .Set(stats::kWins, std::int64_t{4})
                                   .Set(stats::kLossValue, "500")
                                   .Set(stats::kLosses, std::int64_t{1234})
                                   .Set(stats::kPushValue, "0")
                                   .Set(stats::kPushes, std::int64_t{0})
                                   .Set(stats::kHighest, "200")
                                   .Set(stats::kLowest, "5")
                                   .Text();
    const Rows lines = stats::Lines(record);
    ASSERT_EQ(lines.size(), 5u);
    // The win line carries the game padded to 20, the average 350 / 4 = 87.50, then the highest
    // and lowest values.
    EXPECT_EQ(lines[0],
              PadRight("Blackjack", 20) + " Win     350.00     4    87.50   200.00     5.00 ");
    // The loss line carries the date in place of the game; 500 / 1,234 rounds to 0.41.
    EXPECT_EQ(lines[1], "    14-Dec-2026      Loss    500.00 1,234     0.41 ");
    EXPECT_EQ(lines[2], std::string(21, ' ') + "Push      0.00     0     0.00 ");
    // Net is loss value less win value: 500 - 350 = 150.00.
    EXPECT_EQ(lines[3], std::string(21, ' ') + "*Net    150.00 ");
    EXPECT_EQ(lines[4], "");
    // Value 27-35, number 37-41, average 43-50 line up under the heading.
    for (const std::string& line : {lines[0], lines[1], lines[2]}) {
        // Indexes are 0-based, one below the columns: blanks at columns 26, 36, 42 and 51 bracket
        // the value, number and average.
        EXPECT_EQ(line[25], ' ');
        EXPECT_EQ(line[35], ' ');
        EXPECT_EQ(line[41], ' ');
        EXPECT_EQ(line[50], ' ');
    }
    // Wins above losses give a negative net.
    const std::string losing = layout::RecordWriter(stats::Record())
                                   .Set(stats::kWinValue, "80")
                                   .Set(stats::kLossValue, "30")
                                   .Text();
    // 30 - 80 gives -50.00.
    EXPECT_EQ(stats::Lines(losing)[3], std::string(21, ' ') + "*Net    -50.00 ");
}

}  // namespace
