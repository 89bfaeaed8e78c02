#include "Checks.h"

#include "vbUDF.h"

namespace kazserver {

std::string CodeOf(std::string_view text) { return vbUDF::ToUpper(vbUDF::Trim(text)); }

bool AllDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool Exists(Database& db, std::string_view sql, std::string_view key) {
    auto query = db.Prepare(sql);
    query.Bind(1, key);
    return query.Step();
}

vbUDF::CivilDate RequireDate(const Context& ctx, std::string_view field) {
    const vbUDF::CivilDate date = vbUDF::ParseYmdDate(vbUDF::Trim(ctx.Require(field, 16)));
    if (date.IsMissing()) throw Refusal("Invalid date: " + std::string(field));
    return date;
}

}  // namespace kazserver
