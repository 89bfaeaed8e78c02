// Small checks the action handlers share.
#pragma once

#include <string>
#include <string_view>

#include "Context.h"
#include "Database.h"
#include "vbUDF.h"

namespace kazserver {

// A code as stored and looked up: trimmed and in upper case, the same everywhere.
std::string CodeOf(std::string_view text);

// Not empty, and only the digits 0-9.
bool AllDigits(std::string_view text);

// Whether the query, whose one parameter ?1 takes the key, finds a row.
bool Exists(Database& db, std::string_view sql, std::string_view key);

// The field as a "yyyymmdd" date; refuses "Invalid date: NAME" (or a missing field).
vbUDF::CivilDate RequireDate(const Context& ctx, std::string_view field);

// An amount as posted: a plain number (blanks around it are dropped) in whole cents, from lowest
// to highest. Refuses naming the field: "Invalid amount: NAME" (not a plain number), "Amount
// must be in whole cents: NAME", "Amount out of range: NAME (LOW to HIGH)". Nothing is rounded
// or saturated on the way.
vbUDF::Money RequireMoney(const Context& ctx, std::string_view field, vbUDF::Money lowest,
                          vbUDF::Money highest);
vbUDF::Money AmountOf(std::string_view text, std::string_view field, vbUDF::Money lowest,
                      vbUDF::Money highest);

// A listing shows an amount as `shown`: refuses "Amount too large to list exactly: NAME" unless
// that text reads back as the amount, so no posting is listed as another plausible figure.
void RequireListedExactly(std::string_view shown, vbUDF::Money amount, std::string_view field);

// A code to store: refuses "Invalid characters in code: NAME" for control characters (NUL
// included), which no list or record could show.
void RequirePrintableCode(std::string_view code, std::string_view field);

}  // namespace kazserver
