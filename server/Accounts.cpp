// Player accounts, authorizations, payments, writer deposits and their reconciliation, the
// account transaction report and the balance listings (read from the stored balances, which
// every payment and void keeps up to date). Replace each stub with its handler.
// Account passwords and PINs are stored hashed; list replies carry blanks in their positions and a
// blank one in a save keeps the stored hash.
#include "AccountsRecords.h"
#include "Actions.h"
#include "Layout.h"

namespace kazserver::accounts {

std::string ListAccounts3(Context& ctx) { return NotImplemented(ctx); }
std::string PutAccounts3(Context& ctx) { return NotImplemented(ctx); }
std::string AccountHistory(Context& ctx) { return NotImplemented(ctx); }
std::string ListWritersV3(Context& ctx) { return NotImplemented(ctx); }
std::string PAuth(Context& ctx) { return NotImplemented(ctx); }
std::string CAuth(Context& ctx) { return NotImplemented(ctx); }
std::string ListAuth(Context& ctx) { return NotImplemented(ctx); }
std::string AuthInfo(Context& ctx) { return NotImplemented(ctx); }
std::string KillAuth(Context& ctx) { return NotImplemented(ctx); }
std::string ListAccounts(Context& ctx) { return NotImplemented(ctx); }
std::string AccountPayment(Context& ctx) { return NotImplemented(ctx); }
std::string WriterDeposit(Context& ctx) { return NotImplemented(ctx); }
std::string ListRec(Context& ctx) { return NotImplemented(ctx); }
std::string RecIT(Context& ctx) { return NotImplemented(ctx); }
std::string ListTrans(Context& ctx) { return NotImplemented(ctx); }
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
