/*
 * Keeps the audit trail: ReadRow captures one row as column and text pairs, and Changes turns a
 * before and an after image into readable text. Audit then inserts that text with the request's
 * time, user, device, address and action. A caller reads the row before and after its write and
 * passes both images to Changes.
 */
#include "Audit.h"

namespace kazserver {

namespace {

// A column ending in "_hash", such as password_hash, never has its value written.
bool IsSecret(std::string_view column) {
    constexpr std::string_view kSuffix = "_hash";
    return column.size() >= kSuffix.size() &&
           column.substr(column.size() - kSuffix.size()) == kSuffix;
}

// Linear search; null when the column is absent, which Changes treats as a new value.
const std::string* ValueOf(const RowImage& row, const std::string& column) {
    for (const auto& [name, value] : row) {
        if (name == column) return &value;
    }
    return nullptr;
}

void Append(std::string& out, const std::string& item) {
    if (!out.empty()) out += "; ";
    out += item;
}

}  // namespace

// Keys bind to ?1..?n in order. No matching row gives an empty image, which means "absent".
RowImage ReadRow(Database& db, std::string_view sql, const std::vector<std::string>& keys) {
    auto query = db.Prepare(sql);
    for (std::size_t i = 0; i < keys.size(); ++i) query.Bind(static_cast<int>(i + 1), keys[i]);
    RowImage row;
    if (!query.Step()) return row;
    for (int column = 0; column < query.ColumnCount(); ++column) {
        row.emplace_back(query.ColumnName(column), query.Text(column));
    }
    return row;
}

// before {name=A, level=S} and after {name=B, level=S} give "name=A>B". An empty before gives
// every column as "col=value". An empty after gives "deleted", and two empty images give "".
// Columns only in before are not mentioned.
std::string Changes(const RowImage& before, const RowImage& after) {
    std::string out;
    if (after.empty()) {
        if (!before.empty()) out = "deleted";
        return out;
    }
    for (const auto& [column, value] : after) {
        const std::string* old = before.empty() ? nullptr : ValueOf(before, column);
        if (old && *old == value) continue;
        if (IsSecret(column)) {
            Append(out, column + " changed");
        } else if (!old) {
            Append(out, column + "=" + value);
        } else {
            Append(out, column + "=" + *old + ">" + value);
        }
    }
    return out;
}

// Every value comes from the request context, so one row records who acted, from where, when and
// through which action.
void Audit(const Context& ctx, std::string_view key, std::string_view changes) {
    ctx.db
        .Prepare(
            "INSERT INTO audit_log (at, \"user\", device, address, action, record_key, changes) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")
        .Bind(1, ctx.now.Timestamp())
        .Bind(2, ctx.user.code)
        .Bind(3, ctx.user.device)
        .Bind(4, ctx.user.address)
        .Bind(5, ctx.action)
        .Bind(6, key)
        .Bind(7, changes)
        .Run();
}

}  // namespace kazserver
