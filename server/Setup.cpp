// Houses, betting limits, winning numbers, users and devices (System menu).
// Replace each stub with its handler; the dispatch table already routes the action here.
// Secrets: a blank "UserPassWord" keeps the stored hash (HashSecret/ctx.hashStrength for a new
// one); list replies put blanks where a password sits. PutWinningNumbers2 should settle bets.won
// with the rule in Winnings.h.
#include "Actions.h"

namespace kazserver::setup {

std::string ListHouses3(Context& ctx) { return NotImplemented(ctx); }
std::string PutHouses3(Context& ctx) { return NotImplemented(ctx); }
std::string ListLimits(Context& ctx) { return NotImplemented(ctx); }
std::string PutLimits(Context& ctx) { return NotImplemented(ctx); }
std::string DeleteLimits(Context& ctx) { return NotImplemented(ctx); }
std::string GetWinningNumbers(Context& ctx) { return NotImplemented(ctx); }
std::string PutWinningNumbers2(Context& ctx) { return NotImplemented(ctx); }
std::string ListUsers2(Context& ctx) { return NotImplemented(ctx); }
std::string PutUsers(Context& ctx) { return NotImplemented(ctx); }
std::string ListDev(Context& ctx) { return NotImplemented(ctx); }
std::string PutDev(Context& ctx) { return NotImplemented(ctx); }

}  // namespace kazserver::setup
