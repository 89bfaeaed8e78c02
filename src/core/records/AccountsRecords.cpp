#include "AccountsRecords.h"

#include <cstdio>

#include "vbUDF.h"

namespace accounts {

namespace balance {

const layout::Layout& Record() {
    static const layout::Layout record("ListAccounts2", 79,
                                       {&kCode, &kName, &kFurther, &kBalance, &kCard, &kTrailer});
    return record;
}

const char* const kHeading1 =
    "Account  Name                                     Balance    Card    ";
const char* const kHeading2 =
    "-------- ---------------------------------------- ---------- --------";

std::string Row(std::string_view record) {
    std::string row = vbUDF::PadRight(kCode.Of(record), 8);
    row += ' ';
    row += vbUDF::PadRight(kName.Of(record), 40);
    row += ' ';
    row += vbUDF::FitMoney(kBalance.Amount(record), 10);
    row += ' ';
    row += vbUDF::PadRight(kCard.Of(record), 8);
    return row;
}

std::string TotalLine(vbUDF::Money total) {
    return std::string(39, ' ') + "*** Total: " + vbUDF::FitMoney(total, 10);
}

}  // namespace balance

namespace credit {

const layout::Layout& Record() {
    static const layout::Layout record("ListCredits", 56, {&kCode, &kName, &kBalance});
    return record;
}

const char* const kHeading1 = "ID   Name                                     Balance";
const char* const kHeading2 = "---- ---------------------------------------- ----------";

std::string TitleLine(const vbUDF::CivilDate& date, int hour, int minute, int second) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const int clock = hour % 12 == 0 ? 12 : hour % 12;
    const int month = date.month >= 1 && date.month <= 12 ? date.month : 1;
    char text[64];
    std::snprintf(text, sizeof text, "Writer Balances as of %s %02d-%s-%04d @ %02d:%02d:%02d %s",
                  kDays[date.Weekday() % 7], date.day, kMonths[month - 1], date.year, clock, minute,
                  second, hour < 12 ? "AM" : "PM");
    return text;
}

std::string TotalLine(vbUDF::Money total) {
    return std::string(35, ' ') + "*** Total: " + vbUDF::FitMoney(total, 10);
}

}  // namespace credit

}  // namespace accounts
