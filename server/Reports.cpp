// Winnings reports, game summary, cashier sales and accountant reports, top-ups and cashier
// times. Replace each stub with its handler; the dispatch table already routes the action here.
#include "Actions.h"

namespace kazserver::reports {

std::string DetailedWinnings3(Context& ctx) { return NotImplemented(ctx); }
std::string SecondChance3(Context& ctx) { return NotImplemented(ctx); }
std::string GameSummary(Context& ctx) { return NotImplemented(ctx); }
std::string CashierSalesReport2(Context& ctx) { return NotImplemented(ctx); }
std::string CashierSalesReport(Context& ctx) { return NotImplemented(ctx); }
std::string TopUpReport2(Context& ctx) { return NotImplemented(ctx); }
std::string ListTimes(Context& ctx) { return NotImplemented(ctx); }

}  // namespace kazserver::reports
