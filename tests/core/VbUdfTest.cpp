/*
 * Unit tests for the vbUDF text and money routines: padding, money and count formatting, tolerant
 * amount parsing, date and timestamp parsing and formatting, code tables, flags, plain number
 * text, trimming and upper-casing. Money holds integer ticks of 0.0001: FromTicks(9'999'950) is
 * 999.995, and the int64 maximum shows as 922,337,203,685,477.58. Expected values are built
 * exactly with Money::FromDecimal, and parsed results are compared against them. The last test
 * feeds hostile bytes through every routine and checks only widths and bounds.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "vbUDF.h"

namespace {

using namespace vbUDF;

// The largest tick count, which ParseAmount reaches when it saturates.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// A text that FromDecimal rejects records a non-fatal failure naming it, so the other cases still
// run.
Money Amount(std::string_view text) {
    Money m;
    EXPECT_TRUE(Money::FromDecimal(text, m)) << text;
    return m;
}

// Blank strings of the fixed widths of blank date forms.
std::string Blanks(std::size_t n) { return std::string(n, ' '); }

// PadRight fills with blanks on the right or keeps only the first width bytes. A NUL counts as one
// ordinary byte.
TEST(PadRight, FillsOrCutsToWidth) {
    struct Case {
        std::string_view text;
        std::size_t width;
        std::string expected;
    };
    const Case cases[] = {
        {"ABC", 8, "ABC     "},
        {"ABCDEFGHIJ", 8, "ABCDEFGH"},
        {"ABCDEFGH", 8, "ABCDEFGH"},
        {"", 3, "   "},
        {"AB", 0, ""},
        {std::string_view("A\0B", 3), 4, std::string("A\0B ", 4)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PadRight(c.text, c.width), c.expected) << c.text << " / " << c.width;
    }
}

// PadLeft keeps the last width characters: "123,456.00" at width 6 loses "123," and gives
// "456.00".
TEST(PadLeft, RightJustifiesAndCutsOnTheLeft) {
    EXPECT_EQ(PadLeft("AB", 5), "   AB");
    EXPECT_EQ(PadLeft("123,456.00", 6), "456.00");
    EXPECT_EQ(PadLeft("", 2), "  ");
    EXPECT_EQ(PadLeft("AB", 0), "");
}

// FormatMoney rounds to two decimals, adds thousands commas, right-justifies, and cuts from the
// left when the text is too wide. At 999.995, rounding carries into a new group: "1,000.00".
TEST(FormatMoney, TwoDecimalsWithThousandsRightJustified) {
    struct Case {
        const char* amount;
        std::size_t width;
        const char* expected;
    };
    const Case cases[] = {
        {"0", 10, "      0.00"},
        {"-1234.5", 10, " -1,234.50"},
        {"1234.5", 10, "  1,234.50"},
        {"-3", 6, " -3.00"},
        {"999", 6, "999.00"},
        {"123456", 6, "456.00"},  // cut on the left
        {"1234567.891", 14, "  1,234,567.89"},
        {"100000", 10, "100,000.00"},
        {"0.25", 4, "0.25"},
        {"12", 0, ""},
        // Halfway at two decimals rounds away from zero.
        {"0.005", 6, "  0.01"},
        {"-0.005", 6, " -0.01"},
        {"2.345", 6, "  2.35"},
        {"-2.345", 6, " -2.35"},
        {"0.0049", 6, "  0.00"},
        {"999.995", 10, "  1,000.00"},
        // A negative amount that rounds to zero shows no sign.
        {"-0.0049", 6, "  0.00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatMoney(Amount(c.amount), c.width), c.expected)
            << c.amount << " / " << c.width;
    }
    // Both int64 extremes format without overflow; the minimum, -922337203685477.5808, also rounds
    // to .58.
    EXPECT_EQ(FormatMoney(Money::FromTicks(kMax), 24), "  922,337,203,685,477.58");
    EXPECT_EQ(FormatMoney(Money::FromTicks(std::numeric_limits<std::int64_t>::min()), 24),
              " -922,337,203,685,477.58");
}

// FormatCount rounds to whole units, half away from zero. 999999.5 becomes 1,000,000, which is
// nine characters, so width 6 leaves "00,000". -0.4 rounds to 0 and shows no sign.
TEST(FormatCount, WholeUnitsWithThousandsRightJustified) {
    struct Case {
        const char* amount;
        std::size_t width;
        const char* expected;
    };
    const Case cases[] = {
        {"10000", 6, "10,000"},
        {"999999.5", 6, "00,000"},  // 1,000,000 cut to its last six
                                    // characters
        {"1000000", 9, "1,000,000"},
        {"0", 4, "   0"},
        {"2.5", 3, "  3"},
        {"-2.5", 3, " -3"},
        {"2.4999", 3, "  2"},
        {"-0.4", 3, "  0"},
        {"-1234", 6, "-1,234"},
        {"1234", 3, "234"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatCount(Amount(c.amount), c.width), c.expected)
            << c.amount << " / " << c.width;
    }
}

// From the cases, ParseAmount first drops every byte except digits, '-' and '.'; "$ 12.50" becomes
// "12.50". It then reads an optional minus, digits, a point and digits, stopping at the first byte
// that breaks that shape: "12-34" gives 12, and "--5" has no digits and gives 0. A fifth decimal
// rounds half away from zero.
TEST(ParseAmount, ReadsTolerantly) {
    struct Case {
        std::string_view text;
        const char* expected;
    };
    const Case cases[] = {
        {"", "0"},
        {"     ", "0"},
        {" 1,250.75 ", "1250.75"},
        {"12-34", "12"},
        {"-5", "-5"},
        {"abc", "0"},
        {"1.2.3", "1.2"},
        {"1,000.00", "1000"},
        {"-", "0"},
        {".", "0"},
        {"-.", "0"},
        {"--5", "0"},
        {"5-", "5"},
        {"-.5", "-0.5"},
        {".25", "0.25"},
        {"$ 12.50", "12.5"},
        {"12 34", "1234"},  // blanks are dropped before reading
        {"1e5", "15"},      // so are letters
        {"a-b5", "-5"},
        {"1.23455", "1.2346"},
        {"-1.23455", "-1.2346"},
        {"\xff\x80 7", "7"},
        {std::string_view("4\0"
                          "2",
                          3),
         "42"},
        {"\t3\t", "3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseAmount(c.text), Amount(c.expected)) << '"' << c.text << '"';
    }
}

// Fixed-width amounts take a quicker road than other texts: both must read every text alike.
TEST(ParseAmount, FixedWidthAmountsReadAsAnyOtherText) {
    struct Case {
        std::string_view text;
        const char* expected;
    };
    // The 14-whole-digit amounts and the 15-digit ones marked past the quick road sit on both
    // sides of that edge.
    const Case cases[] = {
        {"   1234.56", "1234.56"},
        {"  -1234.56", "-1234.56"},
        {"-0.0001", "-0.0001"},
        {"      -0  ", "0"},
        {"5.", "5"},
        {"  12.3456  ", "12.3456"},
        {"1.23455", "1.2346"},  // a fifth decimal rounds
        {"99999999999999.9999", "99999999999999.9999"},
        {"-99999999999999.9999", "-99999999999999.9999"},
        {"999999999999999", "999999999999999"},  // past the quick road's digits
        {" - 5", "-5"},
        {"5 .25", "5.25"},
        {"-.50", "-0.5"},
        {"  .05", "0.05"},
        {"1-23.45", "1"},
        {"x 12.34", "12.34"},
        {"  12345678901234.56", "12345678901234.56"},
        {"123456789012345.67", "123456789012345.67"},  // past the quick road's digits
        {"1.5", "1.5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseAmount(c.text), Amount(c.expected)) << '"' << c.text << '"';
    }
    // Random amounts in the shapes replies carry, against the exact decimal reading.
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        std::string number = random() % 2 ? "-" : "";
        const int whole = static_cast<int>(random() % 16);
        for (int d = 0; d < whole; ++d) number += static_cast<char>('0' + random() % 10);
        const int places = static_cast<int>(random() % 7);
        // A point appears whenever there are decimals, and half the time otherwise, giving forms
        // such as "5." and a lone ".".
        if (places > 0 || random() % 2) number += '.';
        for (int d = 0; d < places; ++d) number += static_cast<char>('0' + random() % 10);
        Money exact;
        if (!Money::FromDecimal(number, exact)) continue;
        const std::string padded =
            std::string(random() % 4, ' ') + number + std::string(random() % 3, ' ');
        EXPECT_EQ(ParseAmount(padded), exact) << '"' << padded << '"';
    }
}

// Each form of the fitting rule at the edge of its width: separators while they fit, then
// none, then no cents, then stars; rounding may carry into a new group.
TEST(FitMoney, EachFormAtTheEdgeOfItsWidth) {
    // 9'999'950 ticks (999.995) rounds to "1,000.00", eight wide; at 7, the separators go. At
    // width 16, -max without separators is 19 characters, so the cents go and it rounds to
    // "-922337203685478". At 15 even that does not fit, and stars fill the width. -40 ticks rounds
    // to 0.00 with no sign.
    struct Case {
        std::int64_t ticks;
        std::size_t width;
        std::string shown;
    };
    const Case cases[] = {
        {999'999'999'900, 13, "99,999,999.99"},
        {999'999'999'900, 12, " 99999999.99"},
        {-99'999'999'900, 13, "-9,999,999.99"},
        {-99'999'999'900, 12, " -9999999.99"},
        {9'999'950, 8, "1,000.00"},
        {9'999'950, 7, "1000.00"},
        {9'999'949, 8, "  999.99"},
        {-40, 5, " 0.00"},
        {-50, 5, "-0.01"},
        {50'000, 1, "5"},
        {50'000, 0, ""},
        {std::numeric_limits<std::int64_t>::max(), 28, "      922,337,203,685,477.58"},
        {-std::numeric_limits<std::int64_t>::max(), 20, " -922337203685477.58"},
        {-std::numeric_limits<std::int64_t>::max(), 16, "-922337203685478"},
        {-std::numeric_limits<std::int64_t>::max(), 15, "***************"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vbUDF::FitMoney(Money::FromTicks(c.ticks), c.width), c.shown)
            << c.ticks << " in " << c.width;
    }
}

// Saturates at plus or minus kMax rather than wrapping; the negative limit is -kMax, not the int64
// minimum. 1 followed by a hundred thousand nines rounds at the fourth decimal to 2. Leading zeros
// do not count toward overflow.
TEST(ParseAmount, SaturatesHugeNumbers) {
    EXPECT_EQ(ParseAmount(std::string(5000, '9')).Ticks(), kMax);
    EXPECT_EQ(ParseAmount("-" + std::string(5000, '9')).Ticks(), -kMax);
    EXPECT_EQ(ParseAmount("1." + std::string(100000, '9')), Amount("2"));
    EXPECT_EQ(ParseAmount(std::string(100000, '0') + "7"), Amount("7"));
}

// Only the bytes '0' to '9' are kept; bytes above 0x7F are dropped even where a code page shows
// them as digits.
TEST(DigitsOnly, KeepsAsciiDigitsInOrder) {
    EXPECT_EQ(DigitsOnly("12-34 ab5"), "12345");
    EXPECT_EQ(DigitsOnly(""), "");
    EXPECT_EQ(DigitsOnly("abc"), "");
    EXPECT_EQ(DigitsOnly("\xb2\xb3\xb9"
                         "1"),
              "1");  // Latin-1 superscripts are not digits
    EXPECT_EQ(DigitsOnly("(555) 123-4567"), "5551234567");
}

// The text must be exactly eight ASCII digits forming a real calendar date with a year of at least
// 1; anything else gives Missing(). 1900 is not a leap year, 2000 is.
TEST(ParseYmdDate, ReadsEightCharactersOrGivesTheMissingDate) {
    struct Case {
        std::string_view text;
        CivilDate expected;
    };
    const CivilDate missing = CivilDate::Missing();
    const Case cases[] = {
        {"20120305", {2012, 3, 5}},
        {"20000229", {2000, 2, 29}},
        {"99991231", {9999, 12, 31}},
        {"00010101", {1, 1, 1}},
        {"19010315", {1901, 3, 15}},  // read as written; the formatters blank it
        {"20120230", missing},
        {"19000229", missing},
        {"20121301", missing},
        {"20120300", missing},
        {"20120001", missing},
        {"00000101", missing},
        {"2012030", missing},
        {"201203051", missing},
        {"", missing},
        {"2012 3 5", missing},
        {"2012-3-5", missing},
        {"+2012035", missing},
        {" 2012035", missing},
        {"2012030\xff", missing},
        {std::string_view("2012030\0", 8), missing},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseYmdDate(c.text), c.expected) << '"' << c.text << '"';
    }
}

// The short form is DD-Mon-YYYY, 11 characters; the day form puts a weekday and a blank before it,
// 15 characters. A year under 1000 is zero-padded: 999 gives 0999.
TEST(DateFormats, ShortAndDayForms) {
    struct Case {
        CivilDate date;
        const char* shortForm;
        const char* dayForm;
    };
    const Case cases[] = {
        {{2012, 3, 5}, "05-Mar-2012", "Mon 05-Mar-2012"},
        {{2000, 2, 29}, "29-Feb-2000", "Tue 29-Feb-2000"},
        {{2024, 12, 25}, "25-Dec-2024", "Wed 25-Dec-2024"},
        {{1900, 12, 31}, "31-Dec-1900", "Mon 31-Dec-1900"},
        {{1902, 1, 1}, "01-Jan-1902", "Wed 01-Jan-1902"},
        {{999, 1, 1}, "01-Jan-0999", "Tue 01-Jan-0999"},
        {{2013, 6, 8}, "08-Jun-2013", "Sat 08-Jun-2013"},
        {{2013, 6, 9}, "09-Jun-2013", "Sun 09-Jun-2013"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatShortDate(c.date), c.shortForm);
        EXPECT_EQ(FormatDayDate(c.date), c.dayForm);
    }
}

// Any date in 1901 gives blanks of the same widths, whatever its month and day.
TEST(DateFormats, AnyDateInTheMissingYearIsBlank) {
    for (const CivilDate date :
         {CivilDate{1901, 1, 1}, CivilDate{1901, 6, 15}, CivilDate{1901, 12, 31}}) {
        EXPECT_EQ(FormatShortDate(date), Blanks(11));
        EXPECT_EQ(FormatDayDate(date), Blanks(15));
    }
}

// A month of 0 or 13, a day past the month's end, or a year below 1 or above 9999 gives blanks at
// full width rather than an error.
TEST(DateFormats, AnInvalidDateIsBlankNotARead) {
    for (const CivilDate date :
         {CivilDate{2012, 13, 1}, CivilDate{2012, 0, 1}, CivilDate{2012, 2, 30},
          CivilDate{-5, 1, 1}, CivilDate{100000, 1, 1}}) {
        EXPECT_EQ(FormatShortDate(date), Blanks(11));
        EXPECT_EQ(FormatDayDate(date), Blanks(15));
    }
}

// Reads YYYYMMDDHHMMSS from the first 14 bytes and ignores the rest. Empty or all-blank text gives
// the not-reconciled text; any other text that fails gives the invalid text. Both fixed texts are
// padded to 27, the width of a formatted time. Hour 00 shows as 12 AM and hour 12 as 12 PM. A tab
// is not a blank, so it reads as invalid.
TEST(FormatTimestamp, TwelveHourClockOrOneOfTheFixedTexts) {
    const std::string notReconciled = "Not Reconciled             ";
    const std::string invalid = "Invalid Date               ";
    ASSERT_EQ(notReconciled.size(), 27u);
    ASSERT_EQ(invalid.size(), 27u);
    struct Case {
        std::string_view text;
        std::string expected;
    };
    const Case cases[] = {
        {"", notReconciled},
        {"              ", notReconciled},
        {" ", notReconciled},
        {"20120305140709", "Mon 05-Mar-2012 02:07:09 PM"},
        {"20120305000000", "Mon 05-Mar-2012 12:00:00 AM"},
        {"20120305003000", "Mon 05-Mar-2012 12:30:00 AM"},
        {"20120305115959", "Mon 05-Mar-2012 11:59:59 AM"},
        {"20120305120000", "Mon 05-Mar-2012 12:00:00 PM"},
        {"20120305235959", "Mon 05-Mar-2012 11:59:59 PM"},
        {"20000229010203", "Tue 29-Feb-2000 01:02:03 AM"},
        {"19010101000000", "Tue 01-Jan-1901 12:00:00 AM"},   // no missing-year rule here
        {"20120305140709 ", "Mon 05-Mar-2012 02:07:09 PM"},  // nothing read past 14
        {"20121305140709", invalid},
        {"20120230140709", invalid},
        {"20120305240000", invalid},
        {"20120305236000", invalid},
        {"20120305235960", invalid},
        {"2012030514070", invalid},
        {"2012030514070x", invalid},
        {" 20120305140709", invalid},
        {"2012-03-05 14:07", invalid},
        {"\t", invalid},
        {"\xff\xfe", invalid},
        {std::string_view("\0", 1), invalid},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatTimestamp(c.text), c.expected) << '"' << c.text << '"';
    }
}

// A known code is a single exact character; "b", "22" and "2 " are unknown. An unknown code is
// filled with asterisks to eight characters, or cut to eight.
TEST(CodeTables, GameTypeNames) {
    struct Case {
        std::string_view code;
        const char* name;
    };
    const Case cases[] = {
        {"2", "2 Ball  "},
        {"P", "P Front4"},
        {"C", "C Center"},
        {"S", "S Back 4"},
        {"F", "F Front3"},
        {"R", "R Back 3"},
        {"3", "3 Ball  "},
        {"4", "4 Ball  "},
        {"B", "Borlette"},
        {"M", "Marriage"},
        // Unknown codes: the code and asterisks, eight characters in all.
        {"b", "b*******"},
        {"X", "X*******"},
        {"", "********"},
        {"22", "22******"},
        {"2 ", "2 ******"},
        {"LONGCODE99", "LONGCODE"},
        {"\xff", "\xff*******"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GameTypeName(c.code), c.name) << '"' << c.code << '"';
    }
}

// Only exactly "1" to "6" have names; anything else, including " 1" and "11", gives "Error***".
TEST(CodeTables, TransTypeNames) {
    struct Case {
        std::string_view code;
        const char* name;
    };
    const Case cases[] = {
        {"1", "Sales   "}, {"2", "Cash In "},  {"3", "Add On  "},  {"4", "Paid Out"},
        {"5", "Withdraw"}, {"6", "Deposit "},  {"0", "Error***"},  {"7", "Error***"},
        {"", "Error***"},  {"11", "Error***"}, {" 1", "Error***"}, {"a", "Error***"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TransTypeName(c.code), c.name) << '"' << c.code << '"';
    }
}

// Only the exact text "N" is false: empty, lower case and padded forms all count as set.
TEST(Flags, OnlyACapitalNIsFalse) {
    EXPECT_FALSE(IsFlagSet("N"));
    for (const std::string_view text : {"Y", "", "n", " N", "N ", "NN", "0"}) {
        EXPECT_TRUE(IsFlagSet(text)) << '"' << text << '"';
    }
    EXPECT_EQ(FlagText(true), "Y");
    EXPECT_EQ(FlagText(false), "N");
}

// A non-negative value gets a leading blank and a negative one a minus. There is no zero before
// the point, trailing zeros and a bare point are dropped, and up to four decimals are shown. The
// minimum tick count prints in full without overflow.
TEST(NumberText, PlainConversionOfAmounts) {
    struct Case {
        const char* amount;
        const char* text;
    };
    const Case cases[] = {
        {"25.5", " 25.5"}, {"0.5", " .5"},       {"-0.5", "-.5"},        {"-3", "-3"},
        {"0", " 0"},       {"0.0001", " .0001"}, {"-1234.5", "-1234.5"}, {"1000000", " 1000000"},
        {"1", " 1"},       {"10.25", " 10.25"},  {"-1", "-1"},           {"100.10", " 100.1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumberText(Amount(c.amount)), c.text) << c.amount;
    }
    EXPECT_EQ(NumberText(Money::FromTicks(std::numeric_limits<std::int64_t>::min())),
              "-922337203685477.5808");
}

// The whole-number form follows the same sign rule and prints both int64 extremes exactly.
TEST(NumberText, PlainConversionOfWholeNumbers) {
    EXPECT_EQ(NumberText(std::int64_t{0}), " 0");
    EXPECT_EQ(NumberText(std::int64_t{5}), " 5");
    EXPECT_EQ(NumberText(std::int64_t{-3}), "-3");
    EXPECT_EQ(NumberText(std::int64_t{1000000}), " 1000000");
    EXPECT_EQ(NumberText(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(NumberText(std::numeric_limits<std::int64_t>::max()), " 9223372036854775807");
}

// Only the space character is trimmed; tab, newline and NUL are kept.
TEST(TextHelpers, TrimOnlyBlanks) {
    EXPECT_EQ(Trim("  a b  "), "a b");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim(""), "");
    EXPECT_EQ(Trim("\ta\t"), "\ta\t");
    EXPECT_EQ(Trim(" \n "), "\n");
    EXPECT_EQ(TrimLeft("  a  "), "a  ");
    EXPECT_EQ(TrimRight("  a  "), "  a");
    EXPECT_EQ(TrimLeft("   "), "");
    EXPECT_EQ(TrimRight("   "), "");
    EXPECT_EQ(Trim(std::string_view(" \0 ", 3)), std::string("\0", 1));
}

// Only a to z change; other bytes, including those above 0x7F and NUL, stay as they are, and the
// length never changes.
TEST(TextHelpers, ToUpperIsAsciiOnly) {
    EXPECT_EQ(ToUpper("abcXyz09 -_"), "ABCXYZ09 -_");
    EXPECT_EQ(ToUpper("\xe9\xff\xe0"), "\xe9\xff\xe0");
    EXPECT_EQ(ToUpper(std::string_view("a\0b", 3)), std::string("A\0B", 3));
    EXPECT_EQ(ToUpper(""), "");
}

// Whatever arrives in a reply or a field, the routines keep their widths and never read out
// of range (this also runs under the sanitizers).
TEST(HostileInput, RoutinesKeepTheirShape) {
    // The inputs include runs of 100000 bytes, 14 bytes (the timestamp length) and 8 nines (the
    // date length); the loop below adds every single byte value.
    std::vector<std::string> inputs = {
        "",
        " ",
        std::string(1, '\0'),
        "\xff",
        "\x80\x81\x82",
        "-",
        ".",
        "-.-.-",
        "N",
        std::string(100000, '9'),
        std::string(100000, '-'),
        std::string(100000, '.'),
        std::string(14, '\xff'),
        std::string(8, '9'),
        "99999999999999",
        "00000000000000",
    };
    for (int c = 0; c < 256; ++c) inputs.emplace_back(1, static_cast<char>(c));
    for (const std::string& text : inputs) {
        // Only the first 20 characters are traced, so failures on the long inputs stay readable.
        SCOPED_TRACE(text.substr(0, 20));
        const Money amount = ParseAmount(text);
        EXPECT_EQ(FormatMoney(amount, 12).size(), 12u);
        EXPECT_EQ(FormatCount(amount, 9).size(), 9u);
        EXPECT_FALSE(NumberText(amount).empty());
        EXPECT_EQ(PadRight(text, 8).size(), 8u);
        EXPECT_EQ(PadLeft(text, 8).size(), 8u);
        const CivilDate date = ParseYmdDate(text);
        // ParseYmdDate returns either a real date or Missing(), and both must count as valid.
        EXPECT_TRUE(date.IsValid());
        EXPECT_EQ(FormatShortDate(date).size(), 11u);
        EXPECT_EQ(FormatDayDate(date).size(), 15u);
        EXPECT_EQ(FormatTimestamp(text).size(), 27u);
        EXPECT_EQ(GameTypeName(text).size(), 8u);
        EXPECT_EQ(TransTypeName(text).size(), 8u);
        EXPECT_LE(DigitsOnly(text).size(), text.size());
        EXPECT_EQ(ToUpper(text).size(), text.size());
        EXPECT_LE(Trim(text).size(), text.size());
    }
}

}  // namespace
