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

}  // namespace kazserver
