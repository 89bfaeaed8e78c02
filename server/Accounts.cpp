// Player accounts, authorizations, payments, writer deposits and their reconciliation, the
// account transaction report and the balance listings. Every money movement is booked through
// the ledger (Ledger.h), which keeps the stored balances equal to what the ledger sums to.
// Account passwords and PINs are stored hashed; list replies carry blanks in their positions and a
// blank one in a save keeps the stored hash.
#include <sodium.h>

#include <set>

#include "AccountsRecords.h"
#include "Actions.h"
#include "Audit.h"
#include "Checks.h"
#include "Layout.h"
#include "Ledger.h"
#include "vbUDF.h"

namespace kazserver::accounts {

namespace {

using vbUDF::CivilDate;
using vbUDF::Money;
using vbUDF::Trim;

// Limits and postings stay within what the records show exactly: ten characters of a limit
// ("9999999.99") and eight of a ledger amount in whole units; a posting is further held to what
// the listings that show it hold exactly.
const Money kLargestLimit = Money::FromTicks(99'999'999'900);
const Money kLargestMovement = Money::FromWhole(9'999'999);

// A plain number as the program posts it (" 25", "-12.5", ".5"); refuses anything else, and
// any figure a stored amount would not hold exactly.
Money RequireAmount(const Context& ctx, std::string_view field) {
    Money amount;
    if (!Money::FromExactDecimal(Trim(ctx.Require(field, 32)), amount)) {
        throw Refusal("Invalid amount: " + std::string(field));
    }
    return amount;
}

bool WholeCents(Money amount) { return amount.Ticks() % 100 == 0; }

// The row a RowID names: digits only, else no row.
std::int64_t RequireRowId(const Context& ctx) {
    const std::string text = Trim(ctx.Require("RowID", 20));
    if (!AllDigits(text) || text.size() > 12) throw Refusal("Unknown record: " + text);
    return std::stoll(text);
}

bool LettersAndDigits(std::string_view text) {
    for (const char c : text) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!letter && !(c >= '0' && c <= '9')) return false;
    }
    return true;
}

struct Account {
    std::string code;
    std::string name;
    bool disabled = false;
    Money addOn;
    Money withdraw;
};

std::optional<Account> FindAccount(Database& db, const std::string& code) {
    if (code.empty()) return std::nullopt;
    auto query = db.Prepare(
        "SELECT code, name, disabled, addon_limit, withdraw_limit FROM accounts WHERE code = ?1");
    query.Bind(1, code);
    if (!query.Step()) return std::nullopt;
    return Account{query.Text(0), query.Text(1), query.Int(2) != 0, Money::FromTicks(query.Int(3)),
                   Money::FromTicks(query.Int(4))};
}

std::string ExactText(Money amount) { return Trim(vbUDF::FormatMoney(amount, 40)); }

// "code name" in 40 characters, as the authorization details show a writer or an account.
std::string Named(const std::string& code, const std::string& name) {
    return vbUDF::PadRight(code + " " + name, 40);
}

// A fresh four-digit approval number that no open authorization holds.
std::string FreeApprovalCode(Database& db) {
    std::set<std::string> open;
    auto codes = db.Prepare("SELECT approval_code FROM authorizations WHERE status = '0'");
    while (codes.Step()) open.insert(codes.Text(0));
    if (open.size() >= 10000) throw Refusal("No approval number free: cancel open authorizations");
    for (;;) {
        char digits[5];
        const std::uint32_t number = randombytes_uniform(10000);
        std::snprintf(digits, sizeof digits, "%04u", static_cast<unsigned>(number));
        if (!open.count(digits)) return digits;
    }
}

// "PAuth" and "CAuth": checked and stored in one transaction; the number goes back.
std::string CreateAuthorization(Context& ctx, char type) {
    const std::string writer = CodeOf(ctx.Require("Writer", 64).substr(0, 4));
    const Money amount = RequireAmount(ctx, "Amount");
    const std::string accountCode = CodeOf(ctx.Require("Account", 64).substr(0, 8));
    if (amount <= Money()) throw Refusal("Amount must be above zero");
    if (!WholeCents(amount)) throw Refusal("Amount must be in whole cents: Amount");
    if (amount.DecimalText().size() > ::accounts::auth::kAmount.width) {
        throw Refusal("Amount too large for an authorization (at most 999999 or 9999.99)");
    }

    WriteTransaction transaction(ctx.db);
    const std::optional<Account> account = FindAccount(ctx.db, accountCode);
    if (!account) throw Refusal("Unknown account: " + accountCode);
    if (account->disabled) throw Refusal("Account disabled: " + accountCode);
    auto writerRow = ctx.db.Prepare("SELECT disabled FROM writers WHERE code = ?1");
    writerRow.Bind(1, writer);
    if (writer.empty() || !writerRow.Step()) throw Refusal("Unknown writer: " + writer);
    if (writerRow.Int(0) != 0) throw Refusal("Writer disabled: " + writer);
    const Money limit = type == 'P' ? account->addOn : account->withdraw;
    if (amount > limit) {
        throw Refusal(std::string(type == 'P' ? "Amount above the account's add-on limit ("
                                              : "Amount above the account's withdraw limit (") +
                      ExactText(limit) + ")");
    }
    const std::string code = FreeApprovalCode(ctx.db);
    auto insert = ctx.db.Prepare(
        "INSERT INTO authorizations (created_by, writer, account, auth_date, amount, type, "
        "approval_code, status, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, '0', ?8) "
        "RETURNING id");
    insert.Bind(1, ctx.user.code)
        .Bind(2, writer)
        .Bind(3, account->code)
        .Bind(4, ctx.now.Ymd())
        .Bind(5, amount.Ticks())
        .Bind(6, std::string(1, type))
        .Bind(7, code)
        .Bind(8, ctx.now.Timestamp());
    const std::int64_t id = InsertedId(insert);
    const RowImage created =
        ReadRow(ctx.db, "SELECT * FROM authorizations WHERE id = ?1", {std::to_string(id)});
    Audit(ctx, account->code + "/" + code, Changes({}, created));
    transaction.Commit();
    return "ACK" + code;
}

}  // namespace

// Every account in code order; the password and the PIN go as blanks.
std::string ListAccounts3(Context& ctx) {
    namespace record = ::accounts::account;
    auto accounts = ctx.db.Prepare(
        "SELECT code, name, disabled, balance, card_no, addon_limit, withdraw_limit FROM accounts "
        "ORDER BY code");
    std::string reply = "ACK";
    while (accounts.Step()) {
        layout::RecordWriter(record::Record())
            .Set(record::kCode, accounts.Text(0))
            .Set(record::kName, accounts.Text(1))
            .Set(record::kDisable, accounts.Int(2) != 0 ? "1" : "0")
            .Set(record::kBalance, Money::FromTicks(accounts.Int(3)))
            .Set(record::kCard, accounts.Text(4))
            .Set(record::kAddOn, Money::FromTicks(accounts.Int(5)))
            .Set(record::kWithdraw, Money::FromTicks(accounts.Int(6)))
            .AppendTo(reply);
    }
    return reply;
}

// Creates or changes an account. A blank password or PIN keeps the stored hash; a new account
// must be given both. The balance is the ledger's and never taken from the program.
std::string PutAccounts3(Context& ctx) {
    namespace record = ::accounts::account;
    const std::string code = CodeOf(ctx.Require("Code", 64));
    if (code.empty() || code.size() > record::kCode.width || !LettersAndDigits(code)) {
        throw Refusal("Account code must be 1 to 8 letters or digits");
    }
    const std::string name = Trim(ctx.Require("Name", 200));
    if (name.size() > record::kName.width) throw Refusal("Field too long: Name");
    const std::string password = NormalizeSecret(ctx.Require("UserPassWord", 64));
    if (password.size() > record::kPassword.width) throw Refusal("Field too long: UserPassWord");
    const std::string disable = Trim(ctx.Require("Disable", 8));
    if (disable != "0" && disable != "1") throw Refusal("Invalid value: Disable");
    const std::string card = Trim(ctx.Require("CardNo", 64));
    if (card.size() > record::kCard.width) throw Refusal("Field too long: CardNo");
    const std::string pin = Trim(ctx.Require("PIN", 64));
    if (!pin.empty() && (pin.size() != 4 || !AllDigits(pin))) {
        throw Refusal("PIN must be four digits");
    }
    const Money addOn = RequireMoney(ctx, "PLimit", Money(), kLargestLimit);
    const Money withdraw = RequireMoney(ctx, "CLimit", Money(), kLargestLimit);

    // Hashing is slow on purpose: do it before the write lock is taken.
    const std::string passwordHash =
        password.empty() ? std::string() : HashSecret(password, ctx.hashStrength);
    const std::string pinHash = pin.empty() ? std::string() : HashSecret(pin, ctx.hashStrength);

    WriteTransaction transaction(ctx.db);
    const bool known = Exists(ctx.db, "SELECT 1 FROM accounts WHERE code = ?1", code);
    if (!known && passwordHash.empty()) throw Refusal("A new account needs a password");
    if (!known && pinHash.empty()) throw Refusal("A new account needs a PIN");
    constexpr std::string_view kRow = "SELECT * FROM accounts WHERE code = ?1";
    const RowImage before = ReadRow(ctx.db, kRow, {code});
    ctx.db
        .Prepare(
            "INSERT INTO accounts (code, name, password_hash, disabled, card_no, pin_hash, "
            "addon_limit, withdraw_limit, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) "
            "ON CONFLICT (code) DO UPDATE SET name = excluded.name, disabled = excluded.disabled, "
            "card_no = excluded.card_no, addon_limit = excluded.addon_limit, "
            "withdraw_limit = excluded.withdraw_limit, "
            "password_hash = CASE WHEN excluded.password_hash = '' THEN accounts.password_hash "
            "ELSE excluded.password_hash END, "
            "pin_hash = CASE WHEN excluded.pin_hash = '' THEN accounts.pin_hash "
            "ELSE excluded.pin_hash END")
        .Bind(1, code)
        .Bind(2, name)
        .Bind(3, passwordHash)
        .Bind(4, disable == "1" ? 1 : 0)
        .Bind(5, card)
        .Bind(6, pinHash)
        .Bind(7, addOn.Ticks())
        .Bind(8, withdraw.Ticks())
        .Bind(9, ctx.now.Timestamp())
        .Run();
    Audit(ctx, code, Changes(before, ReadRow(ctx.db, kRow, {code})));
    transaction.Commit();
    return "ACK";
}

// The account's ledger, oldest first: when, what ("Add On", "Sale" ...), the change to the
// balance, and the writer, description and reference.
std::string AccountHistory(Context& ctx) {
    namespace record = ::accounts::history;
    const std::string code = CodeOf(ctx.Require("Account", 64));
    if (!FindAccount(ctx.db, code)) throw Refusal("Unknown account: " + code);
    auto rows = ctx.db.Prepare(
        "SELECT x.trans_date || x.trans_time, x.type, e.account_change, COALESCE(x.writer, ''), "
        "x.description, x.reference FROM account_transactions x JOIN ledger_effects e "
        "ON e.id = x.id WHERE x.account = ?1 ORDER BY x.trans_date, x.trans_time, x.id");
    rows.Bind(1, code);
    std::string reply = "ACK";
    while (rows.Step()) {
        static const std::pair<const char*, const char*> kWords[] = {
            {"C", "Drop Off"}, {"D", "Deposit"}, {"P", "Add On"},
            {"S", "Sale"},     {"T", "Payout"},  {"W", "Withdraw"}};
        std::string word = rows.Text(1);
        for (const auto& [letter, text] : kWords) {
            if (word == letter) word = text;
        }
        std::string detail = rows.Text(3).empty() ? "" : "Writer " + rows.Text(3) + " ";
        detail += rows.Text(4);
        if (!rows.Text(5).empty()) detail += " #" + rows.Text(5);
        layout::RecordWriter(record::Record())
            .Set(record::kWhen, rows.Text(0))
            .Set(record::kFirst, word)
            .Set(record::kSecond, vbUDF::FitMoney(Money::FromTicks(rows.Int(2)), 8))
            .Set(record::kThird, detail)
            .AppendTo(reply);
    }
    return reply;
}

// Every writer in code order, with the disabled flag and the balance after the name.
std::string ListWritersV3(Context& ctx) {
    namespace record = ::accounts::authWriter;
    auto writers =
        ctx.db.Prepare("SELECT code, name, disabled, balance FROM writers ORDER BY code");
    std::string reply = "ACK";
    while (writers.Step()) {
        layout::RecordWriter(record::Record())
            .Set(record::kCode, writers.Text(0))
            .Set(record::kName, writers.Text(1))
            .Set(record::kDisable, writers.Int(2) != 0 ? "1" : "0")
            .Set(record::kBalance, Money::FromTicks(writers.Int(3)))
            .AppendTo(reply);
    }
    return reply;
}

std::string PAuth(Context& ctx) { return CreateAuthorization(ctx, 'P'); }
std::string CAuth(Context& ctx) { return CreateAuthorization(ctx, 'W'); }

// The authorizations dated from "StartDate" to "EndDate", in the order they were made.
std::string ListAuth(Context& ctx) {
    namespace record = ::accounts::auth;
    const CivilDate from = RequireDate(ctx, "StartDate");
    const CivilDate to = RequireDate(ctx, "EndDate");
    auto auths = ctx.db.Prepare(
        "SELECT created_by, writer, account, auth_date, amount, type, approval_code, status, id "
        "FROM authorizations WHERE auth_date BETWEEN ?1 AND ?2 ORDER BY auth_date, id");
    auths.Bind(1, from.Ymd()).Bind(2, to.Ymd());
    std::string reply = "ACK";
    while (auths.Step()) {
        layout::RecordWriter(record::Record())
            .Set(record::kUser, auths.Text(0))
            .Set(record::kWriter, auths.Text(1))
            .Set(record::kAccount, auths.Text(2))
            .Set(record::kDate, auths.Text(3))
            .Set(record::kAmount,
                 ::accounts::PlainAmount(Money::FromTicks(auths.Int(4)), record::kAmount.width))
            .Set(record::kType, auths.Text(5))
            .Set(record::kCode, auths.Text(6))
            .Set(record::kStatus, auths.Text(7))
            .Set(record::kRowId, auths.Text(8))
            .AppendTo(reply);
    }
    return reply;
}

// The writer and the account of one authorization, "code name" in 40 characters each.
std::string AuthInfo(Context& ctx) {
    const std::int64_t id = RequireRowId(ctx);
    auto query = ctx.db.Prepare(
        "SELECT a.writer, COALESCE(w.name, ''), a.account, COALESCE(c.name, '') "
        "FROM authorizations a LEFT JOIN writers w ON w.code = a.writer "
        "LEFT JOIN accounts c ON c.code = a.account WHERE a.id = ?1");
    query.Bind(1, id);
    if (!query.Step()) throw Refusal("Unknown authorization");
    return "ACK" + Named(query.Text(0), query.Text(1)) + Named(query.Text(2), query.Text(3));
}

// Cancels an open authorization; a processed or cancelled one stays as it is.
std::string KillAuth(Context& ctx) {
    const std::int64_t id = RequireRowId(ctx);
    WriteTransaction transaction(ctx.db);
    auto query =
        ctx.db.Prepare("SELECT status, account, approval_code FROM authorizations WHERE id = ?1");
    query.Bind(1, id);
    if (!query.Step()) throw Refusal("Unknown authorization");
    const std::string status = query.Text(0);
    const std::string key = query.Text(1) + "/" + query.Text(2);
    if (status == "9") throw Refusal("Authorization already cancelled");
    if (status != "0") throw Refusal("Authorization already processed: it cannot be cancelled");
    ctx.db
        .Prepare(
            "UPDATE authorizations SET status = '9', closed_at = ?2, closed_by = ?3 "
            "WHERE id = ?1 AND status = '0'")
        .Bind(1, id)
        .Bind(2, ctx.now.Timestamp())
        .Bind(3, ctx.user.code)
        .Run();
    Audit(ctx, key, "status=0>9");
    transaction.Commit();
    return "ACK";
}

// Every account a payment can go to, in code order.
std::string ListAccounts(Context& ctx) {
    namespace record = ::accounts::payee;
    auto accounts =
        ctx.db.Prepare("SELECT code, name, balance, card_no, disabled FROM accounts ORDER BY code");
    std::string reply = "ACK";
    while (accounts.Step()) {
        layout::RecordWriter(record::Record())
            .Set(record::kCode, accounts.Text(0))
            .Set(record::kName, accounts.Text(1))
            .Set(record::kBalance, Money::FromTicks(accounts.Int(2)))
            .Set(record::kCard, accounts.Text(3))
            .Set(record::kDisable, accounts.Int(4) != 0 ? "1" : "0")
            .AppendTo(reply);
    }
    return reply;
}

namespace {

struct Movement {
    Money amount;
    std::string code;
    std::string description;
};

// "Amount", "TrxUser" and "Description" of a posting, checked.
Movement RequireMovement(const Context& ctx) {
    Movement movement;
    // Balances are listed in cents: a finer amount would make the listings disagree with the
    // ledger.
    movement.amount = RequireMoney(ctx, "Amount", -kLargestMovement, kLargestMovement);
    movement.code = CodeOf(ctx.Require("TrxUser", 64));
    movement.description = vbUDF::TrimRight(ctx.Require("Description", 64));
    if (movement.description.size() > 30) throw Refusal("Field too long: Description");
    if (movement.amount == Money()) throw Refusal("Amount must not be zero");
    return movement;
}

// A ledger row's amount as the account transactions list it.
void RequireInTransactionList(Money amount) {
    namespace record = ::accounts::trans;
    RequireListedExactly(::accounts::PlainAmount(amount, record::kAmount.width), amount, "Amount");
}

}  // namespace

// A payment (positive) or an adjustment (either sign) to an account: one add-on row (P) of the
// amount as posted.
std::string AccountPayment(Context& ctx) {
    const Movement movement = RequireMovement(ctx);
    RequireInTransactionList(movement.amount);
    // The account's history shows the change to its balance, which is the amount as posted.
    RequireListedExactly(vbUDF::FitMoney(movement.amount, ::accounts::history::kSecond.width),
                         movement.amount, "Amount");
    WriteTransaction transaction(ctx.db);
    if (!FindAccount(ctx.db, movement.code)) throw Refusal("Unknown account: " + movement.code);
    ledger::Entry entry;
    entry.type = 'P';
    entry.account = movement.code;
    entry.amount = movement.amount;
    entry.user = ctx.user.code;
    entry.description = movement.description;
    const std::int64_t id = ledger::Book(ctx.db, ctx.now, entry);
    Audit(ctx, movement.code,
          "ledger=" + std::to_string(id) + "; P=" + std::to_string(movement.amount.Ticks()));
    transaction.Commit();
    return "ACK";
}

// A deposit (posted negative: the writer's balance goes down by it) or an adjustment (either
// sign, the change to the writer's balance). The deposit row waits for its reconciliation; its
// ledger row (D) carries the money handed in.
std::string WriterDeposit(Context& ctx) {
    const Movement movement = RequireMovement(ctx);
    const Money handedIn = -movement.amount;
    // The reconciliation list and the ledger row both show the money handed in.
    RequireListedExactly(::accounts::PlainAmount(handedIn, ::accounts::deposit::kAmount.width),
                         handedIn, "Amount");
    RequireInTransactionList(handedIn);
    WriteTransaction transaction(ctx.db);
    if (!Exists(ctx.db, "SELECT 1 FROM writers WHERE code = ?1", movement.code)) {
        throw Refusal("Unknown writer: " + movement.code);
    }
    auto insert = ctx.db.Prepare(
        "INSERT INTO writer_deposits (writer, kind, amount, description, deposited_at, "
        "deposited_by) VALUES (?1, ?2, ?3, ?4, ?5, ?6) RETURNING id");
    insert.Bind(1, movement.code)
        .Bind(2, handedIn > Money() ? "D" : "A")
        .Bind(3, handedIn.Ticks())
        .Bind(4, movement.description)
        .Bind(5, ctx.now.Timestamp())
        .Bind(6, ctx.user.code);
    const std::string depositId = std::to_string(InsertedId(insert));
    ledger::Entry entry;
    entry.type = 'D';
    entry.writer = movement.code;
    entry.amount = handedIn;
    entry.user = ctx.user.code;
    entry.description = movement.description;
    entry.reference = depositId;
    ledger::Book(ctx.db, ctx.now, entry);
    Audit(ctx, movement.code + "/" + depositId, "D=" + std::to_string(handedIn.Ticks()));
    transaction.Commit();
    return "ACK";
}

// Deposits and adjustments made from "StartDate" to "EndDate" with their reconciliation.
std::string ListRec(Context& ctx) {
    namespace record = ::accounts::deposit;
    const CivilDate from = RequireDate(ctx, "StartDate");
    const CivilDate to = RequireDate(ctx, "EndDate");
    auto deposits = ctx.db.Prepare(
        "SELECT deposited_at, reconciled_at, amount, writer, deposited_by, reconciled_by, id "
        "FROM writer_deposits WHERE deposited_at BETWEEN ?1 AND ?2 ORDER BY deposited_at, id");
    deposits.Bind(1, from.Ymd() + "000000").Bind(2, to.Ymd() + "235959");
    std::string reply = "ACK";
    while (deposits.Step()) {
        layout::RecordWriter(record::Record())
            .Set(record::kDeposited, deposits.Text(0))
            .Set(record::kReconciled, deposits.Text(1))
            .Set(record::kAmount,
                 ::accounts::PlainAmount(Money::FromTicks(deposits.Int(2)), record::kAmount.width))
            .Set(record::kWriter, deposits.Text(3))
            .Set(record::kUser, deposits.Text(4))
            .Set(record::kReconciledBy, deposits.Text(5))
            .Set(record::kRowId, deposits.Text(6))
            .AppendTo(reply);
    }
    return reply;
}

// Stamps a deposit reconciled, once: a second time is refused and the first stamp stays.
std::string RecIT(Context& ctx) {
    const std::int64_t id = RequireRowId(ctx);
    WriteTransaction transaction(ctx.db);
    auto query = ctx.db.Prepare(
        "SELECT writer, reconciled_at, reconciled_by FROM writer_deposits WHERE id = ?1");
    query.Bind(1, id);
    if (!query.Step()) throw Refusal("Unknown deposit");
    const std::string writer = query.Text(0);
    if (!query.Text(1).empty()) {
        throw Refusal("Deposit already reconciled " +
                      vbUDF::Trim(vbUDF::FormatTimestamp(query.Text(1))) + " by " + query.Text(2));
    }
    ctx.db
        .Prepare(
            "UPDATE writer_deposits SET reconciled_at = ?2, reconciled_by = ?3 "
            "WHERE id = ?1 AND reconciled_at = ''")
        .Bind(1, id)
        .Bind(2, ctx.now.Timestamp())
        .Bind(3, ctx.user.code)
        .Run();
    Audit(ctx, writer + "/" + std::to_string(id), "reconciled_at=" + ctx.now.Timestamp());
    transaction.Commit();
    return "ACK";
}

// The ledger's rows dated from "StartDate" to "EndDate", in the order they were booked.
std::unique_ptr<ReplyStream> ListTrans(Context& ctx) {
    const CivilDate from = RequireDate(ctx, "StartDate");
    const CivilDate to = RequireDate(ctx, "EndDate");
    auto rows = ctx.db.Prepare(
        "SELECT trans_date, trans_time, type, COALESCE(account, ''), amount, COALESCE(writer, ''), "
        "\"user\" FROM account_transactions WHERE trans_date BETWEEN ?1 AND ?2 "
        "ORDER BY trans_date, trans_time, id");
    rows.Bind(1, from.Ymd()).Bind(2, to.Ymd());
    return std::make_unique<StatementStream>(
        std::move(rows), [](const Statement& row, std::string& reply) {
            namespace record = ::accounts::trans;
            RecordInPlace(reply, record::Record())
                .Set(record::kDate, row.View(0))
                .Set(record::kTime, row.View(1))
                .Set(record::kType, row.View(2))
                .Set(record::kAccount, row.View(3))
                .Set(record::kAmount,
                     ::accounts::PlainAmount(Money::FromTicks(row.Int(4)), record::kAmount.width))
                .Set(record::kWriter, row.View(5))
                .Set(record::kUser, row.View(6));
        });
}

// Every account with its stored balance and card number, in code order.
std::string ListAccounts2(Context& ctx) {
    namespace record = ::accounts::balance;
    auto accounts =
        ctx.db.Prepare("SELECT code, name, balance, card_no FROM accounts ORDER BY code");
    std::string reply = "ACK";
    while (accounts.Step()) {
        layout::RecordWriter(record::Record())
            .Set(record::kCode, accounts.Text(0))
            .Set(record::kName, accounts.Text(1))
            .Set(record::kBalance, vbUDF::Money::FromTicks(accounts.Int(2)))
            .Set(record::kCard, accounts.Text(3))
            .AppendTo(reply);
    }
    return reply;
}

// Every writer with the stored balance, in code order; the record is the listing's row.
std::string ListCredits(Context& ctx) {
    namespace record = ::accounts::credit;
    auto writers = ctx.db.Prepare("SELECT code, name, balance FROM writers ORDER BY code");
    std::string reply = "ACK";
    while (writers.Step()) {
        layout::RecordWriter(record::Record())
            .Set(record::kCode, writers.Text(0))
            .Set(record::kName, writers.Text(1))
            .Set(record::kBalance, vbUDF::Money::FromTicks(writers.Int(2)))
            .AppendTo(reply);
    }
    return reply;
}

}  // namespace kazserver::accounts
