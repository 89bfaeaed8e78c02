// Checking, paying, recalling and voiding tickets on the reference server, over HTTP.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Database.h"
#include "TestServer.h"
#include "WritersRecords.h"
#include "vbUDF.h"

namespace kazserver {
namespace {

using vbUDF::Money;
namespace check = ::writers::check;
namespace recall = ::writers::recall;

// One demo ticket as Find reads it. won is the sum of the ticket's bet winnings, paid is the sum
// of its ticket_payments rows, and total is the stored ticket total. All three are Money built
// from the integer ticks kept in the database.
struct DemoTicket {
    std::string transNo;
    std::string writer;
    Money won;
    Money paid;
    Money total;
};

// Each test gets a fresh server and its own demo data. Changes made by one test, such as payments,
// voids or rewritten winnings, never reach another test.
class Tickets : public ::testing::Test {
  protected:
    // Members are built in the order they are declared, and server comes before db. So
    // DatabasePath here reads a server that is already running; swapping the two members would
    // open the database from an unbuilt server.
    Tickets() : db(server.DatabasePath()) {}

    // The first demo ticket the condition picks (a SQL condition on t, won and paid).
    DemoTicket Find(const std::string& condition) {
        // The condition is pasted into the SQL text rather than bound. It may therefore name any
        // column of the inner select: voided, account, won, paid and winners (the count of bets
        // that won). ORDER BY trans_no LIMIT 1 makes the choice repeatable: the lowest matching
        // ticket number.
        auto query = db.Prepare(
            "SELECT trans_no, writer, won, paid, total FROM (SELECT t.trans_no, t.writer, t.total,"
            " t.voided, t.account,"
            " (SELECT COALESCE(SUM(won), 0) FROM bets b WHERE b.trans_no = t.trans_no) AS won,"
            " (SELECT COALESCE(SUM(amount), 0) FROM ticket_payments p"
            "   WHERE p.trans_no = t.trans_no) AS paid,"
            " (SELECT COUNT(*) FROM bets b WHERE b.trans_no = t.trans_no AND won > 0) AS winners"
            " FROM tickets t) t WHERE " +
            condition + " ORDER BY trans_no LIMIT 1");
        DemoTicket ticket;
        // When no row matches, ticket stays default-built with an empty transNo. The EXPECT below
        // then reports the condition, and the test goes on with that blank ticket.
        if (query.Step()) {
            ticket = {query.Text(0), query.Text(1), Money::FromTicks(query.Int(2)),
                      Money::FromTicks(query.Int(3)), Money::FromTicks(query.Int(4))};
        }
        EXPECT_FALSE(ticket.transNo.empty()) << "no demo ticket where " << condition;
        return ticket;
    }
    // Binds the single parameter as ?1 and returns the first column of the first row, or -1 when
    // the query yields no row.
    std::int64_t Number(const std::string& sql, const std::string& parameter) {
        auto query = db.Prepare(sql);
        query.Bind(1, parameter);
        return query.Step() ? query.Int(0) : -1;
    }

    std::string Manager(const std::string& action, const form::Fields& fields) {
        return server.Request(action, "MANAGER", "MGR123", fields);
    }
    std::string System(const std::string& action, const form::Fields& fields) {
        return server.Request(action, "SYSTEM", "SYS123", fields);
    }
    // The writer code and ticket number together name a ticket. Recall sends the writer as
    // TrxUser, while the other actions use Writer.
    std::string Check(const DemoTicket& t) {
        return Manager("CheckTicket", {{"Writer", t.writer}, {"TransNo", t.transNo}});
    }
    std::string Pay(const DemoTicket& t, const std::string& amount) {
        return Manager("PayTicket",
                       {{"Writer", t.writer}, {"TransNo", t.transNo}, {"Amount", amount}});
    }
    // Voids go as SYSTEM by default. Passing false sends the same request as MANAGER so a test can
    // see the level check.
    std::string Void(const DemoTicket& t, bool system = true) {
        const form::Fields fields = {{"TransNo", t.transNo}, {"Writer", t.writer}};
        return system ? System("TransactionVoid", fields) : Manager("TransactionVoid", fields);
    }
    std::string Recall(const DemoTicket& t) {
        return Manager("Rekall", {{"TrxUser", t.writer}, {"TransNo", t.transNo}});
    }

    // The records of a CheckTicket reply as (won, paid) pairs, checked for their shape.
    static std::vector<std::pair<Money, Money>> Records(const std::string& reply) {
        // A reply is "ACK" followed by fixed-length records. A remainder after dividing by the
        // record length means a torn record. The loop bound at + length <= size stops short of
        // that tail instead of parsing part of a record.
        EXPECT_EQ(reply.substr(0, 3), "ACK");
        const std::string data = reply.substr(3);
        const std::size_t length = check::Record().Length();
        EXPECT_EQ(data.size() % length, 0u) << data;
        std::vector<std::pair<Money, Money>> records;
        for (std::size_t at = 0; at + length <= data.size(); at += length) {
            const std::string_view record = std::string_view(data).substr(at, length);
            Money won;
            Money paid;
            EXPECT_TRUE(Money::FromDecimal(check::kWon.Trimmed(record), won)) << data;
            EXPECT_TRUE(Money::FromDecimal(check::kPaid.Trimmed(record), paid)) << data;
            records.emplace_back(won, paid);
        }
        return records;
    }
    // Sums won minus paid over all records. For example, records (10.00, 4.00) and (5.00, 0.00)
    // leave 11.00. A bare "ACK" has no records and leaves zero.
    static Money Left(const std::string& reply) {
        Money left;
        for (const auto& [won, paid] : Records(reply)) left += won - paid;
        return left;
    }

    TestServer server;
    Database db;
};

TEST_F(Tickets, CheckAnswersOneRecordPerWinningBetWithPaymentsSetAgainstThem) {
    // Checked twice: the second Check still leaves the whole winnings, so the first Check booked
    // no payment.
    const DemoTicket unpaid = Find("voided = 0 AND won > 0 AND paid = 0");
    auto records = Records(Check(unpaid));
    ASSERT_EQ(records.size(),
              static_cast<std::size_t>(Number(
                  "SELECT COUNT(*) FROM bets WHERE trans_no = ?1 AND won > 0", unpaid.transNo)));
    EXPECT_EQ(Left(Check(unpaid)), unpaid.won);
    for (const auto& record : records) EXPECT_EQ(record.second, Money());

    const DemoTicket part = Find("voided = 0 AND paid > 0 AND paid < won");
    EXPECT_EQ(Left(Check(part)), part.won - part.paid);

    const DemoTicket full = Find("voided = 0 AND won > 0 AND paid = won");
    records = Records(Check(full));
    ASSERT_FALSE(records.empty());
    for (const auto& record : records) EXPECT_EQ(record.first, record.second);

    // A ticket that won nothing and a voided ticket both answer with ACK and no records at all.
    EXPECT_EQ(Check(Find("voided = 0 AND won = 0")), "ACK");
    EXPECT_EQ(Check(Find("voided = 1")), "ACK");
}

TEST_F(Tickets, UnknownTicketsAndMismatchedWritersAreRefused) {
    const DemoTicket real = Find("voided = 0 AND won > 0 AND paid = 0");
    DemoTicket otherWriter = real;
    // Switches between 1001 and 1002, so the writer always differs from the ticket's real one.
    otherWriter.writer = real.writer == "1001" ? "1002" : "1001";
    const DemoTicket missing{"99999999", real.writer, {}, {}, {}};
    // Both a wrong writer and a ticket number with no ticket are refused the same way by all four
    // actions.
    for (const DemoTicket& wrong : {otherWriter, missing}) {
        EXPECT_EQ(Check(wrong), "Unknown ticket");
        EXPECT_EQ(Pay(wrong, "1"), "Unknown ticket");
        EXPECT_EQ(Recall(wrong), "Unknown ticket");
        EXPECT_EQ(Void(wrong), "Unknown ticket");
    }
    // Codes as the program types them, with blanks around, still name the ticket.
    DemoTicket padded = real;
    padded.writer = " " + real.writer + " ";
    padded.transNo = real.transNo + "  ";
    EXPECT_EQ(Left(Check(padded)), real.won);
    // A missing field is refused by name, before any ticket lookup.
    EXPECT_EQ(Manager("CheckTicket", {{"Writer", real.writer}}), "Missing field: TransNo");
}

TEST_F(Tickets, PaidInTwoPartsThenNothingIsLeft) {
    // account IS NULL picks a counter ticket, whose payout moves the writer's balance rather than
    // an online account. won > 1 keeps the first half from being zero.
    const DemoTicket t = Find("voided = 0 AND account IS NULL AND won > 1 AND paid = 0");
    const std::int64_t balance = Number("SELECT balance FROM writers WHERE code = ?1", t.writer);
    // Halving truncates, and rest takes the remainder, so the two parts add up to exactly won. For
    // example, 1,000,001 ticks splits into 500,000 and 500,001.
    const Money first = Money::FromTicks(t.won.Ticks() / 2);
    const Money rest = t.won - first;

    EXPECT_EQ(Pay(t, " " + first.DecimalText()), "ACK");
    EXPECT_EQ(Left(Check(t)), rest);
    // The refusal carries more text after this phrase, so only the start is compared: rfind at
    // position 0 is a prefix test.
    const std::string tooMuch = Pay(t, (rest + Money::FromTicks(100)).DecimalText());
    EXPECT_EQ(tooMuch.rfind("Amount above what is left to pay", 0), 0u) << tooMuch;
    EXPECT_EQ(Pay(t, rest.DecimalText()), "ACK");
    EXPECT_EQ(Left(Check(t)), Money());
    EXPECT_EQ(Pay(t, "1"), "Nothing left to pay on this ticket");

    // Only the two accepted payments are booked; the refused overpayment and the payment after
    // nothing was left add no rows. Each row records the paying user and the device.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ticket_payments WHERE trans_no = ?1", t.transNo), 2);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ticket_payments WHERE trans_no = ?1 AND "
                     "paid_by = 'MANAGER' AND device = 'DEV00001'",
                     t.transNo),
              2);
    // The writer's balance falls by the whole winnings paid at the counter.
    EXPECT_EQ(Number("SELECT balance FROM writers WHERE code = ?1", t.writer),
              balance - t.won.Ticks());
}

TEST_F(Tickets, PaymentAmountsMustBeNumbersAboveZero) {
    const DemoTicket t = Find("voided = 0 AND won > 0 AND paid = 0");
    struct Case {
        const char* amount;
        const char* refusal;
    } const cases[] = {
        {"", "Invalid amount: Amount"},
        {"abc", "Invalid amount: Amount"},
        {"1,000", "Invalid amount: Amount"},
        {"12abc", "Invalid amount: Amount"},
        {" 0", "Amount must be above zero"},
        {"-5", "Amount must be above zero"},
        // Booked and listed in cents: a finer figure would move a balance by what no list shows.
        {"0.0001", "Amount must be in whole cents: Amount"},
        {"12.34567", "Amount must be in whole cents: Amount"},
        {"99999999999999999999999999",
         "Amount out of range: Amount (-9,999,999.00 to "
         "9,999,999.00)"},
        // The ledger's listing shows eight characters: 123,456.78 would list as 123456.8.
        {"123456.78", "Amount too large to list exactly: Amount"},
    };
    for (const Case& c : cases) EXPECT_EQ(Pay(t, c.amount), c.refusal) << c.amount;
    // No refused amount booked a payment row.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ticket_payments WHERE trans_no = ?1", t.transNo), 0);
}

TEST_F(Tickets, TwoPaymentsAtOnceCannotBothTakeTheWholeTicket) {
    const DemoTicket t = Find("voided = 0 AND won > 0 AND paid = 0");
    constexpr int kTellers = 8;
    std::vector<std::string> replies(kTellers);
    std::vector<std::thread> tellers;
    // Each thread writes only its own slot of replies, so no lock is needed. i is copied because
    // the loop variable keeps changing; t is shared by reference, which is only valid because
    // every thread is joined before the test returns.
    for (int i = 0; i < kTellers; ++i) {
        tellers.emplace_back([&, i] { replies[i] = Pay(t, t.won.DecimalText()); });
    }
    for (auto& teller : tellers) teller.join();
    // One is paid; every other teller is told there is nothing left, never a server error.
    int accepted = 0;
    for (const std::string& reply : replies) {
        if (reply == "ACK") {
            ++accepted;
        } else {
            EXPECT_EQ(reply, "Nothing left to pay on this ticket");
        }
    }
    // Exactly one teller took the full amount, and the booked sum equals the winnings.
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(Number("SELECT SUM(amount) FROM ticket_payments WHERE trans_no = ?1", t.transNo),
              t.won.Ticks());
}

TEST_F(Tickets, APartPaymentIsSetAgainstEachWinningBetInTurn) {
    // winners >= 2 makes sure there is a second winning bet for the payment to reach into.
    const DemoTicket t = Find("voided = 0 AND won > 0 AND paid = 0 AND winners >= 2");
    std::vector<Money> won;
    auto bets = db.Prepare("SELECT won FROM bets WHERE trans_no = ?1 AND won > 0 ORDER BY line_no");
    bets.Bind(1, t.transNo);
    while (bets.Step()) won.push_back(Money::FromTicks(bets.Int(0)));
    ASSERT_GE(won.size(), 2u);
    // The whole first bet and part of the second.
    const Money intoSecond =
        Money::FromTicks(std::max<std::int64_t>(won[1].Ticks() / 300 * 100, 100));
    ASSERT_EQ(Pay(t, (won[0] + intoSecond).DecimalText()), "ACK");

    const auto records = Records(Check(t));
    ASSERT_EQ(records.size(), won.size());
    for (std::size_t i = 0; i < won.size(); ++i) {
        EXPECT_EQ(records[i].first, won[i]) << i;
        // Payments fill the winning bets in line_no order: the whole first bet, the rest into the
        // second, and nothing on later bets.
        const Money share = i == 0 ? won[0] : i == 1 ? intoSecond : Money();
        EXPECT_EQ(records[i].second, share) << "bet " << i;
    }
}

TEST_F(Tickets, OnlineWinningsGoToTheAccount) {
    // An online ticket is paid into its account. The account balance rises by the winnings, and
    // type T transactions referencing the ticket add up to the same amount.
    const DemoTicket t = Find("voided = 0 AND account IS NOT NULL AND won > 0 AND paid = 0");
    const std::int64_t before = Number(
        "SELECT balance FROM accounts WHERE code = (SELECT account FROM tickets WHERE trans_no = "
        "?1)",
        t.transNo);
    EXPECT_EQ(Pay(t, t.won.DecimalText()), "ACK");
    EXPECT_EQ(Number("SELECT balance FROM accounts WHERE code = "
                     "(SELECT account FROM tickets WHERE trans_no = ?1)",
                     t.transNo),
              before + t.won.Ticks());
    EXPECT_EQ(Number("SELECT SUM(amount) FROM account_transactions WHERE type = 'T' AND "
                     "reference = ?1",
                     t.transNo),
              t.won.Ticks());
}

TEST_F(Tickets, OnlySystemUsersVoidAndOnlyUnpaidLiveTickets) {
    const DemoTicket t = Find("voided = 0 AND account IS NULL AND won > 0 AND paid = 0");
    const std::int64_t balance = Number("SELECT balance FROM writers WHERE code = ?1", t.writer);

    // A manager's void is refused, and the ticket stays live.
    EXPECT_EQ(Void(t, false), "Not allowed for your level: TransactionVoid");
    EXPECT_EQ(Number("SELECT voided FROM tickets WHERE trans_no = ?1", t.transNo), 0);

    EXPECT_EQ(Void(t), "ACK");
    EXPECT_EQ(Number("SELECT voided FROM tickets WHERE trans_no = ?1", t.transNo), 1);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM tickets WHERE trans_no = ?1 AND voided_by = 'SYSTEM'",
                     t.transNo),
              1);
    // A void takes the ticket total back off the writer's balance and records who voided it.
    EXPECT_EQ(Number("SELECT balance FROM writers WHERE code = ?1", t.writer),
              balance - t.total.Ticks());
    // Once voided, the ticket refuses a second void and any payment, and Check answers with no
    // records.
    EXPECT_EQ(Void(t), "Ticket already voided");
    EXPECT_EQ(Check(t), "ACK");
    EXPECT_EQ(Pay(t, "1"), "Ticket voided");

    const DemoTicket paid = Find("voided = 0 AND paid > 0");
    // A ticket with any payment cannot be voided.
    EXPECT_EQ(Void(paid), "Ticket has payments");
    EXPECT_EQ(Number("SELECT voided FROM tickets WHERE trans_no = ?1", paid.transNo), 0);
}

TEST_F(Tickets, VoidingAnOnlineTicketReturnsTheStake) {
    // An online sale has exactly one type S transaction for the ticket. Voiding removes it and
    // returns the ticket total to the account.
    const DemoTicket t = Find("voided = 0 AND account IS NOT NULL AND paid = 0");
    const char* balanceSql =
        "SELECT balance FROM accounts WHERE code = (SELECT account FROM tickets WHERE trans_no = "
        "?1)";
    const std::int64_t before = Number(balanceSql, t.transNo);
    ASSERT_EQ(
        Number("SELECT COUNT(*) FROM account_transactions WHERE type = 'S' AND reference = ?1",
               t.transNo),
        1);
    EXPECT_EQ(Void(t), "ACK");
    EXPECT_EQ(Number(balanceSql, t.transNo), before + t.total.Ticks());
    EXPECT_EQ(
        Number("SELECT COUNT(*) FROM account_transactions WHERE type = 'S' AND reference = ?1",
               t.transNo),
        0);
}

TEST_F(Tickets, RecallRendersTheTicketInThirtyCharacterLines) {
    const DemoTicket t = Find("voided = 0 AND winners > 0 AND paid = 0");
    const std::string reply = Recall(t);
    ASSERT_EQ(reply.substr(0, 3), "ACK");
    const std::string text = reply.substr(3);
    ASSERT_EQ(text.size() % recall::kLine.width, 0u);
    const std::vector<std::string> lines = recall::Lines(text);

    const std::int64_t bets = Number("SELECT COUNT(*) FROM bets WHERE trans_no = ?1", t.transNo);
    // Five heading lines, then one line per bet, then the total line.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(5 + bets + 1));
    EXPECT_EQ(lines[0], vbUDF::PadRight("Tarvona Lottery", 30));
    EXPECT_EQ(lines[1].substr(0, 7), "House: ");
    EXPECT_EQ(lines[2].substr(0, 13), "Writer: " + t.writer + " ");
    EXPECT_EQ(lines[3], vbUDF::PadRight("Ticket: " + t.transNo, 30));
    EXPECT_EQ(lines[4].substr(11, 1), " ");
    EXPECT_EQ(lines[4].substr(14, 1), ":");
    // The total line is "Total" padded to 14 characters followed by the amount in 16, which makes
    // the 30-character line width.
    EXPECT_EQ(lines.back(), vbUDF::PadRight("Total", 14) + vbUDF::FormatMoney(t.total, 16));

    EXPECT_EQ(Void(t), "ACK");
    const std::string voided = Recall(t);
    EXPECT_EQ(recall::Lines(voided.substr(3)).back(), vbUDF::PadRight("*** VOIDED ***", 30));
    // A voided recall is the earlier text unchanged with a VOIDED line appended at the end.
    EXPECT_EQ(voided.substr(0, reply.size()), reply);
}

TEST_F(Tickets, LargeAndFineAmountsArriveExactly) {
    // winners = 1 means the UPDATE below rewrites a single bet, so the expected Left is exactly
    // c.wonTicks.
    const DemoTicket t = Find("voided = 0 AND winners = 1 AND paid = 0");
    struct Case {
        std::int64_t wonTicks;
        std::size_t records;
    } const cases[] = {
        {12'500'000, 1},              // 1250
        {999'999'999, 1},             // 99999.9999: ten characters
        {1'234'567'891, 2},           // 123456.7891: whole and fraction apart
        {12'345'678'912'345, 2},      // 1234567891.2345
        {1'000'000'000'000'000, 11},  // 100000000000: beyond ten digits
    };
    for (const Case& c : cases) {
        // Every case is positive, so the won > 0 filter still finds the same bet on the next pass.
        db.Prepare("UPDATE bets SET won = ?1 WHERE trans_no = ?2 AND won > 0")
            .Bind(1, c.wonTicks)
            .Bind(2, t.transNo)
            .Run();
        const std::string reply = Check(t);
        // Amounts too wide for one record are spread over several. The records still sum back to
        // the exact amount.
        EXPECT_EQ(Records(reply).size(), c.records) << reply;
        EXPECT_EQ(Left(reply), Money::FromTicks(c.wonTicks)) << reply;
    }
}

}  // namespace
}  // namespace kazserver
