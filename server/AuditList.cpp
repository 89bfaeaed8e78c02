// The audit trail read back: "ListAudit", for the System menu's audit trail window. The rows of
// a range, newest first, optionally of one user and one action; streamed as the other long
// reports are, so a year of changes costs no more memory than a day.
#include <memory>
#include <string>

#include "Actions.h"
#include "AuditRecords.h"
#include "Checks.h"
#include "Dispatch.h"
#include "vbUDF.h"

namespace kazserver::reports {

namespace {

// Longest user code and action name worth looking at.
constexpr std::size_t kMaxUserLength = 16;
constexpr std::size_t kMaxActionLength = 40;

// What was stored came from requests: anything outside printable ASCII is shown as "?", so a
// record keeps its width and a row never breaks a line.
std::string Shown(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) c = '?';
    }
    return out;
}

}  // namespace

std::unique_ptr<ReplyStream> ListAudit(Context& ctx) {
    const vbUDF::CivilDate from = RequireDate(ctx, "From");
    const vbUDF::CivilDate to = RequireDate(ctx, "To");
    // Both are optional: absent or blank means every user, every action.
    const auto optional = [&ctx](std::string_view name, std::size_t maxLength) {
        return ctx.Find(name) ? vbUDF::Trim(ctx.Require(name, maxLength)) : std::string();
    };
    const std::string user = CodeOf(optional("AuditUser", kMaxUserLength));
    const std::string action = optional("AuditAction", kMaxActionLength);
    auto rows = ctx.db.Prepare(
        "SELECT at, \"user\", device, address, action, record_key, changes FROM audit_log "
        "WHERE at BETWEEN ?1 || '000000' AND ?2 || '999999' "
        " AND (?3 = '' OR \"user\" = ?3) AND (?4 = '' OR action = ?4) "
        "ORDER BY at DESC, id DESC");
    rows.Bind(1, from.Ymd()).Bind(2, to.Ymd()).Bind(3, user).Bind(4, action);
    return std::make_unique<StatementStream>(
        std::move(rows), [](const Statement& row, std::string& reply) {
            RecordInPlace(reply, audit::Record())
                .Set(audit::kAt, Shown(row.View(0)))
                .Set(audit::kUser, Shown(row.View(1)))
                .Set(audit::kDevice, Shown(row.View(2)))
                .Set(audit::kAddress, Shown(row.View(3)))
                .Set(audit::kAction, Shown(row.View(4)))
                .Set(audit::kKey, Shown(row.View(5)))
                .Set(audit::kChanges, audit::FitChanges(Shown(row.View(6))));
        });
}

}  // namespace kazserver::reports
