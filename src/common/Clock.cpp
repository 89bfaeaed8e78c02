/*
 * Now returns the time fixed by SetFixed when one is set, else the system time. Today and callers
 * formatting captions both rely on it.
 */
#include "Clock.h"

#include <cstdio>

namespace Clock {

namespace {
std::optional<QDateTime> fixedNow;
}

QDateTime Now() { return fixedNow ? *fixedNow : QDateTime::currentDateTime(); }

vbUDF::CivilDate Today() {
    const QDate date = Now().date();
    return {date.year(), date.month(), date.day()};
}

void SetFixed(std::optional<QDateTime> now) { fixedNow = std::move(now); }

std::string CaptionStamp(const QDateTime& when) {
    const QDate date = when.date();
    const QTime time = when.time();
    const vbUDF::CivilDate civil{date.year(), date.month(), date.day()};
    // Midnight and noon show as 12: hour 0 gives 12 AM, hour 12 gives 12 PM, and hour 13 gives 1
    // PM.
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    char clock[32];
    std::snprintf(clock, sizeof clock, " @ %02d:%02d:%02d %s", hour12, time.minute(), time.second(),
                  time.hour() < 12 ? "AM" : "PM");
    // The day date comes first, followed by the clock part, for example " @ 01:05:09 PM".
    return vbUDF::FormatDayDate(civil) + clock;
}

}  // namespace Clock
