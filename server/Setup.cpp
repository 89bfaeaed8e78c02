// Houses, betting limits, winning numbers, users and devices (System menu).
// Replace each stub with its handler; the dispatch table already routes the action here.
// Secrets: a blank "UserPassWord" keeps the stored hash (HashSecret/ctx.hashStrength for a new
// one); list replies put blanks where a password sits. PutWinningNumbers2 should settle bets.won
// with the rule in Winnings.h.
#include "Actions.h"

namespace kazserver::setup {

// Houses and limits are in SetupHouses.cpp.
// Winning numbers, users and devices are in SetupPeople.cpp.

}  // namespace kazserver::setup
