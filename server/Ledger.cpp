/*
 * Adds and removes rows of the ledger table and moves the stored account and writer balances by
 * each row's effect, as the view ledger_effects gives it. Both public calls first insist on an
 * open write transaction, so that a row and its balance change commit or fail together.
 */
#include "Ledger.h"

namespace kazserver::ledger {

namespace {

void RequireTransaction(Database& db) {
    // A booking outside a write transaction could leave a row without its balance change.
    if (!db.InTransaction()) throw DatabaseError("ledger booking outside a write transaction");
}

// Adds sign times the row's effects to the balances it names.
void MoveBalances(Database& db, std::int64_t id, int sign) {
    // A row with no account stores NULL there, so code = NULL matches no account and only writers
    // move; a row with no writer likewise leaves writers alone.
    db.Prepare(
          "UPDATE accounts SET balance = balance + ?2 * "
          "(SELECT account_change FROM ledger_effects WHERE id = ?1) "
          "WHERE code = (SELECT account FROM account_transactions WHERE id = ?1)")
        .Bind(1, id)
        .Bind(2, sign)
        .Run();
    db.Prepare(
          "UPDATE writers SET balance = balance + ?2 * "
          "(SELECT writer_change FROM ledger_effects WHERE id = ?1) "
          "WHERE code = (SELECT writer FROM account_transactions WHERE id = ?1)")
        .Bind(1, id)
        .Bind(2, sign)
        .Run();
}

}  // namespace

std::int64_t Book(Database& db, const RequestTime& at, const Entry& entry) {
    RequireTransaction(db);
    auto insert = db.Prepare(
        "INSERT INTO account_transactions (trans_date, trans_time, type, account, writer, amount, "
        "\"user\", description, reference) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) "
        "RETURNING id");
    insert.Bind(1, at.Ymd()).Bind(2, at.Hms()).Bind(3, std::string(1, entry.type));
    if (entry.account.empty()) {
        insert.BindNull(4);
    } else {
        insert.Bind(4, entry.account);
    }
    if (entry.writer.empty()) {
        insert.BindNull(5);
    } else {
        insert.Bind(5, entry.writer);
    }
    insert.Bind(6, entry.amount.Ticks())
        .Bind(7, entry.user)
        .Bind(8, entry.description)
        .Bind(9, entry.reference);
    const std::int64_t id = InsertedId(insert);
    // Runs after the insert, because both updates find the row's effects and codes by its id.
    MoveBalances(db, id, 1);
    return id;
}

void Unbook(Database& db, std::int64_t id) {
    RequireTransaction(db);
    // Balances move back before the delete: once the row is gone the subqueries find nothing and
    // no balance would change.
    MoveBalances(db, id, -1);
    db.Prepare("DELETE FROM account_transactions WHERE id = ?1").Bind(1, id).Run();
}

}  // namespace kazserver::ledger
