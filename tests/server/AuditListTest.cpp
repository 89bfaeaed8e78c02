// "ListAudit": the audit trail read back for the System menu's window, newest first, by range,
// user and action; for level S only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AuditRecords.h"
#include "Database.h"
#include "Layout.h"
#include "Record.h"
#include "TestServer.h"

namespace kazserver {
namespace {

// One audit row as written, with its timestamp, user, action, key and change text.
struct Stored {
    std::string at, user, action, key, changes;
};

class AuditList : public ::testing::Test {
  protected:
    // Two rows share a timestamp, and the rows are inserted out of time order, so the listing's
    // order cannot come from insertion order alone.
    void SetUp() override {
        Database db(server.DatabasePath());
        // Rows as the writer leaves them, in an order that is not the time order.
        const std::vector<Stored> rows = {
            {"20300102090000", "SYSTEM", "PutLimits", "2/*SYSTEM*/LATE/45", "amount=10000>90000"},
            {"20300101080000", "MANAGER", "PayTicket", "1003/10000042", "paid=50000"},
            {"20300103070000", "SYSTEM", "PutHouses3", "LATE", "name=Late>Early"},
            {"20300102090000", "MANAGER", "PutLimits", "2/*SYSTEM*/LATE/46", "deleted"},
            {"20300104000000", "SYSTEM", "PutUsers", "BOB", "password_hash changed"},
        };
        for (const Stored& row : rows) Insert(db, row);
    }
    // Every row gets the same device and address. EveryFieldInItsColumnAndASecretOnlyNamed reads
    // them back.
    static void Insert(Database& db, const Stored& row) {
        db.Prepare(
              "INSERT INTO audit_log (at, \"user\", device, address, action, record_key, changes) "
              "VALUES (?1, ?2, 'BRENLOW1', '10.0.0.7', ?3, ?4, ?5)")
            .Bind(1, row.at)
            .Bind(2, row.user)
            .Bind(3, row.action)
            .Bind(4, row.key)
            .Bind(5, row.changes)
            .Run();
    }
    // Picks the password matching the user, so one helper can send the request at each level.
    std::string List(const std::string& user, const form::Fields& fields) {
        const std::string password = user == "SYSTEM"    ? "SYS123"
                                     : user == "MANAGER" ? "MGR123"
                                                         : "ADM123";
        return server.Request("ListAudit", user, password, fields);
    }
    // The records' keys in reply order.
    static std::vector<std::string> Keys(const std::string& reply) {
        std::vector<std::string> keys;
        EXPECT_EQ(reply.substr(0, 3), "ACK") << reply;
        const std::string_view data = record::ReplyData(reply);
        EXPECT_EQ(data.size() % audit::Record().Length(), 0u);
        record::WalkRecords(
            data, audit::Record().Length(), record::StopRule::WhileAnyLeft,
            [&](std::string_view one) { keys.push_back(audit::kKey.Trimmed(one)); });
        return keys;
    }

    TestServer server;
};

TEST_F(AuditList, NewestFirstWithinTheRangeFilteredByUserAndAction) {
    struct Case {
        const char* name;
        form::Fields fields;
        std::vector<std::string> keys;
    };
    // Rows 45 and 46 share a timestamp, and 46, written later, comes first. Criteria left out of
    // the form filter nothing.
    const std::vector<Case> cases = {
        {"whole range, newest first; equal times newest written first",
         {{"From", "20300101"}, {"To", "20300104"}, {"AuditUser", ""}, {"AuditAction", ""}},
         {"BOB", "LATE", "2/*SYSTEM*/LATE/46", "2/*SYSTEM*/LATE/45", "1003/10000042"}},
        {"the last day runs to midnight, the first from it",
         {{"From", "20300102"}, {"To", "20300103"}},
         {"LATE", "2/*SYSTEM*/LATE/46", "2/*SYSTEM*/LATE/45"}},
        {"one user, typed in any case",
         {{"From", "20300101"}, {"To", "20300104"}, {"AuditUser", " manager "}},
         {"2/*SYSTEM*/LATE/46", "1003/10000042"}},
        {"one action",
         {{"From", "20300101"}, {"To", "20300104"}, {"AuditAction", "PutLimits"}},
         {"2/*SYSTEM*/LATE/46", "2/*SYSTEM*/LATE/45"}},
        {"user and action together",
         {{"From", "20300101"},
          {"To", "20300104"},
          {"AuditUser", "SYSTEM"},
          {"AuditAction", "PutLimits"}},
         {"2/*SYSTEM*/LATE/45"}},
        {"a quote in a criterion is a value, not SQL",
         {{"From", "20300101"}, {"To", "20300104"}, {"AuditUser", "' OR 1=1 --"}},
         {}},
        {"nothing in the range", {{"From", "20290101"}, {"To", "20291231"}}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Keys(List("SYSTEM", c.fields)), c.keys) << c.name;
    }
}

// Only BOB's row falls on that day, so the reply holds exactly one record.
TEST_F(AuditList, EveryFieldInItsColumnAndASecretOnlyNamed) {
    const std::string reply = List("SYSTEM", {{"From", "20300104"}, {"To", "20300104"}});
    const std::string_view one = record::ReplyData(reply);
    ASSERT_EQ(one.size(), audit::Record().Length()) << reply;
    EXPECT_EQ(audit::kAt.Of(one), "20300104000000");
    EXPECT_EQ(audit::kUser.Trimmed(one), "SYSTEM");
    EXPECT_EQ(audit::kDevice.Trimmed(one), "BRENLOW1");
    EXPECT_EQ(audit::kAddress.Trimmed(one), "10.0.0.7");
    EXPECT_EQ(audit::kAction.Trimmed(one), "PutUsers");
    EXPECT_EQ(audit::kChanges.Trimmed(one), "password_hash changed");
}

TEST_F(AuditList, StoredTextThatWouldBreakARecordIsShownSafely) {
    {
        Database db(server.DatabasePath());
        // The key holds a newline, and the changes hold a two-byte character and text longer than
        // the column.
        Insert(db, {"20300201120000", "SYSTEM", "PutHouses3", "NEW\nLINE",
                    "name=Caf\xc3\xa9; " + std::string(600, 'x')});
    }
    const std::string reply = List("SYSTEM", {{"From", "20300201"}, {"To", "20300201"}});
    const std::string_view one = record::ReplyData(reply);
    ASSERT_EQ(one.size(), audit::Record().Length()) << reply;
    EXPECT_EQ(audit::kKey.Trimmed(one), "NEW?LINE");
    const std::string changes = audit::kChanges.Trimmed(one);
    EXPECT_EQ(changes.substr(0, 13), "name=Caf??; x");
    EXPECT_EQ(changes.size(), audit::kChanges.width);
    EXPECT_EQ(changes.substr(changes.size() - 3), "...");
}

TEST_F(AuditList, ALiveChangeIsListedAtOnce) {
    form::Fields house = {{"Code", "LATE"}, {"Name", "Late Draw"}, {"CutOff", "2200"}};
    for (const char* rate :
         {"Pay2", "Pay3", "Pay4", "Bor1", "Bor2", "Bor3", "Mar1", "Web2", "Web3", "Web4"}) {
        house.emplace_back(rate, "10");
    }
    for (const char* days : {"Play2", "Play3", "Play4", "PlayB", "PlayM"}) {
        house.emplace_back(days, "YYYYYYY");
    }
    house.emplace_back("Disable", "0");
    // A change made through the server must be audited at once under its own action and key.
    ASSERT_EQ(server.Request("PutHouses3", "SYSTEM", "SYS123", house).substr(0, 3), "ACK");
    std::string today;
    {
        Database db(server.DatabasePath());
        // The audit row's own day, taken from the newest row, so the range covers it whatever the
        // date.
        auto query = db.Prepare("SELECT substr(at, 1, 8) FROM audit_log ORDER BY id DESC LIMIT 1");
        ASSERT_TRUE(query.Step());
        today = query.Text(0);
    }
    const std::string reply =
        List("SYSTEM", {{"From", today}, {"To", today}, {"AuditAction", "PutHouses3"}});
    const std::string_view one = record::ReplyData(reply);
    ASSERT_EQ(one.size(), audit::Record().Length()) << reply;
    EXPECT_EQ(audit::kUser.Trimmed(one), "SYSTEM");
    EXPECT_EQ(audit::kKey.Trimmed(one), "LATE");
    EXPECT_NE(audit::kChanges.Trimmed(one).find("name=Late Draw"), std::string::npos);
}

TEST_F(AuditList, OnlyLevelSReadsIt) {
    const form::Fields range = {{"From", "20300101"}, {"To", "20300104"}};
    // Both MANAGER and ADMIN are refused, and only SYSTEM gets an ACK.
    for (const char* user : {"MANAGER", "ADMIN"}) {
        const std::string reply = List(user, range);
        EXPECT_EQ(reply, "Not allowed for your level: ListAudit") << user;
    }
    EXPECT_EQ(List("SYSTEM", range).substr(0, 3), "ACK");
}

TEST_F(AuditList, CriteriaItCannotReadAreRefused) {
    // Dates must be eight digits, To is required, and an action longer than 40 characters is
    // refused.
    EXPECT_EQ(List("SYSTEM", {{"From", "2030-01-01"}, {"To", "20300104"}}), "Invalid date: From");
    EXPECT_EQ(List("SYSTEM", {{"From", "20300101"}}), "Missing field: To");
    EXPECT_EQ(
        List("SYSTEM",
             {{"From", "20300101"}, {"To", "20300104"}, {"AuditAction", std::string(41, 'A')}}),
        "Field too long: AuditAction");
}

}  // namespace
}  // namespace kazserver
