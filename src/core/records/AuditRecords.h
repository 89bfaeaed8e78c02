// "ListAudit": one row of the server's audit trail, and the rows the audit trail window makes
// of it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Layout.h"

namespace audit {

inline constexpr layout::Field kAt{"at", 1, 14};  // "yyyymmddhhnnss", server time
inline constexpr layout::Field kUser{"user", 15, 8};
inline constexpr layout::Field kDevice{"device", 23, 8};
inline constexpr layout::Field kAddress{"address", 31, 39};  // the client's IP address
inline constexpr layout::Field kAction{"action", 70, 20};
inline constexpr layout::Field kKey{"key", 90, 40};
inline constexpr layout::Field kChanges{"changes", 130, 500};  // "name=old>new; ..."
const layout::Layout& Record();

// What the changes field holds of a longer text: its start and "..." at the end, so a cut
// list never reads as complete.
std::string FitChanges(std::string_view changes);

// Row columns: Date, Time, User, Device, Action, Key; under each record its detail rows.
inline constexpr std::size_t kRowLength = 100;
inline constexpr std::size_t kDetailIndent = 4;
extern const char* const kHeading;
extern const char* const kRule;

// The heading rows: title, the dates, the user and action asked for (when any), a blank,
// the column heading and its rule.
std::vector<std::string> Heading(const vbUDF::CivilDate& from, const vbUDF::CivilDate& to,
                                 std::string_view user, std::string_view action);
// The record's row, then its detail: the client address and the changed fields, wrapped at
// "; " into rows of kRowLength (a longer item is cut across rows).
std::vector<std::string> Rows(std::string_view record);
std::string ClosingRow(std::size_t records);

}  // namespace audit
