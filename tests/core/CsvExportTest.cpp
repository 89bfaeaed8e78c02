#include <gtest/gtest.h>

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

TEST(CsvExport, LineEndsInsideAValueAreQuoted) {
    std::string out;
    csv::AppendValue("two\r\nlines", out);
    EXPECT_EQ(out, "\"two\r\nlines\"");
}

}  // namespace
