// The report actions against the real server and store: every figure checked against the
// stored rows with SQL of its own, the reports checked against each other, and long replies
// written out as they are read (small pieces here, so every reply of more than a few hundred
// bytes goes out in many).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "Database.h"
#include "Demo.h"
#include "FormCodec.h"
#include "ReportsRecords.h"
#include "ServerTesting.h"
#include "TestServer.h"
#include "WritersRecords.h"
#include "vbUDF.h"

namespace kazserver {
namespace {

using vbUDF::Money;
using Row = std::vector<std::string>;

namespace winnings = ::reports::winnings;
namespace summary = ::reports::summary;
namespace cashier = ::reports::cashier;
namespace accountant = ::reports::accountant;
namespace topup = ::reports::topup;
namespace times = ::reports::times;
namespace review = ::writers::review;

// The demo's two weeks end on the pinned day.
constexpr const char* kFirstDay = "20240302";
constexpr const char* kYesterday = "20240314";
constexpr const char* kToday = "20240315";

// The server's streamed replies go out this many bytes at a time in these tests.
constexpr std::size_t kPiece = 300;

std::vector<Row> Query(const std::string& path, const std::string& sql,
                       const std::vector<std::string>& values = {}) {
    Database db(path);
    auto statement = db.Prepare(sql);
    for (std::size_t i = 0; i < values.size(); ++i) {
        statement.Bind(static_cast<int>(i + 1), values[i]);
    }
    std::vector<Row> rows;
    while (statement.Step()) {
        Row row;
        for (int c = 0; c < statement.ColumnCount(); ++c) row.push_back(statement.Text(c));
        rows.push_back(row);
    }
    return rows;
}

void Execute(const std::string& path, const std::string& sql,
             const std::vector<std::string>& values = {}) {
    Database db(path);
    auto statement = db.Prepare(sql);
    for (std::size_t i = 0; i < values.size(); ++i) {
        statement.Bind(static_cast<int>(i + 1), values[i]);
    }
    statement.Run();
}

Money Ticks(const std::string& text) { return Money::FromTicks(std::stoll(text)); }

// A bet's commission: its stake (gross) or stake less winnings (net) times the writer's
// percent, to the ten-thousandth, half away from zero.
Money Commission(std::int64_t stake, std::int64_t won, std::int64_t rate,
                 const std::string& basis) {
    const std::int64_t product = (basis == "0" ? stake : stake - won) * rate;
    return Money::FromTicks((product >= 0 ? product + 500000 : product - 500000) / 1000000);
}

class ReportsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        TestServerOptions options;
        options.clock = [] { return LocalTime(2024, 3, 15, 12); };
        options.configure = [](ServerOptions& server) { server.streamPieceBytes = kPiece; };
        server_ = new TestServer(options);
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    static std::string System(const std::string& action, const form::Fields& fields) {
        return server_->Request(action, "SYSTEM", "SYS123", fields);
    }
    static std::string Manager(const std::string& action, const form::Fields& fields) {
        return server_->Request(action, "MANAGER", "MGR123", fields);
    }
    static std::vector<Row> Sql(const std::string& sql, const std::vector<std::string>& values) {
        return Query(server_->DatabasePath(), sql, values);
    }
    static form::Fields Days(const std::string& from, const std::string& to) {
        return {{"From", from}, {"To", to}};
    }

    static TestServer* server_;
};

TestServer* ReportsTest::server_ = nullptr;

TEST_F(ReportsTest, RefusesBadDatesUnknownWritersAndOtherLevels) {
    struct Case {
        const char* user;
        const char* password;
        const char* action;
        form::Fields fields;
        const char* refusal;
    };
    const std::vector<Case> cases = {
        {"MANAGER", "MGR123", "DetailedWinnings3", Days(kToday, kToday),
         "Not allowed for your level: DetailedWinnings3"},
        {"MANAGER", "MGR123", "SecondChance3", Days(kToday, kToday),
         "Not allowed for your level: SecondChance3"},
        {"ADMIN", "ADM123", "GameSummary", Days(kToday, kToday),
         "Not allowed for your level: GameSummary"},
        {"ADMIN",
         "ADM123",
         "CashierSalesReport2",
         {{"TrxUser", "1001"}, {"From", kToday}, {"To", kToday}},
         "Not allowed for your level: CashierSalesReport2"},
        {"ADMIN",
         "ADM123",
         "CashierSalesReport",
         {{"TrxUser", "1001"}, {"From", kToday}, {"To", kToday}},
         "Not allowed for your level: CashierSalesReport"},
        {"ADMIN",
         "ADM123",
         "TopUpReport2",
         {{"DateS", kToday}, {"DateT", kToday}, {"Usr", "*ALL"}, {"Filta", "N"}},
         "Not allowed for your level: TopUpReport2"},
        {"ADMIN", "ADM123", "ListTimes", Days(kToday, kToday),
         "Not allowed for your level: ListTimes"},
        {"SYSTEM", "SYS123", "DetailedWinnings3", Days("20240230", kToday), "Invalid date: From"},
        {"SYSTEM", "SYS123", "SecondChance3", Days(kToday, "2024-03-15"), "Invalid date: To"},
        {"SYSTEM", "SYS123", "GameSummary", {{"From", kToday}}, "Missing field: To"},
        {"SYSTEM", "SYS123", "ListTimes", Days("", kToday), "Invalid date: From"},
        {"MANAGER",
         "MGR123",
         "CashierSalesReport2",
         {{"TrxUser", "9999"}, {"From", kToday}, {"To", kToday}},
         "Unknown writer: 9999"},
        {"MANAGER", "MGR123", "CashierSalesReport", Days(kToday, kToday), "Missing field: TrxUser"},
        {"MANAGER",
         "MGR123",
         "CashierSalesReport",
         {{"TrxUser", "1001"}, {"From", "20241301"}, {"To", kToday}},
         "Invalid date: From"},
        {"MANAGER",
         "MGR123",
         "TopUpReport2",
         {{"DateS", "2024031"}, {"DateT", kToday}, {"Usr", "*ALL"}, {"Filta", "N"}},
         "Invalid date: DateS"},
        {"MANAGER",
         "MGR123",
         "TopUpReport2",
         {{"DateS", kToday}, {"DateT", kToday}, {"Usr", "*ALL"}, {"Filta", "X"}},
         "Invalid value: Filta"},
        {"MANAGER",
         "MGR123",
         "TopUpReport2",
         {{"DateS", kToday}, {"DateT", kToday}, {"Usr", "ZZZZ"}, {"Filta", "Y"}},
         "Unknown writer: ZZZZ"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(server_->Request(c.action, c.user, c.password, c.fields), c.refusal)
            << c.action << " as " << c.user;
    }
}

TEST_F(ReportsTest, ARangeThatEndsBeforeItBeginsIsEmpty) {
    const std::vector<std::pair<const char*, form::Fields>> cases = {
        {"DetailedWinnings3", Days(kToday, kFirstDay)},
        {"SecondChance3", Days(kToday, kFirstDay)},
        {"GameSummary", Days(kToday, kFirstDay)},
        {"CashierSalesReport2", {{"TrxUser", "1001"}, {"From", kToday}, {"To", kFirstDay}}},
        {"CashierSalesReport", {{"TrxUser", "1001"}, {"From", kToday}, {"To", kFirstDay}}},
        {"TopUpReport2",
         {{"DateS", kToday}, {"DateT", kFirstDay}, {"Usr", "*ALL"}, {"Filta", "N"}}},
        {"ListTimes", Days(kToday, kFirstDay)},
    };
    for (const auto& [action, fields] : cases) EXPECT_EQ(System(action, fields), "ACK") << action;
}

// The game summary of a day against that day's tickets, bets and payments read here, and
// against what the transaction review, the winnings report and the cashier sales report say.
TEST_F(ReportsTest, GameSummaryOfADayIsTheSumOfItsTicketsAndWinnings) {
    const std::string day = kYesterday;
    const auto records = Records(System("GameSummary", Days(day, day)), summary::Record().Length());
    ASSERT_FALSE(records.empty());

    using Key = std::pair<std::string, std::string>;  // house, game
    struct Figures {
        Money sales, commission, won, claimed;
    };
    std::map<Key, Figures> expected;
    for (const Row& bet :
         Sql("SELECT b.house, b.game_type, b.amount, b.won, w.commission_rate, "
             "w.commission_type FROM tickets t JOIN bets b ON b.trans_no = t.trans_no "
             "JOIN writers w ON w.code = t.writer WHERE t.sale_date = ?1 AND t.voided = 0",
             {day})) {
        Figures& f = expected[{bet[0], bet[1]}];
        f.sales += Ticks(bet[2]);
        f.won += Ticks(bet[3]);
        f.commission +=
            Commission(std::stoll(bet[2]), std::stoll(bet[3]), std::stoll(bet[4]), bet[5]);
    }
    std::map<Key, Figures> shown;
    Money allSales;
    Money allCommission;
    Money allClaimed;
    Key previous;
    for (const std::string& record : records) {
        const Key key{summary::kHouse.Trimmed(record), summary::kGame.Trimmed(record)};
        EXPECT_LT(previous, key) << "houses and games in order, each once";
        previous = key;
        ASSERT_EQ(expected.count(key), 1u) << record;
        const Figures& f = expected[key];
        EXPECT_EQ(summary::kSales.Amount(record), f.sales) << record;
        EXPECT_EQ(summary::kWinnings.Amount(record), f.won) << record;
        EXPECT_EQ(summary::kCommission.Of(record), vbUDF::FitMoney(f.commission, 10)) << record;
        EXPECT_EQ(summary::kRecovery.Amount(record), Money()) << record;
        shown[key] = {summary::kSales.Amount(record), summary::kCommission.Amount(record),
                      summary::kWinnings.Amount(record), summary::kClaimed.Amount(record)};
        allSales += f.sales;
        allCommission += f.commission;
        allClaimed += summary::kClaimed.Amount(record);
    }
    EXPECT_EQ(shown.size(), expected.size());
    EXPECT_EQ(allClaimed,
              Ticks(Sql("SELECT COALESCE(SUM(p.amount), 0) FROM ticket_payments p JOIN tickets t "
                        "ON t.trans_no = p.trans_no WHERE t.sale_date = ?1 AND t.voided = 0",
                        {day})[0][0]));

    // The transaction review: the day's tickets that were not voided.
    Money reviewed;
    for (const std::string& record :
         Records(Manager("TransactionReview", Days(day, day)), review::Record().Length())) {
        if (review::kStatus.Of(record) != "V") reviewed += review::kDetail.Amount(record);
    }
    EXPECT_EQ(reviewed, allSales);

    // The winnings report, per house and game: amounts won and paid.
    std::map<Key, std::pair<Money, Money>> won;
    for (const std::string& record :
         Records(System("DetailedWinnings3", Days(day, day)), winnings::Record().Length())) {
        auto& [amount, paid] =
            won[{winnings::kHouse.Trimmed(record), winnings::kGame.Trimmed(record)}];
        amount += winnings::kWon.Amount(record);
        paid += winnings::kPaid.Amount(record);
    }
    for (const auto& [key, f] : shown) {
        const auto found = won.find(key);
        const std::pair<Money, Money> listed =
            found == won.end() ? std::pair<Money, Money>() : found->second;
        EXPECT_EQ(listed.first, f.won) << key.first << " " << key.second;
        EXPECT_EQ(listed.second, f.claimed) << key.first << " " << key.second;
    }

    // The cashier sales report of every writer: its sales, and its commissions (shown there
    // as deductions, each rounded to the cent).
    Money cashierSales;
    Money cashierCommission;
    std::size_t days = 0;
    for (const Row& writer : Sql("SELECT code FROM writers WHERE ?1 <> ''", {"all"})) {
        for (const std::string& record :
             Records(Manager("CashierSalesReport2",
                             {{"TrxUser", writer[0]}, {"From", day}, {"To", day}}),
                     cashier::Record().Length())) {
            if (cashier::kType.Of(record) != "1") continue;
            cashierSales += cashier::kSales.Amount(record);
            cashierCommission -= cashier::kCommission.Amount(record);
            ++days;
        }
    }
    EXPECT_EQ(cashierSales, allSales);
    const Money rounding = Money::FromTicks(50 * static_cast<std::int64_t>(days));
    EXPECT_LE(cashierCommission - allCommission, rounding);
    EXPECT_LE(allCommission - cashierCommission, rounding);
}

// Payments of a ticket are set against its winning bets in line order.
TEST_F(ReportsTest, DetailedWinningsListsEveryWinningBetWithWhatItsPaymentsCover) {
    const std::string day = "20240313";
    const std::string path = server_->DatabasePath();
    Execute(path,
            "INSERT INTO tickets (trans_no, writer, device, sale_date, sale_time, total) "
            "VALUES ('90000001', '1003', 'TERM1003', ?1, '090000', 30)",
            {day});
    const std::vector<std::tuple<int, const char*, const char*, std::int64_t>> bets = {
        {1, "2", "11", 1000000}, {2, "3", "123", 0}, {3, "B", "45", 500000}};
    for (const auto& [line, game, number, won] : bets) {
        Execute(path,
                "INSERT INTO bets (trans_no, line_no, house, draw_date, game_type, number, "
                "amount, won) VALUES ('90000001', ?1, 'MIDDAY', ?2, ?3, ?4, 100000, ?5)",
                {std::to_string(line), day, game, number, std::to_string(won)});
    }
    Execute(path,
            "INSERT INTO ticket_payments (trans_no, amount, paid_at, paid_by) "
            "VALUES ('90000001', 1200000, ?1, 'MANAGER')",
            {day + "150000"});

    const auto records =
        Records(System("DetailedWinnings3", Days(day, day)), winnings::Record().Length());
    std::vector<std::string> ours;
    std::map<std::string, Money> paidPerTicket;
    for (const std::string& record : records) {
        const std::string transNo(winnings::kTransNo.Of(record));
        paidPerTicket[transNo] += winnings::kPaid.Amount(record);
        if (transNo == "90000001") ours.push_back(record);
    }
    ASSERT_EQ(ours.size(), 2u);
    EXPECT_EQ(ours[0], layout::RecordWriter(winnings::Record())
                           .Set(winnings::kTransNo, "90000001")
                           .Set(winnings::kHouse, "MIDDAY")
                           .Set(winnings::kGame, "2")
                           .Set(winnings::kNumber, "11")
                           .Set(winnings::kDate, day)
                           .Set(winnings::kWon, Money::FromWhole(100))
                           .Set(winnings::kPaid, Money::FromWhole(100))
                           .Set(winnings::kWriter, "1003")
                           .Set(winnings::kBy, "MANA")
                           .Text());
    EXPECT_EQ(winnings::kNumber.Trimmed(ours[1]), "45");
    EXPECT_EQ(winnings::kWon.Amount(ours[1]), Money::FromWhole(50));
    EXPECT_EQ(winnings::kPaid.Amount(ours[1]), Money::FromWhole(20));

    // Every winning bet of the day once, and every ticket's payments in full.
    EXPECT_EQ(records.size(),
              std::stoul(Sql("SELECT COUNT(*) FROM bets b JOIN tickets t ON t.trans_no = "
                             "b.trans_no WHERE t.sale_date = ?1 AND t.voided = 0 AND b.won > 0",
                             {day})[0][0]));
    for (const auto& [transNo, paid] : paidPerTicket) {
        EXPECT_EQ(paid, Ticks(Sql("SELECT COALESCE(SUM(amount), 0) FROM ticket_payments "
                                  "WHERE trans_no = ?1",
                                  {transNo})[0][0]))
            << transNo;
    }

    // A voided ticket wins nothing.
    Execute(path, "UPDATE tickets SET voided = 1 WHERE trans_no = '90000001'");
    for (const std::string& record :
         Records(System("DetailedWinnings3", Days(day, day)), winnings::Record().Length())) {
        EXPECT_NE(winnings::kTransNo.Of(record), "90000001");
    }
}

TEST_F(ReportsTest, SecondChanceWinningsFollowTheRuleAndTheSystemRate) {
    const std::string day = kYesterday;
    const auto records =
        Records(System("SecondChance3", Days(day, day)), winnings::Record().Length());
    ASSERT_FALSE(records.empty()) << "the demo has second-chance winners every day";
    Money total;
    for (const std::string& record : records) {
        const std::string transNo(winnings::kTransNo.Of(record));
        const std::string number = winnings::kNumber.Trimmed(record);
        const auto bet =
            Sql("SELECT b.amount, b.won, n.ball4, t.voided FROM bets b JOIN tickets t ON "
                "t.trans_no = b.trans_no JOIN winning_numbers n ON n.house = b.house AND "
                "n.draw_date = b.draw_date WHERE b.trans_no = ?1 AND b.number = ?2",
                {transNo, number});
        ASSERT_FALSE(bet.empty()) << record;
        EXPECT_EQ(bet[0][1], "0") << "a losing bet: " << record;
        EXPECT_EQ(bet[0][3], "0") << "not voided: " << record;
        EXPECT_EQ(number.substr(number.size() - 2), bet[0][2].substr(2)) << record;
        EXPECT_EQ(winnings::kWon.Amount(record), Ticks(bet[0][0]).Times(Money::FromWhole(2)));
        EXPECT_EQ(winnings::kPaid.Amount(record), Money());
        total += winnings::kWon.Amount(record);
    }
    // The demo settled the same bets at the same rate when it made them.
    EXPECT_EQ(total, Ticks(Sql("SELECT SUM(b.second_chance_won) FROM bets b JOIN tickets t ON "
                               "t.trans_no = b.trans_no WHERE t.sale_date = ?1",
                               {day})[0][0]));

    // The rate is read at each report; none means no second chance.
    const std::string path = server_->DatabasePath();
    Execute(path, "UPDATE system_settings SET second_chance_rate = 35000");
    const auto atThreeAndAHalf =
        Records(System("SecondChance3", Days(day, day)), winnings::Record().Length());
    ASSERT_EQ(atThreeAndAHalf.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(winnings::kWon.Amount(atThreeAndAHalf[i]),
                  winnings::kWon.Amount(records[i]).Times(Money::FromTicks(17500)));
    }
    Execute(path, "UPDATE system_settings SET second_chance_rate = 0");
    EXPECT_EQ(System("SecondChance3", Days(day, day)), "ACK");
    Execute(path, "UPDATE system_settings SET second_chance_rate = 20000");
}

TEST_F(ReportsTest, CashierSalesAreTheWritersMoneyPerDayAndKind) {
    const std::string writer = "1001";
    const auto records = Records(
        Manager("CashierSalesReport2", {{"TrxUser", writer}, {"From", kFirstDay}, {"To", kToday}}),
        cashier::Record().Length());
    ASSERT_FALSE(records.empty());
    std::map<std::pair<std::string, std::string>, Money> shown;
    std::string previous;
    for (const std::string& record : records) {
        const std::string key =
            std::string(cashier::kDay.Of(record)) + std::string(cashier::kType.Of(record));
        EXPECT_LT(previous, key) << "by day, then kind, each once";
        previous = key;
        shown[{std::string(cashier::kDay.Of(record)), std::string(cashier::kType.Of(record))}] =
            cashier::kSales.Amount(record);
        if (cashier::kType.Of(record) != "1") {
            EXPECT_EQ(cashier::kCommission.Amount(record), Money()) << record;
        }
    }
    const auto expect = [&](const char* kind, const std::string& sql, int sign) {
        std::size_t count = 0;
        for (const Row& row : Sql(sql, {writer, kFirstDay, kToday})) {
            const Money amount = Ticks(row[1]);
            const Money listed = shown[std::make_pair(row[0], std::string(kind))];
            EXPECT_EQ(listed, sign > 0 ? amount : -amount) << "kind " << kind << " on " << row[0];
            ++count;
        }
        EXPECT_GT(count, 0u) << "the demo has kind " << kind;
    };
    expect("1",
           "SELECT sale_date, SUM(total) FROM tickets WHERE writer = ?1 AND sale_date BETWEEN ?2 "
           "AND ?3 AND voided = 0 GROUP BY sale_date",
           1);
    expect("4",
           "SELECT substr(p.paid_at, 1, 8), SUM(p.amount) FROM ticket_payments p JOIN tickets t "
           "ON t.trans_no = p.trans_no WHERE t.writer = ?1 AND substr(p.paid_at, 1, 8) BETWEEN "
           "?2 AND ?3 GROUP BY 1",
           -1);
    expect("6",
           "SELECT substr(deposited_at, 1, 8), SUM(amount) FROM writer_deposits WHERE writer = "
           "?1 AND kind = 'D' AND substr(deposited_at, 1, 8) BETWEEN ?2 AND ?3 GROUP BY 1",
           -1);

    // The accountant report: the sales records, with the commission alongside.
    std::vector<std::string> sales;
    for (const std::string& record : records) {
        if (cashier::kType.Of(record) == "1") sales.push_back(record);
    }
    const auto days = Records(
        Manager("CashierSalesReport", {{"TrxUser", writer}, {"From", kFirstDay}, {"To", kToday}}),
        accountant::Record().Length());
    ASSERT_EQ(days.size(), sales.size());
    for (std::size_t i = 0; i < days.size(); ++i) {
        EXPECT_EQ(accountant::kDay.Of(days[i]), cashier::kDay.Of(sales[i]));
        EXPECT_EQ(accountant::kSales.Of(days[i]), cashier::kSales.Of(sales[i]));
        EXPECT_EQ(accountant::kFurther.Of(days[i]), cashier::kCommission.Of(sales[i]));
    }
}

TEST_F(ReportsTest, TopUpsForAllWritersOrOne) {
    struct Case {
        const char* usr;
        const char* filta;
        const char* writer;  // "" for all
    };
    for (const Case& c : {Case{"*ALL", "N", ""}, Case{"1001", "Y", "1001"}}) {
        const auto records = Records(
            Manager("TopUpReport2",
                    {{"DateS", kYesterday}, {"DateT", kToday}, {"Usr", c.usr}, {"Filta", c.filta}}),
            topup::Record().Length());
        const auto stored =
            Sql("SELECT trans_no, writer, phone, topup_at, amount FROM topups WHERE topup_at "
                "BETWEEN ?1 AND ?2 AND (?3 = '' OR writer = ?3) ORDER BY trans_no",
                {std::string(kYesterday) + "000000", std::string(kToday) + "235959", c.writer});
        ASSERT_EQ(records.size(), stored.size()) << c.usr;
        ASSERT_FALSE(records.empty());
        for (std::size_t i = 0; i < records.size(); ++i) {
            const std::string& r = records[i];
            EXPECT_EQ(topup::kTransNo.Trimmed(r), stored[i][0]);
            EXPECT_EQ(topup::kWriter.Trimmed(r), stored[i][1]);
            ASSERT_LE(stored[i][2].size(), 12u);
            EXPECT_EQ(topup::kPhone.Of(r),
                      std::string(12 - stored[i][2].size(), '0') + stored[i][2]);
            EXPECT_EQ(topup::kStamp.Of(r), stored[i][3]);
            EXPECT_EQ(topup::kAmount.Amount(r), Ticks(stored[i][4]));
        }
    }
}

TEST_F(ReportsTest, CashierTimesOfEveryCashierInOrder) {
    const auto records =
        Records(Manager("ListTimes", Days(kYesterday, kToday)), times::Record().Length());
    const auto stored =
        Sql("SELECT writer, work_date, work_time FROM cashier_times WHERE work_date BETWEEN ?1 "
            "AND ?2 ORDER BY writer, work_date, work_time",
            {kYesterday, kToday});
    ASSERT_EQ(records.size(), stored.size());
    ASSERT_FALSE(records.empty());
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i], vbUDF::PadRight(stored[i][0], 4) + stored[i][1] + stored[i][2]);
    }
}

// Over HTTP these replies go out in pieces of a few hundred bytes, read while they are sent;
// without HTTP they are collected whole. The bytes are the same.
TEST_F(ReportsTest, AStreamedReplyIsTheWholeReplyByteForByte) {
    const std::vector<std::pair<const char*, form::Fields>> requests = {
        {"TransactionReview", Days(kFirstDay, kToday)},
        {"DetailedWinnings3", Days(kFirstDay, kToday)},
        {"SecondChance3", Days(kFirstDay, kToday)},
        {"GameSummary", Days(kFirstDay, kToday)},
        {"CashierSalesReport2", {{"TrxUser", "1002"}, {"From", kFirstDay}, {"To", kToday}}},
        {"CashierSalesReport", {{"TrxUser", "1002"}, {"From", kFirstDay}, {"To", kToday}}},
        {"TopUpReport2",
         {{"DateS", kFirstDay}, {"DateT", kToday}, {"Usr", "*ALL"}, {"Filta", "N"}}},
        {"ListTimes", Days(kFirstDay, kToday)},
    };
    for (const auto& [action, extra] : requests) {
        form::Fields fields = {{"akShun", action},
                               {"deVice", kTestDevice},
                               {"userId", WireCredential("SYSTEM")},
                               {"passWord", WireCredential("SYS123")}};
        fields.insert(fields.end(), extra.begin(), extra.end());
        const std::string body = form::Encode(fields);
        const std::string whole = server_->Instance().Handle(body);
        EXPECT_EQ(whole.substr(0, 3), "ACK") << action;
        EXPECT_GT(whole.size(), kPiece) << action << ": long enough to go out in pieces";
        EXPECT_EQ(server_->PostBody(body), whole) << action;
    }
}

// A plain socket, so that a client can stop reading and go away in the middle of a reply.
int Connect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A small window: the server cannot push the whole reply into the socket at once.
    const int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::size_t ReadSome(int fd, std::size_t atLeast) {
    std::size_t got = 0;
    char buffer[4096];
    while (got < atLeast) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) break;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

// Whether a reader still holds a snapshot older than the last write: a full checkpoint cannot
// finish while one does. On PostgreSQL: whether another connection of the test's server (its
// application name) holds a snapshot.
bool ReaderHoldsOn(const std::string& path) {
    Database db(path);
    if (db.IsPostgres()) {
        auto holders = db.Prepare(
            "SELECT COUNT(*) FROM pg_stat_activity WHERE pid <> pg_backend_pid() "
            " AND application_name = current_setting('application_name') "
            " AND backend_xmin IS NOT NULL");
        return holders.Step() && holders.Int(0) != 0;
    }
    sqlite3_busy_timeout(db.Handle(), 0);
    auto checkpoint = db.Prepare("PRAGMA wal_checkpoint(TRUNCATE)");
    return checkpoint.Step() && checkpoint.Int(0) != 0;
}

// The transaction review of every demo day, and the whole HTTP request that asks for it.
std::string ReviewBody() {
    return form::Encode({{"akShun", "TransactionReview"},
                         {"deVice", kTestDevice},
                         {"userId", WireCredential("MANAGER")},
                         {"passWord", WireCredential("MGR123")},
                         {"From", kFirstDay},
                         {"To", kToday}});
}

std::string HttpRequest(const std::string& body) {
    return "POST /do-it.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A server whose socket buffers are small and whose request deadline is short, over a demo
// whose whole transaction review is over a megabyte.
class ReportStreams : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        TestServerOptions options;
        options.clock = [] { return LocalTime(2024, 3, 15, 12); };
        options.demoScale = 40;
        options.configure = [](ServerOptions& server) {
            server.streamPieceBytes = 4096;
            server.sendBufferBytes = 16384;
            server.requestDeadlineSeconds = 1;
            server.actionThreads = 2;  // fewer than the streams of one test
        };
        server_ = new TestServer(options);
        body_ = ReviewBody();
        whole_ = server_->Instance().Handle(body_);
        request_ = HttpRequest(body_);
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    static TestServer* server_;
    static std::string body_;
    static std::string whole_;
    static std::string request_;
};

TestServer* ReportStreams::server_ = nullptr;
std::string ReportStreams::body_;
std::string ReportStreams::whole_;
std::string ReportStreams::request_;

// The body of the chunked reply that starts at `at`, and where the next begins; nothing when
// the closing chunk never came.
std::optional<std::string> UnchunkedAt(const std::string& message, std::size_t& at) {
    at = message.find("\r\n\r\n", at);
    if (at == std::string::npos) return std::nullopt;
    at += 4;
    std::string body;
    for (;;) {
        const std::size_t lineEnd = message.find("\r\n", at);
        if (lineEnd == std::string::npos) return std::nullopt;
        const std::size_t size = std::stoul(message.substr(at, lineEnd - at), nullptr, 16);
        at = lineEnd + 2;
        if (size == 0) {
            at += 2;
            return body;
        }
        if (at + size > message.size()) return std::nullopt;
        body.append(message, at, size);
        at += size + 2;
    }
}

// The body of a chunked reply; empty when the closing chunk never came.
std::string Unchunked(const std::string& message) {
    std::size_t at = 0;
    return UnchunkedAt(message, at).value_or(std::string());
}

// The bodies of the complete chunked replies, one after the other, on one connection.
std::vector<std::string> Replies(const std::string& message) {
    std::vector<std::string> bodies;
    std::size_t at = 0;
    while (auto body = UnchunkedAt(message, at)) bodies.push_back(std::move(*body));
    return bodies;
}

// The request deadline is for requests arriving, not for replies going out: a client that
// takes its time over a long reply, but keeps reading, gets all of it.
TEST_F(ReportStreams, ASlowButSteadyReaderGetsTheWholeReply) {
    ASSERT_GT(whole_.size(), 1'000'000u);
    const int fd = Connect(server_->Port());
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::send(fd, request_.data(), request_.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(request_.size()));
    std::string message;
    const auto start = std::chrono::steady_clock::now();
    // 2 KiB every 5 ms: a megabyte takes over two seconds, twice the deadline.
    char buffer[2048];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) break;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        message.append(buffer, static_cast<std::size_t>(n));
        if (message.size() >= 5 && message.compare(message.size() - 5, 5, "0\r\n\r\n") == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::close(fd);
    EXPECT_GT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2))
        << "the download was meant to outlast the deadline";
    EXPECT_EQ(Unchunked(message), whole_);
}

TEST_F(ReportStreams, AClientThatGoesAwayMidReplyLeavesTheServerServingOthers) {
    TestServer& server = *server_;
    const std::string& whole = whole_;
    const std::string& body = body_;
    const std::string& request = request_;
    for (int round = 0; round < 3; ++round) {
        const int fd = Connect(server.Port());
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(request.size()));
        ASSERT_GE(ReadSome(fd, 20000), 20000u);
        // The reply is under way and stalled on this client: its snapshot is held. (A write
        // that changes nothing would leave nothing to checkpoint.)
        Execute(server.DatabasePath(), "UPDATE system_settings SET footer5 = ?1",
                {"round " + std::to_string(round)});
        EXPECT_TRUE(ReaderHoldsOn(server.DatabasePath())) << "round " << round;
        ::close(fd);
        // Gone: the statement, the snapshot and the connection are let go.
        bool released = false;
        for (int i = 0; i < 100 && !released; ++i) {
            released = !ReaderHoldsOn(server.DatabasePath());
            if (!released) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_TRUE(released) << "round " << round;
    }
    EXPECT_EQ(server.Request("ListHouses", "MANAGER", "MGR123").substr(0, 3), "ACK");
    EXPECT_EQ(server.PostBody(body), whole);
}

// One client of a streamed reply, read a little at a time over a plain socket.
class StreamReader {
  public:
    StreamReader(int port, const std::string& request) : fd_(Connect(port)) {
        if (fd_ >= 0 && ::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) !=
                            static_cast<ssize_t>(request.size())) {
            Close();
        }
    }
    ~StreamReader() { Close(); }
    StreamReader(const StreamReader&) = delete;
    StreamReader& operator=(const StreamReader&) = delete;

    bool Open() const { return fd_ >= 0; }
    // Reads up to `most` bytes, waiting at most `wait` for the first; false once the server
    // has closed the connection or the time is up with nothing read.
    bool Read(std::size_t most, std::chrono::milliseconds wait = std::chrono::milliseconds(5000)) {
        if (fd_ < 0) return false;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return false;
        std::string buffer(most, '\0');
        const ssize_t n = ::recv(fd_, buffer.data(), most, 0);
        if (n <= 0) {
            closed_ = true;
            return false;
        }
        message_.append(buffer, 0, static_cast<std::size_t>(n));
        return true;
    }
    // Reads until the closing chunk or the end of the connection.
    void ReadToEnd(std::size_t step = 16384) {
        while (!Complete() && Read(step, std::chrono::milliseconds(20000))) {
        }
    }
    bool Complete() const {
        return message_.size() >= 5 && message_.compare(message_.size() - 5, 5, "0\r\n\r\n") == 0;
    }
    bool Closed() const { return closed_; }
    const std::string& Message() const { return message_; }
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_;
    bool closed_ = false;
    std::string message_;
};

// Waits for the server to let go of every stream; a generous limit, only against a hang.
bool AllStreamsLetGo(const Server& server) {
    for (int i = 0; i < 400 && server.OpenStreams() != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return server.OpenStreams() == 0;
}

// Several long replies read slowly at once, by more clients than there are action threads:
// each piece is read by a job of its own, so requests that need an action thread, and those
// answered by the event loops, are still answered while every reply is under way.
TEST_F(ReportStreams, SlowStreamsLeaveShortRequestsAnswered) {
    std::vector<std::unique_ptr<StreamReader>> readers;
    for (int i = 0; i < 6; ++i) {
        readers.push_back(std::make_unique<StreamReader>(server_->Port(), request_));
        ASSERT_TRUE(readers.back()->Open());
    }
    for (int round = 0; round < 4; ++round) {
        for (auto& reader : readers) {
            for (int n = 0; n < 3; ++n) ASSERT_TRUE(reader->Read(2048)) << "round " << round;
        }
        EXPECT_EQ(server_->Request("GetSys", "SYSTEM", "SYS123").substr(0, 3), "ACK")
            << "round " << round;
        EXPECT_EQ(server_->Request("ListHouses", "MANAGER", "MGR123").substr(0, 3), "ACK")
            << "round " << round;
        Execute(server_->DatabasePath(), "UPDATE system_settings SET footer5 = ?1",
                {"slow " + std::to_string(round)});
    }
    for (auto& reader : readers) EXPECT_FALSE(reader->Complete()) << "meant to be under way";
    for (auto& reader : readers) {
        reader->ReadToEnd();
        EXPECT_EQ(Unchunked(reader->Message()), whole_);
    }
    EXPECT_TRUE(AllStreamsLetGo(server_->Instance()));
}

// Wherever a client leaves, before its reply is read, on its first bytes or half-way, the
// statement, snapshot and connection of its stream are let go.
TEST_F(ReportStreams, ClientsLeavingAtAnyPointLetTheirStreamsGo) {
    struct Case {
        const char* when;
        std::size_t readBeforeLeaving;
    };
    const Case cases[] = {{"before reading", 0}, {"on the first bytes", 1}, {"half-way", 500000}};
    for (const Case& leave : cases) {
        std::vector<std::unique_ptr<StreamReader>> readers;
        for (int i = 0; i < 4; ++i) {
            readers.push_back(std::make_unique<StreamReader>(server_->Port(), request_));
            ASSERT_TRUE(readers.back()->Open()) << leave.when;
        }
        for (auto& reader : readers) {
            while (reader->Message().size() < leave.readBeforeLeaving && reader->Read(4096)) {
            }
            ASSERT_GE(reader->Message().size(), leave.readBeforeLeaving) << leave.when;
            EXPECT_FALSE(reader->Complete()) << leave.when;
        }
        Execute(server_->DatabasePath(), "UPDATE system_settings SET footer5 = ?1",
                {std::string("left ") + leave.when});
        readers.clear();
        EXPECT_TRUE(AllStreamsLetGo(server_->Instance())) << leave.when;
        EXPECT_FALSE(ReaderHoldsOn(server_->DatabasePath())) << leave.when;
    }
    EXPECT_EQ(server_->PostBody(body_), whole_);
}

// Byte for byte whatever the size of the pieces, down to one record each, with several
// clients at once on the same reply, two replies asked for on one connection, and an HTTP/1.0
// client (no chunks: the end of the connection ends the reply).
TEST(ReportStreamPieces, EveryByteArrivesWhateverThePieceSize) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{100}, std::size_t{4096}}) {
        TestServerOptions options;
        options.clock = [] { return LocalTime(2024, 3, 15, 12); };
        options.configure = [piece](ServerOptions& server) {
            server.streamPieceBytes = piece;
            server.sendBufferBytes = 4096;
            server.actionThreads = 2;
        };
        TestServer server(options);
        const std::string body = ReviewBody();
        const std::string whole = server.Instance().Handle(body);
        ASSERT_GT(whole.size(), 4 * 4096) << "long enough for several pieces of any size here";
        const std::string request = HttpRequest(body);

        std::vector<std::unique_ptr<StreamReader>> readers;
        for (int i = 0; i < 4; ++i) {
            readers.push_back(std::make_unique<StreamReader>(server.Port(), request));
        }
        for (bool going = true; going;) {
            going = false;
            for (auto& reader : readers) {
                if (!reader->Complete() && reader->Read(1500)) going = true;
            }
        }
        for (auto& reader : readers) {
            EXPECT_EQ(Unchunked(reader->Message()), whole) << "pieces of " << piece;
        }

        StreamReader twice(server.Port(), request + request);
        while (Replies(twice.Message()).size() < 2 && twice.Read(16384)) {
        }
        EXPECT_EQ(Replies(twice.Message()), (std::vector<std::string>{whole, whole}))
            << "pieces of " << piece;

        std::string old = request;
        old.replace(old.find("HTTP/1.1"), 8, "HTTP/1.0");
        StreamReader http10(server.Port(), old);
        while (http10.Read(65536)) {
        }
        EXPECT_TRUE(http10.Closed());
        const std::size_t headEnd = http10.Message().find("\r\n\r\n");
        ASSERT_NE(headEnd, std::string::npos) << "pieces of " << piece;
        EXPECT_EQ(http10.Message().substr(headEnd + 4), whole) << "pieces of " << piece;
        EXPECT_TRUE(AllStreamsLetGo(server.Instance())) << "pieces of " << piece;
    }
}

// Stopping with replies under way, some waiting on their clients, some whose clients never
// read a byte: the stop neither hangs nor crashes, every stream is let go, and no client takes
// a cut reply for a whole one.
TEST(ReportStreamStop, StoppingWithStreamsInFlightEndsThemBroken) {
    TestServerOptions options;
    options.clock = [] { return LocalTime(2024, 3, 15, 12); };
    options.demoScale = 10;
    options.configure = [](ServerOptions& server) {
        server.streamPieceBytes = 512;
        server.sendBufferBytes = 4096;
        server.actionThreads = 2;
    };
    TestServer server(options);
    const std::string body = ReviewBody();
    const std::string whole = server.Instance().Handle(body);
    ASSERT_GT(whole.size(), 200'000u);
    const std::string request = HttpRequest(body);
    std::vector<std::unique_ptr<StreamReader>> readers;
    for (int i = 0; i < 8; ++i) {
        readers.push_back(std::make_unique<StreamReader>(server.Port(), request));
        ASSERT_TRUE(readers.back()->Open());
    }
    for (std::size_t i = 0; i < 6; ++i) {
        while (readers[i]->Message().size() < 20000 * (i + 1) && readers[i]->Read(4096)) {
        }
    }
    ASSERT_GT(server.Instance().OpenStreams(), 0u);

    auto stopped = std::async(std::launch::async, [&server] { server.Instance().Stop(); });
    // While it stops, some clients keep reading.
    for (int n = 0; n < 20; ++n) {
        for (std::size_t i = 0; i < 3; ++i) readers[i]->Read(4096, std::chrono::milliseconds(10));
    }
    if (stopped.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        ADD_FAILURE() << "the server did not stop";
        std::abort();  // a hung stop cannot be recovered from here
    }
    stopped.get();
    EXPECT_EQ(server.Instance().OpenStreams(), 0u);
    for (auto& reader : readers) {
        while (reader->Read(16384)) {
        }
        EXPECT_TRUE(reader->Closed());
        if (reader->Complete()) {
            EXPECT_EQ(Unchunked(reader->Message()), whole);
        }
    }
}

}  // namespace
}  // namespace kazserver
