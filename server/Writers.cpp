// The writers editor and the actions on one ticket (Manager menu; TransactionVoid is System
// only). Replace each stub with its handler; the dispatch table already routes the action here.
// Tickets, bets (won), ticket_payments and the rule in Winnings.h hold what CheckTicket,
// PayTicket, Rekall and TransactionReview need; a blank writer password keeps the stored hash.
#include "Actions.h"

namespace kazserver::writers {

std::string ListWritersV4(Context& ctx) { return NotImplemented(ctx); }
std::string PutWritersV2(Context& ctx) { return NotImplemented(ctx); }
std::string TransactionReview(Context& ctx) { return NotImplemented(ctx); }

}  // namespace kazserver::writers
