// The cashier sales and accountant reports on the scripted peer: the writer box, the sorted
// and the received order, headings, closing rows, what Display refuses to send, failures and
// the printed pages.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <cstdio>

#include "Clock.h"
#include "ReportTesting.h"
#include "ReportsRecords.h"
#include "ScriptedPeer.h"
#include "fAccountingReport.h"
#include "fCashierSalesReport.h"
#include "vbUDF.h"

namespace {

using namespace reports_testing;
using vbUDF::Money;
namespace c = reports::cashier;
namespace a = reports::accountant;

// Builds one cashier record in its fixed layout, with sales and commission in whole money units.
std::string Sale(const std::string& day, const std::string& type, std::int64_t sales,
                 std::int64_t commission = 0) {
    return layout::RecordWriter(c::Record())
        .Set(c::kDay, day)
        .Set(c::kType, type)
        .Set(c::kSales, Money::FromWhole(sales))
        .Set(c::kCommission, Money::FromWhole(commission))
        .Text();
}

// Builds one accountant record; the further amount of 99 never shows in the rows the tests expect.
std::string DaySales(const std::string& day, std::int64_t sales) {
    return layout::RecordWriter(a::Record())
        .Set(a::kDay, day)
        .Set(a::kSales, Money::FromWhole(sales))
        .Set(a::kFurther, Money::FromWhole(99))
        .Text();
}

class CashierReports : public ::testing::Test {
  protected:
    // Fixing the clock at Sunday 3 March 2024, 09:00 makes that day the end of every range and the
    // thru date in headings. TearDown frees the clock so later tests see the real time.
    void SetUp() override {
        Clock::SetFixed(QDateTime(QDate(2024, 3, 3), QTime(9, 0)));
        UsePeer(peer);
    }
    void TearDown() override { Clock::SetFixed(std::nullopt); }

    // The writers reply is queued before the window loads, because loading asks the peer for the
    // writer list. A test can pass its own reply to see the list fail.
    template <class Window>
    QPointer<Window> Open(const std::string& writers = kWriters) {
        peer.Queue(writers);
        return ShowLoaded<Window>();
    }

    ScriptedPeer peer;
    MessageRecorder messages;
};

TEST_F(CashierReports, SalesListedByDayThenTypeWithTotals) {
    QPointer<fCashierSalesReport> window = Open<fCashierSalesReport>();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "Admin:Cash Sales Report");
    EXPECT_EQ(Items(window->fCode),
              (std::vector<std::string>{"1001 Marie Noel", "1002 Jean Baptiste"}));
    // The sales report's writer box offers only the listed writers and takes no typed text.
    EXPECT_FALSE(window->fCode->isEditable());

    // No writer chosen: Display sends nothing.
    const std::size_t requests = peer.Posted().size();
    Click(window->bDisplay);
    EXPECT_EQ(peer.Posted().size(), requests);

    window->fCode->setCurrentIndex(1);
    window->fStart->setDate(QDate(2024, 3, 1));
    const std::string m3 = Sale("20240303", "1", 30, 3);
    const std::string m1b = Sale("20240301", "2", 12, 0);
    const std::string m1a = Sale("20240301", "1", 10, -1);
    const std::string m2 = Sale("20240302", "1", 20, 2);
    // The records arrive out of order and are listed by day, then type: m1a, m1b, m2, m3.
    peer.Queue("ACK" + m3 + m1b + m1a + m2);
    Click(window->bDisplay);
    // Seven fields are posted: the action at 0, the writer's code at 4, and the range as yyyymmdd
    // with its end taken from the fixed clock.
    const form::Fields posted = peer.LastPosted();
    ASSERT_EQ(posted.size(), 7u);
    EXPECT_EQ(posted[0], (form::Field{"akShun", "CashierSalesReport2"}));
    EXPECT_EQ(posted[4], (form::Field{"TrxUser", "1002"}));
    EXPECT_EQ(posted[5], (form::Field{"From", "20240301"}));
    EXPECT_EQ(posted[6], (form::Field{"To", "20240303"}));
    std::vector<std::string> expected = c::Heading("1002", {2024, 3, 1}, {2024, 3, 3});
    EXPECT_EQ(expected[2], "   thru Sun 03-Mar-2024");
    for (const std::string& record : {m1a, m1b, m2, m3}) expected.push_back(c::Row(record));
    // Sales of 10 + 12 + 20 + 30 = 72 and commission of -1 + 0 + 2 + 3 = 4 give the last column's
    // 76.
    expected.insert(expected.end(), {std::string(57, '-'),
                                     "      *** Total               72.00       4.00      76.00 ",
                                     std::string(57, '=')});
    EXPECT_EQ(Rows(window->List1), expected);
    // Rows 6 and 7 are the first two records; type 1 is shown as Sales and type 2 as Cash In, in
    // columns 16 to 23.
    EXPECT_EQ(window->List1->List(6).substr(16, 8), "Sales   ");
    EXPECT_EQ(window->List1->List(7).substr(16, 8), "Cash In ");

    // A refusal warns and keeps the rows.
    peer.Queue("Not allowed for your level: CashierSalesReport2");
    // The warning's text puts the server's words under Error Contacting Server.
    Click(window->bDisplay);
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].kind, "warning");
    EXPECT_EQ(messages.entries[0].text,
              "Error Contacting Server\nNot allowed for your level: CashierSalesReport2");
    EXPECT_EQ(Rows(window->List1), expected);

    // No records, one day: the heading with its empty third row, a rule, zeros and equals signs.
    window->fStart->setDate(QDate(2024, 3, 3));
    peer.Queue("ACK");
    Click(window->bDisplay);
    // With start and end on the same day the thru row is empty, and Tail after the six heading
    // rows leaves only the three closing rows.
    EXPECT_EQ(Rows(window->List1)[2], "");
    EXPECT_EQ(
        Tail(Rows(window->List1), 6),
        (std::vector<std::string>{std::string(57, '-'),
                                  "      *** Total                0.00       0.00       0.00 ",
                                  std::string(57, '=')}));
    delete window.data();
}

// The closing rows are summed when first read: a long reply listed as it arrives has its own
// total, which a Find through every row reaches, and the next reply's total is the next's.
TEST_F(CashierReports, ALongReplysTotalIsItsRecordsSumWhoeverReadsItFirst) {
    QPointer<fCashierSalesReport> window = Open<fCashierSalesReport>();
    ASSERT_TRUE(window);
    window->fCode->setCurrentIndex(0);
    // Each reply is over 1 MiB and arrives in 64 KiB chunks with a closing CRLF, with six records
    // under each day value; the sums are built alongside to check the closing rows.
    for (const int records : {60000, 45000}) {
        SCOPED_TRACE(records);
        std::string reply = "ACK";
        Money sales;
        Money commission;
        for (int i = 0; i < records; ++i) {
            char day[16];
            std::snprintf(day, sizeof day, "2%03d0101", i / 6);
            reply += Sale(day, std::to_string(1 + i % 6), i % 1000, -(i % 13));
            sales += Money::FromWhole(i % 1000);
            commission += Money::FromWhole(-(i % 13));
        }
        ASSERT_GT(reply.size(), std::size_t{1} << 20);
        peer.QueueChunked(reply + "\r\n", 65536);
        Click(window->bDisplay);
        // The closing rows are worked out from this reply's sums alone, so the 45000-record pass
        // would fail if the 60000-record total carried over.
        const std::vector<std::string> closing = c::ClosingRows(sales, commission);
        // The find lands on the total, the second-last row, between the dash rule and the equals
        // rule.
        ASSERT_TRUE(window->List1->FindNext("*** Total"));
        EXPECT_EQ(window->List1->ListIndex(), window->List1->ListCount() - 2);
        const std::vector<std::string> rows = Rows(window->List1);
        ASSERT_GE(rows.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(rows.end() - 3, rows.end()), closing);
    }
    EXPECT_TRUE(messages.entries.empty());
    delete window.data();
}

TEST_F(CashierReports, SalesReportWithoutWritersCannotRun) {
    // A failed writers reply leaves the box empty; Display then sends nothing and shows no
    // message.
    QPointer<fCashierSalesReport> window = Open<fCashierSalesReport>("NAKError Connecting.....");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->fCode->count(), 0);
    const std::size_t requests = peer.Posted().size();
    Click(window->bDisplay);
    EXPECT_EQ(peer.Posted().size(), requests);
    EXPECT_TRUE(messages.entries.empty());
    delete window.data();
}

TEST_F(CashierReports, SalesPrintFiftyRowsAPageUnderTheSixHeadingRows) {
    QPointer<fCashierSalesReport> window = Open<fCashierSalesReport>();
    ASSERT_TRUE(window);
    window->fCode->setCurrentIndex(0);
    std::string reply = "ACK";
    for (int i = 0; i < 60; ++i) {
        const vbUDF::CivilDate day = vbUDF::CivilDate{2024, 1, 1}.AddDays(i);
        reply += Sale(day.Ymd(), "1", i);
    }
    peer.Queue(reply);
    Click(window->bDisplay);
    PrintRecorder printer;
    Click(window->bPrint);
    ASSERT_EQ(printer.jobs.size(), 1u);
    const PrintRecorder::Job& job = printer.jobs[0];
    EXPECT_EQ(job.fontSize, 12);
    ASSERT_EQ(job.pages.size(), 2u);
    const std::vector<std::string> rows = Rows(window->List1);
    // Page 1 holds the six heading rows and 50 records. Page 2 repeats the heading, numbered Page
    // 2, over the last 10 records and the three closing rows.
    EXPECT_EQ(job.pages[0].size(), 56u);
    EXPECT_EQ(job.pages[1].size(), 6u + 10 + 3);
    EXPECT_EQ(job.pages[1][0], rows[0] + " :Page 2");
    EXPECT_EQ(job.pages[1].back(), std::string(57, '='));
    delete window.data();
}

TEST_F(CashierReports, AccountantListsDaysAsReceivedUnderFiveOrSixHeadingRows) {
    QPointer<fAccountingReport> window = Open<fAccountingReport>();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "Admin:Accountant Report");
    // Unlike the sales report's, this writer box takes typed text and starts empty.
    EXPECT_TRUE(window->fCode->isEditable());
    EXPECT_EQ(window->fCode->currentText(), "");
    EXPECT_EQ(Items(window->fCode),
              (std::vector<std::string>{"1001 Marie Noel", "1002 Jean Baptiste"}));

    // Two typed characters are no writer code.
    window->fCode->setEditText("10");
    const std::size_t requests = peer.Posted().size();
    Click(window->bDisplay);
    EXPECT_EQ(peer.Posted().size(), requests);

    // A code typed by hand is sent as typed.
    window->fCode->setEditText("ZNET");
    const std::string d3 = DaySales("20240303", 30);
    const std::string d1 = DaySales("20240301", 10);
    peer.Queue("ACK" + d3 + d1);
    Click(window->bDisplay);
    const form::Fields posted = peer.LastPosted();
    ASSERT_EQ(posted.size(), 7u);
    // This report posts CashierSalesReport, not the form ending in 2, and lists days in the order
    // received, 3 March before 1 March.
    EXPECT_EQ(posted[0], (form::Field{"akShun", "CashierSalesReport"}));
    EXPECT_EQ(posted[4], (form::Field{"TrxUser", "ZNET"}));
    // A single day gives five heading rows (title, day, blank, column heading and rule) and a
    // total of 30 + 10 = 40.
    EXPECT_EQ(Rows(window->List1),
              (std::vector<std::string>{"Accountant Report for ZNET", "        Sun 03-Mar-2024", "",
                                        "Date            Sales     ", "--------------- ----------",
                                        "Sun 03-Mar-2024      30.00", "Fri 01-Mar-2024      10.00",
                                        std::string(26, '-'), "      *** Total      40.00",
                                        std::string(26, '=')}));

    // Starting on 1 March adds the thru row, giving six heading rows over no records.
    window->fStart->setDate(QDate(2024, 3, 1));
    peer.Queue("ACK");
    Click(window->bDisplay);
    EXPECT_EQ(Rows(window->List1),
              (std::vector<std::string>{"Accountant Report for ZNET", "        Fri 01-Mar-2024",
                                        "   thru Sun 03-Mar-2024", "", "Date            Sales     ",
                                        "--------------- ----------", std::string(26, '-'),
                                        "      *** Total       0.00", std::string(26, '=')}));

    peer.Queue("Not allowed for your level: CashierSalesReport");
    Click(window->bDisplay);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{
                  "Error Contacting Server\nNot allowed for your level: CashierSalesReport"});
    // The refusal leaves the nine rows of the empty range in place.
    EXPECT_EQ(window->List1->ListCount(), 9);
    delete window.data();
}

// The accountant report prints what it shows, its heading on every page: five rows when the
// days are the same, six when they differ.
TEST_F(CashierReports, AccountantPrintsItsHeadingOnEveryPage) {
    QPointer<fAccountingReport> window = Open<fAccountingReport>();
    ASSERT_TRUE(window);
    window->fCode->setCurrentIndex(0);
    std::string reply = "ACK";
    // Sixty records, all on 3 March; the start date is moved only for the second pass, which gives
    // the six-row heading.
    for (int i = 0; i < 60; ++i) reply += DaySales("20240303", i);
    PrintRecorder printer;
    for (const int headingRows : {5, 6}) {
        if (headingRows == 6) window->fStart->setDate(QDate(2024, 3, 1));
        peer.Queue(reply);
        Click(window->bDisplay);
        Click(window->bPrint);
        const PrintRecorder::Job& job = printer.jobs.back();
        const std::vector<std::string> rows = Rows(window->List1);
        ASSERT_EQ(job.pages.size(), 2u);
        std::vector<std::string> printed;
        for (std::size_t page = 0; page < 2; ++page) {
            // Each page's first row is the title with its page number, and the other heading rows
            // repeat unchanged.
            EXPECT_EQ(job.pages[page][0], rows[0] + " :Page " + std::to_string(page + 1));
            for (int i = 1; i < headingRows; ++i) EXPECT_EQ(job.pages[page][i], rows[i]);
            printed.insert(printed.end(), job.pages[page].begin() + headingRows,
                           job.pages[page].end());
        }
        // The first page holds its heading and 50 records. Joining both pages' bodies gives every
        // row after the heading: 60 records and the three closing rows.
        EXPECT_EQ(job.pages[0].size(), headingRows + 50u);
        EXPECT_EQ(printed, Tail(rows, headingRows));
    }
    delete window.data();
}

}  // namespace
