/*
 * Shared checks for the action handlers: codes are normalised, digit strings tested and rows
 * looked up, and dates and amounts are read from request fields, each refusal being a Refusal that
 * names the field. AmountOf does the reading behind RequireMoney, and the last two checks guard
 * what a list or record will show.
 */
#include "Checks.h"

#include <climits>

#include "vbUDF.h"

namespace kazserver {

std::string CodeOf(std::string_view text) { return vbUDF::ToUpper(vbUDF::Trim(text)); }

bool AllDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool Exists(Database& db, std::string_view sql, std::string_view key) {
    auto query = db.Prepare(sql);
    query.Bind(1, key);
    // Only whether a first row exists is asked; any further rows are never read.
    return query.Step();
}

vbUDF::CivilDate RequireDate(const Context& ctx, std::string_view field) {
    const vbUDF::CivilDate date = vbUDF::ParseYmdDate(vbUDF::Trim(ctx.Require(field, 16)));
    if (date.IsMissing()) throw Refusal("Invalid date: " + std::string(field));
    return date;
}

vbUDF::Money AmountOf(std::string_view text, std::string_view field, vbUDF::Money lowest,
                      vbUDF::Money highest) {
    using vbUDF::Money;
    const std::string trimmed = vbUDF::Trim(text);
    Money amount;
    if (!Money::FromDecimal(trimmed, amount)) {
        throw Refusal("Invalid amount: " + std::string(field));
    }
    // Read exactly or not at all: a number past the range saturates, a fifth decimal rounds.
    const bool saturated = amount.Ticks() == INT64_MAX || amount.Ticks() == -INT64_MAX;
    // The second, exact read decides whether the text had more than cents: "12.345" is refused
    // while " 12.34 " passes once trimmed. A saturated value skips this test, so it is reported as
    // out of range instead of as fractional cents.
    const bool exact = Money::FromExactDecimal(trimmed, amount);
    if (!saturated && (!exact || amount.Ticks() % (Money::kScale / 100) != 0)) {
        throw Refusal("Amount must be in whole cents: " + std::string(field));
    }
    // Saturation is refused here whatever the bounds, since a saturated figure is not the number
    // that was posted.
    if (saturated || amount < lowest || amount > highest) {
        throw Refusal("Amount out of range: " + std::string(field) + " (" +
                      vbUDF::Trim(vbUDF::FormatMoney(lowest, 32)) + " to " +
                      vbUDF::Trim(vbUDF::FormatMoney(highest, 32)) + ")");
    }
    return amount;
}

vbUDF::Money RequireMoney(const Context& ctx, std::string_view field, vbUDF::Money lowest,
                          vbUDF::Money highest) {
    return AmountOf(ctx.Require(field, 64), field, lowest, highest);
}

void RequireListedExactly(std::string_view shown, vbUDF::Money amount, std::string_view field) {
    // The text as the program reads it back; stars or a shortened figure read as another value.
    const bool exact = shown.find('*') == std::string_view::npos &&
                       vbUDF::Trim(shown).find_first_not_of("0123456789.,-") == std::string::npos &&
                       vbUDF::ParseAmount(shown) == amount;
    if (!exact) throw Refusal("Amount too large to list exactly: " + std::string(field));
}

void RequirePrintableCode(std::string_view code, std::string_view field) {
    for (const char c : code) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass; only the C0 controls and DEL are refused.
        if (byte < 0x20 || byte == 0x7f) {
            throw Refusal("Invalid characters in code: " + std::string(field));
        }
    }
}

}  // namespace kazserver
