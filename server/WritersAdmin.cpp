// The writers editor's list and save, and the transaction review of tickets sold in a range.
#include <string>
#include <string_view>

#include "Actions.h"
#include "Audit.h"
#include "Checks.h"
#include "WritersRecords.h"
#include "vbUDF.h"

namespace kazserver::writers {

namespace {

using vbUDF::CivilDate;
using vbUDF::Money;
using vbUDF::Trim;

constexpr std::size_t kNameWidth = ::writers::writer::kName.width;
constexpr std::size_t kPasswordWidth = ::writers::writer::kPassword.width;

std::string RequireFlag(const Context& ctx, std::string_view field, std::string_view yes,
                        std::string_view no) {
    const std::string value = Trim(ctx.Require(field, 8));
    if (value != yes && value != no) throw Refusal("Invalid value: " + std::string(field));
    return value;
}

}  // namespace

// The password stays blank: only its hash is kept.
std::string ListWritersV4(Context& ctx) {
    auto writers = ctx.db.Prepare(
        "SELECT code, name, disabled, commission_rate, commission_type, balance, spin_percent, "
        "reserved, topup_allowed FROM writers ORDER BY code");
    std::string reply = "ACK";
    while (writers.Step()) {
        namespace writer = ::writers::writer;
        layout::RecordWriter(writer::Record())
            .Set(writer::kCode, writers.Text(0))
            .Set(writer::kName, writers.Text(1))
            .Set(writer::kDisable, writers.Int(2) != 0 ? "1" : "0")
            .Set(writer::kRate, Money::FromTicks(writers.Int(3)))
            .Set(writer::kType, writers.Text(4) == "0" ? "0" : "1")
            .Set(writer::kBalance, Money::FromTicks(writers.Int(5)))
            .Set(writer::kSpin, Money::FromTicks(writers.Int(6)))
            .Set(writer::kReserved, Money::FromTicks(writers.Int(7)))
            .Set(writer::kTopUp, vbUDF::FlagText(writers.Int(8) != 0))
            .AppendTo(reply);
    }
    return reply;
}

// Creates or changes a writer. Only four-digit codes are writers' own (the online channel is
// not edited here). A blank password keeps the stored hash; a new writer must be given one.
// The balance is the server's and never taken from the program.
std::string PutWritersV2(Context& ctx) {
    const std::string code = Trim(ctx.Require("Code", 16));
    if (code.size() != 4 || vbUDF::DigitsOnly(code) != code) {
        throw Refusal("Writer code must be four digits");
    }
    const std::string name = Trim(ctx.Require("Name", 200));
    if (name.size() > kNameWidth) throw Refusal("Field too long: Name");
    const std::string password = NormalizeSecret(ctx.Require("UserPassWord", 64));
    if (password.size() > kPasswordWidth) {
        throw Refusal("Field too long: UserPassWord");
    }
    const bool disabled = RequireFlag(ctx, "Disable", "1", "0") == "1";
    // The list shows each figure with two decimals: finer ones would come back changed.
    const Money rate = RequireMoney(ctx, "Rate", Money(), Money::FromTicks(999'900));
    const std::string type = RequireFlag(ctx, "Type", "0", "1");
    // 999,999.99: the widest figure the list's ten characters show with separators.
    const Money kLargestFigure = Money::FromTicks(9'999'999'900);
    const Money spin = RequireMoney(ctx, "PLimit", Money(), kLargestFigure);
    const Money reserved = RequireMoney(ctx, "CLimit", Money(), kLargestFigure);
    const bool topup = RequireFlag(ctx, "TopUp", "Y", "N") == "Y";

    // Hashing is slow on purpose: do it before the write lock is taken.
    const std::string hash =
        password.empty() ? std::string() : HashSecret(password, ctx.hashStrength);

    WriteTransaction transaction(ctx.db);
    if (hash.empty() && !Exists(ctx.db, "SELECT 1 FROM writers WHERE code = ?1", code)) {
        throw Refusal("A new writer needs a password");
    }
    constexpr std::string_view kRow = "SELECT * FROM writers WHERE code = ?1";
    const RowImage before = ReadRow(ctx.db, kRow, {code});
    // A blank password keeps the stored hash; the balance is never taken from the program.
    ctx.db
        .Prepare(
            "INSERT INTO writers (code, name, password_hash, disabled, commission_rate, "
            "commission_type, spin_percent, reserved, topup_allowed) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) "
            "ON CONFLICT (code) DO UPDATE SET name = excluded.name, disabled = excluded.disabled, "
            "commission_rate = excluded.commission_rate, commission_type = "
            "excluded.commission_type, "
            "spin_percent = excluded.spin_percent, reserved = excluded.reserved, "
            "topup_allowed = excluded.topup_allowed, password_hash = CASE WHEN "
            "excluded.password_hash = '' THEN writers.password_hash ELSE excluded.password_hash "
            "END")
        .Bind(1, code)
        .Bind(2, name)
        .Bind(3, hash)
        .Bind(4, disabled ? 1 : 0)
        .Bind(5, rate.Ticks())
        .Bind(6, type)
        .Bind(7, spin.Ticks())
        .Bind(8, reserved.Ticks())
        .Bind(9, topup ? 1 : 0)
        .Run();
    Audit(ctx, code, Changes(before, ReadRow(ctx.db, kRow, {code})));
    transaction.Commit();
    return "ACK";
}

// Tickets sold from "From" to "To" (both "yyyymmdd", inclusive), in the order they were sold;
// written out as they are read.
std::unique_ptr<ReplyStream> TransactionReview(Context& ctx) {
    const CivilDate from = RequireDate(ctx, "From");
    const CivilDate to = RequireDate(ctx, "To");
    auto tickets = ctx.db.Prepare(
        "SELECT writer, trans_no, sale_date, sale_time, total, voided FROM tickets "
        "WHERE sale_date BETWEEN ?1 AND ?2 ORDER BY sale_date, sale_time, trans_no");
    tickets.Bind(1, from.Ymd()).Bind(2, to.Ymd());
    return std::make_unique<StatementStream>(
        std::move(tickets), [](const Statement& ticket, std::string& reply) {
            namespace review = ::writers::review;
            RecordInPlace(reply, review::Record())
                .Set(review::kWriter, ticket.View(0))
                .Set(review::kTransNo, ticket.View(1))
                .Set(review::kDate, ticket.View(2))
                .Set(review::kTime, ticket.View(3))
                .Set(review::kDetail,
                     vbUDF::FitMoney(Money::FromTicks(ticket.Int(4)), review::kDetail.width))
                .Set(review::kStatus, ticket.Int(5) != 0 ? "V" : " ");
        });
}

}  // namespace kazserver::writers
