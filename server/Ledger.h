// The one ledger of money movements (account_transactions). Every movement is booked here, and
// only here are the stored balances of accounts and writers changed, in the caller's write
// transaction, so that a balance always equals the sum of its ledger rows (the view
// ledger_effects says how each type moves each balance).
#pragma once

#include <cstdint>
#include <string>

#include "Context.h"
#include "vbUDF.h"

namespace kazserver::ledger {

struct Entry {
    char type = 'P';      // C, D, P, S, T or W
    std::string account;  // empty: no account
    std::string writer;   // empty: no writer
    vbUDF::Money amount;  // exact; an adjustment may be negative
    std::string user;
    std::string description;
    std::string reference;  // the ticket, authorization or deposit it books
};

// Adds the row dated `at` and moves the balances it names; returns the row's id.
std::int64_t Book(Database& db, const RequestTime& at, const Entry& entry);
// Takes a row out again with its effect on the balances (a voided sale).
void Unbook(Database& db, std::int64_t id);

}  // namespace kazserver::ledger
