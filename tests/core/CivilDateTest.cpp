/*
 * Checks vbUDF::CivilDate against the Gregorian calendar over years 1 to 9999. It covers which
 * year-month-day triples are valid, the eight-digit Ymd text, day arithmetic that stays at the
 * range ends, weekday numbering and ordering. The day-by-day walk ties these together: it uses
 * IsValid to build each expected next day, then checks AddDays, Weekday and operator< against it.
 */
#include <gtest/gtest.h>

#include <climits>

#include "vbUDF.h"

namespace {

using vbUDF::CivilDate;

TEST(CivilDate, Validity) {
    struct Case {
        CivilDate date;
        bool valid;
    };
    // 1900 has no February 29 because a century year is a leap year only when divisible by 400,
    // which 2000 is. The INT_MIN and INT_MAX rows show that fields far out of range are simply
    // refused.
    const Case cases[] = {
        {{2012, 3, 5}, true},
        {{2000, 2, 29}, true},
        {{2012, 2, 29}, true},
        {{1900, 2, 29}, false},
        {{2011, 2, 29}, false},
        {{2012, 4, 31}, false},
        {{2012, 12, 31}, true},
        {{2012, 13, 1}, false},
        {{2012, 0, 1}, false},
        {{2012, 1, 0}, false},
        {{1, 1, 1}, true},
        {{0, 1, 1}, false},
        {{9999, 12, 31}, true},
        {{10000, 1, 1}, false},
        {{-1, 1, 1}, false},
        {{INT_MIN, INT_MIN, INT_MIN}, false},
        {{INT_MAX, INT_MAX, INT_MAX}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.date.IsValid(), c.valid)
            << c.date.year << "-" << c.date.month << "-" << c.date.day;
    }
    // The Missing date is itself valid and writes as "19010101", the same text YmdText expects for
    // an impossible date.
    EXPECT_TRUE(CivilDate::Missing().IsValid());
    EXPECT_TRUE(CivilDate::Missing().IsMissing());
    EXPECT_EQ(CivilDate::Missing().Ymd(), "19010101");
}

TEST(CivilDate, YmdText) {
    EXPECT_EQ((CivilDate{2012, 3, 5}).Ymd(), "20120305");
    EXPECT_EQ((CivilDate{1, 1, 1}).Ymd(), "00010101");
    EXPECT_EQ((CivilDate{9999, 12, 31}).Ymd(), "99991231");
    // An impossible date never produces a malformed field.
    EXPECT_EQ((CivilDate{2012, 13, 40}).Ymd(), "19010101");
}

TEST(CivilDate, AddDaysAcrossMonthsYearsAndLeapDays) {
    struct Case {
        CivilDate from;
        int days;
        CivilDate to;
    };
    // 3652058 is the number of days from 0001-01-01 to 9999-12-31, so that row crosses the whole
    // range in one step.
    const Case cases[] = {
        {{2012, 2, 28}, 1, {2012, 2, 29}},
        {{2012, 2, 28}, 2, {2012, 3, 1}},
        {{2011, 2, 28}, 1, {2011, 3, 1}},
        {{2012, 12, 31}, 1, {2013, 1, 1}},
        {{2013, 1, 1}, -1, {2012, 12, 31}},
        {{2012, 3, 5}, 0, {2012, 3, 5}},
        {{2000, 1, 1}, 366, {2001, 1, 1}},
        {{1900, 1, 1}, 365, {1901, 1, 1}},
        {{2012, 3, 5}, -7, {2012, 2, 27}},
        {{1, 1, 1}, 3652058, {9999, 12, 31}},
        // Beyond the calendar's range the result stays at its ends.
        {{9999, 12, 31}, 1, {9999, 12, 31}},
        {{1, 1, 1}, -1, {1, 1, 1}},
        {{2012, 3, 5}, INT_MAX, {9999, 12, 31}},
        {{2012, 3, 5}, INT_MIN, {1, 1, 1}},
        // An impossible date is returned unchanged.
        {{2012, 2, 30}, 1, {2012, 2, 30}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.from.AddDays(c.days), c.to) << c.from.Ymd() << " + " << c.days;
    }
}

// Walks day by day across four centuries (leap rules of 1900, 2000, 2100 included): each
// step is the next valid date, the weekday advances by one, and the order agrees.
TEST(CivilDate, DayByDayWalkAgreesWithCalendarRules) {
    CivilDate date{1899, 12, 31};
    EXPECT_EQ(date.Weekday(), 0);  // a Sunday
    // 146097 days is exactly one 400-year Gregorian cycle, which is why the walk from 1899-12-31
    // ends on 2299-12-31.
    for (int step = 0; step < 146097; ++step) {
        const CivilDate next = date.AddDays(1);
        CivilDate expected{date.year, date.month, date.day + 1};
        // The fallbacks must run in this order. A day past the month's end rolls to day 1 of the
        // next month, and only when that month would be 13 does it roll to January 1 of the next
        // year.
        if (!expected.IsValid()) expected = {date.year, date.month + 1, 1};
        if (!expected.IsValid()) expected = {date.year + 1, 1, 1};
        ASSERT_EQ(next, expected) << date.Ymd();
        // Weekdays count 0 for Sunday through 6 for Saturday, so a Saturday's successor wraps to
        // 0.
        ASSERT_EQ(next.Weekday(), (date.Weekday() + 1) % 7) << date.Ymd();
        ASSERT_TRUE(date < next);
        ASSERT_FALSE(next < date);
        ASSERT_EQ(next.AddDays(-1), date);
        date = next;
    }
    EXPECT_EQ(date, (CivilDate{2299, 12, 31}));
}

TEST(CivilDate, WeekdaysOfKnownDates) {
    // 2012-03-05 is a Monday (1), 0001-01-01 also a Monday, 1901-01-01 a Tuesday (2) and
    // 9999-12-31 a Friday (5).
    EXPECT_EQ((CivilDate{2012, 3, 5}).Weekday(), 1);
    EXPECT_EQ((CivilDate{1, 1, 1}).Weekday(), 1);
    EXPECT_EQ((CivilDate{9999, 12, 31}).Weekday(), 5);
    EXPECT_EQ((CivilDate{1901, 1, 1}).Weekday(), 2);
}

TEST(CivilDate, OrderIsYearThenMonthThenDay) {
    EXPECT_TRUE((CivilDate{2011, 12, 31}) < (CivilDate{2012, 1, 1}));
    EXPECT_TRUE((CivilDate{2012, 1, 31}) < (CivilDate{2012, 2, 1}));
    EXPECT_TRUE((CivilDate{2012, 2, 1}) < (CivilDate{2012, 2, 2}));
    EXPECT_FALSE((CivilDate{2012, 2, 2}) < (CivilDate{2012, 2, 2}));
}

}  // namespace
