// Record layouts and the rows the windows build from them, without any widget.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AccountsRecords.h"
#include "Layout.h"
#include "Lookup.h"
#include "ReportsRecords.h"
#include "SalesRecords.h"
#include "SetupRecords.h"
#include "WritersRecords.h"
#include "vbUDF.h"

namespace {

using vbUDF::Money;
using vbUDF::PadRight;

// Every reply record defined so far: fields in order, inside the record, never overlapping;
// where a layout names every position, no gap either.
TEST(Layouts, FieldsTileTheirRecords) {
    // Each case pairs a layout with whether its fields must cover every position or may leave
    // blanks between them.
    struct Case {
        const layout::Layout* record;
        bool everyPositionNamed;
    };
    // Only the credit layout allows gaps, so a new field that leaves a hole in any other layout
    // fails here unless its flag changes.
    const std::vector<Case> cases = {
        {&lookup::house::Record(), true},        {&lookup::writer::Record(), true},
        {&setup::houses::Record(), true},        {&setup::limits::Record(), true},
        {&setup::numbers::Record(), true},       {&setup::users::Record(), true},
        {&setup::devices::Record(), true},       {&writers::writer::Record(), true},
        {&writers::check::Record(), true},       {&writers::recall::Record(), true},
        {&writers::review::Record(), true},      {&accounts::balance::Record(), true},
        {&accounts::credit::Record(), false},  // blanks between its columns
        {&accounts::account::Record(), true},    {&accounts::history::Record(), true},
        {&accounts::authWriter::Record(), true}, {&accounts::auth::Record(), true},
        {&accounts::auth::InfoRecord(), true},   {&accounts::payee::Record(), true},
        {&accounts::deposit::Record(), true},    {&accounts::trans::Record(), true},
        {&sales::writerList::Record(), true},    {&sales::userSales::Record(), true},
        {&sales::totalSales::Record(), true},    {&sales::watch::Record(), true},
        {&sales::forward::Record(), true},       {&sales::bets::Record(), true},
        {&sales::sysRecord::Record(), true},     {&sales::cashBack::Record(), true},
        {&sales::gameStats::Record(), true},     {&reports::winnings::Record(), true},
        {&reports::summary::Record(), true},     {&reports::cashier::Record(), true},
        {&reports::accountant::Record(), true},  {&reports::topup::Record(), true},
        {&reports::times::Record(), true},       {&sales::forward::line::Record(), true},
    };
    for (const Case& c : cases) {
        const layout::Layout& record = *c.record;
        // Positions are 1-based and end holds the last one covered so far, so starting at 0 makes
        // the first field of a fully named layout start at position 1.
        std::size_t end = 0;
        for (const layout::Field* field : record.Fields()) {
            if (c.everyPositionNamed) {
                // Each field must start one past the previous End(): a field at 1 ending at 8
                // forces the next one to 9, which rules out both overlaps and fields listed out of
                // order.
                EXPECT_EQ(field->pos, end + 1) << record.Name() << " " << field->name;
            } else {
                // A start at or before the previous End() would be an overlap.
                EXPECT_GT(field->pos, end) << record.Name() << " " << field->name;
            }
            EXPECT_LE(field->End(), record.Length()) << record.Name() << " " << field->name;
            end = field->End();
            // Find by name must return this very field, so two fields sharing a name would fail.
            EXPECT_EQ(record.Find(field->name), field);
        }
        if (c.everyPositionNamed) {
            // The last field must end exactly at Length(), leaving no unnamed tail.
            EXPECT_EQ(end, record.Length()) << record.Name();
        }
    }
    // Pinned lengths catch a layout growing or shrinking as a whole, which tiling alone would
    // miss; review's 35 matches the Ticket helper below, 4 + 8 + 8 + 6 + 8 + 1.
    EXPECT_EQ(setup::houses::Record().Length(), 148u);
    EXPECT_EQ(writers::review::Record().Length(), 35u);
    for (const auto& [record, length] : {std::pair{&sales::writerList::Record(), 65u},
                                         {&sales::userSales::Record(), 20u},
                                         {&sales::totalSales::Record(), 16u},
                                         {&sales::watch::Record(), 31u},
                                         {&sales::forward::Record(), 145u},
                                         {&sales::bets::Record(), 28u},
                                         {&sales::sysRecord::Record(), 462u},
                                         {&sales::cashBack::Record(), 41u},
                                         {&sales::gameStats::Record(), 91u}}) {
        EXPECT_EQ(record->Length(), length) << record->Name();
    }
}

TEST(Layouts, WriterPutsEachValueInItsOwnFieldAndNoFurther) {
    using namespace accounts::balance;
    // The code is longer than its field, so the writer must clip it rather than spill into the
    // name.
    const std::string record = layout::RecordWriter(Record())
                                   .Set(kCode, "ACC00001-TOO-LONG")
                                   .Set(kName, "Marie Noel")
                                   .Set(kBalance, Money::FromTicks(12'500'000))
                                   .Set(kCard, "CARD1234")
                                   .Text();
    // The text always has the full layout length; unset fields such as the trailer come out as
    // blanks.
    ASSERT_EQ(record.size(), Record().Length());
    EXPECT_EQ(kCode.Of(record), "ACC00001");
    EXPECT_EQ(kName.Trimmed(record), "Marie Noel");
    // At 10,000 ticks per unit, 12,500,000 ticks is 1,250.00, right-aligned in 10 characters with
    // a separator and two decimals, and Amount parses that text back to the same value.
    EXPECT_EQ(kBalance.Of(record), "  1,250.00");
    EXPECT_EQ(kBalance.Amount(record), Money::FromWhole(1250));
    EXPECT_EQ(kCard.Of(record), "CARD1234");
    EXPECT_EQ(kTrailer.Of(record), "    ");

    // A field read from a short record is clipped, never out of range.
    EXPECT_EQ(kCard.Of(record.substr(0, 70)), "CAR");
    // The 70-character cut above keeps only positions 68 to 70 of the card; an empty record
    // likewise gives an empty field.
    EXPECT_EQ(kTrailer.Of(""), "");
}

// Amounts too wide for a money field keep their sign and leading digits.
TEST(Layouts, MoneyTooWideDropsSeparatorsThenCentsThenStars) {
    struct Case {
        std::int64_t ticks;
        std::string shown;
    };
    // At 10,000 ticks per unit: -999,999.99 needs 11 characters with separators, so they go;
    // -1,000,000.00 is still 11 without them, so the cents go and it right-aligns; -999,999,999
    // fits only as a whole number; 99,999,999,999.9999 has 11 whole digits and becomes stars.
    const std::vector<Case> cases = {
        {12'345'000, "  1,234.50"},         {-9'999'999'900, "-999999.99"},
        {-10'000'000'000, "  -1000000"},    {12'345'678'900, "1234567.89"},
        {-9'999'999'990'000, "-999999999"}, {999'999'999'999'999, "**********"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vbUDF::FitMoney(Money::FromTicks(c.ticks), 10), c.shown) << c.ticks;
        // The credit balance field must render each amount exactly as FitMoney does at width 10.
        const std::string record = layout::RecordWriter(accounts::credit::Record())
                                       .Set(accounts::credit::kBalance, Money::FromTicks(c.ticks))
                                       .Text();
        EXPECT_EQ(accounts::credit::kBalance.Of(record), c.shown) << c.ticks;
    }
}

// Writer, number and detail are padded to 4, 8 and 8, but date and time go in unpadded so cases
// can make them malformed or short.
std::string Ticket(const std::string& writer, const std::string& transNo, const std::string& date,
                   const std::string& time, const std::string& detail, const std::string& status) {
    return PadRight(writer, 4) + PadRight(transNo, 8) + date + time + PadRight(detail, 8) + status;
}

TEST(TransReviewRows, RecordBecomesRow) {
    struct Case {
        std::string record;
        std::string row;
    };
    // Only 'V' adds '*** Voided'; 'v' and 'P' show nothing. The detail is copied as sent, and a 30
    // February date or a time holding a colon becomes blanks of the same width.
    const std::vector<Case> cases = {
        {Ticket("1001", "10000042", "20240314", "093005", "   25.00", " "),
         "1001 10000042 14-Mar-2024 09:30:05    25.00 "},
        {Ticket("ZNET", "10000043", "20240314", "235959", "    5.00", "V"),
         "ZNET 10000043 14-Mar-2024 23:59:59     5.00 *** Voided"},
        {Ticket("1001", "10000044", "20240314", "120000", "1.00", "v"),
         "1001 10000044 14-Mar-2024 12:00:00 1.00     "},
        // Unreadable date and time show as blanks; the columns stay where they belong.
        {Ticket("1002", "10000045", "20240230", "12:00 ", "x", "P"),
         "1002 10000045                      x        "},
        // A date repeated from the row before is shown again; then a date of NULs is blank.
        {Ticket("1001", "10000046", "20240314", "093005", "x", " "),
         "1001 10000046 14-Mar-2024 09:30:05 x        "},
        {Ticket("1001", "10000047", std::string(8, '\0'), "093005", "x", " "),
         "1001 10000047             09:30:05 x        "},
        // A short trailing record keeps the writer and number in their places.
        {"1003100000", "1003 100000  " + std::string(31, ' ')},
        // A date cut short between two rows of one day leaves the second row's date whole.
        {Ticket("1001", "10000048", "20240314", "093005", "x", " "),
         "1001 10000048 14-Mar-2024 09:30:05 x        "},
        {"1003100000492024", "1003 10000049" + std::string(31, ' ')},
        {Ticket("1001", "10000050", "20240314", "093005", "x", " "),
         "1001 10000050 14-Mar-2024 09:30:05 x        "},
    };
    // Rows are made in list order, so cases described as following a row before must keep their
    // place.
    for (const Case& c : cases) EXPECT_EQ(writers::review::Row(c.record), c.row) << c.record;

    // Up to six digits read as HHMMSS with leading blanks as zeros, so '   930' is 00:09:30;
    // empty, negative or seven-digit input gives 8 blanks.
    for (const auto& [text, shown] : {std::pair{"093005", "09:30:05"},
                                      {"   930", "00:09:30"},
                                      {"0", "00:00:00"},
                                      {"", "        "},
                                      {"-12345", "        "},
                                      {"1234567", "        "}}) {
        EXPECT_EQ(writers::review::TimeText(text), shown) << text;
    }
}

TEST(BalanceRows, AccountRecordBecomesRowUnderTheHeading) {
    using namespace accounts::balance;
    // Further and trailer are filled so the row below proves they are left out of it.
    const std::string record = layout::RecordWriter(Record())
                                   .Set(kCode, "ACC00001")
                                   .Set(kName, "Marie Noel")
                                   .Set(kFurther, "xxxxxxxxx")
                                   .Set(kBalance, "1,250.00")
                                   .Set(kCard, "55551234")
                                   .Set(kTrailer, "yyyy")
                                   .Text();
    const std::string row = Row(record);
    // The row is code and a blank, the name padded to 40, the balance right-aligned in 11, a blank
    // and the card: 9 + 40 + 11 + 1 + 8 = 69 characters.
    EXPECT_EQ(row, "ACC00001 " + PadRight("Marie Noel", 40) + "   1,250.00 55551234");
    // Columns line up with the heading: balance ends in column 60, the card starts at 62.
    EXPECT_EQ(std::string(kHeading1).size(), row.size());
    EXPECT_EQ(std::string(kHeading2).size(), row.size());
    EXPECT_EQ(TotalLine(Money::FromWhole(0)).size(), 60u);
    // 39 blanks, the 10 characters of '*** Total:' and an 11-character amount end at column 60,
    // under the balance.
    EXPECT_EQ(TotalLine(Money::FromTicks(12'500'000)),
              std::string(39, ' ') + "*** Total:   1,250.00");
    // A short record still gives a row of full width.
    EXPECT_EQ(Row("ACC9").size(), row.size());
}

TEST(BalanceRows, WriterListingTitleAndTotal) {
    using namespace accounts::credit;
    // Hour 15 of a 24-hour clock shows as 03 PM, and the weekday is worked out from the date.
    EXPECT_EQ(TitleLine({2026, 12, 16}, 15, 4, 9),
              "Writer Balances as of Wed 16-Dec-2026 @ 03:04:09 PM");
    // Hour 0 shows as 12 AM, not 00.
    EXPECT_EQ(TitleLine({2026, 1, 4}, 0, 0, 0),
              "Writer Balances as of Sun 04-Jan-2026 @ 12:00:00 AM");
    // 35 blanks, '*** Total:' and an 11-character amount make 56, the credit heading's width.
    EXPECT_EQ(TotalLine(Money::FromWhole(5)), std::string(35, ' ') + "*** Total:       5.00");
    EXPECT_EQ(TotalLine(Money::FromWhole(5)).size(), 56u);
    EXPECT_EQ(std::string(kHeading2).size(), 56u);
}

}  // namespace
