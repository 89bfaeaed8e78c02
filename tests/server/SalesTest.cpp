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
constexpr const char* kYesterday = "20240314";

class SalesTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        TestServerOptions options;
        options.clock = [] { return LocalTime(2024, 3, 15, 12); };
        server_ = new TestServer(options);
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    static std::string Manager(const std::string& action, const form::Fields& extra = {}) {
        return server_->Request(action, "MANAGER", "MGR123", extra);
    }
    static std::string System(const std::string& action, const form::Fields& extra = {}) {
        return server_->Request(action, "SYSTEM", "SYS123", extra);
    }

    static Money Sum(const std::string& sql, const std::string& a, const std::string& b = {}) {
        Database db(server_->DatabasePath());
        auto statement = db.Prepare(sql);
        statement.Bind(1, a);
        if (!b.empty()) statement.Bind(2, b);
        return statement.Step() ? Money::FromTicks(statement.Int(0)) : Money();
    }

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

    static form::Fields Thresholds(const std::string& day, const std::string& all) {
        return {{"Date", day}, {"x2", all}, {"x3", all}, {"x4", all}, {"xb", all}, {"xm", all}};
    }

    static TestServer* server_;
};

TestServer* SalesTest::server_ = nullptr;

TEST_F(SalesTest, WritersSalesAddUpToTheDayTotalAndToTheStoredTickets) {
    for (const std::string day : {kToday, kYesterday, "20240302"}) {
        SCOPED_TRACE(day);
        const auto lines = Records(Manager("SalesActivityUsers", {{"Date", day}}),
                                   ::sales::userSales::Record().Length());
        const auto totals = Records(Manager("SalesActivityTotal", {{"Date", day}}),
                                    ::sales::totalSales::Record().Length());
        ASSERT_FALSE(lines.empty());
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
        EXPECT_EQ(total,
                  Sum("SELECT SUM(total) FROM tickets WHERE sale_date = ?1 AND voided = 0", day));
        for (const auto& [writer, sold] : byWriter) {
            EXPECT_EQ(sold, Sum("SELECT SUM(total) FROM tickets WHERE sale_date = ?1 AND writer = "
                                "?2 AND voided = 0",
                                day, writer))
                << writer;
        }
    }
    EXPECT_EQ(Manager("SalesActivityTotal", {{"Date", "20240230"}}), "Invalid date: Date");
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
    fields[1].second = "1000000";
    for (const std::string& record :
         Records(Manager("WatchList", fields), watch::Record().Length())) {
        EXPECT_NE(watch::kGame.Of(record), "2");
    }
    const auto five =
        Records(Manager("WatchList", Thresholds(kToday, " 5 ")), watch::Record().Length());
    for (const std::string& record : five) {
        EXPECT_GT(watch::kPlayed.Amount(record), Money::FromWhole(5)) << record;
    }
    EXPECT_LT(five.size(), all.size());

    for (const std::string bad : {"abc", "", "1,000", "5x"}) {
        form::Fields refused = Thresholds(kToday, "10");
        refused[4].second = bad;
        EXPECT_EQ(Manager("WatchList", refused),
                  "Watch list threshold for Borlette is not a number")
            << bad;
    }
}

TEST_F(SalesTest, SettlementIsStoredOnceAndCarriedForward) {
    // The demo's own settlements carry into the next day.
    {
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
        const Money deposits =
            Sum("SELECT COALESCE(SUM(amount), 0) FROM writer_deposits WHERE writer = ?1 AND "
                "substr(deposited_at, 1, 8) = ?2",
                "1002", kYesterday);
        EXPECT_EQ(forward::kBalanceForward.Amount(today.at("1002")),
                  forward::kBalanceForward.Amount(record) + moved - deposits);
        EXPECT_LE(forward::kLottoPayouts.Amount(record), Money());
    }

    // Settling 1001 for yesterday: gone from yesterday's list, and today starts from it.
    ASSERT_EQ(Manager("dCommissions", Settlement(kYesterday, "1001", "-1234.5")), "ACK");
    EXPECT_FALSE(Forward(kYesterday).count("1001"));
    EXPECT_TRUE(Forward(kYesterday).count("1002"));
    const auto after = Forward(kToday);
    ASSERT_TRUE(after.count("1001"));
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
        auto audit = db.Prepare(
            "SELECT changes FROM audit_log WHERE action = 'dCommissions' AND record_key = ?1");
        audit.Bind(1, std::string("1001/") + kYesterday);
        ASSERT_TRUE(audit.Step());
        EXPECT_EQ(audit.Text(0), "new_balance=-12345000; cellular=5095550000");
    }

    // A second settlement of the same writer and day, and bad fields, change nothing.
    EXPECT_EQ(Manager("dCommissions", Settlement(kYesterday, "1001", "5")),
              "Writer 1001 is already settled for 14-Mar-2024");
    EXPECT_EQ(Manager("dCommissions", Settlement(kToday, "1001", "12,5")), "Invalid new balance");
    EXPECT_EQ(Manager("dCommissions", Settlement(kToday, "9999", "5")), "Unknown writer");
    EXPECT_EQ(Manager("dCommissions", Settlement(kToday, "ZNET", "5")), "Unknown writer");
    EXPECT_EQ(Manager("dCommissions", Settlement(kToday, "1001", "5", "50912345678")),
              "Field too long: Cellular");
    EXPECT_EQ(Sum("SELECT new_balance FROM commissions WHERE writer = ?1 AND settle_date = ?2",
                  "1001", kYesterday),
              Money::FromTicks(-12'345'000));
    EXPECT_EQ(Sum("SELECT COUNT(*) FROM commissions WHERE settle_date = ?1", kToday), Money());
}

TEST_F(SalesTest, BetsOfAHousesDrawAsCommaSeparatedLines) {
    const auto lines = Records(Manager("ListBets", {{"House", "MIDDAY  "}, {"Date", kYesterday}}),
                               ::sales::bets::Record().Length());
    Database db(server_->DatabasePath());
    auto count = db.Prepare(
        "SELECT COUNT(*), SUM(b.amount) FROM bets b JOIN tickets t USING (trans_no) WHERE "
        "b.house = 'MIDDAY' AND b.draw_date = ?1 AND t.voided = 0");
    count.Bind(1, kYesterday);
    ASSERT_TRUE(count.Step());
    ASSERT_EQ(static_cast<std::int64_t>(lines.size()), count.Int(0));
    ASSERT_FALSE(lines.empty());
    Money staked;
    for (const std::string& line : lines) {
        const std::string trimmed = vbUDF::TrimRight(line);
        EXPECT_EQ(std::count(trimmed.begin(), trimmed.end(), ','), 4) << line;
        staked += ParseAmount(trimmed.substr(trimmed.rfind(',') + 1));
    }
    EXPECT_EQ(staked, Money::FromTicks(count.Int(1)));
    EXPECT_EQ(Manager("ListBets", {{"House", "NOSUCH"}, {"Date", kYesterday}}), "ACK");
}

TEST_F(SalesTest, SystemRecordRoundTripsAndEveryFieldIsChecked) {
    namespace sys = ::sales::sysRecord;
    const std::string loaded = System("GetSys");
    ASSERT_EQ(loaded.size(), 3 + sys::Record().Length());
    const std::string record = loaded.substr(3);
    EXPECT_EQ(sys::kName.Trimmed(record), "Tarvona Lottery");
    EXPECT_EQ(sys::kWriterMinimum.Of(record), "10");
    EXPECT_EQ(sys::kWriterRate.Of(record), "5.00");
    EXPECT_EQ(sys::kWebMinimum.Of(record), "20");
    EXPECT_EQ(sys::kWebRate.Of(record), "3.00");
    EXPECT_EQ(sys::kScRate.Trimmed(record), "2.00");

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
    const std::vector<Refused> refused = {
        {{{"H1", std::string(41, 'x')}}, "Field too long: H1"},
        {{{"Name", std::string(41, 'x')}}, "Field too long: Name"},
        {{{"cbrRate", "abc"}}, "Invalid value: cbrRate"},
        {{{"cbrRate", "101"}}, "Invalid value: cbrRate"},
        {{{"cbwRate", "12.345"}}, "Field too long: cbwRate"},
        {{{"cbrMinimum", "100"}}, "Field too long: cbrMinimum"},
        {{{"cbwMinimum", "-1"}}, "Invalid value: cbwMinimum"},
        {{{"scrate", "12345678901"}}, "Field too long: scrate"},
    };
    for (const Refused& r : refused) EXPECT_EQ(put(r.fields), r.reply) << r.reply;
    EXPECT_EQ(System("GetSys"), loaded);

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
    EXPECT_EQ(System("GetSys"), loaded);
}

TEST_F(SalesTest, CashBackFollowsTheSystemRecordsMinimumAndRate) {
    namespace cb = ::sales::cashBack;
    const auto records = Records(System("CashBack", {{"From", kYesterday}, {"To", kYesterday}}),
                                 cb::Record().Length());
    ASSERT_FALSE(records.empty());
    bool voided = false;
    bool web = false;
    for (const std::string& record : records) {
        const Money total = cb::kAmount.Amount(record);
        const bool online = cb::kWriter.Of(record) == "ZNET";
        web = web || online;
        voided = voided || cb::kStatus.Of(record) == "V";
        EXPECT_GE(total, Money::FromWhole(online ? 20 : 10)) << record;
        EXPECT_EQ(cb::kCashBack.Amount(record), total.Times(Money::FromTicks(online ? 300 : 500)))
            << record;
        EXPECT_EQ(cb::kDate.Of(record), kYesterday);
    }
    EXPECT_TRUE(web);
    EXPECT_EQ(static_cast<std::int64_t>(records.size()),
              Sum("SELECT COUNT(*) FROM tickets WHERE sale_date = ?1 AND total >= CASE WHEN "
                  "account IS NULL THEN 100000 ELSE 200000 END",
                  kYesterday)
                  .Ticks());
    (void)voided;
    EXPECT_EQ(System("CashBack", {{"From", "x"}, {"To", kToday}}), "Invalid date: From");
}

TEST_F(SalesTest, GameStatsCountTheCasinoRoundsOfThePeriod) {
    namespace stats = ::sales::gameStats;
    const auto records =
        Records(System("GameStats", {{"DateFrom", "20240301"}, {"DateTo", kToday}}),
                stats::Record().Length());
    ASSERT_EQ(records.size(), 4u);  // the demo's four games, by name
    EXPECT_EQ(stats::kGame.Trimmed(records[0]), "Baccarat");
    for (const std::string& record : records) {
        const std::string game = stats::kGame.Trimmed(record);
        EXPECT_EQ(stats::kWins.Amount(record),
                  Sum("SELECT COUNT(*) * 10000 FROM casino_results WHERE game = ?1 AND outcome = "
                      "'W'",
                      game));
        EXPECT_EQ(
            stats::kLossValue.Amount(record),
            Sum("SELECT SUM(amount) FROM casino_results WHERE game = ?1 AND outcome = 'L'", game));
        EXPECT_EQ(stats::kHighest.Amount(record),
                  Sum("SELECT MAX(amount) FROM casino_results WHERE game = ?1", game));
        EXPECT_EQ(stats::kDate.Of(record), kToday);
    }
    EXPECT_EQ(System("GameStats", {{"DateFrom", kToday}, {"DateTo", "20240301"}}), "ACK");
}

}  // namespace
}  // namespace kazserver
