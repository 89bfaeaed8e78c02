/*
 * Checks vbUDF::Money, a fixed-point amount held as a signed 64-bit count of ticks, each one
 * ten-thousandth of a unit, so 12.5 is 125000 ticks. FromDecimal parses plain decimal text
 * exactly, rounding the fifth decimal half away from zero and saturating at plus or minus the
 * largest tick count. FromExactDecimal instead refuses any text that would need rounding or
 * saturation. DecimalText writes ticks back without trailing zeros and reads back through
 * FromDecimal, and Times multiplies exactly before rounding and saturating the same way.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "vbUDF.h"

namespace {

using vbUDF::Money;

// kMax ticks is 922337203685477.5807. kMin is one tick further from zero, and the tests reach it
// only through FromTicks, since parsing saturates negatives to -kMax.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

Money Amount(std::string_view text) {
    Money m;
    EXPECT_TRUE(Money::FromDecimal(text, m)) << text;
    return m;
}

TEST(Money, FromDecimalReadsExactlyAndRoundsHalfAwayFromZero) {
    struct Case {
        const char* text;
        std::int64_t ticks;
    };
    // "0.00005" is exactly half a tick and rounds to 1, while "0.000049999" stays below half and
    // gives 0. The rows past kMax show that saturation still reports success, with the clamped
    // value.
    const Case cases[] = {
        {"0", 0},
        {"-0", 0},
        {"12.5", 125000},
        {"-12.5", -125000},
        {".5", 5000},
        {"5.", 50000},
        {"-.5", -5000},
        {"0.0001", 1},
        {"0.00005", 1},
        {"-0.00005", -1},
        {"0.000049999", 0},
        {"-0.000049999", 0},
        {"1.23455", 12346},
        {"-1.23455", -12346},
        {"1.234549999999", 12345},
        {"0.1", 1000},  // exact, where a binary float would not be
        {"1250.75", 12507500},
        {"000000000000000000000000012", 120000},
        {"922337203685477.5807", kMax},
        // Saturation: never wraps around.
        {"922337203685477.5808", kMax},
        {"922337203685477.58075", kMax},
        {"99999999999999999999999999999999", kMax},
        {"-99999999999999999999999999999999", -kMax},
        {"-922337203685477.5807", -kMax},
        {"-922337203685477.5808", -kMax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Seeding the target with 42 ticks shows that every successful parse overwrites it, the
        // zero results included.
        Money m = Money::FromTicks(42);
        ASSERT_TRUE(Money::FromDecimal(c.text, m));
        EXPECT_EQ(m.Ticks(), c.ticks);
    }
}

TEST(Money, FromDecimalRefusesWhatIsNotAPlainNumber) {
    // Only an optional minus, digits and at most one point are accepted, and at least one digit is
    // needed. Signs, blanks, exponents, group commas, hex prefixes and embedded NULs are all
    // refused.
    const char* const texts[] = {"",      "-",  ".",   "-.",  "+5",    " 5",   "5 ",
                                 "1.2.3", "1-", "--1", "1e5", "1,000", "0x10", "\xff"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        Money m = Money::FromTicks(42);
        EXPECT_FALSE(Money::FromDecimal(text, m));
        EXPECT_EQ(m.Ticks(), 42) << "a refused text leaves the target alone";
    }
    Money m;
    EXPECT_FALSE(Money::FromDecimal(std::string_view("1\0", 2), m));
}

// What a request may store: only figures held exactly, never rounded or saturated.
TEST(Money, FromExactDecimalTakesOnlyWhatItHoldsExactly) {
    // The largest accepted amount is kMax - 1 ticks. kMax itself, the value FromDecimal saturates
    // to, is refused, and extra decimals are taken only when they are all zeros.
    const struct {
        const char* text;
        bool taken;
        std::int64_t ticks;
    } cases[] = {
        {"12.3456", true, 123456},
        {"12.345600000", true, 123456},
        {"-0.0001", true, -1},
        {"922337203685477.5806", true, kMax - 1},
        {"12.34567", false, 0},
        {"0.00005", false, 0},
        {"922337203685477.5807", false, 0},  // where FromDecimal saturates
        {"99999999999999999999999999", false, 0},
        {"-99999999999999999999999999", false, 0},
        {"1,000", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Money m = Money::FromTicks(42);
        EXPECT_EQ(Money::FromExactDecimal(c.text, m), c.taken);
        EXPECT_EQ(m.Ticks(), c.taken ? c.ticks : 42);
    }
}

TEST(Money, DecimalTextIsExactWithoutTrailingZeros) {
    struct Case {
        std::int64_t ticks;
        const char* text;
    };
    // kMin writes as -922337203685477.5808, one tick beyond what FromDecimal gives back, which is
    // why the read-back list stops at -kMax.
    const Case cases[] = {
        {0, "0"},
        {1, "0.0001"},
        {-1, "-0.0001"},
        {10000, "1"},
        {-12345000, "-1234.5"},
        {12345678, "1234.5678"},
        {10000000000, "1000000"},
        {kMax, "922337203685477.5807"},
        {kMin, "-922337203685477.5808"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Money::FromTicks(c.ticks).DecimalText(), c.text) << c.ticks;
    }
}

TEST(Money, DecimalTextReadsBack) {
    for (const std::int64_t ticks : {std::int64_t{0}, std::int64_t{7}, std::int64_t{-90001},
                                     std::int64_t{123456789012}, kMax, -kMax}) {
        Money back;
        ASSERT_TRUE(Money::FromDecimal(Money::FromTicks(ticks).DecimalText(), back));
        EXPECT_EQ(back.Ticks(), ticks);
    }
}

TEST(Money, RoundedUnitsHalfAwayFromZero) {
    struct Case {
        const char* amount;
        std::int64_t units;
    };
    const Case cases[] = {
        {"2.5", 3},   {"-2.5", -3}, {"2.4999", 2}, {"-2.4999", -2}, {"0.5", 1},
        {"-0.5", -1}, {"3.5", 4},   {"0", 0},      {"-0.4999", 0},  {"7", 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Amount(c.amount).RoundedUnits(), c.units) << c.amount;
    }
    // kMax ends in .5807, which rounds up to 922337203685478 units; kMin rounds away from zero the
    // same way.
    EXPECT_EQ(Money::FromTicks(kMax).RoundedUnits(), 922337203685478);
    EXPECT_EQ(Money::FromTicks(kMin).RoundedUnits(), -922337203685478);
}

TEST(Money, TimesIsExactThenRoundedHalfAwayFromZero) {
    struct Case {
        const char* left;
        const char* right;
        std::int64_t ticks;
    };
    // Products are worked at full precision first. 1.2345 times 0.5 is 0.61725, which rounds half
    // away from zero to 0.6173. 0.0001 times 0.0001 is 0.00000001, far below half a tick, so it
    // becomes 0.
    const Case cases[] = {
        {"100", "0.15", 150000},
        {"1.2345", "0.5", 6173},    // 0.61725
        {"-1.2345", "0.5", -6173},  // -0.61725
        {"1.2345", "-0.5", -6173},
        {"-1.2345", "-0.5", 6173},
        {"0.0001", "0.0001", 0},
        {"0.0001", "0.5", 1},
        {"0.0001", "0.4999", 0},
        {"123456789.1234", "1", 1234567891234},
        // Saturation of products beyond the range.
        {"922337203685477", "922337203685477", kMax},
        {"-922337203685477", "922337203685477", -kMax},
        {"-922337203685477", "-2", kMax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.left) + " * " + c.right);
        EXPECT_EQ(Amount(c.left).Times(Amount(c.right)).Ticks(), c.ticks);
    }
    // Even kMin squared, far past the range, saturates to kMax, and a negative product never goes
    // below -kMax.
    EXPECT_EQ(Money::FromTicks(kMin).Times(Money::FromTicks(kMin)).Ticks(), kMax);
    EXPECT_EQ(Money::FromTicks(kMin).Times(Money::FromWhole(1)).Ticks(), -kMax);
}

}  // namespace
