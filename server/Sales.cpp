// Sales activity and watch list, commissions, bet listing, the system record, cash back and
// casino statistics. Replace each stub with its handler; the dispatch table routes the action here.
#include "Actions.h"

namespace kazserver::sales {

std::string ListWritersV2(Context& ctx) { return NotImplemented(ctx); }
std::string SalesActivityUsers(Context& ctx) { return NotImplemented(ctx); }
std::string SalesActivityTotal(Context& ctx) { return NotImplemented(ctx); }
std::string WatchList(Context& ctx) { return NotImplemented(ctx); }
std::string ForwardBalances2(Context& ctx) { return NotImplemented(ctx); }
std::string dCommissions(Context& ctx) { return NotImplemented(ctx); }
std::string ListBets(Context& ctx) { return NotImplemented(ctx); }
std::string GetSys(Context& ctx) { return NotImplemented(ctx); }
std::string PutSys(Context& ctx) { return NotImplemented(ctx); }
std::string CashBack(Context& ctx) { return NotImplemented(ctx); }
std::string GameStats(Context& ctx) { return NotImplemented(ctx); }

}  // namespace kazserver::sales
