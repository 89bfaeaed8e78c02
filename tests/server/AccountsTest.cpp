// Accounts, authorizations, postings, deposits and the one ledger on the reference server.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "AccountsRecords.h"
#include "Database.h"
#include "Passwords.h"
#include "ServerTesting.h"
#include "TestServer.h"
#include "vbUDF.h"

namespace kazserver {
namespace {

using vbUDF::Money;
namespace auth = ::accounts::auth;
namespace account = ::accounts::account;

// How each type moves the balances, written out here on its own so the server's view is
// checked, not repeated: an account holds what the operation owes its holder, a writer the
// cash held for the operation.
int AccountSign(const std::string& type) {
    // A posting adds its amount to the account for types P, C and T and takes it off for S and W.
    // Any other type, D included, returns 0, and ExpectLedgerHolds then leaves the account out of
    // its sums.
    if (type == "P" || type == "C" || type == "T") return 1;
    if (type == "S" || type == "W") return -1;
    return 0;
}
// A writer's balance rises by the amount for S, P and C and falls by it for T, W and D. A type not
// listed returns 0 and is skipped.
int WriterSign(const std::string& type) {
    if (type == "S" || type == "P" || type == "C") return 1;
    if (type == "T" || type == "W" || type == "D") return -1;
    return 0;
}

// Each test gets its own TestServer and reads its database directly, so a test can compare the
// server's replies with the rows behind them.
class Accounts : public ::testing::Test {
  protected:
    // Requests sent as ADMIN. Several actions refuse this level, and the tests check those
    // refusals.
    std::string Admin(const std::string& action, const form::Fields& fields = {}) {
        return server.Request(action, "ADMIN", "ADM123", fields);
    }
    // Requests sent as SYSTEM, the level the deposit, reconciliation and listing actions below are
    // sent at.
    std::string System(const std::string& action, const form::Fields& fields = {}) {
        return server.Request(action, "SYSTEM", "SYS123", fields);
    }
    // The latest sale date among the tickets. The tests use it as the server's business day when
    // they ask for listings by date range.
    std::string Today() {
        Database db(server.DatabasePath());
        auto query = db.Prepare("SELECT MAX(sale_date) FROM tickets");
        query.Step();
        return query.Text(0);
    }
    std::string Text(const std::string& sql, const std::string& parameter = "") {
        Database db(server.DatabasePath());
        auto query = db.Prepare(sql);
        if (!parameter.empty()) query.Bind(1, parameter);
        return query.Step() ? query.Text(0) : std::string("<none>");
    }
    // Reads an integer column as Money ticks, and gives zero Money when no row comes back.
    // COUNT(*) queries are read through this too, with Ticks() giving back the count.
    Money Amount(const std::string& sql, const std::string& parameter = "") {
        Database db(server.DatabasePath());
        auto query = db.Prepare(sql);
        if (!parameter.empty()) query.Bind(1, parameter);
        return query.Step() ? Money::FromTicks(query.Int(0)) : Money();
    }
    Money AccountBalance(const std::string& code) {
        return Amount("SELECT balance FROM accounts WHERE code = ?1", code);
    }
    Money WriterBalance(const std::string& code) {
        return Amount("SELECT balance FROM writers WHERE code = ?1", code);
    }

    // Every balance is the sum of its ledger rows, no ticket is paid beyond its winnings, the
    // ledger books exactly the payments and the sales not voided, and the balance listings add
    // up to the ledger.
    void ExpectLedgerHolds() {
        // Both maps are seeded with every code, so an account or writer with no ledger rows is
        // still checked and must show a zero balance.
        Database db(server.DatabasePath());
        std::map<std::string, Money> accounts;
        std::map<std::string, Money> writers;
        auto codes = db.Prepare("SELECT code FROM accounts");
        while (codes.Step()) accounts[codes.Text(0)] = Money();
        auto writerCodes = db.Prepare("SELECT code FROM writers");
        while (writerCodes.Step()) writers[writerCodes.Text(0)] = Money();
        Money accountTotal;
        Money writerTotal;
        auto rows = db.Prepare(
            "SELECT type, COALESCE(account, ''), COALESCE(writer, ''), amount "
            "FROM account_transactions");
        // Each row is signed here by this file's own tables, not the server's. For example, a W
        // row of 100 ticks takes 100 off its account and also 100 off its writer.
        while (rows.Step()) {
            const Money amount = Money::FromTicks(rows.Int(3));
            const std::string type = rows.Text(0);
            // A row with no account, such as a writer's own sale, adds nothing to any account
            // total.
            if (!rows.Text(1).empty()) {
                const Money change = AccountSign(type) > 0 ? amount : -amount;
                if (AccountSign(type) != 0) accounts[rows.Text(1)] += change;
                if (AccountSign(type) != 0) accountTotal += change;
            }
            if (!rows.Text(2).empty() && WriterSign(type) != 0) {
                const Money change = WriterSign(type) > 0 ? amount : -amount;
                writers[rows.Text(2)] += change;
                writerTotal += change;
            }
        }
        // Each stored balance must equal the sum of its signed ledger rows.
        for (const auto& [code, sum] : accounts) {
            EXPECT_EQ(AccountBalance(code), sum) << "account " << code;
        }
        for (const auto& [code, sum] : writers) {
            EXPECT_EQ(WriterBalance(code), sum) << "writer " << code;
        }
        // A ticket fails the check when its payments add up to more than the winnings of its bets.
        // A ticket with neither has 0 on both sides and passes.
        auto overpaid = db.Prepare(
            "SELECT trans_no FROM tickets t WHERE "
            "(SELECT COALESCE(SUM(amount), 0) FROM ticket_payments p WHERE p.trans_no = "
            "t.trans_no) > (SELECT COALESCE(SUM(won), 0) FROM bets b WHERE b.trans_no = "
            "t.trans_no)");
        // When a row is found, Text(0) in the message names the first offending ticket.
        EXPECT_FALSE(overpaid.Step()) << "ticket paid beyond its winnings: " << overpaid.Text(0);
        // Two rules per ticket. Its payments must equal its T postings. Also, a live ticket must
        // have an S posting and a voided ticket none, so voiding must remove the sale's row.
        auto unbooked = db.Prepare(
            "SELECT trans_no FROM tickets t WHERE "
            "(SELECT COALESCE(SUM(amount), 0) FROM ticket_payments p WHERE p.trans_no = "
            "t.trans_no) <> (SELECT COALESCE(SUM(amount), 0) FROM account_transactions x WHERE "
            "x.type = 'T' AND x.reference = t.trans_no) OR (t.voided = 0) <> EXISTS (SELECT 1 "
            "FROM account_transactions x WHERE x.type = 'S' AND x.reference = t.trans_no)");
        EXPECT_FALSE(unbooked.Step()) << "ticket not booked as sold and paid: " << unbooked.Text(0);

        // The fixed-width listings, 79 and 56 characters per record, must add up to the same
        // totals as the ledger rows.
        Money listedAccounts;
        for (const std::string& line : Records(System("ListAccounts2"), 79))
            listedAccounts += ::accounts::balance::kBalance.Amount(line);
        EXPECT_EQ(listedAccounts, accountTotal);
        Money listedWriters;
        for (const std::string& line : Records(System("ListCredits"), 56))
            listedWriters += ::accounts::credit::kBalance.Amount(line);
        EXPECT_EQ(listedWriters, writerTotal);
    }

    TestServer server;
};

TEST_F(Accounts, DemoLedgerHoldsAndSurvivesRandomPostingsVoidsAndPayments) {
    ExpectLedgerHolds();
    // Sales carrying no account must be on the ledger; otherwise the writer side of the check
    // would be tested without them.
    ASSERT_GT(Amount("SELECT COUNT(*) FROM account_transactions WHERE type = 'S' AND account IS "
                     "NULL")
                  .Ticks(),
              0)
        << "writers' sales are on the ledger too";

    // A fixed seed makes the 80 steps the same on every run, so a failure can be repeated.
    std::mt19937 random(20261216);
    const auto pick = [&](const std::vector<std::string>& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
    };
    // Joins two columns with '|', so the second value, such as the amount left to pay, travels
    // with the first. Queries with '' as the second column leave a trailing '|'.
    const auto column = [&](const std::string& sql) {
        Database db(server.DatabasePath());
        auto query = db.Prepare(sql);
        std::vector<std::string> out;
        while (query.Step()) out.push_back(query.Text(0) + "|" + query.Text(1));
        return out;
    };
    const std::vector<std::string> accounts = column("SELECT code, '' FROM accounts");
    const std::vector<std::string> writers = column("SELECT code, '' FROM writers");
    int refused = 0;
    // Each step is one of four operations: an account payment, a writer deposit, a ticket payment
    // or a void.
    for (int step = 0; step < 80; ++step) {
        const int what = std::uniform_int_distribution<int>(0, 3)(random);
        // One amount in four is negative, and a leading space stands where the sign would be. The
        // fraction is not zero-padded, so a fraction of 5 reads as ".5", which is fifty cents.
        const std::string amount =
            (std::uniform_int_distribution<int>(0, 3)(random) == 0 ? "-" : " ") +
            std::to_string(std::uniform_int_distribution<int>(1, 5000)(random)) + "." +
            std::to_string(std::uniform_int_distribution<int>(0, 99)(random));
        if (what == 0) {
            // Cutting to eight characters drops the '|' from an eight-character code. A shorter
            // code keeps it, and loses it at the find() below.
            const std::string code = pick(accounts).substr(0, 8);
            EXPECT_EQ(Admin("AccountPayment", {{"Amount", amount},
                                               {"TrxUser", code.substr(0, code.find('|'))},
                                               {"Description", "Random"}}),
                      "ACK");
        } else if (what == 1) {
            const std::string code = pick(writers);
            EXPECT_EQ(System("WriterDeposit", {{"Amount", amount},
                                               {"TrxUser", code.substr(0, code.find('|'))},
                                               {"Description", "Random"}}),
                      "ACK");
        } else if (what == 2) {
            // Live tickets with winnings, each as "writer transno|left", where left is the
            // winnings less what has been paid, in ticks.
            const std::vector<std::string> payable = column(
                "SELECT t.writer || ' ' || t.trans_no, (SELECT SUM(won) FROM bets b WHERE "
                "b.trans_no = t.trans_no) - (SELECT COALESCE(SUM(amount), 0) FROM "
                "ticket_payments p WHERE p.trans_no = t.trans_no) FROM tickets t WHERE "
                "t.voided = 0 AND (SELECT SUM(won) FROM bets b WHERE b.trans_no = t.trans_no) > "
                "0");
            const std::string chosen = pick(payable);
            const std::string writer = chosen.substr(0, chosen.find(' '));
            // The ticket number lies between the space and the '|'.
            const std::string number =
                chosen.substr(chosen.find(' ') + 1, chosen.find('|') - chosen.find(' ') - 1);
            const Money left = Money::FromTicks(std::stoll(chosen.substr(chosen.find('|') + 1)));
            // Sometimes more than is left: refused, and nothing moves.
            const Money asked = Money::FromTicks(left.Ticks() / 2 + 10000);
            const std::string reply = server.Request(
                "PayTicket", "MANAGER", "MGR123",
                {{"Writer", writer}, {"TransNo", number}, {"Amount", asked.DecimalText()}});
            // An ACK must come back exactly when the amount fits, so an over-payment is refused
            // and a fitting one is never refused.
            EXPECT_EQ(reply == "ACK", asked <= left) << reply;
            refused += reply == "ACK" ? 0 : 1;
        } else {
            const std::vector<std::string> sold =
                column("SELECT writer || ' ' || trans_no, '' FROM tickets WHERE voided = 0");
            const std::string chosen = pick(sold);
            const std::string reply = System(
                "TransactionVoid",
                {{"TransNo",
                  chosen.substr(chosen.find(' ') + 1, chosen.find('|') - chosen.find(' ') - 1)},
                 {"Writer", chosen.substr(0, chosen.find(' '))}});
            // A ticket that already has payments may not be voided. Both replies are valid here,
            // and the final ledger check shows that a refused void left the ledger as it was.
            EXPECT_TRUE(reply == "ACK" || reply == "Ticket has payments") << reply;
        }
    }
    ExpectLedgerHolds();
    // The random payments and deposits must each have left audit rows.
    EXPECT_EQ(Amount("SELECT COUNT(*) FROM audit_log WHERE action IN ('AccountPayment', "
                     "'WriterDeposit')")
                      .Ticks() > 0,
              true);
}

TEST_F(Accounts, PaymentsAndDepositsMoveTheBalancesByExactlyTheirAmount) {
    const Money account = AccountBalance("ACC00002");
    ASSERT_EQ(Admin("AccountPayment",
                    {{"Amount", " 12345.67"}, {"TrxUser", "ACC00002"}, {"Description", "Pay"}}),
              "ACK");
    // The test expects 12,345.67 to be 123,456,700 ticks, that is 10,000 ticks to the unit.
    EXPECT_EQ(AccountBalance("ACC00002"), account + Money::FromTicks(123'456'700));
    // The code is sent in lower case and must still reach ACC00002. Minus 25 is 250,000 ticks, and
    // 123,456,700 − 250,000 = 123,206,700.
    ASSERT_EQ(Admin("AccountPayment",
                    {{"Amount", "-25"}, {"TrxUser", "acc00002"}, {"Description", "Fix"}}),
              "ACK");
    EXPECT_EQ(AccountBalance("ACC00002"), account + Money::FromTicks(123'206'700));

    // A deposit posts negative: the writer's balance goes down by it, and the ledger's row
    // carries the money handed in.
    const Money writer = WriterBalance("1003");
    ASSERT_EQ(System("WriterDeposit",
                     {{"Amount", "-250.5"}, {"TrxUser", "1003"}, {"Description", "Deposit"}}),
              "ACK");
    // Minus 250.5 is 2,505,000 ticks off the writer's balance.
    EXPECT_EQ(WriterBalance("1003"), writer - Money::FromTicks(2'505'000));
    // The ledger row reads as type D, the positive amount 2505000, then the writer code.
    EXPECT_EQ(Text("SELECT type || amount || ' ' || writer FROM account_transactions ORDER BY "
                   "id DESC LIMIT 1"),
              "D2505000 1003");
    ASSERT_EQ(
        System("WriterDeposit", {{"Amount", " 10"}, {"TrxUser", "1003"}, {"Description", "Short"}}),
        "ACK");
    // The positive deposit of 10, which is 100,000 ticks, raises the balance back: 2,505,000 −
    // 100,000 = 2,405,000 below the start.
    EXPECT_EQ(WriterBalance("1003"), writer - Money::FromTicks(2'405'000));

    struct Refused {
        std::string action;
        form::Fields fields;
        std::string reply;
    };
    // Each refusal names the field or value at fault. Range, cents, account and length are checked
    // on AccountPayment, and an empty writer code on WriterDeposit.
    const std::vector<Refused> refused = {
        {"AccountPayment",
         {{"Amount", " 0"}, {"TrxUser", "ACC00001"}, {"Description", "x"}},
         "Amount must not be zero"},
        {"AccountPayment",
         {{"Amount", "ten"}, {"TrxUser", "ACC00001"}, {"Description", "x"}},
         "Invalid amount: Amount"},
        {"AccountPayment",
         {{"Amount", " 10000000"}, {"TrxUser", "ACC00001"}, {"Description", "x"}},
         "Amount out of range: Amount (-9,999,999.00 to 9,999,999.00)"},
        {"AccountPayment",
         {{"Amount", " 1.005"}, {"TrxUser", "ACC00001"}, {"Description", "x"}},
         "Amount must be in whole cents: Amount"},
        {"AccountPayment",
         {{"Amount", " 5"}, {"TrxUser", "NOSUCH"}, {"Description", "x"}},
         "Unknown account: NOSUCH"},
        {"AccountPayment",
         {{"Amount", " 5"}, {"TrxUser", "ACC00001"}, {"Description", std::string(31, 'x')}},
         "Field too long: Description"},
        {"WriterDeposit",
         {{"Amount", "-5"}, {"TrxUser", ""}, {"Description", "x"}},
         "Unknown writer: "},
    };
    for (const Refused& r : refused) {
        EXPECT_EQ(server.Request(r.action, "SYSTEM", "SYS123", r.fields), r.reply) << r.action;
    }
    // ADMIN may make account payments but not writer deposits.
    EXPECT_EQ(Admin("WriterDeposit", {{"Amount", "-5"}, {"TrxUser", "1001"}, {"Description", "x"}}),
              "Not allowed for your level: WriterDeposit");
    ExpectLedgerHolds();
}

TEST_F(Accounts, AuthorizationsAreCheckedNumberedListedAndCancelledOnce) {
    // The demo holds open, processed and cancelled ones.
    for (const char* status : {"0", "1", "9"}) {
        // Text returns the count as a string, so "0" means no authorization has that status.
        EXPECT_NE(Text("SELECT COUNT(*) FROM authorizations WHERE status = ?1", status), "0")
            << status;
    }
    // Creating checks the account, the writer, the amount and the account's limits (demo
    // add-on limit 1000, withdraw limit 500; ACC00008 is disabled, writer 1012 too).
    struct Case {
        const char* action;
        std::string writer;
        std::string amount;
        std::string account;
        std::string reply;  // empty: created
    };
    // The writer and account fields carry extra text after the code, and only the code decides the
    // result. The expected replies also fix which check wins when an amount breaks more than one
    // rule.
    const std::vector<Case> cases = {
        {"PAuth", "1001 Mar", " 1000", "ACC00001", ""},
        {"CAuth", "1001    ", " 25.5", "ACC00001Wilner Desir", ""},
        {"PAuth", "1001", " 1001", "ACC00001",
         "Amount above the account's add-on limit (1,000.00)"},
        {"PAuth", "1001", " 1000.01", "ACC00001",
         "Amount too large for an authorization (at most 999999 or 9999.99)"},
        {"PAuth", "1001", " 1.001", "ACC00001", "Amount must be in whole cents: Amount"},
        {"CAuth", "1001", " 501", "ACC00001", "Amount above the account's withdraw limit (500.00)"},
        {"PAuth", "1001", " 0", "ACC00001", "Amount must be above zero"},
        {"PAuth", "1001", "-5", "ACC00001", "Amount must be above zero"},
        {"PAuth", "1001", " 5", "NOSUCH", "Unknown account: NOSUCH"},
        {"PAuth", "1001", " 5", "ACC00008", "Account disabled: ACC00008"},
        {"PAuth", "9999", " 5", "ACC00001", "Unknown writer: 9999"},
        {"PAuth", "1012", " 5", "ACC00001", "Writer disabled: 1012"},
    };
    std::set<std::string> numbers;
    for (const Case& c : cases) {
        const std::string reply =
            Admin(c.action, {{"Writer", c.writer}, {"Amount", c.amount}, {"Account", c.account}});
        if (c.reply.empty()) {
            // A created authorization is answered with "ACK" and a four-character approval number.
            ASSERT_EQ(reply.size(), 7u) << reply << " " << c.amount << " " << c.account;
            EXPECT_EQ(reply.substr(0, 3), "ACK");
            // The number must not repeat any earlier one from this loop.
            EXPECT_TRUE(numbers.insert(reply.substr(3)).second);
        } else {
            EXPECT_EQ(reply, c.reply) << c.action << c.amount << c.account;
        }
    }
    // Approval numbers are unique among the open ones.
    EXPECT_EQ(Text("SELECT COUNT(*) - COUNT(DISTINCT approval_code) FROM authorizations WHERE "
                   "status = '0'"),
              "0");

    const std::string today = Today();
    // The listing holds the day's authorizations, and exactly two of the numbers in the set were
    // created here.
    const std::vector<std::string> listed = Records(
        Admin("ListAuth", {{"StartDate", today}, {"EndDate", today}}), auth::Record().Length());
    std::string created;
    for (const std::string& line : listed) {
        // Exactly two cases create an authorization, so the set's first and last members are those
        // two numbers.
        if (auth::kCode.Of(line) == *numbers.begin() || auth::kCode.Of(line) == *numbers.rbegin()) {
            EXPECT_EQ(auth::kUser.Trimmed(line), "ADMIN");
            EXPECT_EQ(auth::kAccount.Trimmed(line), "ACC00001");
            EXPECT_EQ(auth::kStatus.Of(line), "0");
            // The CAuth one lists as type W, with its amount six characters wide. Its row id is
            // kept for the steps below.
            if (auth::kType.Of(line) == "W") {
                EXPECT_EQ(auth::kAmount.Of(line), "  25.5");
                created = auth::kRowId.Trimmed(line);
            }
        }
    }
    ASSERT_FALSE(created.empty());
    const std::string info = Admin("AuthInfo", {{"RowID", created}});
    // "ACK" followed by two 40-character fields: the writer and the account, each given with its
    // holder's name.
    ASSERT_EQ(info.size(), 83u);
    EXPECT_EQ(info.substr(3, 40), vbUDF::PadRight("1001 Marie Celestin", 40));
    EXPECT_EQ(info.substr(43, 40), vbUDF::PadRight("ACC00001 Wilner Desir", 40));

    const Money balance = AccountBalance("ACC00001");
    // A second cancel must be refused, and the row keeps status 9 and the canceller's user name.
    EXPECT_EQ(Admin("KillAuth", {{"RowID", created}}), "ACK");
    EXPECT_EQ(Admin("KillAuth", {{"RowID", created}}), "Authorization already cancelled");
    EXPECT_EQ(Text("SELECT status || closed_by FROM authorizations WHERE id = ?1", created),
              "9ADMIN");
    // A processed authorization may not be cancelled, and its status stays 1.
    const std::string processed = Text("SELECT id FROM authorizations WHERE status = '1'");
    EXPECT_EQ(Admin("KillAuth", {{"RowID", processed}}),
              "Authorization already processed: it cannot be cancelled");
    EXPECT_EQ(Text("SELECT status FROM authorizations WHERE id = ?1", processed), "1");
    EXPECT_EQ(Admin("KillAuth", {{"RowID", "99999999"}}), "Unknown authorization");
    // A row id that is not a number is refused as an unknown record, and the text is echoed back.
    EXPECT_EQ(Admin("AuthInfo", {{"RowID", "12; DROP"}}), "Unknown record: 12; DROP");
    // Authorizations move no money until processed.
    EXPECT_EQ(AccountBalance("ACC00001"), balance);
}

// A posting whose amount a listing that shows it cannot hold exactly is refused, naming the
// field: the reconciliation list and the ledger's list have eight characters, the account's
// history eight in the display form. What is taken is listed and stored to the cent.
TEST_F(Accounts, PostingsAreRefusedWhereTheirListingsCannotShowThemExactly) {
    // Snapshots taken before the refusals. Afterwards every one must be unchanged, down to the row
    // counts.
    const Money account = AccountBalance("ACC00002");
    const Money writer = WriterBalance("1003");
    const std::string deposits = Text("SELECT COUNT(*) FROM writer_deposits");
    const std::string ledger = Text("SELECT COUNT(*) FROM account_transactions");
    const struct {
        const char* action;
        const char* amount;
        const char* code;
    } refused[] = {
        {"WriterDeposit", "-123456.78", "1003"},  // ListRec would show 123456.8, the row 123457
        {"WriterDeposit", " 12345.67", "1003"},   // handed in -12345.67: nine characters
        {"AccountPayment", " 123456.78", "ACC00002"},
        {"AccountPayment", "-12345.67", "ACC00002"},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(
            System(r.action, {{"Amount", r.amount}, {"TrxUser", r.code}, {"Description", "x"}}),
            "Amount too large to list exactly: Amount")
            << r.action << r.amount;
    }
    EXPECT_EQ(AccountBalance("ACC00002"), account);
    EXPECT_EQ(WriterBalance("1003"), writer);
    EXPECT_EQ(Text("SELECT COUNT(*) FROM writer_deposits"), deposits);
    EXPECT_EQ(Text("SELECT COUNT(*) FROM account_transactions"), ledger);

    // The widest figures that fit, and a whole one listed without its cents, go through.
    ASSERT_EQ(System("WriterDeposit",
                     {{"Amount", "-99999.99"}, {"TrxUser", "1003"}, {"Description", "Big"}}),
              "ACK");
    ASSERT_EQ(System("AccountPayment",
                     {{"Amount", " 1000000"}, {"TrxUser", "ACC00002"}, {"Description", "Big"}}),
              "ACK");
    // 99,999.99 is 999,999,900 ticks.
    EXPECT_EQ(WriterBalance("1003"), writer - Money::FromTicks(999'999'900));
    EXPECT_EQ(AccountBalance("ACC00002"), account + Money::FromWhole(1'000'000));
    const std::string id = Text("SELECT MAX(id) FROM writer_deposits");
    EXPECT_EQ(Amount("SELECT amount FROM writer_deposits WHERE id = ?1", id),
              Money::FromTicks(999'999'900));
    // The first eight characters of the stored timestamp give the day to ask ListRec and ListTrans
    // for.
    const std::string day = Text(
        "SELECT substr(deposited_at, 1, 8) FROM writer_deposits "
        "WHERE id = ?1",
        id);
    namespace deposit = ::accounts::deposit;
    std::string listed;
    // ListRec records are 64 characters wide, and the deposit is found among them by its row id.
    for (const std::string& line :
         Records(System("ListRec", {{"StartDate", day}, {"EndDate", day}}), 64)) {
        if (deposit::kRowId.Trimmed(line) == id) listed = std::string(deposit::kAmount.Of(line));
    }
    EXPECT_EQ(listed, "99999.99");
    namespace trans = ::accounts::trans;
    // SYSTEM's two postings of that day, in the order they were made. The whole amount is listed
    // without cents.
    std::vector<std::string> amounts;
    for (const std::string& row :
         Records(System("ListTrans", {{"StartDate", day}, {"EndDate", day}}),
                 trans::Record().Length())) {
        if (trans::kUser.Trimmed(row) == "SYSTEM") amounts.emplace_back(trans::kAmount.Of(row));
    }
    EXPECT_EQ(amounts, (std::vector<std::string>{"99999.99", " 1000000"}));
    namespace history = ::accounts::history;
    // Only the payment touches ACC00002, so it is the one history entry described "Big".
    const auto entries =
        Records(Admin("AccountHistory", {{"Account", "ACC00002"}}), history::Record().Length());
    std::vector<std::string> changes;
    for (const std::string& entry : entries) {
        if (history::kThird.Trimmed(entry) == "Big")
            changes.emplace_back(history::kSecond.Of(entry));
    }
    EXPECT_EQ(changes, std::vector<std::string>{" 1000000"});
    ExpectLedgerHolds();
}

TEST_F(Accounts, ADepositIsReconciledOnceAndKeepsItsFirstStamp) {
    const std::string today = Today();
    // The earliest day with a deposit not yet reconciled, so the listing below is sure to include
    // an open one.
    const std::string first = Text(
        "SELECT MIN(substr(deposited_at, 1, 8)) FROM writer_deposits WHERE reconciled_at = ''");
    const std::vector<std::string> listed =
        Records(System("ListRec", {{"StartDate", first}, {"EndDate", today}}), 64);
    ASSERT_FALSE(listed.empty());
    namespace deposit = ::accounts::deposit;
    std::string open;
    // The last open deposit in the listing is the one reconciled.
    for (const std::string& line : listed) {
        if (vbUDF::Trim(deposit::kReconciled.Of(line)).empty())
            open = deposit::kRowId.Trimmed(line);
    }
    ASSERT_FALSE(open.empty());
    EXPECT_EQ(System("RecIT", {{"RowID", open}}), "ACK");
    // The stamp is a 14-character timestamp followed by the user, so characters from 14 on must be
    // SYSTEM.
    const std::string stamp =
        Text("SELECT reconciled_at || reconciled_by FROM writer_deposits WHERE id = ?1", open);
    EXPECT_EQ(stamp.substr(14), "SYSTEM");
    // A second reconciliation is refused, quoting the first stamp in display form, and the stored
    // stamp stays as it was.
    EXPECT_EQ(System("RecIT", {{"RowID", open}}),
              "Deposit already reconciled " +
                  vbUDF::Trim(vbUDF::FormatTimestamp(stamp.substr(0, 14))) + " by SYSTEM");
    EXPECT_EQ(
        Text("SELECT reconciled_at || reconciled_by FROM writer_deposits WHERE id = ?1", open),
        stamp);
    EXPECT_EQ(System("RecIT", {{"RowID", "77777777"}}), "Unknown deposit");
    // ADMIN is refused the action even for a deposit that exists.
    EXPECT_EQ(Admin("RecIT", {{"RowID", open}}), "Not allowed for your level: RecIT");
}

TEST_F(Accounts, SavedAccountsKeepTheirSecretsWhenLeftBlankAndRefuseBadValues) {
    // Sends a full PutAccounts3 form. Only the code, password, PIN and add-on limit vary between
    // calls.
    const auto put = [&](const std::string& code, const std::string& password,
                         const std::string& pin, const std::string& addOn) {
        return Admin("PutAccounts3", {{"Code", code},
                                      {"Name", "Holder " + code},
                                      {"UserPassWord", password},
                                      {"Disable", "0"},
                                      {"CardNo", "C1234567"},
                                      {"PIN", pin},
                                      {"PLimit", addOn},
                                      {"CLimit", "250"}});
    };
    EXPECT_EQ(put("NEW1", "", "1234", "10"), "A new account needs a password");
    // A PIN of spaces counts as missing.
    EXPECT_EQ(put("NEW1", "pw", "    ", "10"), "A new account needs a PIN");
    // An add-on limit with one decimal place is accepted.
    ASSERT_EQ(put("NEW1", "pw", "1234", "2500000.5"), "ACK");
    const std::string password = Text("SELECT password_hash FROM accounts WHERE code = 'NEW1'");
    const std::string pin = Text("SELECT pin_hash FROM accounts WHERE code = 'NEW1'");
    // The hash stored from "pw" verifies against "PW".
    EXPECT_TRUE(VerifySecret(password, "PW"));
    EXPECT_TRUE(VerifySecret(pin, "1234"));
    // A blank password and a blank PIN on an existing account leave both stored hashes as they
    // were.
    ASSERT_EQ(put("NEW1", "", "    ", "9999999.99"), "ACK");
    EXPECT_EQ(Text("SELECT password_hash FROM accounts WHERE code = 'NEW1'"), password);
    EXPECT_EQ(Text("SELECT pin_hash FROM accounts WHERE code = 'NEW1'"), pin);

    // Listed with blanks for the secrets and the exact limit, above 999,999.99 too.
    for (const std::string& line : Records(Admin("ListAccounts3"), 99)) {
        if (account::kCode.Trimmed(line) != "NEW1") continue;
        EXPECT_EQ(account::kPassword.Of(line), "        ");
        EXPECT_EQ(account::kPin.Of(line), "    ");
        EXPECT_EQ(account::kAddOn.Of(line), "9999999.99");
        // 9,999,999.99 is 99,999,999,900 ticks.
        EXPECT_EQ(account::kAddOn.Amount(line), Money::FromTicks(99'999'999'900));
        EXPECT_EQ(account::kCard.Of(line), "C1234567");
    }

    struct Bad {
        form::Fields fields;
        std::string reply;
    };
    // A form that passes every check. with() swaps in one field at a time, so each case fails on
    // that field alone.
    const form::Fields good = {{"Code", "NEW2"}, {"Name", "N"},  {"UserPassWord", "P"},
                               {"Disable", "0"}, {"CardNo", ""}, {"PIN", "1234"},
                               {"PLimit", "0"},  {"CLimit", "0"}};
    const auto with = [&](const std::string& name, const std::string& value) {
        form::Fields fields = good;
        for (auto& [field, text] : fields) {
            if (field == name) text = value;
        }
        return fields;
    };
    const std::vector<Bad> bad = {
        {with("Code", ""), "Account code must be 1 to 8 letters or digits"},
        {with("Code", "TOOLONG99"), "Account code must be 1 to 8 letters or digits"},
        {with("Code", "A'B"), "Account code must be 1 to 8 letters or digits"},
        {with("Name", std::string(41, 'n')), "Field too long: Name"},
        {with("UserPassWord", "123456789"), "Field too long: UserPassWord"},
        {with("Disable", "2"), "Invalid value: Disable"},
        {with("CardNo", "123456789"), "Field too long: CardNo"},
        {with("PIN", "12a4"), "PIN must be four digits"},
        {with("PLimit", "-1"), "Amount out of range: PLimit (0.00 to 9,999,999.99)"},
        {with("CLimit", "10000000"), "Amount out of range: CLimit (0.00 to 9,999,999.99)"},
        {with("CLimit", "1.005"), "Amount must be in whole cents: CLimit"},
        {with("PLimit", "lots"), "Invalid amount: PLimit"},
    };
    for (const Bad& b : bad) EXPECT_EQ(Admin("PutAccounts3", b.fields), b.reply);
    // None of the refused forms created the account.
    EXPECT_EQ(Text("SELECT COUNT(*) FROM accounts WHERE code = 'NEW2'"), "0");
}

TEST_F(Accounts, HistoryAndTransactionsAreReadFromTheLedger) {
    ASSERT_EQ(Admin("AccountPayment",
                    {{"Amount", "-12.5"}, {"TrxUser", "ACC00003"}, {"Description", "Fee"}}),
              "ACK");
    const std::string today = Today();
    namespace history = ::accounts::history;
    const std::vector<std::string> entries =
        Records(Admin("AccountHistory", {{"Account", "ACC00003"}}), 70);
    ASSERT_FALSE(entries.empty());
    const std::string& last = entries.back();
    // A P posting shows as "Add On", with its amount eight wide and always with two decimals.
    EXPECT_EQ(history::kFirst.Trimmed(last), "Add On");
    EXPECT_EQ(history::kSecond.Of(last), "  -12.50");
    EXPECT_EQ(history::kThird.Trimmed(last), "Fee");
    // The history's amounts must add up to the stored balance.
    Money sum;
    for (const std::string& entry : entries) sum += history::kSecond.Amount(entry);
    EXPECT_EQ(sum, AccountBalance("ACC00003"));
    // Trailing spaces are trimmed from the code named in the refusal.
    EXPECT_EQ(Admin("AccountHistory", {{"Account", "NOSUCH  "}}), "Unknown account: NOSUCH");

    namespace trans = ::accounts::trans;
    // MANAGER may list the day's ledger, at 43 characters a record, with one record per row of
    // that day.
    const std::vector<std::string> rows =
        Records(server.Request("ListTrans", "MANAGER", "MGR123",
                               {{"StartDate", today}, {"EndDate", today}}),
                43);
    EXPECT_EQ(
        static_cast<std::int64_t>(rows.size()),
        Amount("SELECT COUNT(*) FROM account_transactions WHERE trans_date = ?1", today).Ticks());
    std::string fee;
    for (const std::string& row : rows) {
        if (trans::kAccount.Trimmed(row) == "ACC00003" && trans::kUser.Trimmed(row) == "ADMIN")
            fee = row;
    }
    ASSERT_FALSE(fee.empty());
    EXPECT_EQ(trans::kType.Of(fee), "P");
    // ListTrans drops the trailing zero that the history shows, and lists a blank writer for an
    // account posting.
    EXPECT_EQ(trans::kAmount.Of(fee), "   -12.5");
    EXPECT_EQ(trans::kWriter.Of(fee), "    ");
    // ADMIN is refused ListTrans.
    EXPECT_EQ(Admin("ListTrans", {{"StartDate", today}, {"EndDate", today}}),
              "Not allowed for your level: ListTrans");
}

}  // namespace
}  // namespace kazserver
