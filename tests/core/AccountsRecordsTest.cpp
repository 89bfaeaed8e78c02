// The accounts windows' rows, totals and posted values, without any widget.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "AccountsRecords.h"
#include "vbUDF.h"

namespace {

using vbUDF::Money;
using vbUDF::PadRight;

// Each amount is rendered twice into the same width: PlainAmount drops decimals before any whole
// digit and never uses separators, while FitCount rounds to whole units and keeps separators only
// when they fit. For example, 5,000 ticks is 0.5 unit, so PlainAmount shows "0.5" in six columns
// and FitCount rounds it to "1".
TEST(AccountsRecords, NarrowAmountsKeepTheirLeadingDigitsAndSign) {
    struct Case {
        // Ticks are ten-thousandths of a unit, as the first case shows: 250,000 ticks are shown as
        // "25".
        std::int64_t ticks;
        // This is the exact column count that both renderings must fill, with blanks added on the
        // left.
        std::size_t width;
        std::string plain;  // PlainAmount
        std::string count;  // FitCount
    };
    // In the star case, -9,999,999,999 units need eleven characters even without separators, so no
    // form fits in eight and every column becomes a star.
    const std::vector<Case> cases = {
        {250'000, 6, "    25", "    25"},
        {5'000, 6, "   0.5", "     1"},
        {-1'234'567'891, 8, " -123457", "-123,457"},       // cents rounded away, digits kept
        {123'456'789'000, 8, "12345679", "12345679"},      // separators go before any digit
        {-99'999'999'990'000, 8, "********", "********"},  // fits in no form
        {12'345, 8, "  1.2345", "       1"},
        {-5'000, 8, "    -0.5", "      -1"},
    };
    // Each check also prints the tick count, so a failure names its row of the table.
    for (const Case& c : cases) {
        EXPECT_EQ(accounts::PlainAmount(Money::FromTicks(c.ticks), c.width), c.plain) << c.ticks;
        EXPECT_EQ(vbUDF::FitCount(Money::FromTicks(c.ticks), c.width), c.count) << c.ticks;
    }
    // Whatever is shown reads back as the amount it stands for when it fits.
    EXPECT_EQ(vbUDF::ParseAmount(accounts::PlainAmount(Money::FromTicks(-12'345), 8)),
              Money::FromTicks(-12'345));
}

// Amounts at the edge of the range round without leaving it: the largest amount rounded to
// whole units is one more unit than any amount can hold, and still a text.
TEST(AccountsRecords, PlainAmountsAtTheEdgesOfTheRange) {
    // With ten thousand ticks to the unit, kMax is 922,337,203,685,477.5807 units and kMin is one
    // tick further below zero.
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    struct Case {
        std::int64_t ticks;
        std::size_t width;
        std::string plain;
    };
    // The width steps down through these cases. At 20 every digit fits; at 19 the last decimal
    // rounds (.5807 becomes .581); at 16 and 15 the decimals go and the whole part rounds up to
    // ...478, one unit past what the range holds; at 14 nothing fits, so it is all stars. kMin
    // keeps its .5808 only at 21 columns, because the sign takes one.
    const std::vector<Case> cases = {
        {kMax, 20, "922337203685477.5807"},    {kMax, 19, "922337203685477.581"},
        {kMax, 16, " 922337203685478"},        {kMax, 15, "922337203685478"},
        {kMax, 14, "**************"},          {kMax - 1'807, 17, "922337203685477.4"},
        {kMax - 5'000, 15, "922337203685477"},  // .0807 rounds down
        {kMax - 807, 15, "922337203685478"},   {kMax - 9'999, 17, "922337203685476.6"},
        {-kMax, 16, "-922337203685478"},       {-kMax, 21, "-922337203685477.5807"},
        {kMin, 21, "-922337203685477.5808"},   {kMin, 16, "-922337203685478"},
        {kMin, 18, "-922337203685477.6"},
    };
    // Only PlainAmount is checked at the edges; FitCount has no column here.
    for (const Case& c : cases) {
        EXPECT_EQ(accounts::PlainAmount(Money::FromTicks(c.ticks), c.width), c.plain) << c.ticks;
    }
}

// A row restored and saved again posts what the server holds, above 999,999.99 too; the
// secrets are never in the row text.
// A balance row written in place (after what the text holds) is the row its columns make, for
// records cut anywhere and amounts too wide for the column.
TEST(AccountsRecords, BalanceRowsWrittenInPlaceFollowTheColumns) {
    namespace balance = accounts::balance;
    // Fields are set by name through RecordWriter, and Text() gives the fixed-width record whose
    // prefixes are cut below.
    const std::string full = layout::RecordWriter(balance::Record())
                                 .Set(balance::kCode, "ACC00001")
                                 .Set(balance::kName, "Marie-Noel d'Haiti")
                                 .Set(balance::kFurther, "123456789")
                                 .Set(balance::kBalance, "-1234567.895")
                                 .Set(balance::kCard, "CARD0001")
                                 .Set(balance::kTrailer, "ZZZZ")
                                 .Text();
    // The records are prefixes of the full record at several lengths, one record of filler
    // characters, and one with a widened amount.
    std::vector<std::string> records;
    for (std::size_t cut : {0, 5, 8, 30, 48, 60, 67, 70, 79})
        records.push_back(full.substr(0, cut));
    // This record is 79 characters with no readable field, so every column must still come out at
    // its width.
    records.emplace_back(79, 'x');
    // Nines replace the eleven characters from offset 57, and the record keeps its length.
    records.push_back(full.substr(0, 57) + "99999999999" + full.substr(68));
    // The expected row reads each field from the same record, possibly cut, and pads it: 8 columns
    // for the code, 40 for the name, 10 for the balance through FitMoney and 8 for the card, with
    // one space between each.
    for (const std::string& record : records) {
        const std::string columns = PadRight(balance::kCode.Of(record), 8) + ' ' +
                                    PadRight(balance::kName.Of(record), 40) + ' ' +
                                    vbUDF::FitMoney(balance::kBalance.Amount(record), 10) + ' ' +
                                    PadRight(balance::kCard.Of(record), 8);
        // The "before|" prefix proves that AppendRow adds after the text already held rather than
        // replacing it.
        std::string written = "before|";
        balance::AppendRow(written, record);
        EXPECT_EQ(written, "before|" + columns) << record;
        // Row and AppendRow must produce the same columns for every record.
        EXPECT_EQ(balance::Row(record), columns) << record;
    }
    // The other listings' rows are appended after what the text holds, whole or cut records.
    struct Listing {
        const layout::Layout& layout;
        std::string (*row)(std::string_view);
        void (*append)(std::string&, std::string_view);
    };
    const std::vector<Listing> listings = {
        {accounts::trans::Record(), accounts::trans::Row, accounts::trans::AppendRow},
        {accounts::auth::Record(), accounts::auth::Row, accounts::auth::AppendRow},
        {accounts::deposit::Record(), accounts::deposit::Row, accounts::deposit::AppendRow},
    };
    for (const Listing& listing : listings) {
        // The record is exactly the layout's length, and it is filled by cycling an 18-character
        // pattern so that no field is blank.
        std::string record(listing.layout.Length(), ' ');
        for (std::size_t i = 0; i < record.size(); ++i) record[i] = "20261216093015C7.-"[i % 18];
        // The cuts are empty, half and whole.
        for (std::size_t cut : {std::size_t{0}, record.size() / 2, record.size()}) {
            std::string written = "before|";
            listing.append(written, std::string_view(record).substr(0, cut));
            // For these listings only the agreement between Row and AppendRow is checked, not the
            // row's content.
            EXPECT_EQ(written, "before|" + listing.row(std::string_view(record).substr(0, cut)))
                << listing.layout.Name() << " " << cut;
        }
    }
}

TEST(AccountsRecords, AccountRowsRestoreAndPostExactValues) {
    namespace account = accounts::account;
    // The amounts are set as Money: -1,234,567,800 ticks is -123,456.78, 25,000,005,000 is
    // 2,500,000.5 and 5,000,000 is 500.
    const std::string record = layout::RecordWriter(account::Record())
                                   .Set(account::kCode, "acc9")
                                   .Set(account::kName, "Marie Noel")
                                   .Set(account::kDisable, "1")
                                   .Set(account::kBalance, Money::FromTicks(-1'234'567'800))
                                   .Set(account::kCard, "70001234")
                                   .Set(account::kAddOn, Money::FromTicks(25'000'005'000))
                                   .Set(account::kWithdraw, Money::FromTicks(5'000'000))
                                   .Text();
    // The row is fixed at kRowLength, whatever the record holds.
    const std::string row = account::Row(record);
    ASSERT_EQ(row.size(), account::kRowLength);
    // The code is padded to 8 columns and followed by a space, then the name padded to 40, so the
    // first 50 columns are fixed.
    EXPECT_EQ(row.substr(0, 50), "acc9     " + PadRight("Marie Noel", 40) + " ");
    // The disable flag stands right-aligned in the nine columns after the name.
    EXPECT_EQ(row.substr(50, 9), "        1");
    EXPECT_EQ(account::kRowCard.Of(row), "70001234");
    // The PIN column stays blank because the record holds no PIN.
    EXPECT_EQ(account::kRowPin.Of(row), "    ");

    // DataOf takes the exact amounts from the record, and FromRow given that data formats them
    // with separators and two decimals.
    const account::RowData data = account::DataOf(record);
    account::Fields fields = account::FromRow(row, &data);
    EXPECT_EQ(fields.code, "acc9    ");
    EXPECT_EQ(fields.name, "Marie Noel");
    EXPECT_TRUE(fields.disabled);
    EXPECT_EQ(fields.balance, "-123,456.78");
    EXPECT_EQ(fields.addOn, "2,500,000.50");
    EXPECT_EQ(fields.withdraw, "500.00");

    // The fields are edited as a user might type them: a code and password in lower case and a PIN
    // shorter than its field.
    fields.code = "acc9";
    fields.password = "secret";
    fields.pin = "12";
    // PostFields upper-cases the code and password and pads the PIN to four characters. It posts
    // amounts with no separators and no trailing zeros ("2500000.5", "500"), while the name keeps
    // its case.
    const std::vector<std::pair<std::string, std::string>> posted = account::PostFields(fields);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Code", "ACC9"},        {"Name", "Marie Noel"}, {"UserPassWord", "SECRET"},
        {"Disable", "1"},        {"CardNo", "70001234"}, {"PIN", "12  "},
        {"PLimit", "2500000.5"}, {"CLimit", "500"}};
    // The order of the posted pairs is part of what is checked.
    EXPECT_EQ(posted, expected);

    // Saved again: the row keeps the typed case, the exact amounts without losing a digit, and
    // the typed secrets only in its data.
    const std::string saved = account::RowFromFields(fields);
    // The saved row is as long as a restored one, so both fit the same columns.
    ASSERT_EQ(saved.size(), account::kRowLength);
    // The code keeps its typed case and is padded to 8.
    EXPECT_EQ(account::kRowCode.Of(saved), "acc9    ");
    // The amounts are saved with two decimals and no separators, so no digit is cut from a large
    // value.
    EXPECT_EQ(account::kRowBalance.Of(saved), "-123456.78");
    EXPECT_EQ(account::kRowAddOn.Of(saved), "2500000.50");
    // The password appears in the saved row in neither case.
    EXPECT_EQ(saved.find("SECRET"), std::string::npos);
    EXPECT_EQ(saved.find("secret"), std::string::npos);
    // DataFromFields reads the amounts back from their field text: "2,500,000.50" gives
    // 25,000,005,000 ticks again.
    const account::RowData savedData = account::DataFromFields(fields);
    EXPECT_EQ(savedData.addOn, Money::FromTicks(25'000'005'000));
    EXPECT_EQ(account::FromRow(saved, &savedData).addOn, "2,500,000.50");

    // A row without data (or a short record) still restores from its own columns.
    const account::Fields plain = account::FromRow(account::Row(record.substr(0, 60)), nullptr);
    // With null data, FromRow takes the name from the row's own columns.
    EXPECT_EQ(plain.name, "Marie Noel");
    // Without data there is no add-on amount to format, so the field is empty.
    EXPECT_EQ(plain.addOn, "");
}

// Posting rules: in account payments, "Payment" posts the magnitude and "Adjustment" posts as
// typed; in writer deposits, "Deposit" is always negative and "Adjustment" posts as typed. The
// posted text leads with a space when not negative and has no separators or leading zero ("-.5").
TEST(AccountsRecords, PostedAmountFollowsTheWindowAndTheKind) {
    namespace posting = accounts::posting;
    struct Case {
        // The kind is held by pointer, so the table names the shared kind constants.
        const posting::Kind* kind;
        std::string kindText;
        std::string typed;
        std::string posted;
    };
    const std::vector<Case> cases = {
        {&posting::kAccountPayments, "Payment", "-25", " 25"},
        {&posting::kAccountPayments, "Adjustment", "-25", "-25"},
        {&posting::kAccountPayments, "Adjustment", "25", " 25"},
        {&posting::kAccountPayments, "", "-7.5", "-7.5"},  // no kind chosen: as typed
        {&posting::kAccountPayments, "Payment", "1,250.00", " 1250"},
        {&posting::kWriterDeposits, "Deposit", "25", "-25"},
        {&posting::kWriterDeposits, "Deposit", "-25", "-25"},
        {&posting::kWriterDeposits, "Deposit", "0.5", "-.5"},
        {&posting::kWriterDeposits, "Adjustment", "0.5", " .5"},
    };
    for (const Case& c : cases) {
        // ParseAmount accepts separators, as "1,250.00" shows.
        EXPECT_EQ(posting::AmountText(*c.kind, c.kindText, vbUDF::ParseAmount(c.typed)), c.posted)
            << c.kind->objectName << " " << c.kindText << " " << c.typed;
    }
    // The default description is the kind text itself.
    EXPECT_EQ(posting::DefaultDescription(posting::kWriterDeposits, "Deposit"), "Deposit");
    EXPECT_EQ(posting::DefaultDescription(posting::kWriterDeposits, "Adjustment"), "Adjustment");
    // Descriptions are cut to 30 characters, and their blanks are kept.
    EXPECT_EQ(posting::DescriptionText(std::string(45, 'd')), std::string(30, 'd'));
    EXPECT_EQ(posting::DescriptionText(" x "), " x ");
    // The code field of the list record, blank-filled, is what goes back as "TrxUser".
    const std::string entry = posting::Entry(posting::kAccountPayments, "ACC1    Marie Noel   ");
    // Entry keeps the 8-column code field, adds a space, then the rest with trailing blanks
    // removed.
    EXPECT_EQ(entry, "ACC1     Marie Noel");
    // For payments, TrxUser is the first 8 columns of the entry; for deposits, it is the text
    // before the first space, and empty input gives empty output.
    EXPECT_EQ(posting::TrxUser(posting::kAccountPayments, entry), "ACC1    ");
    EXPECT_EQ(posting::TrxUser(posting::kWriterDeposits, "1003 Lakay"), "1003");
    EXPECT_EQ(posting::TrxUser(posting::kWriterDeposits, ""), "");
}

TEST(AccountsRecords, AuthorizationRowsCarryTheirRowIdBeyondTheVisibleWidth) {
    namespace auth = accounts::auth;
    const std::string record = layout::RecordWriter(auth::Record())
                                   .Set(auth::kUser, "ADMIN")
                                   .Set(auth::kWriter, "1001")
                                   .Set(auth::kAccount, "ACC00001")
                                   .Set(auth::kDate, "20261216")
                                   .Set(auth::kAmount, "    25")
                                   .Set(auth::kType, "P")
                                   .Set(auth::kCode, "0427")
                                   .Set(auth::kStatus, "1")
                                   .Set(auth::kRowId, "42")
                                   .Text();
    // The row id is stored past the visible columns, so it travels with the row but is not shown.
    const std::string row = auth::Row(record);
    ASSERT_EQ(row.size(), auth::kRowLength);
    // The record's date field is shown as a weekday and date, and the codes are shown as words.
    EXPECT_EQ(row.substr(0, 71),
              "ADMIN    1001   ACC00001 Wed 16-Dec-2026     25 Payment  0427 Processed");
    // Fifty blanks separate the visible columns from the row id.
    EXPECT_EQ(row.substr(71, 50), std::string(50, ' '));
    EXPECT_EQ(auth::RowIdOf(row), "42");
    struct Text {
        std::string value;
        std::string type;
        std::string status;
    };
    // The same value goes to both functions. "P" is the only tried value that reads as Payment;
    // "0" reads as OPEN, "9" as Cancelled, and every other value tried as Processed.
    for (const Text& t : std::vector<Text>{{"P", "Payment ", "Processed"},
                                           {"W", "Cash Out", "Processed"},
                                           {"0", "Cash Out", "OPEN     "},
                                           {"9", "Cash Out", "Cancelled"},
                                           {"", "Cash Out", "Processed"}}) {
        EXPECT_EQ(auth::AuthTypeText(t.value), t.type);
        EXPECT_EQ(auth::AuthStatusText(t.value), t.status);
    }
    // An unreadable date is the missing date, shown blank.
    EXPECT_EQ(auth::Row(record.substr(0, 24)).substr(25, 15), std::string(15, ' '));
    const std::vector<std::string> oneDay = auth::Heading({2026, 12, 16}, {2026, 12, 16});
    EXPECT_EQ(oneDay[1], "           Wed 16-Dec-2026");
    EXPECT_EQ(oneDay[2], "");
    EXPECT_EQ(auth::Heading({2026, 12, 16}, {2026, 12, 18})[2], "      thru Fri 18-Dec-2026");
    // CancelQuestion trims each 40-column half and joins the halves with CRLF line ends.
    EXPECT_EQ(auth::CancelQuestion(PadRight("1001 Marie", 40) + PadRight(" ACC00001 W", 40)),
              "Writer: 1001 Marie\r\nAccount: ACC00001 W\r\n\r\nCancel Authorization?");
}

TEST(AccountsRecords, TransactionsAreSignedByTheirType) {
    namespace trans = accounts::trans;
    struct Case {
        std::string type;
        std::string text;
        std::int64_t signedUnits;
    };
    // C, T and W take away, D, P and S add, and any other type counts as zero; the text for an
    // unknown type is "Error: " followed by the type.
    const std::vector<Case> cases = {
        {"C", "Cash Drop Off ", -100}, {"D", "Writer Deposit", 100},  {"P", "Add On        ", 100},
        {"S", "Sales         ", 100},  {"T", "Payout        ", -100}, {"W", "Withdraw      ", -100},
        {"X", "Error: X      ", 0},    {"", "Error:        ", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trans::TransKindText(c.type), c.text);
        EXPECT_EQ(trans::SignedAmount(c.type, Money::FromWhole(100)),
                  Money::FromWhole(c.signedUnits))
            << c.type;
    }
    // Type C makes the amount " 9999999" negative, and with separators "-9,999,999" is wider than
    // its column.
    const std::string record = layout::RecordWriter(trans::Record())
                                   .Set(trans::kDate, "20261216")
                                   .Set(trans::kTime, "140709")
                                   .Set(trans::kType, "C")
                                   .Set(trans::kAccount, "ACC00001")
                                   .Set(trans::kAmount, " 9999999")
                                   .Set(trans::kWriter, "1001")
                                   .Set(trans::kUser, "ADMIN")
                                   .Text();
    const std::string row = trans::Row(record);
    ASSERT_EQ(row.size(), trans::kRowLength);
    // Too wide for its column with separators and a sign: the separators go, never a digit.
    EXPECT_EQ(row, "Wed 16-Dec-2026 14:07:09 Cash Drop Off  ACC00001 -9999999 1001 ADMIN    ");
    // -12,345,678,500 ticks is -1,234,567.85, which rounds to -1,234,568 whole units; the record
    // count also gets separators.
    EXPECT_EQ(trans::TotalLine(Money::FromTicks(-12'345'678'500), 1234),
              std::string(36, ' ') + "*** Total  -1,234,568 (1,234 records)");
    EXPECT_EQ(trans::TotalLine(Money(), 0),
              std::string(36, ' ') + "*** Total           0 (0 records)");
}

TEST(AccountsRecords, DepositRowsShowTheReconciliationAndKeepTheRowId) {
    namespace deposit = accounts::deposit;
    // The deposit time 140709 is shown below as 02:07:09 PM, and "  250.5" as 250.50.
    const std::string record = layout::RecordWriter(deposit::Record())
                                   .Set(deposit::kDeposited, "20261216140709")
                                   .Set(deposit::kAmount, "  250.5")
                                   .Set(deposit::kWriter, "1003")
                                   .Set(deposit::kUser, "SYSTEM")
                                   .Set(deposit::kRowId, "17")
                                   .Text();
    const std::string row = deposit::Row(record);
    ASSERT_EQ(row.size(), deposit::kRowLength);
    EXPECT_EQ(row.substr(0, 88),
              "Wed 16-Dec-2026 02:07:09 PM 1003   250.50 SYSTEM   "
              "Not Reconciled              " +
                  std::string(9, ' '));
    // The row id is read back from beyond the visible 88 columns.
    EXPECT_EQ(deposit::RowIdOf(row), "17");
    // The deposit total keeps two decimals and separators, with no space after "Total".
    EXPECT_EQ(deposit::TotalLine(Money::FromWhole(1234567)),
              std::string(20, ' ') + "*** Total1,234,567.00");
    EXPECT_EQ(deposit::Heading({2026, 12, 16}, {2026, 12, 17})[2],
              "          thru Thu 17-Dec-2026");
}

TEST(AccountsRecords, HistoryRowsShowTheEntryAsSent) {
    const std::string record = layout::RecordWriter(accounts::history::Record())
                                   .Set(accounts::history::kWhen, "20261216090000")
                                   .Set(accounts::history::kFirst, "Add On")
                                   .Set(accounts::history::kSecond, "  100.00")
                                   .Set(accounts::history::kThird, "Writer 1001 Add on")
                                   .Text();
    // The second field is copied as sent, leading blanks included, and the third is padded to 40.
    EXPECT_EQ(accounts::history::Row(record), "Wed 16-Dec-2026 09:00:00 AM Add On     100.00 " +
                                                  PadRight("Writer 1001 Add on", 40));
}

}  // namespace
