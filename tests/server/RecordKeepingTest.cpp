// What the server keeps and how: the audit trail, codes in one case, corrections that would
// leave tickets overpaid, and the database files' permissions.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "Database.h"
#include "Demo.h"
#include "TestServer.h"
#include "vbUDF.h"

namespace kazserver {
namespace {

struct AuditRow {
    std::string user, device, address, action, key, changes;
};

class RecordKeeping : public ::testing::Test {
  protected:
    std::string System(const std::string& action, const form::Fields& fields = {}) {
        return server.Request(action, "SYSTEM", "SYS123", fields);
    }
    std::string Manager(const std::string& action, const form::Fields& fields = {}) {
        return server.Request(action, "MANAGER", "MGR123", fields);
    }
    std::vector<AuditRow> AuditRows() {
        Database db(server.DatabasePath());
        auto query = db.Prepare(
            "SELECT \"user\", device, address, action, record_key, changes FROM audit_log "
            "ORDER BY id");
        std::vector<AuditRow> rows;
        while (query.Step()) {
            rows.push_back({query.Text(0), query.Text(1), query.Text(2), query.Text(3),
                            query.Text(4), query.Text(5)});
        }
        return rows;
    }
    std::string Text(const std::string& sql) {
        Database db(server.DatabasePath());
        auto query = db.Prepare(sql);
        return query.Step() ? query.Text(0) : std::string();
    }

    TestServer server;
};

form::Fields House(const std::string& code) {
    form::Fields fields = {{"Code", code}, {"Name", "Late Draw"}, {"CutOff", "2200"}};
    for (const char* rate :
         {"Pay2", "Pay3", "Pay4", "Bor1", "Bor2", "Bor3", "Mar1", "Web2", "Web3", "Web4"}) {
        fields.emplace_back(rate, "10");
    }
    for (const char* days : {"Play2", "Play3", "Play4", "PlayB", "PlayM"}) {
        fields.emplace_back(days, "YYYYYYY");
    }
    fields.emplace_back("Disable", "0");
    return fields;
}

TEST_F(RecordKeeping, EveryChangeLeavesOneAuditRowWithWhoWhatAndWhichFields) {
    struct Case {
        std::string action;
        form::Fields fields;
        std::string key;
        std::string changes;  // a part the row's changes must hold
    };
    const std::vector<Case> cases = {
        {"PutHouses3", House("LATE"), "LATE", "name=Late Draw"},
        {"PutLimits",
         {{"Code", "*SYSTEM*"},
          {"House", "LATE"},
          {"Type", "2"},
          {"Number", "45"},
          {"Amount", " 9"}},
         "2/*SYSTEM*/LATE/45",
         "amount=90000"},
        {"DeleteLimits",
         {{"Code", "*SYSTEM*"}, {"House", "LATE"}, {"Type", "2"}, {"Number", "45"}},
         "2/*SYSTEM*/LATE/45",
         "deleted"},
        {"PutWinningNumbers2",
         {{"Date", "20300102"}, {"House", "LATE"}, {"Ball3", "123"}, {"Ball4", "4567"}},
         "LATE/20300102",
         "ball3=123; ball4=4567"},
        {"PutDev", {{"Code", "NEWDEV01"}, {"Name", "Front desk"}}, "NEWDEV01", "name=Front desk"},
        {"PutUsers",
         {{"Code", "CLERK"},
          {"Name", "Clerk"},
          {"UserPassWord", "SECRET1"},
          {"Level", "Admin"},
          {"Disable", "0"},
          {"PLimit", "0"},
          {"CLimit", "0"}},
         "CLERK",
         "level=A"},
    };
    for (const Case& c : cases) {
        const std::size_t before = AuditRows().size();
        ASSERT_EQ(System(c.action, c.fields), "ACK") << c.action;
        const auto rows = AuditRows();
        ASSERT_EQ(rows.size(), before + 1) << c.action;
        const AuditRow& row = rows.back();
        EXPECT_EQ(row.action, c.action);
        EXPECT_EQ(row.user, "SYSTEM");
        EXPECT_EQ(row.device, kTestDevice);
        EXPECT_EQ(row.address, "127.0.0.1");
        EXPECT_EQ(row.key, c.key) << c.action;
        EXPECT_NE(row.changes.find(c.changes), std::string::npos) << row.changes;
    }
    // An update names only what changed, old and new.
    form::Fields renamed = House("LATE");
    renamed[1].second = "Later Draw";
    ASSERT_EQ(System("PutHouses3", renamed), "ACK");
    EXPECT_EQ(AuditRows().back().changes, "name=Late Draw>Later Draw");
}

TEST_F(RecordKeeping, AuditRowsHoldNoSecretAndCannotBeChanged) {
    const form::Fields user = {{"Code", "CLERK"},  {"Name", "Clerk"}, {"UserPassWord", "SECRET1"},
                               {"Level", "Admin"}, {"Disable", "0"},  {"PLimit", "0"},
                               {"CLimit", "0"}};
    ASSERT_EQ(System("PutUsers", user), "ACK");
    const std::string created = AuditRows().back().changes;
    EXPECT_NE(created.find("password_hash changed"), std::string::npos) << created;
    EXPECT_EQ(created.find("SECRET1"), std::string::npos);
    EXPECT_EQ(created.find("$argon2"), std::string::npos);
    form::Fields renamed = user;
    renamed[2].second = "OTHER22";
    ASSERT_EQ(System("PutUsers", renamed), "ACK");
    EXPECT_EQ(AuditRows().back().changes, "password_hash changed");

    Database db(server.DatabasePath());
    EXPECT_THROW(db.Prepare("UPDATE audit_log SET user = 'X'").Run(), DatabaseError);
    EXPECT_THROW(db.Prepare("DELETE FROM audit_log").Run(), DatabaseError);
    // REPLACE removes the old row without a delete trigger: an insert over a kept row is refused.
    const std::vector<AuditRow> kept = AuditRows();
    EXPECT_THROW(db.Prepare("INSERT OR REPLACE INTO audit_log (id, at, action, changes) "
                            "SELECT MIN(id), '20000101000000', 'Forged', 'x' FROM audit_log")
                     .Run(),
                 DatabaseError);
    EXPECT_THROW(db.Prepare("REPLACE INTO audit_log (id, at, action) "
                            "SELECT MAX(id), '20000101000000', 'Forged' FROM audit_log")
                     .Run(),
                 DatabaseError);
    EXPECT_EQ(AuditRows().size(), kept.size());
    EXPECT_EQ(AuditRows().front().changes, kept.front().changes);
    EXPECT_FALSE(AuditRows().empty());
}

TEST_F(RecordKeeping, RefusedChangesLeaveNoAuditRow) {
    const std::size_t before = AuditRows().size();
    EXPECT_NE(System("PutLimits", {{"Code", "*SYSTEM*"},
                                   {"House", "NOHOUSE"},
                                   {"Type", "2"},
                                   {"Number", "45"},
                                   {"Amount", " 9"}}),
              "ACK");
    EXPECT_NE(Manager("PayTicket", {{"Writer", "1001"}, {"TransNo", "99999999"}, {"Amount", "1"}}),
              "ACK");
    EXPECT_EQ(AuditRows().size(), before);
}

TEST_F(RecordKeeping, PaymentsAndVoidsAreAudited) {
    Database db(server.DatabasePath());
    auto payable = db.Prepare(
        "SELECT t.writer, t.trans_no FROM tickets t WHERE t.voided = 0 AND "
        "(SELECT SUM(won) FROM bets b WHERE b.trans_no = t.trans_no) > 0 AND NOT EXISTS "
        "(SELECT 1 FROM ticket_payments p WHERE p.trans_no = t.trans_no) ORDER BY trans_no");
    ASSERT_TRUE(payable.Step());
    const std::string writer = payable.Text(0);
    const std::string number = payable.Text(1);
    ASSERT_EQ(Manager("PayTicket", {{"Writer", writer}, {"TransNo", number}, {"Amount", " 1.5"}}),
              "ACK");
    EXPECT_EQ(AuditRows().back().key, writer + "/" + number);
    EXPECT_EQ(AuditRows().back().changes, "paid=1.5");
    EXPECT_EQ(AuditRows().back().user, "MANAGER");

    auto voidable = db.Prepare(
        "SELECT t.writer, t.trans_no FROM tickets t WHERE t.voided = 0 AND NOT EXISTS "
        "(SELECT 1 FROM ticket_payments p WHERE p.trans_no = t.trans_no) ORDER BY trans_no DESC");
    ASSERT_TRUE(voidable.Step());
    ASSERT_EQ(
        System("TransactionVoid", {{"TransNo", voidable.Text(1)}, {"Writer", voidable.Text(0)}}),
        "ACK");
    EXPECT_EQ(AuditRows().back().action, "TransactionVoid");
    EXPECT_EQ(AuditRows().back().changes, "voided=0>1");
}

TEST_F(RecordKeeping, CodesAreOneCaseOnSaveAndLookup) {
    ASSERT_EQ(System("PutHouses3", House("lowhse")), "ACK");
    EXPECT_EQ(Text("SELECT code FROM houses WHERE name = 'Late Draw'"), "LOWHSE");
    {
        // A bet on the house, as a sale would book it.
        Database db(server.DatabasePath());
        db.Prepare(
              "INSERT INTO tickets (trans_no, writer, sale_date, sale_time, total) "
              "VALUES ('77777777', '1001', '20300103', '100000', 10000)")
            .Run();
        db.Prepare(
              "INSERT INTO bets (trans_no, line_no, house, draw_date, game_type, number, amount) "
              "VALUES ('77777777', 1, 'LOWHSE', '20300103', '3', '123', 10000)")
            .Run();
    }
    ASSERT_EQ(
        System("PutWinningNumbers2",
               {{"Date", "20300103"}, {"House", "lowhse"}, {"Ball3", "123"}, {"Ball4", "0000"}}),
        "ACK");
    EXPECT_EQ(System("GetWinningNumbers", {{"Date", "20300103"}, {"House", "LowHse"}}),
              "ACK1230000");
    EXPECT_EQ(Text("SELECT won FROM bets WHERE trans_no = '77777777'"), "100000");

    // Devices: saved in upper case, and a request's device code is looked up the same way.
    ASSERT_EQ(System("PutDev", {{"Code", "desk0001"}, {"Name", "Desk"}}), "ACK");
    form::Fields login = {{"akShun", "LogMeIn"},
                          {"deVice", "desk0001"},
                          {"userId", WireCredential("SYSTEM")},
                          {"passWord", WireCredential("SYS123")}};
    EXPECT_EQ(server.Post(login), "999S");
    EXPECT_EQ(Manager("CheckTicket", {{"Writer", "znet"}, {"TransNo", "00000000"}}),
              "Unknown ticket");
}

TEST_F(RecordKeeping, ACorrectionThatWouldLeaveTicketsOverpaidIsRefusedNamingThem) {
    Database db(server.DatabasePath());
    // A draw with a ticket paid in full, and the numbers it has now.
    auto paid = db.Prepare(
        "SELECT b.house, b.draw_date, t.writer, t.trans_no, w.ball3, w.ball4 FROM tickets t "
        "JOIN bets b USING (trans_no) JOIN winning_numbers w ON w.house = b.house AND "
        "w.draw_date = b.draw_date WHERE b.won > 0 AND t.voided = 0 AND "
        "(SELECT SUM(amount) FROM ticket_payments p WHERE p.trans_no = t.trans_no) > 0 "
        "ORDER BY t.trans_no");
    ASSERT_TRUE(paid.Step());
    const std::string house = paid.Text(0);
    const std::string date = paid.Text(1);
    const std::string ticket = paid.Text(2) + "/" + paid.Text(3);
    const std::string ball3 = paid.Text(4);
    const std::string ball4 = paid.Text(5);
    const std::string wonBefore = Text("SELECT SUM(won) FROM bets WHERE house = '" + house +
                                       "' AND draw_date = '" + date + "'");

    // Numbers nobody played: every paid ticket of the draw would be overpaid.
    const std::string reply =
        System("PutWinningNumbers2",
               {{"Date", date}, {"House", house}, {"Ball3", "999"}, {"Ball4", "9898"}});
    EXPECT_EQ(reply.rfind("Tickets already paid beyond their new winnings: ", 0), 0u) << reply;
    EXPECT_NE(reply.find(ticket), std::string::npos) << reply;
    EXPECT_EQ(System("GetWinningNumbers", {{"Date", date}, {"House", house}}),
              "ACK" + ball3 + ball4);
    EXPECT_EQ(Text("SELECT SUM(won) FROM bets WHERE house = '" + house + "' AND draw_date = '" +
                   date + "'"),
              wonBefore);
    // The same numbers again overpay nobody and are taken.
    EXPECT_EQ(System("PutWinningNumbers2",
                     {{"Date", date}, {"House", house}, {"Ball3", ball3}, {"Ball4", ball4}}),
              "ACK");
}

TEST_F(RecordKeeping, TheDatabaseFilesAreTheServersUsersAlone) {
    if (!TestPostgresAddress().empty()) GTEST_SKIP() << "files of an SQLite database";
    ASSERT_EQ(System("PutDev", {{"Code", "MODE0001"}, {"Name", "x"}}), "ACK");
    for (const char* suffix : {"", "-wal", "-shm"}) {
        struct stat info {};
        const std::string file = server.DatabasePath() + suffix;
        ASSERT_EQ(stat(file.c_str(), &info), 0) << file;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << file;
    }
}

}  // namespace
}  // namespace kazserver
