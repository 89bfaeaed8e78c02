// Winning numbers, users and devices (System menu).
#include <string>
#include <string_view>

#include "Actions.h"
#include "Audit.h"
#include "Checks.h"
#include "SetupRecords.h"
#include "Winnings.h"
#include "vbUDF.h"

namespace kazserver::setup {

using vbUDF::Money;
using vbUDF::PadRight;
using vbUDF::Trim;

namespace {

// A draw date as the program sends it: "yyyymmdd" naming a real day.
std::string DrawDate(const Context& ctx) {
    const std::string date = Trim(ctx.Require("Date", 8));
    if (date.size() != 8 || !AllDigits(date) || vbUDF::ParseYmdDate(date).IsMissing())
        throw Refusal("Invalid date: " + date);
    return date;
}

// A house code of the request, trimmed; refuses codes that name no house.
std::string KnownHouse(const Context& ctx) {
    const std::string house = CodeOf(ctx.Require("House", 8));
    if (house.empty() || !Exists(ctx.db, "SELECT 1 FROM houses WHERE code = ?1", house)) {
        throw Refusal("Unknown house: " + house);
    }
    return house;
}

// A code field: trimmed, upper case, 1 to 8 characters.
std::string CodeField(const Context& ctx, std::string_view what) {
    const std::string code = CodeOf(ctx.Require("Code", 8));
    if (code.empty()) throw Refusal(std::string(what) + " code is empty");
    RequirePrintableCode(code, "Code");
    return code;
}

std::string NameField(const Context& ctx) { return Trim(ctx.Require("Name", 40)); }

int FlagField(const Context& ctx, std::string_view name) {
    const std::string_view value = ctx.Require(name, 1);
    if (value != "0" && value != "1") throw Refusal(std::string(name) + " must be 0 or 1");
    return value == "1" ? 1 : 0;
}

// A limit posted as a plain number; empty means none (0).
Money LimitField(const Context& ctx, std::string_view name, std::string_view what) {
    const std::string text = Trim(ctx.Require(name, 20));
    Money amount;
    if (text.empty()) return amount;
    if (!Money::FromExactDecimal(text, amount))
        throw Refusal(std::string(what) + " is not a number: " + text);
    if (amount < Money()) throw Refusal(std::string(what) + " cannot be negative");
    // The user list shows a limit in 10 characters; a larger one would list cut short and come
    // back smaller on the next save.
    if (amount > Money::FromWhole(1000000) - Money::FromTicks(100))
        throw Refusal(std::string(what) + " is too large (at most 999,999.99): " + text);
    // Shown with two decimals, a finer limit would be kept as a figure nobody sees.
    if (amount.Ticks() % (Money::kScale / 100) != 0)
        throw Refusal("Amount must be in whole cents: " + std::string(name));
    return amount;
}

// The level names of the users editor and the letters the login hands out.
std::string LevelLetter(std::string_view name) {
    if (name == "Admin") return "A";
    if (name == "Manager") return "M";
    if (name == "System") return "S";
    throw Refusal("Unknown level: " + std::string(name) + " (Admin, Manager or System)");
}

// A corrected result must not leave a ticket paid beyond what it now wins; the refusal names
// the tickets so that they can be looked at, and the correction is not stored.
void RefuseOverpaidTickets(Database& db, const std::string& house, const std::string& date) {
    auto overpaid = db.Prepare(
        "SELECT t.writer, t.trans_no FROM tickets t "
        "WHERE t.trans_no IN (SELECT trans_no FROM bets WHERE house = ?1 AND draw_date = ?2) "
        "AND (SELECT COALESCE(SUM(amount), 0) FROM ticket_payments p "
        "     WHERE p.trans_no = t.trans_no) > "
        "    (SELECT COALESCE(SUM(won), 0) FROM bets b WHERE b.trans_no = t.trans_no) "
        "ORDER BY t.trans_no");
    overpaid.Bind(1, house).Bind(2, date);
    constexpr int kNamed = 10;
    std::string named;
    int count = 0;
    while (overpaid.Step()) {
        if (count++ < kNamed)
            named += (named.empty() ? "" : ", ") + overpaid.Text(0) + "/" + overpaid.Text(1);
    }
    if (count == 0) return;
    if (count > kNamed) named += " and " + std::to_string(count - kNamed) + " more";
    throw Refusal("Tickets already paid beyond their new winnings: " + named);
}

}  // namespace

// Reply: "ACK", the 3 ball number (3) and the 4 ball number (4); "ACK" alone while the draw
// has no result.
std::string GetWinningNumbers(Context& ctx) {
    const std::string date = DrawDate(ctx);
    const std::string house = KnownHouse(ctx);
    auto find = ctx.db.Prepare(
        "SELECT ball3, ball4 FROM winning_numbers WHERE house = ?1 AND draw_date = ?2");
    find.Bind(1, house).Bind(2, date);
    if (!find.Step()) return "ACK";
    namespace numbers = ::setup::numbers;
    return "ACK" + layout::RecordWriter(numbers::Record())
                       .Set(numbers::kBall3, find.Text(0))
                       .Set(numbers::kBall4, find.Text(1))
                       .Text();
}

// Stores the result of one draw and settles every bet of that draw with it.
std::string PutWinningNumbers2(Context& ctx) {
    const std::string date = DrawDate(ctx);
    const std::string house = KnownHouse(ctx);
    const std::string ball3 = Trim(ctx.Require("Ball3", 3));
    const std::string ball4 = Trim(ctx.Require("Ball4", 4));
    if (ball3.size() != 3 || !AllDigits(ball3))
        throw Refusal("The 3 ball number must be 3 digits: " + ball3);
    if (ball4.size() != 4 || !AllDigits(ball4))
        throw Refusal("The 4 ball number must be 4 digits: " + ball4);

    WriteTransaction transaction(ctx.db);
    constexpr std::string_view kRow =
        "SELECT ball3, ball4 FROM winning_numbers WHERE house = ?1 AND draw_date = ?2";
    const RowImage before = ReadRow(ctx.db, kRow, {house, date});
    ctx.db
        .Prepare(
            "INSERT INTO winning_numbers (house, draw_date, ball3, ball4, entered_by, entered_at) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (house, draw_date) DO UPDATE SET "
            "ball3 = excluded.ball3, ball4 = excluded.ball4, entered_by = excluded.entered_by, "
            "entered_at = excluded.entered_at")
        .Bind(1, house)
        .Bind(2, date)
        .Bind(3, ball3)
        .Bind(4, ball4)
        .Bind(5, ctx.user.code)
        .Bind(6, ctx.now.Timestamp())
        .Run();
    RecomputeWinnings(ctx.db, house, date);
    RefuseOverpaidTickets(ctx.db, house, date);
    Audit(ctx, house + "/" + date, Changes(before, ReadRow(ctx.db, kRow, {house, date})));
    transaction.Commit();
    return "ACK";
}

// User record, 78 characters: code (8), name (40), password (8, always blank), level letter,
// disabled flag, add-on limit (10), withdrawal limit (10).
std::string ListUsers2(Context& ctx) {
    auto users = ctx.db.Prepare(
        "SELECT code, name, level, disabled, addon_limit, withdraw_limit FROM users ORDER BY code");
    namespace user = ::setup::users;
    std::string reply = "ACK";
    while (users.Step()) {
        layout::RecordWriter(user::Record())
            .Set(user::kCode, users.Text(0))
            .Set(user::kName, users.Text(1))
            .Set(user::kLevel, users.Text(2))
            .Set(user::kDisabled, users.Int(3) != 0 ? "1" : "0")
            .Set(user::kAddOn, Money::FromTicks(users.Int(4)))
            .Set(user::kWithdraw, Money::FromTicks(users.Int(5)))
            .AppendTo(reply);
    }
    return reply;
}

// Inserts or updates by user code. A blank password keeps the stored hash; a new user needs one.
std::string PutUsers(Context& ctx) {
    const std::string code = CodeField(ctx, "User");
    const std::string name = NameField(ctx);
    const std::string password = Trim(ctx.Require("UserPassWord", 8));
    const std::string level = LevelLetter(Trim(ctx.Require("Level", 40)));
    const int disabled = FlagField(ctx, "Disable");
    const Money addon = LimitField(ctx, "PLimit", "Add-on limit");
    const Money withdraw = LimitField(ctx, "CLimit", "Withdrawal limit");

    // Hash before the write lock: the memory-hard hash takes a while.
    const std::string hash =
        password.empty() ? std::string() : HashSecret(password, ctx.hashStrength);

    WriteTransaction transaction(ctx.db);
    if (hash.empty() && !Exists(ctx.db, "SELECT 1 FROM users WHERE code = ?1", code)) {
        throw Refusal("A new user needs a password");
    }
    constexpr std::string_view kRow = "SELECT * FROM users WHERE code = ?1";
    const RowImage before = ReadRow(ctx.db, kRow, {code});
    // A blank password keeps the stored hash.
    ctx.db
        .Prepare(
            "INSERT INTO users (code, name, password_hash, level, disabled, addon_limit, "
            "withdraw_limit) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) "
            "ON CONFLICT (code) DO UPDATE SET name = excluded.name, level = excluded.level, "
            "disabled = excluded.disabled, addon_limit = excluded.addon_limit, "
            "withdraw_limit = excluded.withdraw_limit, password_hash = CASE WHEN "
            "excluded.password_hash = '' THEN users.password_hash ELSE excluded.password_hash END")
        .Bind(1, code)
        .Bind(2, name)
        .Bind(3, hash)
        .Bind(4, level)
        .Bind(5, disabled)
        .Bind(6, addon.Ticks())
        .Bind(7, withdraw.Ticks())
        .Run();
    Audit(ctx, code, Changes(before, ReadRow(ctx.db, kRow, {code})));
    transaction.Commit();
    return "ACK";
}

// Device record, 108 characters: code (8), name (40), IMEI (20), SIM (20), MAC (20).
std::string ListDev(Context& ctx) {
    auto devices = ctx.db.Prepare("SELECT code, name, imei, sim, mac FROM devices ORDER BY code");
    namespace device = ::setup::devices;
    std::string reply = "ACK";
    while (devices.Step()) {
        layout::RecordWriter(device::Record())
            .Set(device::kCode, devices.Text(0))
            .Set(device::kName, devices.Text(1))
            .Set(device::kImei, devices.Text(2))
            .Set(device::kSim, devices.Text(3))
            .Set(device::kMac, devices.Text(4))
            .AppendTo(reply);
    }
    return reply;
}

// Inserts or renames by device code; the identifiers are the terminals' own and stay as they are.
std::string PutDev(Context& ctx) {
    const std::string code = CodeField(ctx, "Device");
    const std::string name = NameField(ctx);
    WriteTransaction transaction(ctx.db);
    constexpr std::string_view kRow = "SELECT * FROM devices WHERE code = ?1";
    const RowImage before = ReadRow(ctx.db, kRow, {code});
    ctx.db
        .Prepare(
            "INSERT INTO devices (code, name) VALUES (?1, ?2) "
            "ON CONFLICT (code) DO UPDATE SET name = excluded.name")
        .Bind(1, code)
        .Bind(2, name)
        .Run();
    Audit(ctx, code, Changes(before, ReadRow(ctx.db, kRow, {code})));
    transaction.Commit();
    return "ACK";
}

}  // namespace kazserver::setup
