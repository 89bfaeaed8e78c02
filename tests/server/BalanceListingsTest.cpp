// The balance listings: every account and every writer with the balance the server keeps.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "AccountsRecords.h"
#include "Database.h"
#include "ServerTesting.h"
#include "TestServer.h"
#include "vbUDF.h"

namespace kazserver {
namespace {

using vbUDF::Money;

struct Stored {
    std::string name;
    Money balance;
    std::string card;
};

class BalanceListings : public ::testing::Test {
  protected:
    // Keys each row by its first column, so the map walks rows in code order for the tests to step
    // through beside the listing; a repeated code keeps only its last row.
    std::map<std::string, Stored> StoredRows(const std::string& sql) {
        Database db(server.DatabasePath());
        auto query = db.Prepare(sql);
        std::map<std::string, Stored> rows;
        while (query.Step()) {
            // Columns are read by position: code, name, balance in ticks, card.
            rows[query.Text(0)] = {query.Text(1), Money::FromTicks(query.Int(2)), query.Text(3)};
        }
        return rows;
    }
    // The table name is spliced into the statement and the values are bound; a code that matches
    // no row changes nothing.
    void SetBalance(const std::string& table, const std::string& code, Money balance) {
        Database db(server.DatabasePath());
        db.Prepare("UPDATE " + table + " SET balance = ?1 WHERE code = ?2")
            .Bind(1, balance.Ticks())
            .Bind(2, code)
            .Run();
    }

    // gtest builds a new fixture for each test, so each test gets its own server and database.
    TestServer server;
};

TEST_F(BalanceListings, AccountsAreListedWithTheirStoredBalanceAndCard) {
    namespace record = ::accounts::balance;
    const auto stored =
        StoredRows("SELECT code, name, balance, card_no FROM accounts ORDER BY code");
    // An empty table would leave the front() and begin() reads below with nothing to read.
    ASSERT_FALSE(stored.empty());
    const std::string reply = server.Request("ListAccounts2", "MANAGER", "MGR123");
    // ListAccounts2 replies are split with 79 here and below, ListCredits replies with 56.
    const std::vector<std::string> records = Records(reply, 79);
    // Equal counts keep expected from running past stored.end() in the loop.
    ASSERT_EQ(records.size(), stored.size());
    auto expected = stored.begin();
    for (const std::string& line : records) {
        EXPECT_EQ(record::kCode.Trimmed(line), expected->first);
        EXPECT_EQ(record::kName.Trimmed(line), expected->second.name);
        EXPECT_EQ(record::kBalance.Amount(line), expected->second.balance) << line;
        EXPECT_EQ(record::kCard.Trimmed(line), expected->second.card);
        // The record's last field is nine blanks.
        EXPECT_EQ(record::kFurther.Of(line), std::string(9, ' '));
        ++expected;
    }
    // The window's row shows the balance in the display form.
    EXPECT_EQ(record::Row(records.front()).substr(50, 10),
              vbUDF::FormatMoney(stored.begin()->second.balance, 10));
}

TEST_F(BalanceListings, WritersAreListedAsTheirOwnRows) {
    namespace record = ::accounts::credit;
    // Writers have no card, so an empty literal fills the fourth column that StoredRows reads.
    const auto stored = StoredRows("SELECT code, name, balance, '' FROM writers ORDER BY code");
    const std::string reply = server.Request("ListCredits", "SYSTEM", "SYS123");
    const std::vector<std::string> records = Records(reply, 56);
    ASSERT_EQ(records.size(), stored.size());
    auto expected = stored.begin();
    for (const std::string& line : records) {
        EXPECT_EQ(record::kCode.Trimmed(line), expected->first);
        // Blanks at offsets 4 and 45 separate the code, name and balance fields.
        EXPECT_EQ(line[4], ' ');
        EXPECT_EQ(record::kName.Trimmed(line), expected->second.name);
        EXPECT_EQ(line[45], ' ');
        EXPECT_EQ(record::kBalance.Amount(line), expected->second.balance) << line;
        ++expected;
    }
    // In code order, ZNET sorts last among the writers.
    EXPECT_EQ(record::kCode.Trimmed(records.back()), "ZNET");
}

TEST_F(BalanceListings, BalancesFollowPaymentsAndStayInTheirColumns) {
    namespace credit = ::accounts::credit;
    namespace balance = ::accounts::balance;
    // A payment lowers the writer's stored balance, and the listing shows it.
    std::string writer;
    std::string number;
    {
        Database db(server.DatabasePath());
        // Picks an unvoided ticket with no account and no payment yet, whose bets won more than
        // 20000 in total, so that paying 2 is accepted.
        auto payable = db.Prepare(
            "SELECT t.writer, t.trans_no FROM tickets t WHERE t.voided = 0 AND t.account IS NULL "
            "AND (SELECT SUM(won) FROM bets b WHERE b.trans_no = t.trans_no) > 20000 AND NOT "
            "EXISTS (SELECT 1 FROM ticket_payments p WHERE p.trans_no = t.trans_no)");
        ASSERT_TRUE(payable.Step());
        writer = payable.Text(0);
        number = payable.Text(1);
    }
    // Each call asks for a new listing. If the writer is missing, the test fails and a default
    // Money is returned.
    const auto writerBalance = [&] {
        for (const std::string& line :
             Records(server.Request("ListCredits", "SYSTEM", "SYS123"), 56)) {
            if (credit::kCode.Trimmed(line) == writer) return credit::kBalance.Amount(line);
        }
        ADD_FAILURE() << "writer " << writer << " not listed";
        return Money();
    };
    const Money before = writerBalance();
    ASSERT_EQ(server.Request("PayTicket", "MANAGER", "MGR123",
                             {{"Writer", writer}, {"TransNo", number}, {"Amount", " 2"}}),
              "ACK");
    // Paying " 2", with its leading blank, lowers the stored balance by exactly two whole units.
    EXPECT_EQ(writerBalance(), before - Money::FromWhole(2));

    // Wide and negative balances keep to their 10 characters and read back exactly.
    SetBalance("writers", writer, -Money::FromWhole(1250));
    // 9876543 must appear as "9876543.00", with no grouping, which fills all ten characters. The
    // check reads the first listed account.
    SetBalance("accounts", "ACC00001", Money::FromWhole(9876543));
    for (const std::string& line : Records(server.Request("ListCredits", "SYSTEM", "SYS123"), 56)) {
        if (credit::kCode.Trimmed(line) == writer) {
            EXPECT_EQ(credit::kBalance.Of(line), " -1,250.00");
        }
    }
    // SYSTEM may list accounts as well as MANAGER.
    const auto accounts = Records(server.Request("ListAccounts2", "SYSTEM", "SYS123"), 79);
    ASSERT_FALSE(accounts.empty());
    EXPECT_EQ(balance::kBalance.Of(accounts.front()), "9876543.00");
    EXPECT_EQ(balance::kCard.Of(accounts.front()).size(), 8u);
}

TEST_F(BalanceListings, OnlyManagersAndSystemUsersListBalances) {
    // For each action, ADMIN is refused with a text that ends in the action's name, and MANAGER's
    // reply starts with ACK.
    for (const char* action : {"ListAccounts2", "ListCredits"}) {
        EXPECT_EQ(server.Request(action, "ADMIN", "ADM123"),
                  std::string("Not allowed for your level: ") + action);
        EXPECT_EQ(server.Request(action, "MANAGER", "MGR123").substr(0, 3), "ACK");
    }
}

}  // namespace
}  // namespace kazserver
