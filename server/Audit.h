// The audit trail: every action that changes data adds one row, inside its own transaction.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Context.h"

namespace kazserver {

// A stored row as (column, value) pairs; empty when there is no such row.
using RowImage = std::vector<std::pair<std::string, std::string>>;

// The row the query finds; its parameters ?1, ?2 ... take the keys in order.
RowImage ReadRow(Database& db, std::string_view sql, const std::vector<std::string>& keys);

// "name=old>new; ..." for the columns that differ ("name=new" for a new row, "deleted" for a
// row gone). Columns holding secrets ("..._hash") are named, never shown.
std::string Changes(const RowImage& before, const RowImage& after);

// Adds the row for the request's action, user, device and address.
void Audit(const Context& ctx, std::string_view key, std::string_view changes);

}  // namespace kazserver
