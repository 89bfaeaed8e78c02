// The writers editor and the actions on one ticket (Manager menu; TransactionVoid is System
// only). Replace each stub with its handler; the dispatch table already routes the action here.
// Tickets, bets (won), ticket_payments and the rule in Winnings.h hold what CheckTicket,
// PayTicket, Rekall and TransactionReview need; a blank writer password keeps the stored hash.
#include "Actions.h"

namespace kazserver::writers {}  // namespace kazserver::writers
