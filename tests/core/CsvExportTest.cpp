#include <gtest/gtest.h>

#include <cstring>

#include "CsvExport.h"

namespace {

constexpr layout::Field kName{"name", 1, 12};
constexpr layout::Field kAmount{"amount", 13, 12, layout::Kind::Money};
constexpr layout::Field kTickets{"tickets", 25, 6, layout::Kind::Count};
constexpr layout::Field kDay{"day", 31, 8, layout::Kind::Date};
constexpr layout::Field kRef{"ref", 39, 4, layout::Kind::Number};
const layout::Layout kLine("Line", 42, {&kName, &kAmount, &kTickets, &kDay, &kRef});

std::string Line(std::string_view name, std::string_view amount, std::string_view tickets,
                 std::string_view day, std::string_view ref) {
    std::string record;
    record += vbUDF::PadRight(name, 12);
    record += std::string(12 - amount.size(), ' ') + std::string(amount);
    record += std::string(6 - tickets.size(), ' ') + std::string(tickets);
    record += vbUDF::PadRight(day, 8);
    record += std::string(4 - ref.size(), ' ') + std::string(ref);
    return record;
}

TEST(CsvExport, HeaderNamesTheLayoutsFields) {
    std::string out;
    csv::AppendHeader(kLine, out);
    EXPECT_EQ(out, "name,amount,tickets,day,ref\r\n");
}

TEST(CsvExport, ValuesArePlainAndQuotedOnlyWhereNeeded) {
    struct Case {
        std::string record;
        std::string line;
    };
    const Case cases[] = {
        {Line("Main St", "1,234,567.5", "1,204", "20261216", "7"),
         "Main St,1234567.50,1204,2026-12-16,7\r\n"},
        {Line("Smith, J", "-0.25", "0", "19010101", "12"),  // the 1901 day is no day
         "\"Smith, J\",-0.25,0,,12\r\n"},
        {Line("say \"hi\"", "12", "3", "20260231", ""),  // no such day: kept as sent
         "\"say \"\"hi\"\"\",12.00,3,20260231,\r\n"},
        {Line("Caf\xe9", "**********", "", "", ""),  // stars: too wide to show, kept
         "Caf\xc3\xa9,**********,,,\r\n"},
        {"short", "short,,,,\r\n"},  // a cut record gives empty columns, never a crash
    };
    for (const Case& c : cases) {
        std::string out;
        csv::AppendRecord(kLine, c.record, out);
        EXPECT_EQ(out, c.line) << c.record;
    }
}

// Amounts are written in place of Money::DecimalText; these pin the digits it gave.
TEST(CsvExport, AmountsKeepEveryDecimalTheyHold) {
    constexpr layout::Field kWide{"amount", 1, 30, layout::Kind::Money};
    constexpr layout::Field kWhole{"count", 31, 10, layout::Kind::Count};
    const layout::Layout amounts("Amounts", 40, {&kWide, &kWhole});
    struct Case {
        const char* amount;
        const char* count;
        const char* line;
    };
    const Case cases[] = {
        {"0", "0", "0.00,0\r\n"},
        {"-0", "-0", "0.00,0\r\n"},
        {"0.0001", "2.5", "0.0001,2.5\r\n"},  // a count keeps what it holds, unpadded
        {"1.10", "1,204", "1.10,1204\r\n"},
        {"-1,234.5678", "-7", "-1234.5678,-7\r\n"},
        {"12.34565", "12.", "12.3457,12\r\n"},  // the fifth decimal rounds half away from zero
        {"-0.00004", "", "0.00,\r\n"},
        {"922,337,203,685,477.5807", "1-2", "922337203685477.5807,1-2\r\n"},
        {"99,999,999,999,999,999,999", "*****", "922337203685477.5807,*****\r\n"},  // saturates
        {"978,266,660,561,650", "1,234,567", "922337203685477.5807,1234567\r\n"},
    };
    for (const Case& c : cases) {
        std::string record(40, ' ');
        record.replace(30 - std::strlen(c.amount), std::strlen(c.amount), c.amount);
        record.replace(40 - std::strlen(c.count), std::strlen(c.count), c.count);
        std::string out;
        csv::AppendRecord(amounts, record, out);
        EXPECT_EQ(out, c.line) << c.amount << " / " << c.count;
    }
}

// The export writes lines into one buffer with room for the longest line a layout can give:
// values that grow the most (every character a quote, or Latin-1 that takes two bytes in
// UTF-8) stay inside it.
TEST(CsvExport, TheLongestLinesFitTheirRoom) {
    for (const char c : {'"', '\xe9', ','}) {
        const std::string record(42, c);
        const std::size_t room = csv::MaxLineBytes(kLine);
        std::string buffer(room + 16, '#');
        const char* const begin = buffer.data();
        const char* end = csv::WriteRecord(kLine, record, buffer.data());
        EXPECT_LE(static_cast<std::size_t>(end - begin), room);
        EXPECT_EQ(buffer.substr(room), std::string(16, '#'));
        std::string appended;
        csv::AppendRecord(kLine, record, appended);
        EXPECT_EQ(appended, std::string(begin, end));
    }
}

TEST(CsvExport, LineEndsInsideAValueAreQuoted) {
    std::string out;
    csv::AppendValue("two\r\nlines", out);
    EXPECT_EQ(out, "\"two\r\nlines\"");
}

}  // namespace
