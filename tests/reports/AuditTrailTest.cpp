// The audit trail window against the reference server: a change made a moment ago is the first
// row, with who, from where and what changed; the user and action narrow it; it exports and
// prints as every report; a manager is refused by the server as by the menus.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QFile>
#include <QLineEdit>

#include "AuditRecords.h"
#include "Database.h"
#include "ReportTesting.h"
#include "ServerSession.h"
#include "fAuditTrail.h"
#include "vbUDF.h"

namespace {

using namespace reports_testing;

form::Fields Limit(const std::string& number, const std::string& amount) {
    return {{"Code", "*SYSTEM*"},
            {"House", "MORNING"},
            {"Type", "2"},
            {"Number", number},
            {"Amount", amount}};
}

class AuditTrail : public ::testing::Test {
  protected:
    // Reads the newest audit row's day and device straight from the server's database, so the
    // window's date range and the expected rows match what the server recorded rather than the
    // test's own clock.
    void SetUp() override {
        UseServer(server, "SYSTEM", "SYS123", "S");
        // Two changes by the system user, one by nobody else: a limit set, then raised.
        ASSERT_EQ(Change("PutLimits", Limit("45", " 9")).substr(0, 3), "ACK");
        ASSERT_EQ(Change("PutLimits", Limit("45", " 12")).substr(0, 3), "ACK");
        kazserver::Database db(server.DatabasePath());
        auto query = db.Prepare("SELECT substr(at, 1, 8), device FROM audit_log ORDER BY id DESC");
        ASSERT_TRUE(query.Step());
        const vbUDF::CivilDate day = vbUDF::ParseYmdDate(query.Text(0));
        device = query.Text(1);
        today = QDate(day.year, day.month, day.day);
    }
    std::string Change(const std::string& action, const form::Fields& fields) {
        return server.Request(action, "SYSTEM", "SYS123", fields);
    }
    // Both date bounds are set to the day of the changes; the window may be null, so each test
    // asserts on it.
    QPointer<fAuditTrail> Open() {
        QPointer<fAuditTrail> window = ShowLoaded<fAuditTrail>();
        if (window) {
            window->fFrom->setDate(today);
            window->fTo->setDate(today);
        }
        return window;
    }

    kazserver::TestServer server;
    MessageRecorder messages;
    QDate today;
    std::string device;  // the test server's own
};

TEST_F(AuditTrail, WhoChangedThisLimitAndWhenNewestFirst) {
    QPointer<fAuditTrail> window = Open();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "System:Audit Trail");
    window->fAction->setText("PutLimits");
    Click(window->bDisplay);
    const std::vector<std::string> rows = Rows(window->List1);
    // Title, day, action, blank, heading, rule; two records of two rows; blank, count.
    ASSERT_EQ(rows.size(), 6u + 4 + 2) << ::testing::PrintToString(rows);
    EXPECT_EQ(rows[2], "Action: PutLimits");
    EXPECT_EQ(rows[4], audit::kHeading);
    // Newest first: rows 6 and 7 are the second change and its detail, and rows 8 and 9 are the
    // first change.
    const std::string newest = rows[6];
    EXPECT_NE(newest.find("SYSTEM   " + device + " PutLimits            2/*SYSTEM*/MORNING/45"),
              std::string::npos)
        << newest;
    EXPECT_NE(rows[7].find("from 127.0.0.1: amount=90000>120000"), std::string::npos) << rows[7];
    EXPECT_NE(rows[9].find("amount=90000"), std::string::npos) << rows[9];
    EXPECT_EQ(rows.back(), "*** 2 changes");
    EXPECT_TRUE(messages.entries.empty());

    // Another user's changes only: none.
    window->fUser->setText("manager");
    // Enter in the user box runs the report again. The user is shown upper-cased and matches none
    // of the system user's changes.
    PressEnter(window->fUser);
    EXPECT_EQ(Rows(window->List1).back(), "*** 0 changes");
    EXPECT_EQ(Rows(window->List1)[2], "User: MANAGER");
    // The QPointer does not own the window, so the window is deleted by hand.
    delete window.data();
}

TEST_F(AuditTrail, ExportsOneLinePerChangeAndPrintsUnderItsHeading) {
    QPointer<fAuditTrail> window = Open();
    ASSERT_TRUE(window);
    Click(window->bDisplay);
    const std::vector<std::string> rows = Rows(window->List1);
    // Without an action filter the heading loses its action row, giving 5 heading rows, 4 record
    // rows, a blank row and the count.
    ASSERT_EQ(rows.size(), 5u + 4 + 2);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = QDir(folder.path()).filePath("audit.csv");
    ASSERT_TRUE(window->ExportCsv(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Splitting on line feeds after the final newline leaves an empty fourth piece.
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 4) << "header, two changes, the end";
    EXPECT_EQ(lines[0].trimmed(), "at,user,device,address,action,key,changes");
    const std::string expected =
        ",SYSTEM," + device + ",127.0.0.1,PutLimits,2/*SYSTEM*/MORNING/45,amount=90000>120000";
    // The at column comes first, so the line is matched from the comma after it.
    EXPECT_TRUE(lines[1].contains(expected.c_str())) << lines[1].toStdString();

    PrintRecorder printer;
    Click(window->bPrint);
    ASSERT_EQ(printer.jobs.size(), 1u);
    ASSERT_EQ(printer.jobs[0].pages.size(), 1u);
    const std::vector<std::string>& page = printer.jobs[0].pages[0];
    ASSERT_EQ(page.size(), rows.size());
    // Only the page's title row gains the page number; every other printed row equals the list.
    EXPECT_EQ(page[0], rows[0] + " :Page 1");
    EXPECT_EQ(std::vector<std::string>(page.begin() + 1, page.end()),
              std::vector<std::string>(rows.begin() + 1, rows.end()));
    delete window.data();
}

TEST_F(AuditTrail, AManagerIsRefusedAndSeesNoRows) {
    // Logging in again at manager level makes the server refuse ListAudit. The list stays empty,
    // and the refusal is the only message.
    UseServer(server, "MANAGER", "MGR123", "M");
    QPointer<fAuditTrail> window = Open();
    ASSERT_TRUE(window);
    Click(window->bDisplay);
    EXPECT_EQ(window->List1->ListCount(), 0);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Error:\nNot allowed for your level: ListAudit"});
    delete window.data();
}

}  // namespace
