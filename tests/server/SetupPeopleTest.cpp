// The reference server's winning numbers, users and devices actions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Database.h"
#include "Demo.h"
#include "Record.h"
#include "SetupRecords.h"
#include "TestServer.h"
#include "Winnings.h"
#include "vbUDF.h"

namespace kazserver {
namespace {

namespace devicelist = ::setup::devices;
namespace userlist = ::setup::users;
using record::Mid;
using vbUDF::Money;
using vbUDF::PadRight;

// Tests the server's user, winning-number and device setup actions end to end. Each test sends
// requests through the fixture's TestServer as SYSTEM, then checks the reply text, the fixed-width
// records that the list actions return, and the rows read straight from the server's database with
// Count or Bets. Several tests rely on users, bets and draws already present in that database,
// such as MANAGER with password MGR123. The settlement tests reload bets after a
// PutWinningNumbers2 and compare each prize with BetPrize at the house's rates. The last store
// test builds its own database with FillDemo instead of using the server.
bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Google Test builds a new fixture for each TEST_F, so each test gets its own TestServer object.
class SetupPeople : public ::testing::Test {
  protected:
    // Sends the action with the SYSTEM login and password; fields default to none.
    std::string AsSystem(const std::string& action, const form::Fields& fields = {}) const {
        return server.Request(action, "SYSTEM", "SYS123", fields);
    }
    static form::Fields User(const std::string& code, const std::string& password,
                             const std::string& level, const std::string& disabled = "0",
                             const std::string& addOn = "0", const std::string& withdraw = "0",
                             const std::string& name = "Some One") {
        // PLimit carries the add-on limit and CLimit the withdrawal limit, as the refusal messages
        // in PutUsersRefusesWhatItCannotStore show.
        return {{"Code", code},      {"Name", name},        {"UserPassWord", password},
                {"Level", level},    {"Disable", disabled}, {"PLimit", addOn},
                {"CLimit", withdraw}};
    }
    // The "ListUsers2" record of a user, or empty.
    std::string UserRecord(const std::string& code) const {
        // Fetches the whole list on every call, so the result always reflects the latest save.
        const std::string reply = AsSystem("ListUsers2");
        std::string found;
        // Codes are matched padded to 8 characters. If two records matched, the last one would
        // win.
        record::WalkRecords(record::ReplyData(reply), userlist::Record().Length(),
                            record::StopRule::WhileAnyLeft, [&](std::string_view rec) {
                                if (userlist::kCode.Of(rec) == PadRight(code, 8))
                                    found = std::string(rec);
                            });
        return found;
    }
    // Opens its own connection on the server's database file. It returns -1 only when the query
    // yields no row, which COUNT(*) never does.
    std::int64_t Count(const std::string& sql) const {
        Database db(server.DatabasePath());
        auto statement = db.Prepare(sql);
        return statement.Step() ? statement.Int(0) : -1;
    }

    TestServer server;
};

// Level names must match exactly, case included, and are stored as one letter.
TEST_F(SetupPeople, PutUsersTakesTheThreeLevelNamesOnly) {
    const std::vector<std::pair<std::string, std::string>> accepted = {
        {"Admin", "A"}, {"Manager", "M"}, {"System", "S"}};
    for (const auto& [name, letter] : accepted) {
        EXPECT_EQ(server.Request("PutUsers", "SYSTEM", "SYS123", User("LEVELS", "pw", name)),
                  "ACK");
        EXPECT_EQ(userlist::kLevel.Of(UserRecord("LEVELS")), letter) << name;
    }
    // Each refused save must leave the record as the last accepted loop pass left it, at level S
    // from "System".
    for (const std::string refused : {"admin", "SYSTEM", "S", "Clerk", "", "Managers"}) {
        const std::string reply = AsSystem("PutUsers", User("LEVELS", "", refused));
        EXPECT_TRUE(StartsWith(reply, "Unknown level: ")) << refused << " -> " << reply;
        // The level sits at position 57: 8 code characters, 40 name characters and 8 password
        // characters come first, and Mid counts from 1.
        EXPECT_EQ(Mid(UserRecord("LEVELS"), 57, 1), "S") << refused;
    }
}

TEST_F(SetupPeople, PutUsersUpsertsByCodeAndABlankPasswordKeepsTheStoredOne) {
    // MANAGER already exists, so this count is the baseline that an upsert must not raise.
    const std::int64_t users = Count("SELECT COUNT(*) FROM users");
    EXPECT_EQ(AsSystem("PutUsers", User("MANAGER", "", "Manager", "0", "7500", "125.5", "Ops")),
              "ACK");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM users"), users);
    // The 78-character record is code(8), name(40), blank password(8), level "M", disabled "0",
    // then two 10-wide limits. So 7500 lists as "  7,500.00" and 125.5 as "    125.50".
    EXPECT_EQ(UserRecord("MANAGER"), PadRight("MANAGER", 8) + PadRight("Ops", 40) +
                                         std::string(8, ' ') + "M0" + "  7,500.00" + "    125.50");
    // A blank password left MGR123 in force.
    EXPECT_EQ(server.Request("LogMeIn", "MANAGER", "MGR123"), "999M");
    // The largest limits the list shows whole.
    EXPECT_EQ(
        AsSystem("PutUsers", User("MANAGER", "", "Manager", "0", "999999.99", "999999.99", "Ops")),
        "ACK");
    const std::string manager = UserRecord("MANAGER");
    // 999999.99 fills all 10 characters as "999,999.99", so nothing is cut.
    EXPECT_EQ(userlist::kAddOn.Of(manager), "999,999.99");
    EXPECT_EQ(userlist::kWithdraw.Of(manager), "999,999.99");

    EXPECT_EQ(AsSystem("PutUsers", User("MANAGER", "NEWPW", "Manager")), "ACK");
    EXPECT_EQ(server.Request("LogMeIn", "MANAGER", "MGR123"), "Invalid User ID/Password");
    // The password was saved as "NEWPW", and login with "newpw" still succeeds.
    EXPECT_EQ(server.Request("LogMeIn", "MANAGER", "newpw"), "999M");

    // A new user: the code is kept in upper case, like the login sends it.
    EXPECT_EQ(AsSystem("PutUsers", User("clerk", "pw1", "Admin", "0", "", "")), "ACK");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM users"), users + 1);
    const std::string clerk = UserRecord("CLERK");
    EXPECT_EQ(userlist::kAddOn.Of(clerk), "      0.00");
    EXPECT_EQ(userlist::kWithdraw.Of(clerk), "      0.00");
    // The password was saved as "pw1" and login with "PW1" succeeds.
    EXPECT_EQ(server.Request("LogMeIn", "CLERK", "PW1"), "999A");

    // A blank password is accepted only for a code that already exists, and the refusal adds no
    // row.
    EXPECT_EQ(AsSystem("PutUsers", User("NOPASS", "", "Admin")), "A new user needs a password");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM users"), users + 1);

    // Disabling with a blank password keeps the password; login then reports the disabled state
    // instead of a bad password.
    EXPECT_EQ(AsSystem("PutUsers", User("CLERK", "", "Admin", "1")), "ACK");
    EXPECT_EQ(userlist::kDisabled.Of(UserRecord("CLERK")), "1");
    EXPECT_EQ(server.Request("LogMeIn", "CLERK", "PW1"), "User disabled");
}

TEST_F(SetupPeople, PutUsersRefusesWhatItCannotStore) {
    struct Case {
        form::Fields fields;
        std::string reply;
    };
    // Codes and passwords allow at most 8 characters and names at most 40. For "999999.995" the
    // too-large message is the one returned, not the whole-cents one. The three-argument string
    // constructor keeps the embedded NUL, which a plain literal would cut at.
    const std::vector<Case> cases = {
        {User("X", "pw", "Admin", "2"), "Disable must be 0 or 1"},
        {User("X", "pw", "Admin", "0", "abc"), "Add-on limit is not a number: abc"},
        {User("X", "pw", "Admin", "0", "1,000"), "Add-on limit is not a number: 1,000"},
        {User("X", "pw", "Admin", "0", "0", "-5"), "Withdrawal limit cannot be negative"},
        // Larger limits would list cut to 10 characters ("000,000.00").
        {User("X", "pw", "Admin", "0", "1000000"),
         "Add-on limit is too large (at most 999,999.99): 1000000"},
        {User("X", "pw", "Admin", "0", "0", "999999.995"),
         "Withdrawal limit is too large (at most 999,999.99): 999999.995"},
        {User("", "pw", "Admin"), "User code is empty"},
        // A code no list or record could show.
        {User(std::string("A\0B", 3), "pw", "Admin"), "Invalid characters in code: Code"},
        {User("A\tB", "pw", "Admin"), "Invalid characters in code: Code"},
        {User("A\x7f", "pw", "Admin"), "Invalid characters in code: Code"},
        {User("X", "pw", "Admin", "0", "12.345"), "Amount must be in whole cents: PLimit"},
        {User("TOOLONGID", "pw", "Admin"), "Field too long: Code"},
        {User("X", "NINECHARS", "Admin"), "Field too long: UserPassWord"},
        {User("X", "pw", "Admin", "0", "0", "0", std::string(41, 'n')), "Field too long: Name"},
        {{{"Code", "X"}, {"Name", "N"}}, "Missing field: UserPassWord"},
    };
    for (const Case& c : cases) EXPECT_EQ(AsSystem("PutUsers", c.fields), c.reply);
    // Several refused cases carry otherwise valid fields for X, so every check must run before
    // anything is written.
    EXPECT_EQ(UserRecord("X"), "");
}

TEST_F(SetupPeople, UserListsCarryNoPasswords) {
    ASSERT_EQ(AsSystem("PutUsers", User("FRESH", "Fresh1", "System")), "ACK");
    const std::string reply = AsSystem("ListUsers2");
    ASSERT_TRUE(StartsWith(reply, "ACK"));
    const std::string_view data = record::ReplyData(reply);
    // Every user record is 78 characters long, so the data splits evenly.
    ASSERT_EQ(data.size() % 78, 0u);
    record::WalkRecords(
        data, userlist::Record().Length(), record::StopRule::WhileAnyLeft,
        [](std::string_view rec) { EXPECT_EQ(userlist::kPassword.Of(rec), "        ") << rec; });
    for (const char* secret : {"argon2", "FRESH1", "SYS123", "MGR123"}) {
        EXPECT_EQ(reply.find(secret), std::string::npos) << secret;
    }
    // No stored hash contains the password text in upper case.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM users WHERE password_hash LIKE '%FRESH1%'"), 0);
}

TEST_F(SetupPeople, WinningNumbersMustBeThreeAndFourDigits) {
    const form::Fields base = {{"Date", "20240105"}, {"House", "MORNING"}};
    // Each call copies base and appends the two ball fields.
    auto put = [&](const std::string& ball3, const std::string& ball4) {
        form::Fields fields = base;
        fields.push_back({"Ball3", ball3});
        fields.push_back({"Ball4", ball4});
        return AsSystem("PutWinningNumbers2", fields);
    };
    // Leading zeros are part of the number and must be kept.
    EXPECT_EQ(put("007", "0420"), "ACK");
    // The refused pairs are too short, too long, non-digit, empty, blank or signed.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"12", "4567"}, {"12a", "4567"}, {"", "4567"},   {"1234", "4567"},
        {"123", "456"}, {"123", "45b7"}, {"123", "   "}, {"-12", "4567"}};
    for (const auto& [ball3, ball4] : refused) {
        const std::string reply = put(ball3, ball4);
        EXPECT_FALSE(StartsWith(reply, "ACK")) << ball3 << "/" << ball4;
    }
    EXPECT_EQ(put("12", "4567"), "The 3 ball number must be 3 digits: 12");
    EXPECT_EQ(put("123", "45b7"), "The 4 ball number must be 4 digits: 45b7");
    // The reply is "ACK" followed by Ball3 and Ball4. Only the first save in this test was
    // accepted, so these are its numbers.
    EXPECT_EQ(AsSystem("GetWinningNumbers", base), "ACK0070420");
}

TEST_F(SetupPeople, WinningNumbersNeedARealDateAndAKnownHouse) {
    auto put = [&](const std::string& date, const std::string& house) {
        return AsSystem("PutWinningNumbers2",
                        {{"Date", date}, {"House", house}, {"Ball3", "123"}, {"Ball4", "4567"}});
    };
    // 2024 has 29 days in February, so the 30th is not a real date.
    EXPECT_EQ(put("20240230", "MORNING"), "Invalid date: 20240230");
    EXPECT_EQ(put("2024031", "MORNING"), "Invalid date: 2024031");
    EXPECT_EQ(put("2024o301", "MORNING"), "Invalid date: 2024o301");
    EXPECT_EQ(put("20240301", "NOWHERE"), "Unknown house: NOWHERE");
    // A blank house is reported as empty, so the value is trimmed before the message is built.
    EXPECT_EQ(put("20240301", "        "), "Unknown house: ");
    EXPECT_EQ(AsSystem("GetWinningNumbers", {{"Date", "20240301"}, {"House", "NOWHERE"}}),
              "Unknown house: NOWHERE");
    EXPECT_EQ(AsSystem("PutWinningNumbers2", {{"Date", "20240301"}, {"House", "MORNING"}}),
              "Missing field: Ball3");
}

// The trailing space in "EVENING " is dropped before storing, which is why the query below matches
// 'EVENING'.
TEST_F(SetupPeople, WinningNumbersAreKeptOncePerHouseAndDate) {
    const form::Fields draw = {{"Date", "20300101"}, {"House", "EVENING "}};
    // A draw with no numbers yet replies with a bare "ACK".
    EXPECT_EQ(AsSystem("GetWinningNumbers", draw), "ACK");
    // The second save replaces the first one rather than adding a row.
    for (const char* ball3 : {"111", "222"}) {
        form::Fields fields = draw;
        fields.push_back({"Ball3", ball3});
        fields.push_back({"Ball4", "3333"});
        EXPECT_EQ(AsSystem("PutWinningNumbers2", fields), "ACK");
    }
    EXPECT_EQ(AsSystem("GetWinningNumbers", draw), "ACK2223333");
    // A single row remains, and it records SYSTEM as the user who entered it.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM winning_numbers WHERE house = 'EVENING' AND draw_date = "
                    "'20300101' AND entered_by = 'SYSTEM'"),
              1);
    // Another house of the same day is another draw.
    EXPECT_EQ(AsSystem("GetWinningNumbers", {{"Date", "20300101"}, {"House", "MORNING"}}), "ACK");
}

// A demo bet and what it has won.
struct StoredBet {
    // Row id of the bet, used by Reload.
    std::int64_t id = 0;
    std::string house, date, game, number;
    // Stake and prize in Money ticks.
    std::int64_t amount = 0, won = 0;
    // True when the bet's ticket has an account.
    bool online = false;
};

// The where clause is pasted into the SQL as given, so callers write it against the aliases b
// (bets) and t (tickets). The inner join skips bets whose trans_no has no ticket. Rows come back
// in id order.
std::vector<StoredBet> Bets(const std::string& dbPath, const std::string& where) {
    Database db(dbPath);
    auto statement = db.Prepare(
        "SELECT b.id, b.house, b.draw_date, b.game_type, b.number, b.amount, b.won, "
        "t.account IS NOT NULL FROM bets b "
        "JOIN tickets t USING (trans_no) WHERE " +
        where + " ORDER BY b.id");
    std::vector<StoredBet> bets;
    while (statement.Step()) {
        bets.push_back({statement.Int(0), statement.Text(1), statement.Text(2), statement.Text(3),
                        statement.Text(4), statement.Int(5), statement.Int(6),
                        statement.Int(7) != 0});
    }
    return bets;
}

// Draws with paid tickets refuse corrections that would leave them overpaid; these tests
// settle draws where nothing has been paid yet.
const std::string kUnpaidDraw =
    " AND NOT EXISTS (SELECT 1 FROM bets d JOIN ticket_payments p USING (trans_no) "
    "WHERE d.house = b.house AND d.draw_date = b.draw_date)";

// Returns a default StoredBet, with won 0, when the id is no longer found.
StoredBet Reload(const std::string& dbPath, const StoredBet& bet) {
    const auto found = Bets(dbPath, "b.id = " + std::to_string(bet.id));
    return found.empty() ? StoredBet{} : found.front();
}

TEST_F(SetupPeople, SavingWinningNumbersSettlesTheBetsOfThatDraw) {
    const std::string db = server.DatabasePath();
    // An offline 3 ball bet of a drawn day that has not won, and the other bets of its draw.
    const auto threes = Bets(db,
                             "t.account IS NULL AND t.voided = 0 AND b.game_type = '3' AND "
                             "b.won = 0 AND "
                             "EXISTS (SELECT 1 FROM winning_numbers w WHERE w.house = b.house "
                             "AND w.draw_date = b.draw_date)" +
                                 kUnpaidDraw);
    // The test needs at least one such bet to pick as the winner.
    ASSERT_FALSE(threes.empty());
    // The lowest id among the candidates is the bet that will be made to win.
    const StoredBet target = threes.front();
    const std::string drawOf =
        "b.house = '" + target.house + "' AND b.draw_date = '" + target.date + "'";
    // The voided bets and the winners of other draws are captured before the save, so their
    // earlier state can be compared afterwards.
    const auto voided = Bets(db, drawOf + " AND t.voided = 1");
    const auto otherDraws = Bets(db, "NOT (" + drawOf + ") AND b.won > 0");
    ASSERT_FALSE(otherDraws.empty());

    // Drawing the target's own number as Ball3 makes it win; 9999 only fills Ball4.
    const std::string ball3 = target.number;
    const std::string ball4 = "9999";
    ASSERT_EQ(
        AsSystem(
            "PutWinningNumbers2",
            {{"Date", target.date}, {"House", target.house}, {"Ball3", ball3}, {"Ball4", ball4}}),
        "ACK");
    // A winning 3-ball bet gets 500 times its stake here. For example, a stake of 2 whole units
    // expects a prize of 1000.
    EXPECT_EQ(Reload(db, target).won,
              Money::FromTicks(target.amount).Times(Money::FromWhole(500)).Ticks());
    // Every live bet of the draw follows the new numbers at the house's rates.
    HouseRates rates{};
    {
        Database connection(db);
        ASSERT_TRUE(LoadHouseRates(connection, target.house, rates));
    }
    const DrawResult draw{ball3, ball4};
    // Every bet in the draw that is not voided must match BetPrize for the new numbers at the
    // house's rates and its online flag.
    for (const StoredBet& bet : Bets(db, drawOf + " AND t.voided = 0")) {
        const Money expected =
            BetPrize(bet.game, bet.number, Money::FromTicks(bet.amount), draw, rates, bet.online);
        EXPECT_EQ(bet.won, expected.Ticks()) << bet.game << " " << bet.number;
    }
    // Voided bets of the draw must stay at zero.
    for (const StoredBet& bet : voided) EXPECT_EQ(Reload(db, bet).won, 0);
    // Bets of other draws must keep the prize they had before.
    for (const StoredBet& bet : otherDraws) EXPECT_EQ(Reload(db, bet).won, bet.won);
}

TEST_F(SetupPeople, VoidedTicketsWinNothingEvenWhenTheirNumbersAreDrawn) {
    const std::string db = server.DatabasePath();
    auto voided =
        Bets(db, "t.voided = 1 AND b.game_type IN ('2', '3', '4', 'B', 'M')" + kUnpaidDraw);
    ASSERT_FALSE(voided.empty());
    // At most 20 bets are tried, to bound the number of requests.
    if (voided.size() > 20) voided.resize(20);
    for (const StoredBet& bet : voided) {
        // Numbers that make this bet a winner.
        const std::string& n = bet.number;
        // A 3 bet uses its number as Ball3. Any other game puts its first two digits after a 0, so
        // "47" gives "047".
        const std::string ball3 = bet.game == "3" ? n : "0" + n.substr(0, 2);
        // For M, digits three and four are repeated, so "1234" gives Ball4 "3434". For games other
        // than 4 and M, Ball4 is "0000".
        const std::string ball4 = bet.game == "4"   ? n
                                  : bet.game == "M" ? n.substr(2, 2) + n.substr(2, 2)
                                                    : std::string("0000");
        HouseRates rates{};
        {
            Database connection(db);
            ASSERT_TRUE(LoadHouseRates(connection, bet.house, rates));
        }
        // This first confirms that the chosen numbers really win by BetPrize, so the zero checked
        // after saving comes from the voiding.
        ASSERT_GT(
            BetPrize(bet.game, n, Money::FromTicks(bet.amount), {ball3, ball4}, rates, bet.online),
            Money())
            << bet.game << " " << n;
        ASSERT_EQ(
            AsSystem(
                "PutWinningNumbers2",
                {{"Date", bet.date}, {"House", bet.house}, {"Ball3", ball3}, {"Ball4", ball4}}),
            "ACK");
        EXPECT_EQ(Reload(db, bet).won, 0) << bet.game << " " << n;
    }
}

TEST_F(SetupPeople, OnlineBetsAreSettledAtTheWebRates) {
    const std::string db = server.DatabasePath();
    const auto online =
        Bets(db, "t.account IS NOT NULL AND t.voided = 0 AND b.game_type = '2'" + kUnpaidDraw);
    ASSERT_FALSE(online.empty());
    const StoredBet bet = online.front();
    ASSERT_EQ(AsSystem("PutWinningNumbers2", {{"Date", bet.date},
                                              {"House", bet.house},
                                              {"Ball3", "5" + bet.number},
                                              {"Ball4", "0000"}}),
              "ACK");
    // The online prize expected here is 55 times the stake.
    EXPECT_EQ(Reload(db, bet).won,
              Money::FromTicks(bet.amount).Times(Money::FromWhole(55)).Ticks());
}

// The demo's history and the settlement of entered numbers agree bet for bet.
TEST(SetupPeopleStore, SettlingEveryDemoDrawAgainChangesNoWinnings) {
    // Names the folder after the process id, so separate test processes do not share a database.
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("kaz-people-" + std::to_string(::getpid())))
            .string();
    std::filesystem::create_directories(folder);
    {
        // This database is separate from any server; the inner scope closes it before the folder
        // is removed.
        Database db(folder + "/demo.db");
        EnsureSchema(db);
        // Fills the fresh schema with demo data for 13 March 2024.
        FillDemo(db, DemoOptions{vbUDF::CivilDate{2024, 3, 13}, 1, HashStrength::Fast});
        // Joins "id:won" for every bet in id order into one string, and counts the bets with a
        // prize. Equal pairs before and after mean no single bet changed.
        auto winnings = [&] {
            auto statement = db.Prepare(
                "SELECT group_concat(id || ':' || won, ';'), SUM(won > 0) FROM "
                "(SELECT id, won FROM bets ORDER BY id)");
            statement.Step();
            return std::make_pair(statement.Text(0), statement.Int(1));
        };
        const auto before = winnings();
        // Without at least one winner, the comparison below would prove nothing.
        ASSERT_GT(before.second, 0);

        std::vector<std::pair<std::string, std::string>> draws;
        auto list = db.Prepare("SELECT house, draw_date FROM winning_numbers");
        while (list.Step()) draws.emplace_back(list.Text(0), list.Text(1));
        ASSERT_FALSE(draws.empty());
        // All recomputations run in one transaction, which is committed before the result is read
        // back.
        WriteTransaction transaction(db);
        for (const auto& [house, date] : draws) RecomputeWinnings(db, house, date);
        transaction.Commit();
        EXPECT_EQ(winnings(), before);
    }
    std::filesystem::remove_all(folder);
}

TEST_F(SetupPeople, DevicesListInFixedRecordsAndSavesKeepTheIdentifiers) {
    auto record = [&](const std::string& code) {
        std::string found;
        const std::string reply = AsSystem("ListDev");
        // Device records are 108 characters long, and the data must split evenly into them.
        EXPECT_EQ(record::ReplyData(reply).size() % 108, 0u);
        record::WalkRecords(record::ReplyData(reply), devicelist::Record().Length(),
                            record::StopRule::WhileAnyLeft, [&](std::string_view rec) {
                                if (devicelist::kCode.Of(rec) == PadRight(code, 8))
                                    found = std::string(rec);
                            });
        return found;
    };
    const std::string terminal = record("TERM1001");
    ASSERT_EQ(terminal.size(), 108u);
    EXPECT_EQ(devicelist::kName.Of(terminal), PadRight("Terminal of writer 1001", 40));
    // The trimmed IMEI of the demo terminal is 15 characters.
    EXPECT_EQ(devicelist::kImei.Trimmed(terminal).size(), 15u);  // IMEI

    const std::int64_t devices = Count("SELECT COUNT(*) FROM devices");
    EXPECT_EQ(AsSystem("PutDev", {{"Code", "TERM1001"}, {"Name", "Counter One"}}), "ACK");
    // A save that sends only Code and Name keeps every field from the IMEI on. kImei.pos counts
    // from 1, hence the minus 1.
    EXPECT_EQ(record("TERM1001"), PadRight("TERM1001", 8) + PadRight("Counter One", 40) +
                                      terminal.substr(devicelist::kImei.pos - 1));
    EXPECT_EQ(AsSystem("PutDev", {{"Code", "kiosk9"}, {"Name", "Lobby"}}), "ACK");
    // The code is stored in upper case, and a new device gets blanks for the other 60 characters
    // (108 - 8 - 40).
    EXPECT_EQ(record("KIOSK9"),
              PadRight("KIOSK9", 8) + PadRight("Lobby", 40) + std::string(60, ' '));
    // Only the new device adds a row; the save to TERM1001 updated its existing row.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM devices"), devices + 1);

    EXPECT_EQ(AsSystem("PutDev", {{"Code", ""}, {"Name", "x"}}), "Device code is empty");
    EXPECT_EQ(AsSystem("PutDev", {{"Code", "DEVICE123"}, {"Name", "x"}}), "Field too long: Code");
    EXPECT_EQ(AsSystem("PutDev", {{"Code", "D1"}}), "Missing field: Name");
    // None of the refused saves added a row.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM devices"), devices + 1);
}

}  // namespace
}  // namespace kazserver
