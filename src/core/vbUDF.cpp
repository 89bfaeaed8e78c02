/*
 * Implements the vbUDF money, date and text helpers that the records and report code build on.
 * Money holds a signed tick count with four decimals. FromDecimal, FromExactDecimal and
 * ParseAmount read it from text; DecimalText, FormatMoney, FitMoney and the in-place Write forms
 * write it back. Amounts beyond the int64 range saturate at plus or minus kMaxTicks rather than
 * wrap, and rounding is half away from zero throughout. CivilDate is limited to years 1 to 9999
 * and goes through a day count for weekdays and day arithmetic. The fixed-width writers fill
 * caller buffers, and WriteTimestamp keeps a per-thread cache of the last day it rendered.
 */
#include "vbUDF.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <limits>

namespace vbUDF {

namespace {

// The product of two amounts needs 128 bits before it is scaled back.
__extension__ typedef __int128 Wide;

// Saturate clamps to plus or minus this value, so the most negative int64 is never produced by
// saturation.
constexpr std::int64_t kMaxTicks = std::numeric_limits<std::int64_t>::max();

// Indexed by month - 1; callers pass only validated months.
constexpr std::array<const char*, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Indexed by CivilDate::Weekday, where 0 is Sunday.
constexpr std::array<const char*, 7> kDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// ASCII digits only, with no locale involved.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Amounts saturate symmetrically, so negating a saturated amount stays in range.
std::int64_t Saturate(Wide value) {
    if (value > kMaxTicks) return kMaxTicks;
    if (value < -kMaxTicks) return -kMaxTicks;
    return static_cast<std::int64_t>(value);
}

// Negates in unsigned arithmetic, so the most negative int64 gives 2^63 instead of overflowing.
std::uint64_t Magnitude(std::int64_t value) {
    return value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                     : static_cast<std::uint64_t>(value);
}

// value / kDivisor rounded half away from zero; kDivisor > 0. A constant divisor makes the
// division a multiplication: every amount of a million rows is rounded here.
template <std::int64_t kDivisor>
std::int64_t DivideRounded(std::int64_t value) {
    static_assert(kDivisor > 0);
    std::int64_t quotient = value / kDivisor;
    const std::int64_t remainder = value % kDivisor;
    const std::uint64_t twice = Magnitude(remainder) * 2;
    // Division truncates toward zero, so quotient and remainder share value's sign. For example,
    // with kDivisor 100 and value -250 the quotient is -2 and the remainder -50; twice 50 is 100
    // >= 100, so the result is -3.
    if (twice >= static_cast<std::uint64_t>(kDivisor)) quotient += value < 0 ? -1 : 1;
    return quotient;
}

// Digits are written from the buffer's end. Twenty-four characters exceed the twenty digits of the
// largest uint64, and the do-while makes zero give "0".
std::string Digits(std::uint64_t value) {
    char buffer[24];
    std::size_t at = sizeof buffer;
    do {
        buffer[--at] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return std::string(buffer + at, sizeof buffer - at);
}

// "1234567" -> "1,234,567".
std::string GroupedDigits(std::uint64_t value) {
    const std::string plain = Digits(value);
    std::string out;
    out.reserve(plain.size() + plain.size() / 3);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // A comma goes before each digit whose count of remaining digits is a multiple of three;
        // for seven digits that is before indices 1 and 4.
        if (i != 0 && (plain.size() - i) % 3 == 0) out += ',';
        out += plain[i];
    }
    return out;
}

// Negative values become "00" and larger ones keep only their last two digits, so 123 gives "23".
std::string TwoDigits(int value) {
    const int v = value < 0 ? 0 : value % 100;
    return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

// Keeps only the last four digits, written as two halves through TwoDigits.
std::string FourDigits(int value) {
    const int v = value < 0 ? 0 : value % 10000;
    return TwoDigits(v / 100) + TwoDigits(v % 100);
}

// Reads count digits from text at offset; -1 when any is not a digit or the text is short.
int ReadNumber(std::string_view text, std::size_t offset, std::size_t count) {
    // Checks offset first, so size - offset cannot underflow.
    if (offset > text.size() || text.size() - offset < count) return -1;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[offset + i];
        if (!IsDigit(c)) return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Also true for empty text.
bool IsBlankText(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && IsLeapYear(year)) return 29;
    // A month outside 1 to 12 would index past the table; IsValid calls this only after its month
    // test passes.
    return kDays[static_cast<std::size_t>(month - 1)];
}

// Days since 1970-01-01 of a valid proleptic Gregorian date (H. Hinnant's civil algorithms).
std::int64_t DaysFromCivil(int year, int month, int day) {
    // Years are counted from March, so January and February belong to the previous year and a leap
    // day falls at a year's end.
    const std::int64_t y = year - (month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yearOfEra = y - era * 400;
    // Day of the March-based year: (153*m+2)/5 counts the days before shifted month m, so March 1
    // gives 0 and January 1 gives 306.
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era is 400 years of 146097 days; subtracting 719468 puts the origin of the count at day
    // 0.
    return era * 146097 + dayOfEra - 719468;
}

// Inverse of DaysFromCivil: shifts to a March-based era, finds the year, day of year and month
// within it, then moves January and February into the next calendar year.
CivilDate CivilFromDays(std::int64_t days) {
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return {static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)};
}

}  // namespace

// ---- Money ----

bool Money::FromDecimal(std::string_view text, Money& out) {
    std::size_t at = 0;
    // A leading minus is the only sign accepted; a plus, blanks or any other character make the
    // text invalid.
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++at;

    // Whole units beyond this bound saturate anyway; stop accumulating to stay in range.
    constexpr std::uint64_t kWholeBound = static_cast<std::uint64_t>(kMaxTicks / kScale) + 1;
    std::uint64_t whole = 0;
    std::size_t digits = 0;
    for (; at < text.size() && IsDigit(text[at]); ++at, ++digits) {
        // Digits past the bound are still counted and checked but not added, so whole cannot
        // overflow and the result saturates.
        if (whole < kWholeBound) whole = whole * 10 + static_cast<std::uint64_t>(text[at] - '0');
    }
    std::uint64_t fraction = 0;
    bool roundUp = false;
    if (at < text.size() && text[at] == '.') {
        ++at;
        std::size_t places = 0;
        for (; at < text.size() && IsDigit(text[at]); ++at, ++digits, ++places) {
            const auto digit = static_cast<std::uint64_t>(text[at] - '0');
            // Only four decimals are kept, and the fifth alone decides rounding. "1.23455" gives
            // 1.2346, while "1.234549" gives 1.2345.
            if (places < 4) {
                fraction = fraction * 10 + digit;
            } else if (places == 4) {
                roundUp = digit >= 5;  // half away from zero: the fifth decimal alone decides
            }
        }
        // Scales a short fraction to four places, so ".5" becomes 5000.
        for (; places < 4; ++places) fraction *= 10;
    }
    // At least one digit is needed somewhere, so "." and "-" fail while "5." and ".5" pass; any
    // trailing character fails.
    if (digits == 0 || at != text.size()) return false;

    // Computed in 128 bits, so whole at its bound times kScale cannot overflow before Saturate
    // clamps it.
    Wide ticks = static_cast<Wide>(whole) * kScale + fraction + (roundUp ? 1 : 0);
    // Rounding was added to the magnitude before this negation, which makes it half away from zero
    // for negatives too.
    if (negative) ticks = -ticks;
    out = Money(Saturate(ticks));
    return true;
}

bool Money::FromExactDecimal(std::string_view text, Money& out) {
    const std::size_t point = text.find('.');
    // Rejects a nonzero digit past the fourth decimal, which FromDecimal would round. Zeros there
    // pass: "1.50000" is accepted, "1.00001" is not.
    if (point != std::string_view::npos && text.size() > point + 5 &&
        text.find_first_not_of('0', point + 5) != std::string_view::npos) {
        return false;
    }
    Money value;
    if (!FromDecimal(text, value)) return false;
    // The largest magnitude is where FromDecimal saturates: no amount of a request reaches it.
    if (value.ticks_ == kMaxTicks || value.ticks_ == -kMaxTicks) return false;
    out = value;
    return true;
}

// Whole units, rounded half away from zero.
std::int64_t Money::RoundedUnits() const { return DivideRounded<kScale>(ticks_); }

std::string Money::DecimalText() const {
    // The magnitude is taken unsigned so the sign is written once, up front.
    const std::uint64_t magnitude = Magnitude(ticks_);
    std::string text = ticks_ < 0 ? "-" : "";
    text += Digits(magnitude / kScale);
    std::uint64_t fraction = magnitude % kScale;
    // A whole amount gets no point at all.
    if (fraction != 0) {
        // The fraction is padded to four digits, then its trailing zeros are stripped, so a
        // fraction of 500 ticks shows as ".05".
        std::string decimals = FourDigits(static_cast<int>(fraction));
        decimals.erase(decimals.find_last_not_of('0') + 1);
        text += '.';
        text += decimals;
    }
    return text;
}

Money Money::Times(Money factor) const {
    // Both factors carry the scale, so the 128-bit product is divided by kScale once and rounded
    // half away from zero, as DivideRounded does.
    const Wide product = static_cast<Wide>(ticks_) * factor.ticks_;
    Wide quotient = product / kScale;
    const Wide remainder = product % kScale;
    if ((remainder < 0 ? -remainder : remainder) * 2 >= kScale) quotient += product < 0 ? -1 : 1;
    return Money(Saturate(quotient));
}

// ---- CivilDate ----

bool CivilDate::IsValid() const {
    // Limited to years 1 to 9999, which matches the four-digit Ymd field and the range AddDays
    // clamps to.
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

int CivilDate::Weekday() const {
    // An invalid date reports 0, the Sunday index; the + 7 below keeps the remainder non-negative
    // for days before the origin.
    if (!IsValid()) return 0;
    const std::int64_t days = DaysFromCivil(year, month, day);
    // 1970-01-01 was a Thursday.
    return static_cast<int>(((days % 7) + 7 + 4) % 7);
}

std::string CivilDate::Ymd() const {
    // An impossible date goes out as the missing one rather than as a malformed field.
    if (!IsValid()) return Missing().Ymd();
    return FourDigits(year) + TwoDigits(month) + TwoDigits(day);
}

CivilDate CivilDate::AddDays(int days) const {
    // An invalid date comes back unchanged. A valid one moves by days and is clamped to the first
    // and last days of years 1 and 9999, so it stays valid.
    if (!IsValid()) return *this;
    static const std::int64_t kFirst = DaysFromCivil(1, 1, 1);
    static const std::int64_t kLast = DaysFromCivil(9999, 12, 31);
    std::int64_t target = DaysFromCivil(year, month, day) + days;
    if (target < kFirst) target = kFirst;
    if (target > kLast) target = kLast;
    return CivilFromDays(target);
}

// Compares field by field and does not check validity.
bool CivilDate::operator<(const CivilDate& o) const {
    if (year != o.year) return year < o.year;
    if (month != o.month) return month < o.month;
    return day < o.day;
}

// ---- Text routines ----

std::string PadRight(std::string_view text, std::size_t width) {
    // Longer text is cut to width; shorter text is padded with blanks on the right.
    std::string out(text.substr(0, width));
    out.resize(width, ' ');
    return out;
}

std::string PadLeft(std::string_view text, std::size_t width) {
    // Longer text keeps its rightmost width characters: PadLeft("12345", 3) is "345".
    if (text.size() >= width) return std::string(text.substr(text.size() - width));
    std::string out(width - text.size(), ' ');
    out += text;
    return out;
}

std::string FormatMoney(Money amount, std::size_t width) {
    // Rounds to whole cents first, half away from zero, so 1.005 gives 101 cents.
    const std::int64_t cents = DivideRounded<Money::kScale / 100>(amount.Ticks());
    const std::uint64_t magnitude = Magnitude(cents);
    // A value that rounds to zero shows as 0.00, never -0.00.
    std::string text = cents < 0 ? "-" : "";
    // Sign, grouped whole units and two decimals; -1234567.891 becomes "-1,234,567.89". PadLeft
    // then drops leading characters when the text is wider than width.
    text += GroupedDigits(magnitude / 100);
    text += '.';
    text += TwoDigits(static_cast<int>(magnitude % 100));
    return PadLeft(text, width);
}

namespace {

// "000" to "999": a million rows of amounts are written three digits at a time.
constexpr std::array<char, 3000> MakeTriples() {
    // Entry i holds the three digits of i, zeros kept, at offset 3*i.
    std::array<char, 3000> triples{};
    for (int i = 0; i < 1000; ++i) {
        triples[static_cast<std::size_t>(3 * i)] = static_cast<char>('0' + i / 100);
        triples[static_cast<std::size_t>(3 * i + 1)] = static_cast<char>('0' + i / 10 % 10);
        triples[static_cast<std::size_t>(3 * i + 2)] = static_cast<char>('0' + i % 10);
    }
    return triples;
}
constexpr std::array<char, 3000> kTriples = MakeTriples();

// An amount's text written backwards so that it ends at `end`: the sign, the whole units (with
// separators when grouped) and, when cents >= 0, the point and two decimals. Returns its length.
std::size_t ComposeBackwards(char* end, std::uint64_t whole, int cents, bool negative,
                             bool grouped) {
    char* at = end;
    // A negative cents value means no point or decimals; the whole-unit forms pass -1.
    if (cents >= 0) {
        at -= 3;
        at[0] = '.';
        at[1] = static_cast<char>('0' + cents / 10);
        at[2] = static_cast<char>('0' + cents % 10);
    }
    // Groups of three come from kTriples with their zeros, so 1005 writes "005" and then "1".
    while (whole >= 1000) {
        const std::size_t three = static_cast<std::size_t>(whole % 1000);
        whole /= 1000;
        at -= 3;
        std::memcpy(at, &kTriples[3 * three], 3);
        // The comma sits to the left of each full group just written.
        if (grouped) *--at = ',';
    }
    // The leading one to three digits, without leading zeros.
    do {
        *--at = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (negative) *--at = '-';
    // The length equals what FormLength reckons for the same form.
    return static_cast<std::size_t>(end - at);
}

// Writes the first of the candidate forms that fits the width, right-aligned; stars when none.
struct Form {
    std::uint64_t whole;
    // -1 for a form without decimals, otherwise 0 to 99.
    int cents;
    bool negative;
    bool grouped;
};
// The length ComposeBackwards gives the form, reckoned first so that a form too wide for the
// field costs no writing and one that fits is written in place.
std::size_t FormLength(const Form& form) {
    // Most amounts have few digits: compared with powers of ten, not divided.
    std::size_t digits = 1;
    // Stops at twenty digits, the most a uint64 has, before power would overflow.
    for (std::uint64_t power = 10; digits < 20 && form.whole >= power; power *= 10) ++digits;
    // For whole 1234567, grouped, with cents and negative: 7 + 2 + 3 + 1 = 13 characters.
    return digits + (form.grouped ? (digits - 1) / 3 : 0) + (form.cents >= 0 ? 3 : 0) +
           (form.negative ? 1 : 0);
}
bool WriteIfFits(char* out, std::size_t width, const Form& form) {
    const std::size_t length = FormLength(form);
    if (length > width) return false;
    // Two eight-byte stores, at the start and at width - 8, cover every position only for widths 8
    // to 16.
    if (width >= 8 && width <= 16) {
        // The usual field: blanked by two overlapping stores, the amount written over its end.
        const char blanks[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
        std::memcpy(out, blanks, 8);
        std::memcpy(out + width - 8, blanks, 8);
    } else {
        // ComposeBackwards fills the last length characters, so only those to their left are
        // blanked.
        std::fill(out, out + (width - length), ' ');
    }
    ComposeBackwards(out + width, form.whole, form.cents, form.negative, form.grouped);
    return true;
}
// Forms are tried in the order given, and the first that fits wins.
void WriteFitting(char* out, std::size_t width, std::initializer_list<Form> forms) {
    for (const Form& form : forms) {
        if (WriteIfFits(out, width, form)) return;
    }
    // No form fits, so the whole field is stars; 1,234 without decimals in width 3 is an example.
    std::fill(out, out + width, '*');
}

}  // namespace

void WriteFitMoney(Money amount, std::size_t width, char* out) {
    // A value that rounds to zero shows as 0.00, never -0.00.
    const std::int64_t cents = DivideRounded<Money::kScale / 100>(amount.Ticks());
    const std::uint64_t magnitude = Magnitude(cents);
    const int twoDigits = static_cast<int>(magnitude % 100);
    // The order is grouped with cents, then plain with cents, then rounded whole units, then
    // stars. 1234567.89 in width 10 gives "1234567.89", and in width 8 gives " 1234568".
    if (WriteIfFits(out, width, {magnitude / 100, twoDigits, cents < 0, true})) return;
    if (WriteIfFits(out, width, {magnitude / 100, twoDigits, cents < 0, false})) return;
    const std::int64_t units = amount.RoundedUnits();
    WriteFitting(out, width, {{Magnitude(units), -1, units < 0, false}});
}

// Whole units only, grouped when they fit: 1234567 in width 8 gives " 1234567", since "1,234,567"
// needs 9.
void WriteFitCount(Money amount, std::size_t width, char* out) {
    const std::int64_t units = amount.RoundedUnits();
    WriteFitting(
        out, width,
        {{Magnitude(units), -1, units < 0, true}, {Magnitude(units), -1, units < 0, false}});
}

std::string FitMoney(Money amount, std::size_t width) {
    // Starts as blanks of the full width, which the Write form then fills.
    std::string out(width, ' ');
    WriteFitMoney(amount, width, out.data());
    return out;
}

std::string FitCount(Money amount, std::size_t width) {
    std::string out(width, ' ');
    WriteFitCount(amount, width, out.data());
    return out;
}

// Like FormatMoney, but with rounded whole units and no decimals.
std::string FormatCount(Money amount, std::size_t width) {
    const std::int64_t units = amount.RoundedUnits();
    std::string text = units < 0 ? "-" : "";
    text += GroupedDigits(Magnitude(units));
    return PadLeft(text, width);
}

namespace {
// The shape nearly every amount of a reply has: blanks, an optional minus, up to fourteen
// digits, an optional point and up to four digits, blanks. False for anything else (and for
// more than fourteen whole digits, which could overflow here).
bool ParsePlainAmount(std::string_view text, Money& amount) {
    // Most of all: "[blanks][-]digits.dd", the cents known at once from the last three.
    const std::size_t size = text.size();
    // Fast path for text such as "  -12.50": the blanks are skipped, then the minus, giving whole
    // 12, cents 50 and ticks -125000.
    if (size >= 3 && text[size - 3] == '.' && IsDigit(text[size - 2]) && IsDigit(text[size - 1])) {
        const char* at = text.data();
        const char* const point = at + (size - 3);
        while (at != point && *at == ' ') ++at;
        const bool negative = at != point && *at == '-';
        if (negative) ++at;
        const char* const first = at;
        std::uint64_t whole = 0;
        while (at != point && IsDigit(*at))
            whole = whole * 10 + static_cast<std::uint64_t>(*at++ - '0');
        // The fourteen-digit cap keeps whole * 10000 within int64. More digits, or any other
        // character between the blanks and the point, fall through to the general path.
        if (at == point && point - first <= 14) {
            const auto cents =
                static_cast<std::uint64_t>((text[size - 2] - '0') * 10 + (text[size - 1] - '0'));
            // Cents are hundredths, hence 100 ticks each.
            const auto ticks = static_cast<std::int64_t>(whole * 10000 + cents * 100);
            amount = Money::FromTicks(negative ? -ticks : ticks);
            return true;
        }
        // Anything else (more than fourteen digits among them) is read the long way.
    }
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at != end && *at == ' ') ++at;
    const bool negative = at != end && *at == '-';
    if (negative) ++at;
    const char* const wholeStart = at;
    std::uint64_t whole = 0;
    while (at != end && IsDigit(*at)) whole = whole * 10 + static_cast<std::uint64_t>(*at++ - '0');
    const std::size_t wholeDigits = static_cast<std::size_t>(at - wholeStart);
    std::uint64_t fraction = 0;
    std::size_t places = 0;
    if (at != end && *at == '.') {
        ++at;
        // Reading stops at four decimals. A fifth digit stays unread, so the test below fails and
        // ParseAmount's rounding path takes over.
        while (at != end && IsDigit(*at) && places < 4) {
            fraction = fraction * 10 + static_cast<std::uint64_t>(*at++ - '0');
            ++places;
        }
    }
    while (at != end && *at == ' ') ++at;
    // Needs at least one digit and nothing after the number but blanks.
    if (at != end || wholeDigits + places == 0 || wholeDigits > 14) return false;
    for (; places < 4; ++places) fraction *= 10;
    const std::int64_t ticks = static_cast<std::int64_t>(whole * 10000 + fraction);
    amount = Money::FromTicks(negative ? -ticks : ticks);
    return true;
}
}  // namespace

Money ParseAmount(std::string_view text) {
    Money plain;
    if (ParsePlainAmount(text, plain)) return plain;
    // The longest leading "-digits.digits" of the text's digits, points and minus signs: every
    // other character is skipped, whatever follows the prefix is ignored. Read in one pass with
    // no copy, as a report reads millions of them; the same figures as Money::FromDecimal.
    constexpr std::uint64_t kWholeBound = static_cast<std::uint64_t>(kMaxTicks / Money::kScale) + 1;
    bool any = false;
    bool negative = false;
    bool seenPoint = false;
    bool roundUp = false;
    std::size_t digits = 0;
    std::size_t places = 0;
    std::uint64_t whole = 0;
    std::uint64_t fraction = 0;
    for (const char c : text) {
        // A minus counts only before any digit or point; one after them ends the number.
        if (c == '-') {
            if (any) break;
            negative = true;
        } else if (c == '.') {
            // A second point ends the number, so "1.2.3" reads as 1.2.
            if (seenPoint) break;
            seenPoint = true;
        } else if (IsDigit(c)) {
            const auto digit = static_cast<std::uint64_t>(c - '0');
            ++digits;
            if (!seenPoint) {
                if (whole < kWholeBound) whole = whole * 10 + digit;
            } else {
                if (places < 4) {
                    fraction = fraction * 10 + digit;
                } else if (places == 4) {
                    roundUp = digit >= 5;  // half away from zero: the fifth decimal alone decides
                }
                ++places;
            }
        } else {
            // Other characters are skipped without ending the number, so "$1,234.50" reads as
            // 1234.5.
            continue;
        }
        any = true;
    }
    // Text with no digits, such as blanks alone or "-", gives the default Money.
    if (digits == 0) return Money();
    for (; places < 4; ++places) fraction *= 10;
    Wide ticks = static_cast<Wide>(whole) * Money::kScale + fraction + (roundUp ? 1 : 0);
    if (negative) ticks = -ticks;
    return Money::FromTicks(Saturate(ticks));
}

// Keeps the ASCII digits in order, so "12-34" gives "1234".
std::string DigitsOnly(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (IsDigit(c)) out += c;
    }
    return out;
}

// Takes exactly eight characters as yyyymmdd; a non-digit makes ReadNumber return -1, the date is
// then invalid, and Missing is returned.
CivilDate ParseYmdDate(std::string_view text) {
    if (text.size() != 8) return CivilDate::Missing();
    const CivilDate date{ReadNumber(text, 0, 4), ReadNumber(text, 4, 2), ReadNumber(text, 6, 2)};
    return date.IsValid() ? date : CivilDate::Missing();
}

namespace {

// "dd-mmm-yyyy" of a valid date, into one small buffer: a report writes one for each of a
// million rows.
void WriteDateText(const CivilDate& date, char* out) {
    // The caller must pass a valid date: the month indexes the table, and the year must have at
    // most four digits.
    const char* month = kMonthNames[static_cast<std::size_t>(date.month - 1)];
    const int year = date.year;
    // Eleven characters: a two-digit day, the month abbreviation and a four-digit year, with no
    // terminator.
    const char text[11] = {static_cast<char>('0' + date.day / 10),
                           static_cast<char>('0' + date.day % 10),
                           '-',
                           month[0],
                           month[1],
                           month[2],
                           '-',
                           static_cast<char>('0' + year / 1000),
                           static_cast<char>('0' + year / 100 % 10),
                           static_cast<char>('0' + year / 10 % 10),
                           static_cast<char>('0' + year % 10)};
    std::copy(text, text + sizeof text, out);
}

// Assumes a valid date; FormatDayDate checks before calling it.
std::string ShortDateText(const CivilDate& date) {
    char text[11];
    WriteDateText(date, text);
    return std::string(text, sizeof text);
}

}  // namespace

std::string FormatShortDate(const CivilDate& date) {
    char text[11];
    WriteShortDate(date, text);
    return std::string(text, sizeof text);
}

void WriteShortDate(const CivilDate& date, char* out) {
    // A missing or invalid date becomes eleven blanks, the width of a written date.
    if (date.IsMissing() || !date.IsValid()) {
        std::fill(out, out + 11, ' ');
        return;
    }
    WriteDateText(date, out);
}

std::string FormatDayDate(const CivilDate& date) {
    // Fifteen blanks, the width of the weekday, its blank and the eleven-character date.
    if (date.IsMissing() || !date.IsValid()) return std::string(15, ' ');
    return std::string(kDayNames[static_cast<std::size_t>(date.Weekday())]) + " " +
           ShortDateText(date);
}

// Writes 27 characters from "yyyymmddhhnnss": weekday, date, 12-hour time and AM or PM. Blank or
// invalid text gets a padded message instead.
void WriteTimestamp(std::string_view text, char* shown) {
    const auto fallback = [shown](const char* text27) { std::copy(text27, text27 + 27, shown); };
    if (IsBlankText(text)) {
        fallback("Not Reconciled             ");
        return;
    }
    // A report's stamps share a few days: the day's text is made again only when it changes.
    thread_local bool cached = false;
    thread_local char cachedYmd[8];
    thread_local bool cachedValid = false;
    thread_local char cachedDay[15];
    // Text shorter than eight characters is never cached; ReadNumber returns -1 for it, so the
    // date is invalid.
    const bool whole = text.size() >= 8;
    if (!whole || !cached || !std::equal(text.begin(), text.begin() + 8, cachedYmd)) {
        const CivilDate date{ReadNumber(text, 0, 4), ReadNumber(text, 4, 2),
                             ReadNumber(text, 6, 2)};
        // Kept alongside the cached day, so a repeated day skips its validity check too.
        cachedValid = date.IsValid();
        if (cachedValid) {
            const char* day = kDayNames[static_cast<std::size_t>(date.Weekday())];
            std::copy(day, day + 3, cachedDay);
            cachedDay[3] = ' ';
            WriteDateText(date, cachedDay + 4);
        }
        cached = whole;
        if (whole) std::copy(text.begin(), text.begin() + 8, cachedYmd);
    }
    // The time is read anew on every call; missing digits give -1 and lead to the fallback.
    const int hour = ReadNumber(text, 8, 2);
    const int minute = ReadNumber(text, 10, 2);
    const int second = ReadNumber(text, 12, 2);
    if (!cachedValid || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
        second > 59) {
        fallback("Invalid Date               ");
        return;
    }
    // Hours 0 and 12 both show as 12: hour 0 is 12 AM and hour 13 is 01 PM.
    const int clockHour = hour % 12 == 0 ? 12 : hour % 12;
    std::copy(cachedDay, cachedDay + 15, shown);
    const auto two = [](int value, char* at) {
        at[0] = static_cast<char>('0' + value / 10);
        at[1] = static_cast<char>('0' + value % 10);
    };
    shown[15] = ' ';
    two(clockHour, shown + 16);
    shown[18] = ':';
    two(minute, shown + 19);
    shown[21] = ':';
    two(second, shown + 22);
    shown[24] = ' ';
    shown[25] = hour < 12 ? 'A' : 'P';
    shown[26] = 'M';
}

std::string FormatTimestamp(std::string_view text) {
    std::string out(27, ' ');
    WriteTimestamp(text, out.data());
    return out;
}

std::string GameTypeName(std::string_view code) {
    struct Entry {
        std::string_view code;
        const char* name;
    };
    // Each name is eight characters, the width a report column expects.
    static constexpr std::array<Entry, 10> kNames = {{{"2", "2 Ball  "},
                                                      {"P", "P Front4"},
                                                      {"C", "C Center"},
                                                      {"S", "S Back 4"},
                                                      {"F", "F Front3"},
                                                      {"R", "R Back 3"},
                                                      {"3", "3 Ball  "},
                                                      {"4", "4 Ball  "},
                                                      {"B", "Borlette"},
                                                      {"M", "Marriage"}}};
    for (const Entry& entry : kNames) {
        if (entry.code == code) return entry.name;
    }
    // An unknown code is cut or padded with stars to eight characters, so "X" gives "X*******".
    std::string out(code.substr(0, 8));
    out.resize(8, '*');
    return out;
}

std::string TransTypeName(std::string_view code) {
    static constexpr std::array<const char*, 6> kNames = {"Sales   ", "Cash In ", "Add On  ",
                                                          "Paid Out", "Withdraw", "Deposit "};
    // Codes "1" to "6" index the names in order; anything else, longer text included, gives
    // "Error***".
    if (code.size() == 1 && code[0] >= '1' && code[0] <= '6') {
        return kNames[static_cast<std::size_t>(code[0] - '1')];
    }
    return "Error***";
}

// Only exactly "N" is unset; blanks or a lowercase n count as set.
bool IsFlagSet(std::string_view text) { return text != "N"; }

std::string FlagText(bool value) { return value ? "Y" : "N"; }

// A blank takes the sign's place for non-negative values: 0.5 gives " .5", -0.25 gives "-.25" and
// 12 gives " 12".
std::string NumberText(Money number) {
    std::string text = number.DecimalText();
    const bool negative = text[0] == '-';
    if (negative) text.erase(0, 1);
    // No "0" before the point for values between -1 and 1.
    if (text.size() > 1 && text[0] == '0' && text[1] == '.') text.erase(0, 1);
    return (negative ? "-" : " ") + text;
}

std::string NumberText(std::int64_t number) {
    return (number < 0 ? "-" : " ") + Digits(Magnitude(number));
}

std::string Trim(std::string_view text) { return TrimRight(TrimLeft(text)); }

// Only spaces are trimmed; tabs and other blanks stay.
std::string TrimLeft(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

std::string TrimRight(std::string_view text) {
    const std::size_t last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

// Changes ASCII letters only and leaves other bytes untouched.
std::string ToUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

}  // namespace vbUDF
