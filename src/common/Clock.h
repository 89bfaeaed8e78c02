// The time as windows and caption clocks see it; tests may fix it.
#pragma once

#include <QDateTime>
#include <optional>
#include <string>

#include "vbUDF.h"

namespace Clock {
QDateTime Now();
vbUDF::CivilDate Today();
void SetFixed(std::optional<QDateTime> now);  // tests
// "ddd dd-mmm-yyyy @ hh:nn:ss ampm", as the caption clocks show it.
std::string CaptionStamp(const QDateTime& when);
}  // namespace Clock
