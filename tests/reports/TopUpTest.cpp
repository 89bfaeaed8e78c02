// The top up report on the scripted peer: the writer choice as sent, the order by transaction
// number, whole records only, the closing rows, failures and the printed pages.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Clock.h"
#include "ReportTesting.h"
#include "ReportsRecords.h"
#include "ScriptedPeer.h"
#include "fTopUpReport.h"
#include "vbUDF.h"

namespace {

using namespace reports_testing;
using vbUDF::Money;
namespace t = reports::topup;

// Only the transaction number, the amount and the phone vary. Ticks are a hundredth of a cent
// here: 125 cents become 12,500 ticks, which the export shows as 1.25.
std::string TopUp(const std::string& transNo, std::int64_t cents = 1000,
                  const std::string& phone = "005095551234") {
    return layout::RecordWriter(t::Record())
        .Set(t::kTransNo, transNo)
        .Set(t::kWriter, "1001")
        .Set(t::kPhone, phone)
        .Set(t::kStamp, "20240301143005")
        .Set(t::kAmount, Money::FromTicks(cents * 100))
        .Text();
}

class TopUpReport : public ::testing::Test {
  protected:
    void SetUp() override {
        // Both date boxes default to this day, as the posted DateS and DateT fields show.
        Clock::SetFixed(QDateTime(QDate(2024, 3, 1), QTime(9, 0)));
        UsePeer(peer);
        // The window asks for the writers at its first activation, so their reply must be queued
        // before ShowLoaded.
        peer.Queue(kWriters);
        window = ShowLoaded<fTopUpReport>();
        ASSERT_TRUE(window);
    }
    void TearDown() override {
        // Deleting through the QPointer is a no-op if the window is already gone.
        delete window.data();
        Clock::SetFixed(std::nullopt);
    }

    ScriptedPeer peer;
    MessageRecorder messages;
    QPointer<fTopUpReport> window;
};

TEST_F(TopUpReport, AllWritersOrOneAndListedByTransactionNumber) {
    EXPECT_EQ(window->windowTitle(), "Admin:Top Up Report");
    // The writer box lists an all-writers entry first, then one entry per writer from kWriters,
    // and starts on the all-writers entry.
    EXPECT_EQ(Items(window->fCode), (std::vector<std::string>{"*ALL All Writers", "1001 Marie Noel",
                                                              "1002 Jean Baptiste"}));
    EXPECT_EQ(window->fCode->currentIndex(), 0);

    const std::string t12 = TopUp("00000012", 125);
    const std::string t3 = TopUp("00000003", 1000);
    const std::string t7 = TopUp("00000007", 99999);
    // The three records arrive out of order (12, 3, 7).
    peer.Queue("ACK" + t12 + t3 + t7);
    Click(window->bDisplay);
    form::Fields posted = peer.LastPosted();
    // Eight fields are posted; the test checks only the action name, the two dates, the writer and
    // the filter flag.
    ASSERT_EQ(posted.size(), 8u);
    EXPECT_EQ(posted[0], (form::Field{"akShun", "TopUpReport2"}));
    EXPECT_EQ(posted[4], (form::Field{"DateS", "20240301"}));
    EXPECT_EQ(posted[5], (form::Field{"DateT", "20240301"}));
    EXPECT_EQ(posted[6], (form::Field{"Usr", "*ALL"}));
    // The filter flag is N for all writers and Y once a single writer is chosen, as the second
    // Display below shows.
    EXPECT_EQ(posted[7], (form::Field{"Filta", "N"}));
    std::vector<std::string> expected = t::Heading("*ALL", {2024, 3, 1}, {2024, 3, 1});
    EXPECT_EQ(expected[0], "Top Up Report for: *ALL");
    // Rows are listed by transaction number (3, 7, 12), and the total is 10.00 + 999.99 + 1.25 =
    // 1,011.24.
    expected.insert(expected.end(),
                    {t::Row(t3), t::Row(t7), t::Row(t12), std::string(65, '-'),
                     std::string(45, ' ') + "*** Total   1,011.24", std::string(65, '=')});
    EXPECT_EQ(Rows(window->List1), expected);
    // The phone column starts at 42, under the Phone heading, and is 12 wide. It shows
    // "005095551234" without its leading "00", left-aligned.
    EXPECT_EQ(window->List1->List(6).substr(42, 12), "5095551234  ");

    // Index 2 is the second writer, 1002. Moving the end date a day later turns the third heading
    // row into a "thru" line.
    Choose(window->fCode, 2);
    window->fEnd->setDate(QDate(2024, 3, 2));
    // An empty reply still gives the heading, the rules and a zero total.
    peer.Queue("ACK");
    Click(window->bDisplay);
    posted = peer.LastPosted();
    EXPECT_EQ(PostedField(posted, "Usr"), "1002");
    EXPECT_EQ(PostedField(posted, "Filta"), "Y");
    EXPECT_EQ(PostedField(posted, "DateT"), "20240302");
    EXPECT_EQ(Rows(window->List1),
              (std::vector<std::string>{
                  "Top Up Report for: 1002", "       Fri 01-Mar-2024", "  thru Sat 02-Mar-2024", "",
                  "Trans    User Date                        Phone        Amount",
                  "-------- ---- --------------------------- ------------ ----------",
                  std::string(65, '-'), std::string(45, ' ') + "*** Total       0.00",
                  std::string(65, '=')}));
}

// The export writes the records in the order listed (sorted), in the layout's columns; the
// heading and closing rows have no record and are left out.
TEST_F(TopUpReport, ExportFollowsTheListedOrder) {
    peer.Queue("ACK" + TopUp("00000012", 125) + TopUp("00000003", 1000) + TopUp("00000007", 99999));
    Click(window->bDisplay);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = QDir(folder.path()).filePath("topups.csv");
    // ExportCsv reports success by returning true.
    ASSERT_TRUE(window->ExportCsv(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The lines end in CR LF and amounts are written as plain decimals without thousands
    // separators.
    EXPECT_EQ(file.readAll().toStdString(),
              "transNo,writer,phone,stamp,amount\r\n"
              "00000003,1001,005095551234,20240301143005,10.00\r\n"
              "00000007,1001,005095551234,20240301143005,999.99\r\n"
              "00000012,1001,005095551234,20240301143005,1.25\r\n");
}

// The order of a sorted list box: letters compare without regard to case, and equal records
// are all kept.
TEST_F(TopUpReport, SortIgnoresCaseAndKeepsEqualRecords) {
    const std::string upper = TopUp("A0000002");
    const std::string lower = TopUp("a0000001");
    const std::string next = TopUp("B0000003");
    // The records arrive as next, upper, lower, upper.
    peer.Queue("ACK" + next + upper + lower + upper);
    Click(window->bDisplay);
    const std::vector<std::string> rows = Rows(window->List1);
    // Six heading rows, four records and three closing rows.
    ASSERT_EQ(rows.size(), 6u + 4 + 3);
    // "a0000001" sorts before "A0000002" because case is ignored and the digits decide. The two
    // equal "upper" records are both kept.
    EXPECT_EQ(
        std::vector<std::string>(rows.begin() + 6, rows.begin() + 10),
        (std::vector<std::string>{t::Row(lower), t::Row(upper), t::Row(upper), t::Row(next)}));

    // Received newest first: listed oldest first, and records equal but for the case of their
    // letters stay in the order received, as a sorted list box keeps them.
    const std::string first = TopUp("c0000009");
    // All three transaction numbers are equal once case is ignored, so only the order received can
    // place them.
    const std::string second = TopUp("C0000009");
    const std::string third = TopUp("c0000009");
    peer.Queue("ACK" + first + second + third + next + upper + lower);
    Click(window->bDisplay);
    const std::vector<std::string> reversed = Rows(window->List1);
    // Six heading rows, six records and three closing rows.
    ASSERT_EQ(reversed.size(), 6u + 6 + 3);
    EXPECT_EQ(std::vector<std::string>(reversed.begin() + 6, reversed.begin() + 12),
              (std::vector<std::string>{t::Row(lower), t::Row(upper), t::Row(next), t::Row(first),
                                        t::Row(second), t::Row(third)}));
}

TEST_F(TopUpReport, ShortRestIsDroppedAndFailuresKeepTheRows) {
    // 100 characters: two records, the last ten dropped.
    const std::string reply = "ACK" + TopUp("00000002") + TopUp("00000001") + "0000000399";
    // Each record is (103 − 3 − 10) / 2 = 45 characters, so the trailing ten cannot make a third
    // record.
    ASSERT_EQ(reply.size(), 103u);
    peer.Queue(reply);
    Click(window->bDisplay);
    EXPECT_EQ(window->List1->ListCount(), 6 + 2 + 3);
    // Row 6 is the first record after the heading, and sorting puts 00000001 there.
    EXPECT_EQ(window->List1->List(6), t::Row(TopUp("00000001")));

    // A NAK reply raises a warning box headed "Error Contacting Server" followed by the reply, and
    // leaves the 11 rows from the previous Display in place.
    peer.Queue("NAKError Connecting.....refused");
    Click(window->bDisplay);
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].kind, "warning");
    EXPECT_EQ(messages.entries[0].text, "Error Contacting Server\nNAKError Connecting.....refused");
    EXPECT_EQ(window->List1->ListCount(), 11);
}

TEST_F(TopUpReport, PrintsFiftyAPageWithTheClosingRowsAfterTheLast) {
    std::string reply = "ACK";
    // Numbers from 101 down to 1, padded on the left with spaces to eight characters.
    for (int i = 101; i >= 1; --i) reply += TopUp(vbUDF::PadLeft(std::to_string(i), 8));
    peer.Queue(reply);
    Click(window->bDisplay);
    PrintRecorder printer;
    Click(window->bPrint);
    ASSERT_EQ(printer.jobs.size(), 1u);
    const PrintRecorder::Job& job = printer.jobs[0];
    // With 50 records a page under six heading rows, pages 1 and 2 hold 56 lines each. Page 3
    // holds the last record and the three closing rows.
    ASSERT_EQ(job.pages.size(), 3u);
    EXPECT_EQ(job.pages[0].size(), 56u);
    EXPECT_EQ(job.pages[1].size(), 56u);
    EXPECT_EQ(job.pages[2].size(), 6u + 1 + 3);
    // Every printed title carries " :Page" and the page number.
    EXPECT_EQ(job.pages[2][0], "Top Up Report for: *ALL :Page 3");
    // The listed ascending order puts 1 first on page 1 and 101 alone on page 3.
    EXPECT_EQ(job.pages[2][6].substr(0, 8), "     101");
    EXPECT_EQ(job.pages[0][6].substr(0, 8), "       1");
}

}  // namespace
