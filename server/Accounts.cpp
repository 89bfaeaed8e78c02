// Player accounts, authorizations, payments, writer deposits and their reconciliation, the
// account transaction report and the balance listings. Replace each stub with its handler.
// Account passwords and PINs are stored hashed; list replies carry blanks in their positions and a
// blank one in a save keeps the stored hash.
#include "Actions.h"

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
std::string ListAccounts2(Context& ctx) { return NotImplemented(ctx); }
std::string ListCredits(Context& ctx) { return NotImplemented(ctx); }

}  // namespace kazserver::accounts
