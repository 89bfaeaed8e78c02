// The report windows against the reference server with its demo data: the game summary agrees
// with the stored tickets, a winnings line opens that ticket's recall, and a printed report
// holds every row, the page headings and the totals.
#include <gtest/gtest.h>

#include <QDateEdit>

#include "Database.h"
#include "ReportTesting.h"
#include "ReportsRecords.h"
#include "ServerSession.h"
#include "fGameSummary.h"
#include "fTopUpReport.h"
#include "fWinnings.h"
#include "vbUDF.h"

namespace {

using namespace reports_testing;
using vbUDF::Money;

// Converts a YYYYMMDD text from the database to the QDate the date pickers take.
QDate ToQDate(const std::string& ymd) {
    const vbUDF::CivilDate day = vbUDF::ParseYmdDate(ymd);
    return QDate(day.year, day.month, day.day);
}

class ReportsEndToEnd : public ::testing::Test {
  protected:
    // Each test starts logged into the reference server with the manager account; a test may log
    // in again under another account.
    void SetUp() override { UseServer(server, "MANAGER", "MGR123", "M"); }

    // The first of the query's rows, as texts.
    std::vector<std::string> First(const char* sql, int columns) {
        // Reads the server's database file directly and returns only the first row, each column as
        // text, or an empty row when the query finds nothing, which callers catch by checking the
        // size.
        kazserver::Database db(server.DatabasePath());
        auto query = db.Prepare(sql);
        std::vector<std::string> row;
        if (!query.Step()) return row;
        for (int i = 0; i < columns; ++i) row.push_back(query.Text(i));
        return row;
    }

    kazserver::TestServer server;
    MessageRecorder messages;
};

TEST_F(ReportsEndToEnd, GameSummaryTotalsEqualTheDaysTicketsAndWinnings) {
    // Finds the earliest sale day with winnings among tickets not voided, with that day's total
    // bet and total won, to compare against the report for that single day.
    const std::vector<std::string> day = First(
        "SELECT t.sale_date, SUM(b.amount), SUM(b.won) FROM tickets t JOIN bets b ON "
        "b.trans_no = t.trans_no WHERE t.voided = 0 GROUP BY t.sale_date HAVING SUM(b.won) > 0 "
        "ORDER BY t.sale_date LIMIT 1",
        3);
    ASSERT_EQ(day.size(), 3u) << "the demo data has a day with winnings";
    QPointer<fGameSummary> window = ShowLoaded<fGameSummary>();
    ASSERT_TRUE(window);
    EXPECT_GT(window->fHouse->count(), 0);
    window->fFrom->setDate(ToQDate(day[0]));
    window->fTo->setDate(ToQDate(day[0]));
    Click(window->bDisplay);
    ASSERT_GT(window->List1->ListCount(), 5);
    // The last row is the grand total; column n starts at 9 + 14n and is 13 wide, and the stored
    // sums are in ticks, hence FromTicks.
    const std::string total = window->List1->List(window->List1->ListCount() - 1);
    ASSERT_EQ(total.substr(0, 9), "*** Total");
    const auto column = [&](int n) { return vbUDF::ParseAmount(total.substr(9 + 14 * n, 13)); };
    EXPECT_EQ(column(0), Money::FromTicks(std::stoll(day[1]))) << total;
    EXPECT_EQ(column(2), Money::FromTicks(std::stoll(day[2]))) << total;
    // Gross and net follow from the shown columns.
    EXPECT_EQ(column(3), column(0) - column(1) - column(2));
    EXPECT_EQ(column(5), column(3) + column(4));
    // The first block is named from the house list.
    EXPECT_NE(window->List1->List(0).find_first_not_of(' '), std::string::npos);
    EXPECT_TRUE(messages.entries.empty());
    delete window.data();
}

TEST_F(ReportsEndToEnd, WinningsLineOpensThatTicketsRecall) {
    // Picks the first winning ticket by transaction number, with its writer and sale day, so the
    // report for that day must list it.
    const std::vector<std::string> ticket = First(
        "SELECT t.trans_no, t.writer, t.sale_date FROM tickets t JOIN bets b ON "
        "b.trans_no = t.trans_no WHERE t.voided = 0 AND b.won > 0 ORDER BY t.trans_no "
        "LIMIT 1",
        3);
    ASSERT_EQ(ticket.size(), 3u);
    UseServer(server, "SYSTEM", "SYS123", "S");  // a System menu report
    QPointer<fDetailedWinnings> window = ShowLoaded<fDetailedWinnings>();
    ASSERT_TRUE(window);
    EXPECT_GT(window->fCode->count(), 1) << "the writers are offered";
    window->fFrom->setDate(ToQDate(ticket[2]));
    window->fTo->setDate(ToQDate(ticket[2]));
    Click(window->bDisplay);
    ASSERT_TRUE(messages.entries.empty()) << messages.Texts().front();
    // The ticket's row is searched for by its number; rows before 6 are headings, and the writer
    // code sits at columns 9 to 12 of the row.
    const int row = RowOf(*window->List1, ticket[0]);
    ASSERT_GE(row, 6);
    EXPECT_EQ(window->List1->List(row).substr(9, 4), ticket[1]);

    // The watcher exists before the click so it records the recall window, which is waited for
    // rather than expected at once.
    RekallWatcher watcher;
    ClickRow(window->List1, row);
    ASSERT_TRUE(WaitUntil([&] { return watcher.seen.shown; }));
    EXPECT_EQ(watcher.seen.transNo, ticket[0]);
    EXPECT_EQ(watcher.seen.writer, ticket[1]);
    ASSERT_GT(watcher.seen.lines.size(), 3u);
    // The recall's fourth line names the ticket, padded to 30 characters.
    EXPECT_EQ(watcher.seen.lines.at(3), vbUDF::PadRight("Ticket: " + ticket[0], 30));
    delete window.data();
}

TEST_F(ReportsEndToEnd, PrintedTopUpReportHoldsEveryRowHeadingsAndTotal) {
    // The first eight characters of topup_at are the day, so this gives the first and last top-up
    // days and the count that the listing must hold.
    const std::vector<std::string> range = First(
        "SELECT MIN(substr(topup_at, 1, 8)), MAX(substr(topup_at, 1, 8)), COUNT(*) "
        "FROM topups",
        3);
    ASSERT_EQ(range.size(), 3u);
    ASSERT_GT(std::stoi(range[2]), 0) << "the demo data has top-ups";
    QPointer<fTopUpReport> window = ShowLoaded<fTopUpReport>();
    ASSERT_TRUE(window);
    window->fStart->setDate(ToQDate(range[0]));
    window->fEnd->setDate(ToQDate(range[1]));
    Click(window->bDisplay);
    const std::vector<std::string> rows = Rows(window->List1);
    // Six heading rows, one row per top-up and three closing rows.
    ASSERT_EQ(rows.size(), 6u + std::stoul(range[2]) + 3u);

    PrintRecorder printer;
    Click(window->bPrint);
    ASSERT_EQ(printer.jobs.size(), 1u);
    std::vector<std::string> printed;
    int page = 0;
    // Each page repeats the six heading rows, the first with its page number added; the rest of
    // the pages, joined in order, must be every row after the headings.
    for (const std::vector<std::string>& lines : printer.jobs[0].pages) {
        ++page;
        ASSERT_GE(lines.size(), 7u);
        EXPECT_EQ(lines[0], rows[0] + " :Page " + std::to_string(page));
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 6),
                  std::vector<std::string>(rows.begin() + 1, rows.begin() + 6));
        printed.insert(printed.end(), lines.begin() + 6, lines.end());
    }
    EXPECT_EQ(printed, Tail(rows, 6));
    // The total is the next to last printed line.
    EXPECT_NE(printed[printed.size() - 2].find("*** Total"), std::string::npos);
    delete window.data();
}

}  // namespace
