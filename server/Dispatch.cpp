#include "Dispatch.h"

#include <cstdio>
#include <mutex>

#include "Actions.h"
#include "Checks.h"
#include "vbUDF.h"

namespace kazserver {

namespace {

// Levels follow the menus that open each window: System items S; Manager items M and S;
// Admin items A, M and S; Reports items M and S. An action sent from windows of several
// menus is open to the union of their levels.
constexpr const char* kSystem = "S";
constexpr const char* kManager = "MS";
constexpr const char* kAdmin = "AMS";
constexpr const char* kReports = "MS";
constexpr const char* kEveryLevel = "AMS";
constexpr const char* kAnyUser = "*";

const std::vector<ActionEntry> kActions = {
    // Login and the shared lookups.
    {"LogMeIn", kAnyUser, shell::LogMeIn},  // answers every enabled user with its level
    {"ListHouses", kEveryLevel, shell::ListHouses},
    {"ListWriters", kEveryLevel, shell::ListWriters},

    // System menu: houses, limits, winning numbers, users, devices.
    {"ListHouses3", kSystem, setup::ListHouses3},
    {"PutHouses3", kSystem, setup::PutHouses3},
    {"ListLimits", kSystem, setup::ListLimits},
    {"PutLimits", kSystem, setup::PutLimits},
    {"DeleteLimits", kSystem, setup::DeleteLimits},
    {"GetWinningNumbers", kSystem, setup::GetWinningNumbers},
    {"PutWinningNumbers2", kSystem, setup::PutWinningNumbers2},
    {"ListUsers2", kSystem, setup::ListUsers2},
    {"PutUsers", kSystem, setup::PutUsers},
    {"ListDev", kSystem, setup::ListDev},
    {"PutDev", kSystem, setup::PutDev},

    // Manager menu: writers, payout, transaction review; ticket recall also opens from the
    // winnings reports of the System menu, which M and S cover already.
    {"ListWritersV4", kManager, writers::ListWritersV4},
    {"PutWritersV2", kManager, writers::PutWritersV2},
    {"CheckTicket", kManager, writers::CheckTicket},
    {"PayTicket", kManager, writers::PayTicket},
    {"Rekall", kManager, writers::Rekall},
    {"TransactionVoid", kSystem, writers::TransactionVoid},
    {"TransactionReview", kManager, Collected<writers::TransactionReview>,
     writers::TransactionReview},

    // Manager: sales activity (its writer list also serves the System deposits window),
    // commissions, bet listing. System: receipt configuration. Reports: cash back, casino.
    {"ListWritersV2", kManager, sales::ListWritersV2},
    {"SalesActivityUsers", kManager, sales::SalesActivityUsers},
    {"SalesActivityTotal", kManager, sales::SalesActivityTotal},
    {"WatchList", kManager, sales::WatchList},
    {"ForwardBalances2", kManager, sales::ForwardBalances2},
    {"dCommissions", kManager, sales::dCommissions},
    {"ListBets", kManager, sales::ListBets},
    {"GetSys", kSystem, sales::GetSys},
    {"PutSys", kSystem, sales::PutSys},
    {"CashBack", kReports, sales::CashBack},
    {"GameStats", kReports, sales::GameStats},

    // Admin menu: accounts, authorizations, account payments.
    {"ListAccounts3", kAdmin, accounts::ListAccounts3},
    {"PutAccounts3", kAdmin, accounts::PutAccounts3},
    {"AccountHistory", kAdmin, accounts::AccountHistory},
    {"ListWritersV3", kAdmin, accounts::ListWritersV3},
    {"PAuth", kAdmin, accounts::PAuth},
    {"CAuth", kAdmin, accounts::CAuth},
    {"ListAuth", kAdmin, accounts::ListAuth},
    {"AuthInfo", kAdmin, accounts::AuthInfo},
    {"KillAuth", kAdmin, accounts::KillAuth},
    {"ListAccounts", kAdmin, accounts::ListAccounts},
    {"AccountPayment", kAdmin, accounts::AccountPayment},
    // System menu: writer deposits and their reconciliation.
    {"WriterDeposit", kSystem, accounts::WriterDeposit},
    {"ListRec", kSystem, accounts::ListRec},
    {"RecIT", kSystem, accounts::RecIT},
    // Reports menu: account transactions and balances.
    {"ListTrans", kReports, Collected<accounts::ListTrans>, accounts::ListTrans},
    {"ListAccounts2", kReports, accounts::ListAccounts2},
    {"ListCredits", kReports, accounts::ListCredits},

    // System menu: winnings reports. Reports menu: the rest.
    {"DetailedWinnings3", kSystem, Collected<reports::DetailedWinnings3>,
     reports::DetailedWinnings3},
    {"SecondChance3", kSystem, Collected<reports::SecondChance3>, reports::SecondChance3},
    {"GameSummary", kReports, Collected<reports::GameSummary>, reports::GameSummary},
    {"CashierSalesReport2", kReports, Collected<reports::CashierSalesReport2>,
     reports::CashierSalesReport2},
    {"CashierSalesReport", kReports, Collected<reports::CashierSalesReport>,
     reports::CashierSalesReport},
    {"TopUpReport2", kReports, Collected<reports::TopUpReport2>, reports::TopUpReport2},
    {"ListTimes", kReports, Collected<reports::ListTimes>, reports::ListTimes},
    // System menu: the audit trail.
    {"ListAudit", kSystem, Collected<reports::ListAudit>, reports::ListAudit},
};

// Actions that read a few rows of small tables: answered at once by the thread serving the
// connection when nothing needs hashing. Every other action runs on the action threads.
constexpr std::string_view kQuickActions[] = {
    "LogMeIn",    "ListHouses", "ListWriters",   "ListHouses3", "ListLimits", "GetWinningNumbers",
    "ListUsers2", "ListDev",    "ListWritersV4", "CheckTicket", "Rekall",     "ListAccounts2",
    "ListCredits"};

// Reports over a range of days that are answered whole (a few records, but every row of the
// range read for them); every streamed action is long too.
constexpr std::string_view kLongWholeActions[] = {"CashBack", "GameStats"};

bool IsQuick(std::string_view action) {
    for (const std::string_view quick : kQuickActions) {
        if (action == quick) return true;
    }
    return false;
}

// Longest value of a standard field worth looking at; anything longer cannot match.
constexpr std::size_t kMaxCredentialLength = 64;

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// A refusal must not read as success to the program, whatever a handler wrote.
std::string SafeRefusal(std::string text) {
    const std::size_t end = text.find_first_of("\r\n");
    if (end != std::string::npos) text.resize(end);
    if (text.empty() || StartsWith(text, "ACK") || StartsWith(text, "999") ||
        StartsWith(text, "NAK")) {
        text = "Refused: " + text;
    }
    return text;
}

// The rest of a streamed reply with what it reads from: its statement (in the stream) goes
// first, then the read snapshot ends, then the connection goes back to the pool.
class LeasedStream : public ReplyStream {
  public:
    LeasedStream(std::unique_ptr<ReplyStream> stream, std::unique_ptr<ReadTransaction> snapshot,
                 std::unique_ptr<ConnectionPool::Lease> lease)
        : lease_(std::move(lease)), snapshot_(std::move(snapshot)), stream_(std::move(stream)) {}
    bool More(std::string& out, std::size_t want) override { return stream_->More(out, want); }

  private:
    std::unique_ptr<ConnectionPool::Lease> lease_;
    std::unique_ptr<ReadTransaction> snapshot_;
    std::unique_ptr<ReplyStream> stream_;
};

}  // namespace

const std::vector<ActionEntry>& ActionTable() { return kActions; }

const ActionEntry* FindAction(std::string_view name) {
    for (const auto& entry : kActions) {
        if (name == entry.name) return &entry;
    }
    return nullptr;
}

bool LevelAllows(const ActionEntry& entry, std::string_view level) {
    const std::string_view allowed = entry.levels;
    if (allowed == kAnyUser) return true;
    return level.size() == 1 && allowed.find(level[0]) != std::string_view::npos;
}

bool IsLong(const ActionEntry& entry) {
    if (entry.stream) return true;
    for (const std::string_view name : kLongWholeActions) {
        if (name == entry.name) return true;
    }
    return false;
}

std::string Printable(std::string_view text) {
    constexpr std::size_t kMax = 40;
    std::string out;
    for (const char c : text.substr(0, kMax)) {
        out += (c >= 0x20 && c <= 0x7e) ? c : '?';
    }
    if (text.size() > kMax) out += "...";
    return out;
}

Dispatcher::Dispatcher(ConnectionPool& pool, HashStrength strength)
    : pool_(pool), strength_(strength), dummyHash_(HashSecret("NO SUCH USER", strength)) {}

std::string Dispatcher::Handle(std::string_view body, std::time_t now, std::string_view address) {
    auto decoded = form::Decode(body);
    if (!decoded) return refusal::kMalformed;
    const RequestFields fields(std::move(*decoded));
    if (const auto twice = fields.Duplicate()) return "Field given twice: " + Printable(*twice);
    return std::move(HandleFields(fields, now, address, Mode::Whole)->text);
}

std::optional<std::string> Dispatcher::HandleQuick(std::string_view body, std::time_t now,
                                                   std::string_view address) {
    auto decoded = form::Decode(body);
    if (!decoded) return std::string(refusal::kMalformed);
    const RequestFields fields(std::move(*decoded));
    if (const auto twice = fields.Duplicate()) return "Field given twice: " + Printable(*twice);
    auto reply = HandleFields(fields, now, address, Mode::Quick);
    if (!reply) return std::nullopt;
    return std::move(reply->text);
}

Dispatcher::Reply Dispatcher::HandleStreamed(std::string_view body, std::time_t now,
                                             std::string_view address, std::size_t firstPiece,
                                             bool deferLong) {
    auto decoded = form::Decode(body);
    if (!decoded) return {refusal::kMalformed, nullptr};
    const RequestFields fields(std::move(*decoded));
    if (const auto twice = fields.Duplicate()) {
        return {"Field given twice: " + Printable(*twice), nullptr};
    }
    return std::move(*HandleFields(fields, now, address, Mode::Streamed, firstPiece, deferLong));
}

bool Dispatcher::PasswordMatches(bool known, const std::string& user, const std::string& storedHash,
                                 std::string_view password) {
    if (!known) {
        VerifySecret(dummyHash_, password);
        return false;
    }
    return verified_.Verify(user, storedHash, password);
}

std::optional<std::string> Dispatcher::CheckPassword(std::string_view body,
                                                     std::string_view address) {
    auto decoded = form::Decode(body);
    if (!decoded) return std::string(refusal::kMalformed);
    const RequestFields fields(std::move(*decoded));
    const auto userSent = fields.Find("userId");
    const auto password = fields.Find("passWord");
    if (!userSent || !password) return std::string(refusal::kBadLogin);
    const std::string userCode = CodeOf(*userSent);
    if (userCode.empty() || userCode.size() > kMaxCredentialLength ||
        password->size() > kMaxCredentialLength)
        return std::string(refusal::kBadLogin);
    bool known = false;
    std::string storedHash;
    try {
        // The connection goes back before the hash: a check holds none while it runs.
        auto db = pool_.Acquire();
        auto findUser = db->Prepare("SELECT password_hash FROM users WHERE code = ?1");
        findUser.Bind(1, userCode);
        known = findUser.Step();
        if (known) storedHash = findUser.Text(0);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kaz-server: password check failed: %s\n", error.what());
        return std::string(refusal::kServerError);
    }
    // Another check of the same password may have verified it while this one waited.
    if (known && verified_.Remembered(userCode, storedHash, *password)) return std::nullopt;
    if (!throttle_.TryBegin(userCode, address, LoginThrottle::Clock::now()))
        return std::string(refusal::kTooManyTries);
    bool matched = false;
    try {
        matched = PasswordMatches(known, userCode, storedHash, *password);
    } catch (const std::exception& error) {
        // Out of memory is no guess: it counts against no one (and clears nothing).
        std::fprintf(stderr, "kaz-server: password check failed: %s\n", error.what());
        return std::string(refusal::kServerError);
    }
    throttle_.Finish(userCode, address, matched, LoginThrottle::Clock::now());
    if (!matched) return std::string(refusal::kBadLogin);
    return std::nullopt;
}

std::optional<Dispatcher::Reply> Dispatcher::HandleFields(const RequestFields& fields,
                                                          std::time_t now, std::string_view address,
                                                          Mode mode, std::size_t firstPiece,
                                                          bool deferLong) {
    const bool quickOnly = mode == Mode::Quick;
    for (const char* name : {"akShun", "deVice", "userId", "passWord"}) {
        if (!fields.Find(name)) return Reply{std::string("Missing field: ") + name, nullptr};
    }
    const std::string_view action = *fields.Find("akShun");
    const std::string_view deviceSent = *fields.Find("deVice");
    const std::string_view userSent = *fields.Find("userId");
    const std::string_view password = *fields.Find("passWord");
    if (quickOnly && !IsQuick(action)) return std::nullopt;

    const std::string device = CodeOf(deviceSent);
    const std::string userCode = CodeOf(userSent);
    std::string actionName;
    try {
        // Held by pointer so that a streamed reply can take them along; the stream, made
        // last, goes first, then the snapshot, then the connection.
        std::unique_ptr<ConnectionPool::Lease> lease(new ConnectionPool::Lease(pool_.Acquire()));
        Database& db = **lease;
        auto snapshot = std::make_unique<ReadTransaction>(db);

        if (device.empty() || device.size() > kMaxCredentialLength) {
            return Reply{refusal::kUnknownDevice, nullptr};
        }
        // The device and the user in one read: on a database server every read is a round
        // trip, and every request makes this one.
        // The statement ends here, before the action runs: one still stepping would keep this
        // snapshot under the action's write transaction.
        bool deviceKnown = false;
        bool known = false;
        std::string storedHash;
        std::string level;
        bool disabled = false;
        {
            auto findUser = db.Prepare(
                "SELECT d.disabled, u.password_hash, u.level, u.disabled FROM (SELECT 1) AS one "
                "LEFT JOIN devices d ON d.code = ?1 LEFT JOIN users u ON u.code = ?2");
            findUser.Bind(1, device).Bind(2, userCode);
            if (findUser.Step()) {
                deviceKnown = !findUser.IsNull(0) && findUser.Int(0) == 0;
                known = !findUser.IsNull(1);
                storedHash = findUser.Text(1);
                level = findUser.Text(2);
                disabled = findUser.Int(3) != 0;
            }
        }
        if (!deviceKnown) return Reply{refusal::kUnknownDevice, nullptr};

        if (userCode.empty() || userCode.size() > kMaxCredentialLength ||
            password.size() > kMaxCredentialLength) {
            return Reply{refusal::kBadLogin, nullptr};
        }
        AuthenticatedUser user;
        {
            // A password that verified before costs nothing and is never held back; any other
            // is checked only while its user ID and address are not guessing too often.
            if (!known || !verified_.Remembered(userCode, storedHash, password)) {
                if (quickOnly) return std::nullopt;
                if (mode == Mode::Streamed) {
                    Reply check;
                    check.needsCheck = true;
                    check.urgentCheck =
                        known && !throttle_.HasFailures(userCode, LoginThrottle::Clock::now());
                    return check;
                }
                if (!throttle_.TryBegin(userCode, address, LoginThrottle::Clock::now()))
                    return Reply{refusal::kTooManyTries, nullptr};
                // Out of memory (a throw) is no guess: it counts against no one.
                const bool matched = PasswordMatches(known, userCode, storedHash, password);
                throttle_.Finish(userCode, address, matched, LoginThrottle::Clock::now());
                if (!matched) return Reply{refusal::kBadLogin, nullptr};
            }
            user.code = userCode;
            user.level = level;
            user.device = device;
            user.address = std::string(address);
        }
        if (disabled) return Reply{refusal::kUserDisabled, nullptr};

        const ActionEntry* entry = FindAction(action);
        if (!entry) return Reply{"Unknown action: " + Printable(action), nullptr};
        actionName = entry->name;
        if (!LevelAllows(*entry, user.level)) {
            return Reply{"Not allowed for your level: " + actionName, nullptr};
        }

        if (deferLong && IsLong(*entry)) {
            Reply deferred;
            deferred.deferred = true;
            deferred.user = user.code;
            return deferred;
        }
        Context ctx{entry->name, db, fields, user, RequestTime::FromTime(now), strength_};
        if (mode != Mode::Streamed || !entry->stream) return Reply{entry->handler(ctx), nullptr};
        std::unique_ptr<ReplyStream> stream = entry->stream(ctx);
        Reply reply;
        if (!stream->More(reply.text, firstPiece)) return reply;
        reply.rest = std::make_unique<LeasedStream>(std::move(stream), std::move(snapshot),
                                                    std::move(lease));
        reply.user = user.code;
        return reply;
    } catch (const Refusal& refused) {
        return Reply{SafeRefusal(refused.what()), nullptr};
    } catch (const std::exception& error) {
        // The message names the action and the failure, never a field value.
        std::fprintf(stderr, "kaz-server: %s failed: %s\n",
                     actionName.empty() ? "request" : actionName.c_str(), error.what());
        return Reply{refusal::kServerError, nullptr};
    }
}

}  // namespace kazserver
