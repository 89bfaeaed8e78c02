// The writers and tickets records and the rows the windows make of them, without any widget.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Layout.h"
#include "WritersRecords.h"
#include "vbUDF.h"

namespace {

using vbUDF::Money;
using vbUDF::PadRight;
namespace writer = writers::writer;
namespace check = writers::check;
namespace recall = writers::recall;

// A "ListWritersV4" record as the server writes it.
struct Writer {
    // Defaults describe a gross, enabled writer with top-ups allowed. Money counts in ticks,
    // 10,000 to a unit, so 100'000 is 10.00 and 12'345'000 is 1,234.50.
    std::string code = "1001";
    std::string name = "Marie Celestin";
    std::string password = "W001";
    std::string disable = "0";
    Money rate = Money::FromTicks(100'000);  // 10.00
    std::string type = "0";
    Money balance = Money::FromTicks(12'345'000);  // 1,234.50
    Money spin;
    Money reserved;
    std::string topUp = "Y";

    std::string Text() const {
        // Built through layout::RecordWriter at the writer record's fields, so Row and FromRow
        // read the same fixed positions a real record has.
        return layout::RecordWriter(writer::Record())
            .Set(writer::kCode, code)
            .Set(writer::kName, name)
            .Set(writer::kPassword, password)
            .Set(writer::kDisable, disable)
            .Set(writer::kRate, rate)
            .Set(writer::kType, type)
            .Set(writer::kBalance, balance)
            .Set(writer::kSpin, spin)
            .Set(writer::kReserved, reserved)
            .Set(writer::kTopUp, topUp)
            .Text();
    }
};

Writer Jean() {
    // Differs from the default in every field: disabled, net, a negative balance, spin and
    // reserved set, no top-ups, and a name with leading blanks that the row keeps and FromRow
    // trims.
    Writer jean;
    jean.code = "1002";
    jean.name = "  Jean Baptiste";
    jean.password = "AB12";
    jean.disable = "1";
    jean.rate = Money::FromTicks(125'000);
    jean.type = "1";
    jean.balance = -Money::FromWhole(25);
    jean.spin = Money::FromWhole(5);
    jean.reserved = Money::FromWhole(100);
    jean.topUp = "N";
    return jean;
}

// The row is the code and a blank, the name padded to 40, a blank and four asterisks in place of
// the password, the disable flag, a five-wide rate, a five-wide basis word, three ten-wide amounts
// and the top-up flag: 5+40+5+1+5+5+30+1 gives 92. Cut at 50 characters, the record gives a rate
// column of just "1", a type read as Net and 31 blanks for everything after.
TEST(WriterRows, RecordBecomesMaskedRowOfFixedColumns) {
    Writer wide;
    wide.rate = Money::FromWhole(100);  // too wide for five with its cents
    // With cents this balance needs thirteen characters, so the ten-wide column shows its digits
    // without separators, right-aligned, as the rate column does with 100.
    wide.balance = Money::FromWhole(12'345'678);
    struct Case {
        const char* what;
        std::string record;
        std::string row;
    } const cases[] = {
        {"net, disabled, negative balance", Jean().Text(),
         "1002 " + PadRight("  Jean Baptiste", 40) + " ****" + "1" + "12.50" + "Net  " +
             "    -25.00" + "      5.00" + "    100.00" + "N"},
        {"gross", Writer().Text(),
         "1001 " + PadRight("Marie Celestin", 40) + " ****" + "0" + "10.00" + "Gross" +
             "  1,234.50" + "      0.00" + "      0.00" + "Y"},
        {"amounts too wide keep their leading digits", wide.Text(),
         "1001 " + PadRight("Marie Celestin", 40) + " ****" + "0" + "  100" + "Gross" +
             "  12345678" + "      0.00" + "      0.00" + "Y"},
        // A short record still gives a row of full width, so every column reads from its place.
        {"short record", Writer().Text().substr(0, 50),
         "1001 " + PadRight("Marie Celestin", 40) + " ****" + "0" + "1    " + "Net  " +
             std::string(31, ' ')},
    };
    for (const Case& c : cases) {
        const std::string row = writer::Row(c.record);
        EXPECT_EQ(row, c.row) << c.what;
        EXPECT_EQ(row.size(), writer::kRowLength) << c.what;
        // The password is read back from the record itself, so the check holds for whatever
        // password a case uses.
        EXPECT_EQ(row.find(writer::kPassword.Of(c.record)), std::string::npos)
            << c.what << ": the password never reaches the row";
    }
}

// Only the type "0" gives Gross; a digit, a letter or a blank all give Net, padded to the
// five-wide column that kRowType reads from the row.
TEST(WriterRows, OnlyZeroIsTheGrossBasis) {
    for (const auto& [type, word] :
         {std::pair{"0", "Gross"}, {"1", "Net  "}, {"G", "Net  "}, {" ", "Net  "}}) {
        Writer record;
        record.type = type;
        EXPECT_EQ(writer::kRowType.Of(writer::Row(record.Text())), word) << type;
    }
}

// FromRow takes the visible values from the row and the password from the record, since the row
// holds only the mask. The disable flag becomes true for "1", false for "0" and no value
// otherwise; top-up is false for "N" and true for "Y" and for a blank.
TEST(WriterRows, ClickReadsTheRowAndThePasswordFromTheRecord) {
    struct Case {
        const char* what;
        Writer record;
        std::optional<bool> disabled;
        bool topUp;
    };
    Writer odd;
    odd.disable = "x";
    odd.topUp = " ";
    const Case cases[] = {
        {"listed as sent", Writer(), false, true},
        {"disabled, no top-ups", Jean(), true, false},
        {"unknown flags: disable left alone, top-up allowed", odd, std::nullopt, true},
    };
    for (const Case& c : cases) {
        const std::string record = c.record.Text();
        const writer::Fields fields = writer::FromRow(writer::Row(record), record);
        EXPECT_EQ(fields.code, c.record.code) << c.what;
        EXPECT_EQ(fields.name, vbUDF::Trim(c.record.name)) << c.what;
        EXPECT_EQ(fields.password, c.record.password) << c.what;
        EXPECT_EQ(fields.disabled, c.disabled) << c.what;
        // Rate and balance are expected as the record's own text, trimmed, not as the row formats
        // them.
        EXPECT_EQ(fields.rate, vbUDF::Trim(writer::kRate.Of(record))) << c.what;
        EXPECT_EQ(fields.type, c.record.type == "0" ? "Gross" : "Net") << c.what;
        EXPECT_EQ(fields.balance, vbUDF::Trim(writer::kBalance.Of(record))) << c.what;
        // Spin and reserved are compared as amounts through ParseAmount, so only their value must
        // match.
        EXPECT_EQ(vbUDF::ParseAmount(fields.spin), c.record.spin) << c.what;
        EXPECT_EQ(vbUDF::ParseAmount(fields.reserved), c.record.reserved) << c.what;
        EXPECT_EQ(fields.topUp, c.topUp) << c.what;
    }
    // A blank password (the server keeps only its hash) comes back blank, not from the mask.
    Writer blank;
    blank.password = "";
    // The four blanks are the record's password field as written, untrimmed.
    EXPECT_EQ(writer::FromRow(writer::Row(blank.Text()), blank.Text()).password, "    ");
    // No record kept: no password, the rest from the row.
    const writer::Fields rowOnly = writer::FromRow(writer::Row(Jean().Text()), "");
    EXPECT_EQ(rowOnly.password, "");
    EXPECT_EQ(rowOnly.name, "Jean Baptiste");
}

// Each call makes one check record with won and paid right-aligned in their fields; joined calls
// make the data Winnings walks.
std::string CheckRecord(const std::string& won, const std::string& paid) {
    return layout::RecordWriter(check::Record())
        .Set(check::kWon, vbUDF::PadLeft(won, check::kWon.width))
        .Set(check::kPaid, vbUDF::PadLeft(paid, check::kPaid.width))
        .Text();
}

// Winnings adds won less paid for each record and calls the callback once per record. Partly paid:
// 1250 - 1000 plus 0.25 gives 250.25, or 2,502,500 ticks. The short tail counts as a second record
// of 12.5 less 2, so 100 + 10.5 gives 110.50, or 1,105,000 ticks. Empty data gives zero and no
// callback; overpaying gives a negative total.
TEST(CheckRecords, WinningsAreWonLessPaidOverEveryRecord) {
    struct Case {
        const char* what;
        std::string data;
        Money winnings;
        int records;
    } const cases[] = {
        {"no records", "", Money(), 0},
        {"one winner", CheckRecord("1250", "0"), Money::FromWhole(1250), 1},
        {"paid in full", CheckRecord("1250", "1250") + CheckRecord("7.5", "7.5"), Money(), 2},
        {"partly paid", CheckRecord("1250", "1000") + CheckRecord("0.25", "0"),
         Money::FromTicks(2'502'500), 2},
        // The server splits a prize too large for one field into exact parts.
        {"parts of a large prize", CheckRecord("9999999999", "0") + CheckRecord("0.5", "0"),
         Money::FromWhole(9'999'999'999) + Money::FromTicks(5'000), 2},
        {"overpaid", CheckRecord("10", "15"), -Money::FromWhole(5), 1},
        // Separators and stray characters are ignored, as ParseAmount does.
        {"stray characters", CheckRecord("$1,2a50", "x"), Money::FromWhole(1250), 1},
        {"short last record read as far as it goes", CheckRecord("100", "0") + "      12.5   2",
         Money::FromTicks(1'105'000), 2},
    };
    for (const Case& c : cases) {
        int records = 0;
        EXPECT_EQ(check::Winnings(c.data, [&] { ++records; }), c.winnings) << c.what;
        EXPECT_EQ(records, c.records) << c.what;
    }
}

// A zero or negative total shows as 0.00; otherwise two decimals with thousands separators, so
// 12,345,675,000 ticks shows as 1,234,567.50.
TEST(CheckRecords, WinningsTextShowsNothingOwedAsZero) {
    struct Case {
        Money winnings;
        const char* shown;
    } const cases[] = {
        {Money(), "0.00"},
        {-Money::FromWhole(5), "0.00"},
        {Money::FromWhole(1250), "1,250.00"},
        {Money::FromTicks(12'345'675'000), "1,234,567.50"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(check::WinningsText(c.winnings), c.shown) << c.winnings.DecimalText();
    }
}

// Lines cuts every 30 characters, the last line keeping whatever is left; empty text gives no
// lines.
TEST(RecallLines, TheTicketTextIsCutIntoLinesOfThirty) {
    const std::string a(30, 'a');
    const std::string b(30, 'b');
    struct Case {
        std::string data;
        std::vector<std::string> lines;
    } const cases[] = {
        {"", {}},
        {a, {a}},
        {a + b + "ccccc", {a, b, "ccccc"}},
        {a + "x", {a, "x"}},
    };
    for (const Case& c : cases) EXPECT_EQ(recall::Lines(c.data), c.lines) << c.data;

    // A line the server writes longer than the record is cut, never run into the next one.
    const std::string line = layout::RecordWriter(recall::Record())
                                 .Set(recall::kLine, "Writer: 1001 " + std::string(40, 'n'))
                                 .Text();
    // kLine holds 30 characters, so of the 53 written only "Writer: 1001 " and 17 of the n's stay,
    // and "Total" starts a line of its own.
    EXPECT_EQ(recall::Lines(line + "Total"),
              (std::vector<std::string>{"Writer: 1001 " + std::string(17, 'n'), "Total"}));
}

}  // namespace
