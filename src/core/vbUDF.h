// Shared text routines: fixed-width fields, money, dates and the code tables.
// Qt-free so that the reference server builds its records with the same code.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

namespace vbUDF {

// Signed fixed-point amount: a 64-bit count of ten-thousandths. Never a float.
class Money {
  public:
    static constexpr std::int64_t kScale = 10000;

    constexpr Money() = default;
    static constexpr Money FromTicks(std::int64_t ticks) { return Money(ticks); }
    static constexpr Money FromWhole(std::int64_t units) { return Money(units * kScale); }
    // Exact decimal reading of a plain number text ("-12.5"); false when it is not one.
    static bool FromDecimal(std::string_view text, Money& out);
    // FromDecimal that takes only what it holds exactly: false for a fifth or later decimal
    // other than 0, and for a value beyond the range (where FromDecimal saturates).
    static bool FromExactDecimal(std::string_view text, Money& out);

    constexpr std::int64_t Ticks() const { return ticks_; }
    // Rounded half away from zero to a whole number of units.
    std::int64_t RoundedUnits() const;
    // The exact decimal text without trailing zeros, e.g. "-1234.5", "0", "0.0001".
    std::string DecimalText() const;

    // Sums saturate rather than overflow: totals of hostile replies stay defined.
    constexpr Money operator+(Money other) const {
        return Money(SaturatingSum(ticks_, other.ticks_, false));
    }
    constexpr Money operator-(Money other) const {
        return Money(SaturatingSum(ticks_, other.ticks_, true));
    }
    constexpr Money operator-() const { return Money(SaturatingSum(0, ticks_, true)); }
    Money& operator+=(Money other) { return *this = *this + other; }
    Money& operator-=(Money other) { return *this = *this - other; }
    // Product of two amounts (an amount times a rate), rounded half away from zero to 4 places.
    Money Times(Money factor) const;

    constexpr bool operator==(Money o) const { return ticks_ == o.ticks_; }
    constexpr bool operator!=(Money o) const { return ticks_ != o.ticks_; }
    constexpr bool operator<(Money o) const { return ticks_ < o.ticks_; }
    constexpr bool operator<=(Money o) const { return ticks_ <= o.ticks_; }
    constexpr bool operator>(Money o) const { return ticks_ > o.ticks_; }
    constexpr bool operator>=(Money o) const { return ticks_ >= o.ticks_; }

  private:
    constexpr explicit Money(std::int64_t ticks) : ticks_(ticks) {}
    // On overflow the true result has the sign of a; INT64_MIN is kept out so negation stays
    // defined.
    static constexpr std::int64_t SaturatingSum(std::int64_t a, std::int64_t b, bool subtract) {
        std::int64_t result = 0;
        const bool overflow = subtract ? __builtin_sub_overflow(a, b, &result)
                                       : __builtin_add_overflow(a, b, &result);
        if (overflow) return a >= 0 ? INT64_MAX : -INT64_MAX;
        return result == INT64_MIN ? -INT64_MAX : result;
    }
    std::int64_t ticks_ = 0;
};

// A civil date; the year 1901 marks a missing one.
struct CivilDate {
    int year = 1901;
    int month = 1;
    int day = 1;

    static CivilDate Missing() { return {}; }
    bool IsValid() const;
    bool IsMissing() const { return year == 1901; }
    int Weekday() const;      // 0 = Sunday .. 6 = Saturday
    std::string Ymd() const;  // "yyyymmdd"
    CivilDate AddDays(int days) const;
    bool operator==(const CivilDate& o) const {
        return year == o.year && month == o.month && day == o.day;
    }
    bool operator<(const CivilDate& o) const;
};

std::string PadRight(std::string_view text, std::size_t width);
std::string FormatMoney(Money amount, std::size_t width);
std::string FormatCount(Money amount, std::size_t width);
// FormatMoney for a narrow column: an amount too wide drops its separators, then its cents,
// never a leading digit or its sign; one that fits in no form fills the column with "*".
std::string FitMoney(Money amount, std::size_t width);
// FormatCount for a narrow column: too wide, it drops its separators, then fills with "*".
std::string FitCount(Money amount, std::size_t width);
// The same texts written at out, `width` characters (no string made: for rows built in place).
void WriteFitMoney(Money amount, std::size_t width, char* out);
// Every character those fitting writers put in a field.
inline constexpr std::string_view kAmountCharacters = "0123456789,.-* ";
void WriteFitCount(Money amount, std::size_t width, char* out);
Money ParseAmount(std::string_view text);
std::string DigitsOnly(std::string_view text);
CivilDate ParseYmdDate(std::string_view text);
std::string FormatShortDate(const CivilDate& date);
// The same 11 characters written at out (no string made: for rows built in place).
void WriteShortDate(const CivilDate& date, char* out);
std::string FormatDayDate(const CivilDate& date);
std::string FormatTimestamp(std::string_view text);
// The same 27 characters written at out.
void WriteTimestamp(std::string_view text, char* out);
std::string GameTypeName(std::string_view code);
std::string TransTypeName(std::string_view code);
bool IsFlagSet(std::string_view text);
std::string FlagText(bool value);
std::string NumberText(Money number);
std::string NumberText(std::int64_t number);

// Small text helpers every window needs; ASCII only.
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
std::string ToUpper(std::string_view text);
// Right-justify in width, cutting on the left like FormatMoney.
std::string PadLeft(std::string_view text, std::size_t width);

}  // namespace vbUDF
