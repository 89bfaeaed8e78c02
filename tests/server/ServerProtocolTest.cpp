// The reference server over HTTP: login, levels of every action, refusals, the two lookup
// layouts, secrets.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Database.h"
#include "Demo.h"
#include "Dispatch.h"
#include "Passwords.h"
#include "Record.h"
#include "TestServer.h"
#include "vbUDF.h"

namespace kazserver {
namespace {

using record::Mid;

// Compares only the first prefix.size() characters. A text shorter than the prefix compares
// unequal and gives false, and an empty prefix matches any text.
bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// A refusal is one readable line that the program cannot take for success.
void ExpectRefusal(const std::string& reply) {
    // Success replies begin with "ACK" for records or "999" for a login (for example "999S"), so a
    // refusal must begin with neither. A "NAK" start is barred as well.
    EXPECT_FALSE(StartsWith(reply, "ACK")) << reply;
    EXPECT_FALSE(StartsWith(reply, "999")) << reply;
    EXPECT_FALSE(StartsWith(reply, "NAK")) << reply;
    EXPECT_FALSE(reply.empty());
    // The reply must be a single line of printable ASCII (0x20 to 0x7e), so control bytes taken
    // from a request can never come back raw.
    EXPECT_EQ(reply.find_first_of("\r\n"), std::string::npos) << reply;
    for (const char c : reply) EXPECT_TRUE(c >= 0x20 && c <= 0x7e) << reply;
}

// One TestServer is shared by every test in this suite. It is created in SetUpTestSuite and
// deleted in TearDownTestSuite, so rows a test writes, such as the extra user inserted below, stay
// visible to the tests that run after it.
class ServerProtocolTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { server_ = new TestServer(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    static TestServer& Server() { return *server_; }

    // Looks up the demo user whose code matches exactly, with no trimming, and sends the action
    // with that user's password. An unknown code records a failure and returns an empty reply, so
    // the caller's expectations then fail instead of crashing.
    static std::string As(const char* user, const std::string& action,
                          const form::Fields& extra = {}) {
        for (const DemoUser& demo : DemoUsers()) {
            if (std::string(demo.code) == user)
                return server_->Request(action, user, demo.password, extra);
        }
        ADD_FAILURE() << "no demo user " << user;
        return {};
    }

    // These four fields open every request, under the field names the program posts. Tests drop,
    // repeat or corrupt them to probe how the server parses requests.
    static form::Fields Standard(const std::string& action, const std::string& device,
                                 const std::string& user, const std::string& password) {
        return {{"akShun", action}, {"deVice", device}, {"userId", user}, {"passWord", password}};
    }

  private:
    static TestServer* server_;
};

TestServer* ServerProtocolTest::server_ = nullptr;

TEST_F(ServerProtocolTest, LoginAnswersTheLevelOfEachUser) {
    struct Case {
        std::string user;
        std::string password;
        std::string expected;
    };
    // The first three cases pad codes and passwords to eight characters, as the program sends
    // them. A wrong password and an unknown user both get kBadLogin, so the reply never tells
    // which user codes exist.
    const std::vector<Case> cases = {
        {"SYSTEM  ", "SYS123  ", "999S"},
        {"MANAGER ", "MGR123  ", "999M"},
        {"ADMIN   ", "ADM123  ", "999A"},
        {"system", "sys123", "999S"},  // case and padding do not matter
        {"  ADMIN ", "ADM123", "999A"},
        {"SYSTEM  ", "MGR123  ", refusal::kBadLogin},  // another user's password
        {"SYSTEM  ", "SYS1234 ", refusal::kBadLogin},
        {"SYSTEM  ", "        ", refusal::kBadLogin},
        {"NOBODY  ", "SYS123  ", refusal::kBadLogin},
        {"        ", "SYS123  ", refusal::kBadLogin},
        {"RETIRED ", "OLD123  ", refusal::kUserDisabled},
        {"RETIRED ", "WRONG   ", refusal::kBadLogin},  // disabled is told only to the owner
    };
    for (const Case& c : cases) {
        const std::string reply =
            Server().Post(Standard("LogMeIn", kTestDevice, c.user, c.password));
        EXPECT_EQ(reply, c.expected) << "user '" << c.user << "' password '" << c.password << "'";
        // Only the successful logins start with "999". Every other case must also have the shape
        // of a refusal.
        if (!StartsWith(c.expected, "999")) ExpectRefusal(reply);
    }
}

TEST_F(ServerProtocolTest, TheProgramsDefaultDeviceIsKnown) {
    // kDemoDevice is the device code the program posts by default, distinct from kTestDevice, and
    // it must also be accepted.
    EXPECT_EQ(Server().Post(Standard("LogMeIn", kDemoDevice, "MANAGER ", "MGR123  ")), "999M");
}

// Expected levels, written out here independently of the dispatch table: System menu items
// S; Manager and Reports items M, S; Admin items and the shared lookups A, M, S.
const std::map<std::string, std::string>& ExpectedLevels() {
    // Built once on first use and shared by the tests below. Each value is a set of level letters
    // checked with find, so the order of letters inside it does not matter.
    static const std::map<std::string, std::string> levels = {
        {"LogMeIn", "AMS"},
        {"ListHouses", "AMS"},
        {"ListWriters", "AMS"},
        {"ListHouses3", "S"},
        {"PutHouses3", "S"},
        {"ListLimits", "S"},
        {"PutLimits", "S"},
        {"DeleteLimits", "S"},
        {"GetWinningNumbers", "S"},
        {"PutWinningNumbers2", "S"},
        {"ListUsers2", "S"},
        {"PutUsers", "S"},
        {"ListDev", "S"},
        {"PutDev", "S"},
        {"ListWritersV4", "MS"},
        {"PutWritersV2", "MS"},
        {"CheckTicket", "MS"},
        {"PayTicket", "MS"},
        {"Rekall", "MS"},
        {"TransactionVoid", "S"},
        {"TransactionReview", "MS"},
        {"ListWritersV2", "MS"},
        {"SalesActivityUsers", "MS"},
        {"SalesActivityTotal", "MS"},
        {"WatchList", "MS"},
        {"ForwardBalances2", "MS"},
        {"dCommissions", "MS"},
        {"ListBets", "MS"},
        {"GetSys", "S"},
        {"PutSys", "S"},
        {"CashBack", "MS"},
        {"GameStats", "MS"},
        {"ListAccounts3", "AMS"},
        {"PutAccounts3", "AMS"},
        {"AccountHistory", "AMS"},
        {"ListWritersV3", "AMS"},
        {"PAuth", "AMS"},
        {"CAuth", "AMS"},
        {"ListAuth", "AMS"},
        {"AuthInfo", "AMS"},
        {"KillAuth", "AMS"},
        {"ListAccounts", "AMS"},
        {"AccountPayment", "AMS"},
        {"WriterDeposit", "S"},
        {"ListRec", "S"},
        {"RecIT", "S"},
        {"ListTrans", "MS"},
        {"ListAccounts2", "MS"},
        {"ListCredits", "MS"},
        {"DetailedWinnings3", "S"},
        {"SecondChance3", "S"},
        {"GameSummary", "MS"},
        {"CashierSalesReport2", "MS"},
        {"CashierSalesReport", "MS"},
        {"TopUpReport2", "MS"},
        {"ListTimes", "MS"},
        {"ListAudit", "S"},
    };
    return levels;
}

// Adding an action means adding it both to ActionTable and to ExpectedLevels. Otherwise the set
// comparison at the end fails.
TEST_F(ServerProtocolTest, DispatchTableNamesEveryActionOnce) {
    std::set<std::string> in_table;
    for (const ActionEntry& entry : ActionTable()) {
        // insert().second is false when the name is already in the set, which is how a duplicate
        // entry shows up.
        EXPECT_TRUE(in_table.insert(entry.name).second) << "listed twice: " << entry.name;
        EXPECT_NE(entry.handler, nullptr) << entry.name;
    }
    std::set<std::string> expected;
    for (const auto& [name, levels] : ExpectedLevels()) expected.insert(name);
    EXPECT_EQ(in_table, expected);
}

// Each action is tried once per demo level, three replies per action.
TEST_F(ServerProtocolTest, EveryActionIsOpenExactlyToItsLevels) {
    const std::vector<std::pair<const char*, char>> users = {
        {"SYSTEM", 'S'}, {"MANAGER", 'M'}, {"ADMIN", 'A'}};
    // No action-specific fields are sent. A permitted action may therefore still refuse for
    // another reason, such as a missing field, so the test only requires that it is neither the
    // level refusal nor a NAK.
    for (const auto& [action, levels] : ExpectedLevels()) {
        for (const auto& [user, level] : users) {
            const std::string reply = As(user, action);
            // For example, PutLimits for a MANAGER must come back exactly as "Not allowed for your
            // level: PutLimits".
            const std::string refused = "Not allowed for your level: " + action;
            if (levels.find(level) != std::string::npos) {
                EXPECT_NE(reply, refused) << user << " should run " << action;
                EXPECT_FALSE(StartsWith(reply, "NAK")) << action << ": " << reply;
            } else {
                EXPECT_EQ(reply, refused) << user << " should not run " << action;
            }
        }
    }
}

// Writes a user with level 'X' straight into the running server's database. Login echoes that
// letter as "999X", yet even actions open to all three known levels are refused.
TEST_F(ServerProtocolTest, AUserOfAnUnknownLevelLogsInButRunsNothingElse) {
    {
        // The braces end the Database object's lifetime before any request is sent to the server.
        Database db(Server().DatabasePath());
        db.Prepare(
              "INSERT INTO users (code, name, password_hash, level) VALUES ('ODD', 'Odd', ?1, 'X')")
            .Bind(1, HashSecret("ODD1", HashStrength::Fast))
            .Run();
    }
    EXPECT_EQ(Server().Request("LogMeIn", "ODD", "ODD1"), "999X");
    EXPECT_EQ(Server().Request("ListHouses", "ODD", "ODD1"),
              "Not allowed for your level: ListHouses");
    EXPECT_EQ(Server().Request("ListAccounts", "ODD", "ODD1"),
              "Not allowed for your level: ListAccounts");
}

// The cases reveal the order of checks. Missing akShun is reported even for an empty body. Broken
// percent escapes fail before any field check. The device is checked before the action, and action
// names are case-sensitive.
TEST_F(ServerProtocolTest, BadRequestsGetReadableRefusals) {
    const std::string good_user = "SYSTEM  ";
    const std::string good_password = "SYS123  ";
    struct Case {
        const char* what;
        std::string body;
        std::string expected;
    };
    auto encode = [](const form::Fields& fields) { return form::Encode(fields); };
    const std::vector<Case> cases = {
        {"empty body", "", "Missing field: akShun"},
        {"broken escape", "akShun=LogMeIn&deVice=%ZZ", refusal::kMalformed},
        {"truncated escape", "akShun=LogMeIn%4", refusal::kMalformed},
        {"no action",
         encode({{"deVice", kTestDevice}, {"userId", good_user}, {"passWord", good_password}}),
         "Missing field: akShun"},
        {"no device",
         encode({{"akShun", "LogMeIn"}, {"userId", good_user}, {"passWord", good_password}}),
         "Missing field: deVice"},
        {"no user",
         encode({{"akShun", "LogMeIn"}, {"deVice", kTestDevice}, {"passWord", good_password}}),
         "Missing field: userId"},
        {"no password",
         encode({{"akShun", "LogMeIn"}, {"deVice", kTestDevice}, {"userId", good_user}}),
         "Missing field: passWord"},
        {"field twice",
         encode({{"akShun", "LogMeIn"},
                 {"deVice", kTestDevice},
                 {"userId", "ADMIN"},
                 {"userId", good_user},
                 {"passWord", good_password}}),
         "Field given twice: userId"},
        {"unknown device", encode(Standard("LogMeIn", "NOSUCH01", good_user, good_password)),
         refusal::kUnknownDevice},
        {"empty device", encode(Standard("LogMeIn", "", good_user, good_password)),
         refusal::kUnknownDevice},
        {"unknown action",
         encode(Standard("DropEverything", kTestDevice, good_user, good_password)),
         "Unknown action: DropEverything"},
        {"action in wrong case", encode(Standard("logmein", kTestDevice, good_user, good_password)),
         "Unknown action: logmein"},
        {"action with control bytes",
         encode(
             Standard(std::string("List\0\n\x01\xff", 8), kTestDevice, good_user, good_password)),
         "Unknown action: List????"},
        {"long password",
         encode(Standard("LogMeIn", kTestDevice, good_user, std::string(5000, 'A'))),
         refusal::kBadLogin},
    };
    for (const Case& c : cases) {
        // PostBody sends the body exactly as written, so the escape cases can carry malformed text
        // that form::Encode would never produce.
        const std::string reply = Server().PostBody(c.body);
        EXPECT_EQ(reply, c.expected) << c.what;
        ExpectRefusal(reply);
    }
}

TEST_F(ServerProtocolTest, LargeBodiesAreReadWholeUpToTheLimitAndRefusedAbove) {
    form::Fields fields = Standard("LogMeIn", kTestDevice, "SYSTEM  ", "SYS123  ");
    fields.push_back({"Padding", std::string(100 * 1024, 'x')});  // past the 8 KB form limit
    // Shows the body is read in full past the form limit: the 100 KB padding field does not stop
    // the login.
    EXPECT_EQ(Server().Post(fields), "999S");

    // Only the padding value grows, to 2 MiB, with the same fields around it. This exceeds the
    // size the server will read.
    fields.back().second = std::string(2 * 1024 * 1024, 'x');
    const std::string reply = Server().Post(fields);
    EXPECT_EQ(reply, refusal::kTooLarge);
    ExpectRefusal(reply);
    // The server is still there.
    EXPECT_EQ(Server().Request("LogMeIn", "ADMIN", "ADM123"), "999A");
}

TEST_F(ServerProtocolTest, SqlInFieldsIsOnlyData) {
    // Each SQL fragment is tried three ways. As user and password, it must be an ordinary refusal.
    // As device, it must be an unknown device. As action, it must be echoed through Printable.
    const std::vector<std::string> attacks = {
        "' OR '1'='1",
        "SYSTEM'--",
        "x'; DROP TABLE users; --",
        "\" OR 1=1; --",
    };
    for (const std::string& attack : attacks) {
        ExpectRefusal(Server().Post(Standard("LogMeIn", kTestDevice, attack, attack)));
        EXPECT_EQ(Server().Post(Standard("LogMeIn", attack, "SYSTEM", "SYS123")),
                  refusal::kUnknownDevice);
        EXPECT_EQ(Server().Post(Standard(attack, kTestDevice, "SYSTEM", "SYS123")),
                  "Unknown action: " + Printable(attack));
    }
    // SYSTEM can still log in and its users row still exists, so none of the fragment text ran as
    // a statement.
    EXPECT_EQ(Server().Request("LogMeIn", "SYSTEM", "SYS123"), "999S");
    Database db(Server().DatabasePath());
    EXPECT_TRUE(db.Prepare("SELECT 1 FROM users WHERE code = 'SYSTEM'").Step());
}

// Houses in code order: (code, name, cut-off, disabled flag).
TEST_F(ServerProtocolTest, ListHousesSendsOne130CharacterRecordPerHouse) {
    // Each record is 130 characters, with 1-based Mid positions: code 1-8, name 9-48, cut-off
    // 49-52, five 7-character day strings 53-87, disabled flag 88, then 42 blanks 89-130.
    const std::string reply = As("ADMIN", "ListHouses");
    ASSERT_TRUE(record::IsAck(reply)) << reply;
    const std::string_view data = record::ReplyData(reply);
    // A length that is a multiple of 130 means the walk below never meets a partial record.
    ASSERT_EQ(data.size() % 130, 0u);
    struct Expected {
        const char* code;
        const char* name;
        const char* cutoff;
        const char* days;
        char disabled;
    };
    const std::vector<Expected> expected = {
        {"EVENING", "Evening Draw", "1900", "YYYYYYY", '0'},
        {"MIDDAY", "Midday Draw", "1230", "YYYYYYY", '0'},
        {"MORNING", "Morning Draw", "1030", "YYYYYYY", '0'},
        {"OLDDRAW", "Retired Draw", "1500", "NNNNNNN", '1'},
        {"WEEKEND", "Weekend Special", "2000", "YNNNNNY", '0'},
    };
    std::vector<std::string> records;
    record::WalkRecords(data, 130, record::StopRule::WhileAnyLeft,
                        [&](std::string_view r) { records.emplace_back(r); });
    ASSERT_EQ(records.size(), expected.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::string& r = records[i];
        EXPECT_EQ(Mid(r, 1, 8), vbUDF::PadRight(expected[i].code, 8)) << i;
        EXPECT_EQ(Mid(r, 9, 40), vbUDF::PadRight(expected[i].name, 40)) << i;
        EXPECT_EQ(Mid(r, 49, 4), expected[i].cutoff) << i;
        for (std::size_t game = 0; game < 5; ++game) {
            // The day strings for games 0..4 start at 53, 60, 67, 74 and 81. The same string is
            // expected in all five here.
            EXPECT_EQ(Mid(r, 53 + game * 7, 7), expected[i].days) << i << " game " << game;
        }
        // Zero-based index 87 is the 1-based position 88 that follows the last day string.
        EXPECT_EQ(r[87], expected[i].disabled) << i;
        EXPECT_EQ(Mid(r, 89, 42), std::string(42, ' ')) << i;
    }
}

// Every level gets the same list. Each 55-character record holds a 4-character code at 1, a
// 40-character name at 5, a disabled flag at 45, a top-up flag at 46 and 9 blanks at 47-55.
TEST_F(ServerProtocolTest, ListWritersSendsOne55CharacterRecordPerWriter) {
    for (const char* user : {"SYSTEM", "MANAGER", "ADMIN"}) {
        const std::string reply = As(user, "ListWriters");
        ASSERT_TRUE(record::IsAck(reply)) << reply;
        const std::string_view data = record::ReplyData(reply);
        // The 13 records are writers 1001 to 1012 plus the online channel.
        ASSERT_EQ(data.size(), 13u * 55u) << user;
        std::vector<std::string> records;
        record::WalkRecords(data, 55, record::StopRule::WhileAnyLeft,
                            [&](std::string_view r) { records.emplace_back(r); });
        // Writers 1001..1012 in code order, then the online channel.
        for (std::size_t i = 0; i < 12; ++i) {
            EXPECT_EQ(Mid(records[i], 1, 4), std::to_string(1001 + i));
            // Only the twelfth writer, 1012 at index 11, is disabled. Writers at even indices
            // (1001, 1003, and so on) have top-up set to Y.
            EXPECT_EQ(Mid(records[i], 45, 1), i == 11 ? "1" : "0") << "disabled flag of " << i;
            EXPECT_EQ(Mid(records[i], 46, 1), i % 2 == 0 ? "Y" : "N") << "top-up flag of " << i;
            EXPECT_EQ(Mid(records[i], 47, 9), std::string(9, ' '));
        }
        EXPECT_EQ(Mid(records[0], 5, 40), vbUDF::PadRight("Marie Celestin", 40));
        EXPECT_EQ(Mid(records[11], 5, 40), vbUDF::PadRight("Vieux Marche (closed)", 40));
        // Mid from 1 for 44 characters covers the code and the name together.
        EXPECT_EQ(Mid(records[12], 1, 44), "ZNET" + vbUDF::PadRight("Online Sales", 40));
    }
}

// Runs every action at each level and searches each reply for the demo passwords and for any
// argon2 hash text.
TEST_F(ServerProtocolTest, PasswordsNeverLeaveTheServerNorSitInTheFile) {
    std::vector<std::string> replies;
    for (const char* user : {"SYSTEM", "MANAGER", "ADMIN"}) {
        for (const ActionEntry& entry : ActionTable()) replies.push_back(As(user, entry.name));
    }
    std::vector<std::string> secrets;
    for (const DemoUser& user : DemoUsers()) secrets.emplace_back(user.password);
    secrets.emplace_back("PW00001");  // demo account password
    for (const std::string& reply : replies) {
        for (const std::string& secret : secrets) {
            EXPECT_EQ(reply.find(secret), std::string::npos) << "a reply shows " << secret;
        }
        EXPECT_EQ(reply.find("$argon2"), std::string::npos) << "a reply shows a hash";
    }

    // The raw file check applies only when no Postgres address is configured, meaning the store is
    // a local database file.
    if (TestPostgresAddress().empty()) {
        std::string bytes;
        // The "-wal" file holds the write-ahead log, kept beside the database in WAL mode. A file
        // that cannot be opened adds no bytes.
        for (const std::string suffix : {"", "-wal"}) {
            std::ifstream file(Server().DatabasePath() + suffix, std::ios::binary);
            bytes.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        // Requires that real bytes were read. Without this, a failed read would pass the search
        // below with nothing checked.
        ASSERT_GT(bytes.size(), 10000u);
        for (const std::string& secret : secrets) {
            EXPECT_EQ(bytes.find(secret), std::string::npos)
                << secret << " is in the database file";
        }
    }
    Database db(Server().DatabasePath());
    for (const char* sql :
         {"SELECT password_hash FROM users", "SELECT password_hash FROM writers",
          "SELECT password_hash FROM accounts", "SELECT pin_hash FROM accounts"}) {
        auto statement = db.Prepare(sql);
        while (statement.Step()) EXPECT_TRUE(StartsWith(statement.Text(0), "$argon2id$")) << sql;
    }
}

TEST_F(ServerProtocolTest, ConcurrentRequestsAreAllAnswered) {
    std::vector<std::thread> threads;
    // The vector is sized before the threads start, and each thread writes only its own slot.
    // Copying i into each lambda keeps each thread on a distinct slot.
    std::vector<std::string> replies(16);
    for (std::size_t i = 0; i < replies.size(); ++i) {
        threads.emplace_back([&, i] {
            replies[i] = i % 2 == 0 ? Server().Request("LogMeIn", "MANAGER", "MGR123")
                                    : Server().Request("ListHouses", "ADMIN", "ADM123");
        });
    }
    // All threads are joined before any reply is read.
    for (auto& thread : threads) thread.join();
    for (std::size_t i = 0; i < replies.size(); ++i) {
        if (i % 2 == 0) {
            EXPECT_EQ(replies[i], "999M");
        } else {
            EXPECT_TRUE(record::IsAck(replies[i])) << replies[i];
        }
    }
}

TEST_F(ServerProtocolTest, OtherPathsAndMethodsAreNotTheScript) {
    // A bare HTTP client bypasses TestServer's request helpers. It reaches the same port to try
    // another method and another path.
    httplib::Client client("127.0.0.1", Server().Port());
    const auto get = client.Get("/do-it.php");
    // ASSERT_TRUE only checks that some response arrived. The status is then checked separately.
    ASSERT_TRUE(get);
    EXPECT_NE(get->status, 200);
    const auto other =
        client.Post("/other.php", "akShun=LogMeIn", "application/x-www-form-urlencoded");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 404);
}

}  // namespace
}  // namespace kazserver
