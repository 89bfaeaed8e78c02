// Sales activity, watch list, settlements, bets, the system record, cash back and casino
// statistics against the real server and the demo's stored history.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Database.h"
#include "SalesRecords.h"
#include "ServerTesting.h"
#include "TestServer.h"
#include "vbUDF.h"

namespace kazserver {
namespace {

using vbUDF::Money;
using vbUDF::PadRight;
using vbUDF::ParseAmount;

namespace forward = ::sales::forward;

// The demo's today; the first week (1 to 7 March) is settled.
constexpr const char* kToday = "20240315";
// The day before the fixed clock's day; it is the settled, reported and queried past day that the
// tests compare against today's figures.
constexpr const char* kYesterday = "20240314";

// One TestServer is shared by every test in the suite, so a settlement or system record stored by
// one test is still there for the next. The tests that change the system record put the demo's
// values back before they end.
class SalesTest : public ::testing::Test {
  protected:
    // The clock is pinned to noon on 15 March 2024, so the server's idea of today matches kToday
    // and tomorrow is 20240316. The server is built once for the whole suite.
    static void SetUpTestSuite() {
        TestServerOptions options;
        options.clock = [] { return LocalTime(2024, 3, 15, 12); };
        server_ = new TestServer(options);
    }
    // The pointer is reset after delete so that a later set up starts from a null server, not from
    // a dangling one.
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    // Sends the action at manager level with the given extra form fields and returns the raw reply
    // text, which is either packed records or a message such as "ACK".
    static std::string Manager(const std::string& action, const form::Fields& extra = {}) {
        return server_->Request(action, "MANAGER", "MGR123", extra);
    }
    static std::string System(const std::string& action, const form::Fields& extra = {}) {
        return server_->Request(action, "SYSTEM", "SYS123", extra);
    }

    // Runs a query straight against the server's database and reads column 0 of the first row as
    // ticks. An empty b binds only ?1, so a two-parameter query cannot take an empty second value.
    // COUNT queries reuse this helper: a count of 3 comes back as Money::FromTicks(3), so Money()
    // means zero rows and .Ticks() recovers the number.
    static Money Sum(const std::string& sql, const std::string& a, const std::string& b = {}) {
        Database db(server_->DatabasePath());
        auto statement = db.Prepare(sql);
        statement.Bind(1, a);
        if (!b.empty()) statement.Bind(2, b);
        return statement.Step() ? Money::FromTicks(statement.Int(0)) : Money();
    }

    // Splits the ForwardBalances2 reply into fixed-length records and keys each by its writer
    // code. A repeated code would keep only the last record, and a writer missing from the map
    // means no line was sent for that day.
    static std::map<std::string, std::string> Forward(const std::string& day) {
        std::map<std::string, std::string> byWriter;
        for (const std::string& record :
             Records(Manager("ForwardBalances2", {{"Date", day}}), forward::Record().Length())) {
            byWriter[std::string(forward::kCode.Of(record))] = record;
        }
        return byWriter;
    }

    static form::Fields Settlement(const std::string& day, const std::string& writer,
                                   const std::string& balance,
                                   const std::string& cellular = "5095550000") {
        return {{"Date", day},
                {"Data", "Summary for " + writer},
                {"Writer", writer},
                {"NewBal", balance},
                {"Cellular", cellular}};
    }

    // The field order is relied on: fields[1] is x2, the 2 ball threshold, and fields[4] is xb,
    // which the server's refusal message names Borlette.
    static form::Fields Thresholds(const std::string& day, const std::string& all) {
        return {{"Date", day}, {"x2", all}, {"x3", all}, {"x4", all}, {"xb", all}, {"xm", all}};
    }

    // Owned by the suite; it is created in SetUpTestSuite and deleted in TearDownTestSuite.
    static TestServer* server_;
};

TestServer* SalesTest::server_ = nullptr;

// The same checks run for today, yesterday and a day in the settled first week, so stored history
// and live days are both covered.
TEST_F(SalesTest, WritersSalesAddUpToTheDayTotalAndToTheStoredTickets) {
    for (const std::string day : {kToday, kYesterday, "20240302"}) {
        SCOPED_TRACE(day);
        const auto lines = Records(Manager("SalesActivityUsers", {{"Date", day}}),
                                   ::sales::userSales::Record().Length());
        const auto totals = Records(Manager("SalesActivityTotal", {{"Date", day}}),
                                    ::sales::totalSales::Record().Length());
        ASSERT_FALSE(lines.empty());
        // byGame is later read with operator[], so a total line whose label has no writer line
        // compares against a fresh zero and fails unless its amount is also zero.
        std::map<std::string, Money> byGame;
        std::map<std::string, Money> byWriter;
        std::string previous;
        for (const std::string& line : lines) {
            const std::string writer(::sales::userSales::kWriter.Of(line));
            EXPECT_LE(previous, writer) << "sorted by writer";
            previous = writer;
            byGame[std::string(::sales::userSales::kLabel.Of(line))] +=
                ::sales::userSales::kAmount.Amount(line);
            byWriter[writer] += ::sales::userSales::kAmount.Amount(line);
        }
        Money total;
        for (const std::string& line : totals) {
            const std::string label(::sales::totalSales::kLabel.Of(line));
            EXPECT_EQ(byGame[label], ::sales::totalSales::kAmount.Amount(line)) << label;
            total += ::sales::totalSales::kAmount.Amount(line);
        }
        // Voided tickets are excluded on both sides. A voided ticket counted by the server would
        // make the day total exceed this sum.
        EXPECT_EQ(total,
                  Sum("SELECT SUM(total) FROM tickets WHERE sale_date = ?1 AND voided = 0", day));
        for (const auto& [writer, sold] : byWriter) {
            EXPECT_EQ(sold, Sum("SELECT SUM(total) FROM tickets WHERE sale_date = ?1 AND writer = "
                                "?2 AND voided = 0",
                                day, writer))
                << writer;
        }
    }
    // February 2024 has only 29 days, so the 30th must be refused by date validation rather than
    // rolled into March.
    EXPECT_EQ(Manager("SalesActivityTotal", {{"Date", "20240230"}}), "Invalid date: Date");
    // Read access is checked per level; ADMIN is below what SalesActivityUsers requires.
    EXPECT_EQ(server_->Request("SalesActivityUsers", "ADMIN", "ADM123", {{"Date", kToday}}),
              "Not allowed for your level: SalesActivityUsers");
}

TEST_F(SalesTest, WatchListKeepsNumbersPlayedAboveTheirGamesThreshold) {
    namespace watch = ::sales::watch;
    const auto all =
        Records(Manager("WatchList", Thresholds(kToday, "0")), watch::Record().Length());
    ASSERT_FALSE(all.empty());
    Money played;
    std::string previous;
    // EXPECT_LE on consecutive groups only requires a non-decreasing order, so several records of
    // one house may follow each other.
    for (const std::string& record : all) {
        EXPECT_LE(previous, std::string(watch::kGroup.Of(record))) << "grouped by house";
        previous = watch::kGroup.Of(record);
        played += watch::kPlayed.Amount(record);
    }
    // A threshold of 0 keeps every number of the five games.
    EXPECT_EQ(played, Sum("SELECT SUM(b.amount) FROM bets b JOIN tickets t USING (trans_no) "
                          "WHERE t.sale_date = ?1 AND t.voided = 0 AND b.game_type IN "
                          "('2','3','4','B','M')",
                          kToday));
    // Only amounts above the threshold, per game: a high 2 ball threshold drops every 2 ball.
    form::Fields fields = Thresholds(kToday, "0");
    // Raises only the x2 threshold. No returned record may be a 2 ball number, while the other
    // four games still pass at 0.
    fields[1].second = "1000000";
    for (const std::string& record :
         Records(Manager("WatchList", fields), watch::Record().Length())) {
        EXPECT_NE(watch::kGame.Of(record), "2");
    }
    // Surrounding spaces in a threshold are tolerated, so " 5 " acts as 5. Every kept number must
    // have been played for strictly more than 5.
    const auto five =
        Records(Manager("WatchList", Thresholds(kToday, " 5 ")), watch::Record().Length());
    for (const std::string& record : five) {
        EXPECT_GT(watch::kPlayed.Amount(record), Money::FromWhole(5)) << record;
    }
    // Proves the 5 threshold actually removed numbers, not only that the kept ones qualify.
    EXPECT_LT(five.size(), all.size());

    // Each value is refused: letters, empty, a thousands separator and trailing junk. An empty
    // threshold is an error here, not zero.
    for (const std::string bad : {"abc", "", "1,000", "5x"}) {
        form::Fields refused = Thresholds(kToday, "10");
        // Only the Borlette threshold is bad; the others stay at a valid 10, so the message must
        // name that game.
        refused[4].second = bad;
        EXPECT_EQ(Manager("WatchList", refused),
                  "Watch list threshold for Borlette is not a number")
            << bad;
    }
}

TEST_F(SalesTest, SettlementIsStoredOnceAndCarriedForward) {
    // The demo's own settlements carry into the next day.
    {
        // The demo's stored settlement of 1001 on 20240308 must reappear unchanged as 1001's
        // balance forward on 20240309.
        Database db(server_->DatabasePath());
        auto saved = db.Prepare(
            "SELECT new_balance FROM commissions WHERE writer = '1001' AND settle_date = "
            "'20240308'");
        ASSERT_TRUE(saved.Step());
        const auto next = Forward("20240309");
        ASSERT_TRUE(next.count("1001"));
        EXPECT_EQ(forward::kBalanceForward.Amount(next.at("1001")), Money::FromTicks(saved.Int(0)));
    }

    // Tomorrow's balance forward of a writer not settled today is today's plus what moved.
    const auto yesterday = Forward(kYesterday);
    const auto today = Forward(kToday);
    ASSERT_TRUE(yesterday.count("1002"));
    EXPECT_FALSE(yesterday.count("ZNET"));
    {
        const std::string& record = yesterday.at("1002");
        Money moved;
        for (const layout::Field* figure :
             {&forward::kLottoSales, &forward::kTopUpSales, &forward::kCasinoPayments,
              &forward::kLottoPayouts, &forward::kCasinoCashOuts}) {
            moved += figure->Amount(record);
        }
        EXPECT_EQ(forward::kLottoSales.Amount(record),
                  Sum("SELECT SUM(total) FROM tickets WHERE writer = ?1 AND sale_date = ?2 AND "
                      "voided = 0",
                      "1002", kYesterday));
        // Deposits are matched on the first eight characters of deposited_at, the YYYYMMDD day.
        // COALESCE turns a day without deposits into 0, so the sum still has a value.
        const Money deposits =
            Sum("SELECT COALESCE(SUM(amount), 0) FROM writer_deposits WHERE writer = ?1 AND "
                "substr(deposited_at, 1, 8) = ?2",
                "1002", kYesterday);
        // Worked rule: today's forward = yesterday's forward + lotto sales + top-ups + casino
        // payments + payouts + cash-outs − deposits, for a writer not settled yesterday.
        EXPECT_EQ(forward::kBalanceForward.Amount(today.at("1002")),
                  forward::kBalanceForward.Amount(record) + moved - deposits);
        EXPECT_LE(forward::kLottoPayouts.Amount(record), Money());
    }

    // Settling 1001 for yesterday: gone from yesterday's list, and today starts from it.
    ASSERT_EQ(Manager("dCommissions", Settlement(kYesterday, "1001", "-1234.5")), "ACK");
    // Once a writer is settled for a day they leave that day's forward list, but others such as
    // 1002 stay.
    EXPECT_FALSE(Forward(kYesterday).count("1001"));
    EXPECT_TRUE(Forward(kYesterday).count("1002"));
    const auto after = Forward(kToday);
    ASSERT_TRUE(after.count("1001"));
    // -1234.5 is stored as -12,345,000 ticks, so one whole unit is 10,000 ticks. The settled
    // balance replaces the computed one as today's starting point.
    EXPECT_EQ(forward::kBalanceForward.Amount(after.at("1001")), Money::FromTicks(-12'345'000));
    EXPECT_EQ(forward::kCellular.Of(after.at("1001")), "5095550000");
    {
        Database db(server_->DatabasePath());
        auto stored = db.Prepare(
            "SELECT summary, new_balance, cellular, processed_by FROM commissions WHERE writer = "
            "'1001' AND settle_date = ?1");
        stored.Bind(1, kYesterday);
        ASSERT_TRUE(stored.Step());
        EXPECT_EQ(stored.Text(0), "Summary for 1001");
        EXPECT_EQ(stored.Int(1), -12'345'000);
        EXPECT_EQ(stored.Text(2), "5095550000");
        EXPECT_EQ(stored.Text(3), "MANAGER");
        // The audit row is keyed "writer/day" and records the new balance in ticks plus the
        // cellular number.
        auto audit = db.Prepare(
            "SELECT changes FROM audit_log WHERE action = 'dCommissions' AND record_key = ?1");
        audit.Bind(1, std::string("1001/") + kYesterday);
        ASSERT_TRUE(audit.Step());
        EXPECT_EQ(audit.Text(0), "new_balance=-12345000; cellular=5095550000");
    }

    // A second settlement of the same writer and day, and bad fields, change nothing.
    EXPECT_EQ(Manager("dCommissions", Settlement(kYesterday, "1001", "5")),
              "Writer 1001 is already settled for 14-Mar-2024");
    // A comma as decimal mark is refused rather than read as 125 or 12.5.
    EXPECT_EQ(Manager("dCommissions", Settlement(kToday, "1001", "12,5")),
              "Invalid amount: NewBal");
    // The new balance comes back as a balance forward of ten characters: stored exactly as sent,
    // or refused naming the field.
    const struct {
        const char* newBalance;
        const char* refusal;
    } balances[] = {
        {"99999999999999999999999999", "Amount out of range: NewBal (-999,999.99 to 9,999,999.99)"},
        {"10000000", "Amount out of range: NewBal (-999,999.99 to 9,999,999.99)"},
        {"-1000000", "Amount out of range: NewBal (-999,999.99 to 9,999,999.99)"},
        {"12.34567", "Amount must be in whole cents: NewBal"},
        {"12.345", "Amount must be in whole cents: NewBal"},
    };
    // Ten characters hold -999999.99 up to 9999999.99, hence this range. Fractions finer than a
    // cent are refused, never rounded, and an enormous number is refused, not saturated.
    for (const auto& b : balances) {
        EXPECT_EQ(Manager("dCommissions", Settlement(kToday, "1001", b.newBalance)), b.refusal);
    }
    // Settling needs a known writer; 9999 has no record at all.
    EXPECT_EQ(Manager("dCommissions", Settlement(kToday, "9999", "5")), "Unknown writer");
    EXPECT_EQ(Manager("dCommissions", Settlement(kToday, "ZNET", "5")), "Unknown writer");
    // Eleven digits exceed the field, while the default ten fit.
    EXPECT_EQ(Manager("dCommissions", Settlement(kToday, "1001", "5", "50912345678")),
              "Field too long: Cellular");
    // After the duplicate and all the refusals, yesterday's stored balance is still the
    // -12,345,000 ticks from the first settlement.
    EXPECT_EQ(Sum("SELECT new_balance FROM commissions WHERE writer = ?1 AND settle_date = ?2",
                  "1001", kYesterday),
              Money::FromTicks(-12'345'000));
    // A count of zero rows for today, so no refused request stored anything.
    EXPECT_EQ(Sum("SELECT COUNT(*) FROM commissions WHERE settle_date = ?1", kToday), Money());

    // The widest balance the record holds is kept to the cent.
    ASSERT_EQ(Manager("dCommissions", Settlement(kToday, "1002", "9999999.99")), "ACK");
    EXPECT_EQ(Sum("SELECT new_balance FROM commissions WHERE writer = ?1 AND settle_date = ?2",
                  "1002", kToday),
              Money::FromTicks(99'999'999'900));
    // 20240316 is the day after the fixed clock's today, and the balance fills all ten characters
    // exactly.
    EXPECT_EQ(::sales::forward::kBalanceForward.Trimmed(Forward("20240316").at("1002")),
              "9999999.99");  // and comes back the next day as its balance forward
}

TEST_F(SalesTest, BetsOfAHousesDrawAsCommaSeparatedLines) {
    // The house is sent padded with spaces and still matches the stored 'MIDDAY', so the server
    // trims it.
    const auto lines = Records(Manager("ListBets", {{"House", "MIDDAY  "}, {"Date", kYesterday}}),
                               ::sales::bets::Record().Length());
    Database db(server_->DatabasePath());
    auto count = db.Prepare(
        "SELECT COUNT(*), SUM(b.amount) FROM bets b JOIN tickets t USING (trans_no) WHERE "
        "b.house = 'MIDDAY' AND b.draw_date = ?1 AND t.voided = 0");
    count.Bind(1, kYesterday);
    ASSERT_TRUE(count.Step());
    // One line per bet of a non-voided ticket for that house and draw date.
    ASSERT_EQ(static_cast<std::int64_t>(lines.size()), count.Int(0));
    ASSERT_FALSE(lines.empty());
    Money staked;
    for (const std::string& line : lines) {
        const std::string trimmed = vbUDF::TrimRight(line);
        // Four commas give five fields: transaction, writer, game, number and stake. The stake is
        // last, so it is read after the final comma.
        EXPECT_EQ(std::count(trimmed.begin(), trimmed.end(), ','), 4) << line;
        staked += ParseAmount(trimmed.substr(trimmed.rfind(',') + 1));
    }
    EXPECT_EQ(staked, Money::FromTicks(count.Int(1)));
    // An unknown house is not an error; the reply is a bare ACK with no records.
    EXPECT_EQ(Manager("ListBets", {{"House", "NOSUCH"}, {"Date", kYesterday}}), "ACK");
}

// A line longer than its 28 characters shows the stake by the fitting rule, never cut into
// another figure.
TEST_F(SalesTest, ABetLineNeverCutsItsStake) {
    {
        // One ticket with stakes of 12345.67, 12345.67, 1234567.89 and 9999999999.99 in ticks, so
        // the stake column is forced past its width in different ways.
        Database db(server_->DatabasePath());
        db.ExecuteScript(
            "INSERT INTO tickets (trans_no, writer, sale_date, sale_time, total) VALUES "
            "('99999991', '1003', '20240301', '120000', 125925835600);"
            "INSERT INTO bets (trans_no, line_no, house, draw_date, game_type, number, amount) "
            "VALUES ('99999991', 1, 'MIDDAY', '20240301', '2', '12', 123456700),"
            "('99999991', 2, 'MIDDAY', '20240301', 'M', '1234', 123456700),"
            "('99999991', 3, 'MIDDAY', '20240301', 'M', '1234', 12345678900),"
            "('99999991', 4, 'MIDDAY', '20240301', 'M', '1234', 99999999999900);");
    }
    const std::string reply = Manager("ListBets", {{"House", "MIDDAY"}, {"Date", "20240301"}});
    // "99999991,1003,2,12," is 19 characters, leaving 9 for the stake: 12345.67 fits and gets one
    // pad space. The M lines leave 7: 12345.67 is rounded to 12346, dropping the decimals instead
    // of cutting them. 1234567.89 becomes 1234568, and 9999999999.99 has too many whole digits, so
    // it is shown as seven asterisks.
    EXPECT_EQ(
        Records(reply, 28),
        (std::vector<std::string>{"99999991,1003,2,12,12345.67 ",  // fits: exact
                                  "99999991,1003,M,1234,12346  ",  // not 12345.6
                                  "99999991,1003,M,1234,1234568", "99999991,1003,M,1234,*******"}));
}

TEST_F(SalesTest, SystemRecordRoundTripsAndEveryFieldIsChecked) {
    namespace sys = ::sales::sysRecord;
    // The reply is a three-character prefix followed by exactly one record.
    const std::string loaded = System("GetSys");
    ASSERT_EQ(loaded.size(), 3 + sys::Record().Length());
    const std::string record = loaded.substr(3);
    EXPECT_EQ(sys::kName.Trimmed(record), "Tarvona Lottery");
    EXPECT_EQ(sys::kWriterMinimum.Of(record), "10");
    EXPECT_EQ(sys::kWriterRate.Of(record), "5.00");
    EXPECT_EQ(sys::kWebMinimum.Of(record), "20");
    EXPECT_EQ(sys::kWebRate.Of(record), "3.00");
    EXPECT_EQ(sys::kScRate.Trimmed(record), "2.00");

    // Sends all sixteen fields every time, filling unnamed ones with "1", so one accepted put
    // rewrites the whole record.
    const auto put = [](const std::map<std::string, std::string>& changes) {
        form::Fields fields;
        for (const char* name : {"Name", "H1", "H2", "H3", "H4", "H5", "F1", "F2", "F3", "F4", "F5",
                                 "scrate", "cbrMinimum", "cbrRate", "cbwMinimum", "cbwRate"}) {
            const auto changed = changes.find(name);
            fields.push_back({name, changed != changes.end() ? changed->second : "1"});
        }
        return System("PutSys", fields);
    };
    struct Refused {
        std::map<std::string, std::string> fields;
        std::string reply;
    };
    // The limits shown: a name or header of 41 characters is too long while 40 is kept, and a rate
    // above 100 or a negative minimum is invalid. Some bad values are reported as too long before
    // their value is checked.
    const std::vector<Refused> refused = {
        {{{"H1", std::string(41, 'x')}}, "Field too long: H1"},
        {{{"Name", std::string(41, 'x')}}, "Field too long: Name"},
        {{{"cbrRate", "abc"}}, "Invalid value: cbrRate"},
        {{{"cbrRate", "101"}}, "Invalid value: cbrRate"},
        {{{"cbwRate", "12.345"}}, "Field too long: cbwRate"},
        {{{"cbrMinimum", "100"}}, "Field too long: cbrMinimum"},
        {{{"cbwMinimum", "-1"}}, "Invalid value: cbwMinimum"},
        {{{"scrate", "12345678901"}}, "Field too long: scrate"},
        // Stored exactly or refused: never rounded, never saturated.
        {{{"scrate", "12.34567"}}, "Invalid value: scrate"},
        {{{"scrate", "99999999999999999999999999"}}, "Invalid value: scrate"},
    };
    // Streaming r.reply names the failing case in the test output.
    for (const Refused& r : refused) EXPECT_EQ(put(r.fields), r.reply) << r.reply;
    // None of the refused puts changed a single byte of the record.
    EXPECT_EQ(System("GetSys"), loaded);

    // The text keeps its semicolon and quotes verbatim. The writer fields map to kWriterMinimum
    // and kWriterRate, an empty web minimum is stored as 0, and the rate keeps all four decimals.
    ASSERT_EQ(put({{"Name", std::string(40, 'N')},
                   {"F5", "Thank you; 'come' back"},
                   {"cbrMinimum", "25"},
                   {"cbrRate", "12.5"},
                   {"cbwMinimum", ""},
                   {"scrate", "0.0025"}}),
              "ACK");
    const std::string saved = System("GetSys").substr(3);
    EXPECT_EQ(sys::kName.Of(saved), std::string(40, 'N'));
    EXPECT_EQ(sys::kF5.Trimmed(saved), "Thank you; 'come' back");
    EXPECT_EQ(sys::kH1.Trimmed(saved), "1");
    EXPECT_EQ(sys::kWriterMinimum.Of(saved), "25");
    EXPECT_EQ(sys::kWriterRate.Of(saved), "12.5");
    EXPECT_EQ(sys::kWebMinimum.Trimmed(saved), "0");
    EXPECT_EQ(sys::kScRate.Trimmed(saved), "0.0025");

    EXPECT_EQ(Manager("GetSys"), "Not allowed for your level: GetSys");
    // Put the demo's values back for the other tests.
    ASSERT_EQ(System("PutSys", {{"Name", "Tarvona Lottery"},
                                {"H1", "TARVONA LOTTERY"},
                                {"H2", "12 Rue Principale"},
                                {"H3", "Tel 555-0100"},
                                {"H4", ""},
                                {"H5", ""},
                                {"F1", "Good luck!"},
                                {"F2", "Keep this receipt"},
                                {"F3", ""},
                                {"F4", ""},
                                {"F5", ""},
                                {"scrate", "2"},
                                {"cbrMinimum", "10"},
                                {"cbrRate", "5"},
                                {"cbwMinimum", "20"},
                                {"cbwRate", "3"}}),
              "ACK");
    // Restoring these exact values gives back the original bytes, so "5" is shown again as "5.00"
    // and the test leaves no trace.
    EXPECT_EQ(System("GetSys"), loaded);
}

// A ticket's cash back is what was recorded on it at sale: a rate changed since changes no past
// day's report.
TEST_F(SalesTest, CashBackIsWhatEachTicketRecordedAtSale) {
    namespace cb = ::sales::cashBack;
    const std::string before = System("CashBack", {{"From", kYesterday}, {"To", kYesterday}});
    const auto records = Records(before, cb::Record().Length());
    ASSERT_FALSE(records.empty());
    bool web = false;
    Money listed;
    for (const std::string& record : records) {
        const Money total = cb::kAmount.Amount(record);
        // ZNET is the web writer; its tickets use the web minimum of 20, other writers use 10.
        const bool online = cb::kWriter.Of(record) == "ZNET";
        web = web || online;
        // Every listed record must have a blank status, meaning voided tickets are not listed at
        // all.
        EXPECT_EQ(cb::kStatus.Of(record), " ") << "voiding takes the cash back away";
        // The cash back is compared with the value stored on the ticket itself, not recomputed
        // from the current rate.
        EXPECT_EQ(cb::kCashBack.Amount(record),
                  Sum("SELECT cash_back FROM tickets WHERE trans_no = ?1",
                      std::string(cb::kTransNo.Of(record))))
            << record;
        EXPECT_GE(total, Money::FromWhole(online ? 20 : 10)) << record;
        EXPECT_EQ(cb::kDate.Of(record), kYesterday);
        listed += cb::kCashBack.Amount(record);
    }
    // At least one web ticket must appear, so both minimums are exercised.
    EXPECT_TRUE(web);
    // The count comes back as ticks; .Ticks() turns it into the number of tickets with a positive
    // cash back.
    EXPECT_EQ(static_cast<std::int64_t>(records.size()),
              Sum("SELECT COUNT(*) FROM tickets WHERE sale_date = ?1 AND cash_back > 0", kYesterday)
                  .Ticks());
    EXPECT_EQ(listed, Sum("SELECT SUM(cash_back) FROM tickets WHERE sale_date = ?1", kYesterday));

    // The writers' rate goes from 5 to 10 and the web's from 3 to 6: yesterday stays as it was.
    const auto putRates = [](const char* writerRate, const char* webRate) {
        // Rewrites the whole record with the demo's values, changing only the two cash back rates.
        return System("PutSys", {{"Name", "Tarvona Lottery"},
                                 {"H1", "TARVONA LOTTERY"},
                                 {"H2", "12 Rue Principale"},
                                 {"H3", "Tel 555-0100"},
                                 {"H4", ""},
                                 {"H5", ""},
                                 {"F1", "Good luck!"},
                                 {"F2", "Keep this receipt"},
                                 {"F3", ""},
                                 {"F4", ""},
                                 {"F5", ""},
                                 {"scrate", "2"},
                                 {"cbrMinimum", "10"},
                                 {"cbrRate", writerRate},
                                 {"cbwMinimum", "20"},
                                 {"cbwRate", webRate}});
    };
    ASSERT_EQ(putRates("10", "6"), "ACK");
    // With both rates doubled, yesterday's report must match byte for byte.
    EXPECT_EQ(System("CashBack", {{"From", kYesterday}, {"To", kYesterday}}), before);
    // The demo's rates are put back before the date check, so later tests see them.
    ASSERT_EQ(putRates("5", "3"), "ACK");
    EXPECT_EQ(System("CashBack", {{"From", "x"}, {"To", kToday}}), "Invalid date: From");
}

TEST_F(SalesTest, GameStatsCountTheCasinoRoundsOfThePeriod) {
    namespace stats = ::sales::gameStats;
    const auto records =
        Records(System("GameStats", {{"DateFrom", "20240301"}, {"DateTo", kToday}}),
                stats::Record().Length());
    // The four records come one per game, ordered by name.
    ASSERT_EQ(records.size(), 4u);  // the demo's four games, by name
    EXPECT_EQ(stats::kGame.Trimmed(records[0]), "Baccarat");
    for (const std::string& record : records) {
        const std::string game = stats::kGame.Trimmed(record);
        // Wins are a count shown in the amount format, so each win is scaled to 10,000 ticks. For
        // example, 3 wins read as 3.00.
        EXPECT_EQ(stats::kWins.Amount(record),
                  Sum("SELECT COUNT(*) * 10000 FROM casino_results WHERE game = ?1 AND outcome = "
                      "'W'",
                      game));
        EXPECT_EQ(
            stats::kLossValue.Amount(record),
            Sum("SELECT SUM(amount) FROM casino_results WHERE game = ?1 AND outcome = 'L'", game));
        // The highest amount is taken over every outcome, wins and losses alike.
        EXPECT_EQ(stats::kHighest.Amount(record),
                  Sum("SELECT MAX(amount) FROM casino_results WHERE game = ?1", game));
        // kToday is both DateTo and the pinned clock's day.
        EXPECT_EQ(stats::kDate.Of(record), kToday);
    }
    // A reversed period is not refused; it yields a bare ACK with no records.
    EXPECT_EQ(System("GameStats", {{"DateFrom", kToday}, {"DateTo", "20240301"}}), "ACK");
}

}  // namespace
}  // namespace kazserver
