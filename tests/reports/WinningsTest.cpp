// The detailed and second chance winnings reports on the scripted peer: headings, rows, totals,
// the detailed report's filters over its kept reply, failures, the recall of a ticket line and
// the printed pages.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QTest>

#include "Clock.h"
#include "ReportTesting.h"
#include "ReportsRecords.h"
#include "ScriptedPeer.h"
#include "fWinnings.h"
#include "vbUDF.h"

namespace {

using namespace reports_testing;
using vbUDF::Money;
namespace w = reports::winnings;

// Every other field is fixed, so records differ only in transaction number, writer and the won and
// paid amounts.
std::string Winning(const std::string& transNo, const std::string& writer, Money won, Money paid) {
    return layout::RecordWriter(w::Record())
        .Set(w::kTransNo, transNo)
        .Set(w::kHouse, "HOUSE01")
        .Set(w::kGame, "B")
        .Set(w::kNumber, "1234")
        .Set(w::kDate, "20240314")
        .Set(w::kWon, won)
        .Set(w::kPaid, paid)
        .Set(w::kWriter, writer)
        .Set(w::kBy, "CASH")
        .Text();
}

const std::string kUnpaid =
    Winning("10000001", "1001", Money::FromTicks(12'345'600), Money());  // 1,234.56
// kPaid is paid in full. kPartly has 40 of its 100 paid.
const std::string kPaid = Winning("10000002", "1002", Money::FromWhole(500), Money::FromWhole(500));
const std::string kPartly =
    Winning("10000003", "1001", Money::FromWhole(100), Money::FromWhole(40));

// The six heading rows: title, date, a third row that becomes the "thru" line when the range spans
// more than one day, an empty row, the column heading and the rule.
const std::vector<std::string> kDetailedHeading = {
    "Detailed Winnings Report for: ", "         Fri 15-Mar-2024", "", "", w::kHeading, w::kRule};

// The detailed report shows amounts rounded to whole units, so 1,234.56 is listed as 1,235.
std::string Detailed(const std::string& record) { return w::Row(record, w::Amounts::WholeUnits); }

class Winnings : public ::testing::Test {
  protected:
    void SetUp() override {
        // Fixes today to 15 March 2024, the detailed report's default date. The second chance
        // report defaults to the 14th.
        Clock::SetFixed(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
        UsePeer(peer);
    }
    void TearDown() override { Clock::SetFixed(std::nullopt); }

    QPointer<fDetailedWinnings> OpenDetailed(const std::string& writers = kWriters) {
        // The detailed window asks for the writers at its first activation, so their reply must be
        // queued before it is shown.
        peer.Queue(writers);
        return ShowLoaded<fDetailedWinnings>();
    }

    ScriptedPeer peer;
    MessageRecorder messages;
};

TEST_F(Winnings, DetailedLoadsWritersAndListsTicketsWithWholeUnitTotals) {
    QPointer<fDetailedWinnings> window = OpenDetailed();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "System:Detailed Winnings");
    EXPECT_EQ(window->fFrom->date(), QDate(2024, 3, 15));
    EXPECT_EQ(window->fTo->date(), QDate(2024, 3, 15));
    EXPECT_EQ(PostedField(peer.LastPosted(), "akShun"), "ListWriters");
    EXPECT_EQ(Items(window->fCode),
              (std::vector<std::string>{"*ALL", "1001 Marie Noel", "1002 Jean Baptiste"}));
    EXPECT_EQ(window->fCode->currentText(), "*ALL");
    // The type box offers all, paid and unpaid, at indices 0, 1 and 2.
    EXPECT_EQ(Items(window->fType), (std::vector<std::string>{"*ALL", "Paid", "Unpaid"}));
    EXPECT_EQ(window->fType->currentText(), "*ALL");
    // Nothing is listed until Display.
    EXPECT_EQ(window->List1->ListCount(), 0);

    peer.Queue("ACK" + kUnpaid + kPaid + kPartly);
    Click(window->bDisplay);
    const form::Fields posted = peer.LastPosted();
    ASSERT_EQ(posted.size(), 6u);
    EXPECT_EQ(posted[0], (form::Field{"akShun", "DetailedWinnings3"}));
    EXPECT_EQ(posted[4], (form::Field{"From", "20240315"}));
    EXPECT_EQ(posted[5], (form::Field{"To", "20240315"}));
    std::vector<std::string> expected = kDetailedHeading;
    expected.insert(expected.end(), {Detailed(kUnpaid), Detailed(kPaid), Detailed(kPartly),
                                     std::string(53, ' ') + "     1,835        540      1,295"});
    EXPECT_EQ(Rows(window->List1), expected);
    // The unpaid ticket's row: won rounded to 1,235, paid 0.
    EXPECT_EQ(window->List1->List(6).substr(53, 21), "     1,235          0");

    // Another range: the thru row; no tickets: the heading and a zero total.
    window->fTo->setDate(QDate(2024, 3, 17));
    peer.Queue("ACK");
    Click(window->bDisplay);
    EXPECT_EQ(Rows(window->List1), (std::vector<std::string>{
                                       "Detailed Winnings Report for: ", "         Fri 15-Mar-2024",
                                       "    thru Sun 17-Mar-2024", "", w::kHeading, w::kRule,
                                       std::string(53, ' ') + "         0          0          0"}));
    // An empty reply raises no message box.
    EXPECT_TRUE(messages.entries.empty());
    delete window.data();
}

TEST_F(Winnings, DetailedFiltersTheKeptReplyWithoutAsking) {
    QPointer<fDetailedWinnings> window = OpenDetailed();
    ASSERT_TRUE(window);
    // Before any Display a filter gives the heading and a zero total.
    Choose(window->fType, 1);
    EXPECT_EQ(window->List1->ListCount(), 7);
    EXPECT_EQ(window->List1->List(6), std::string(53, ' ') + "         0          0          0");
    // Puts the type back on all so the Display below starts unfiltered.
    Choose(window->fType, 0);

    peer.Queue("ACK" + kUnpaid + kPaid + kPartly);
    Click(window->bDisplay);
    // The count of requests so far, used to show that the filtering below posts nothing.
    const std::size_t requests = peer.Posted().size();

    struct Case {
        int type;
        int code;
        std::vector<std::string> tickets;
        std::string totals;
    };
    // Type 1 is paid and 2 is unpaid; code 1 is 1001 and 2 is 1002. kPartly counts as paid: 500 +
    // 100 won against 540 paid leaves 60 unpaid. The unpaid filter keeps only kUnpaid.
    const std::vector<Case> cases = {
        {2, 0, {Detailed(kUnpaid)}, "     1,235          0      1,235"},
        {1, 0, {Detailed(kPaid), Detailed(kPartly)}, "       600        540         60"},
        {0, 1, {Detailed(kUnpaid), Detailed(kPartly)}, "     1,335         40      1,295"},
        {1, 2, {Detailed(kPaid)}, "       500        500          0"},
        {2, 2, {}, "         0          0          0"},
        {0,
         0,
         {Detailed(kUnpaid), Detailed(kPaid), Detailed(kPartly)},
         "     1,835        540      1,295"},
    };
    for (const Case& c : cases) {
        // Only the code box is activated as a user would; the list that follows must reflect both
        // boxes' current values.
        window->fType->setCurrentIndex(c.type);
        Choose(window->fCode, c.code);
        std::vector<std::string> expected = kDetailedHeading;
        expected.insert(expected.end(), c.tickets.begin(), c.tickets.end());
        expected.push_back(std::string(53, ' ') + c.totals);
        EXPECT_EQ(Rows(window->List1), expected) << c.type << " " << c.code;
    }
    EXPECT_EQ(peer.Posted().size(), requests) << "filters never ask the server";

    // A code typed by hand counts at the next click in a filter box.
    window->fCode->setEditText("1002");
    // Typing alone changes nothing: still six heading rows, three tickets and the totals.
    EXPECT_EQ(window->List1->ListCount(), 10);
    Choose(window->fType, 0);
    EXPECT_EQ(Rows(window->List1)[6], Detailed(kPaid));
    // The typed 1002 now applies, leaving kPaid alone: 6 + 1 + 1 = 8 rows.
    EXPECT_EQ(window->List1->ListCount(), 8);

    // A refused Display keeps the kept reply and the list, and says why in a plain box.
    peer.Queue("Not allowed for your level: DetailedWinnings3");
    Click(window->bDisplay);
    ASSERT_EQ(messages.entries.size(), 1u);
    // A reply starting with neither ACK nor NAK raises an information box with "Error:" and the
    // reply.
    EXPECT_EQ(messages.entries[0].kind, "information");
    EXPECT_EQ(messages.entries[0].text, "Error:\nNot allowed for your level: DetailedWinnings3");
    EXPECT_EQ(window->List1->ListCount(), 8);
    Choose(window->fCode, 0);
    // Choosing all again lists all three tickets from the kept reply: 10 rows.
    EXPECT_EQ(window->List1->ListCount(), 10);
    delete window.data();
}

TEST_F(Winnings, DetailedWithoutWritersOffersAllAlone) {
    QPointer<fDetailedWinnings> window = OpenDetailed("Not allowed for your level: ListWriters");
    ASSERT_TRUE(window);
    // A refused writers request leaves only the all entry and raises no message.
    EXPECT_EQ(Items(window->fCode), std::vector<std::string>{"*ALL"});
    EXPECT_TRUE(messages.entries.empty());
    delete window.data();
}

TEST_F(Winnings, SecondChanceShowsTheTextsAsSentFromYesterday) {
    QPointer<fSecondChance> window = ShowLoaded<fSecondChance>();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "System:Second Chance Winnings");
    // Nothing is posted at the first activation. Both dates default to the day before the fixed
    // clock.
    EXPECT_TRUE(peer.Posted().empty()) << "nothing loads at the first activation";
    EXPECT_EQ(window->fFrom->date(), QDate(2024, 3, 14));
    EXPECT_EQ(window->fTo->date(), QDate(2024, 3, 14));

    // The amount texts are shown as they came, even when they are not the server's usual form.
    std::string odd = kPartly;
    // Replaces the won amount text with a left-aligned "100". The row shows it exactly as sent,
    // and the totals still add it as 100: 1,234.56 + 100 = 1,334.56.
    odd.replace(29, 10, "100       ");
    peer.Queue("ACK" + kUnpaid + odd);
    Click(window->bDisplay);
    EXPECT_EQ(PostedField(peer.LastPosted(), "akShun"), "SecondChance3");
    EXPECT_EQ(PostedField(peer.LastPosted(), "From"), "20240314");
    // This report keeps two decimals, shows game B by its name and the day as weekday and date,
    // and its title begins with a lower-case s.
    EXPECT_EQ(
        Rows(window->List1),
        (std::vector<std::string>{
            "second Chance Winnings Report for: ", "         Thu 14-Mar-2024", "", "", w::kHeading,
            w::kRule,
            "10000001 1001 HOUSE01  Borlette 1234 Thu 14-Mar-2024   1,234.56       0.00 CASH ",
            "10000003 1001 HOUSE01  Borlette 1234 Thu 14-Mar-2024 100             40.00 CASH ",
            std::string(53, ' ') + "  1,334.56      40.00   1,294.56"}));

    peer.Queue("ACK");
    Click(window->bDisplay);
    // An empty reply gives the heading and a totals row of zeros.
    EXPECT_EQ(window->List1->List(6), std::string(53, ' ') + "      0.00       0.00       0.00");

    peer.Queue("NAKError Connecting.....refused");
    Click(window->bDisplay);
    // Unlike the top up report, the NAK text follows "Error:". The seven rows from the empty
    // Display stay.
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Error:\nNAKError Connecting.....refused"});
    EXPECT_EQ(window->List1->ListCount(), 7);
    delete window.data();
}

TEST_F(Winnings, TicketLineOpensItsRecallAndOtherLinesSendNothing) {
    QPointer<fDetailedWinnings> window = OpenDetailed();
    ASSERT_TRUE(window);
    peer.Queue("ACK" + kUnpaid + kPaid);
    Click(window->bDisplay);
    const std::vector<std::string> before = Rows(window->List1);

    RekallWatcher watcher;
    // A 65-character reply, which the recall receives as two 30-character lines and the remaining
    // "total".
    const std::string ticket = std::string(30, 'a') + std::string(30, 'b') + "total";
    peer.Queue("ACK" + ticket);
    // Row 7 is kPaid's line, so the recall posts its writer and transaction number.
    ClickRow(window->List1, 7);
    // The recall window shows after the exchange completes, so the test waits for it.
    ASSERT_TRUE(WaitUntil([&] { return watcher.seen.shown; }));
    const form::Fields posted = peer.LastPosted();
    ASSERT_EQ(posted.size(), 6u);
    EXPECT_EQ(posted[0], (form::Field{"akShun", "Rekall"}));
    EXPECT_EQ(posted[4], (form::Field{"TrxUser", "1002"}));
    EXPECT_EQ(posted[5], (form::Field{"TransNo", "10000002"}));
    EXPECT_EQ(watcher.seen.lines,
              (std::vector<std::string>{std::string(30, 'a'), std::string(30, 'b'), "total"}));
    EXPECT_EQ(watcher.seen.transNo, "10000002");
    EXPECT_EQ(watcher.seen.writer, "1002");
    // Recalling a ticket leaves the report's rows unchanged.
    EXPECT_EQ(Rows(window->List1), before);

    // The totals line, the empty heading rows and the column heading send nothing.
    const std::size_t requests = peer.Posted().size();
    // Row 8 is the totals line, rows 2 and 3 the empty heading rows, and row 4 the column heading.
    for (const int row : {8, 2, 3, 4}) ClickRow(window->List1, row);
    EXPECT_EQ(peer.Posted().size(), requests);

    // A refused recall opens nothing and says nothing.
    RekallWatcher second;
    // A reply without ACK means the recall was refused.
    peer.Queue("Ticket not found");
    ClickRow(window->List1, 6);
    // Lets any pending showing happen before checking that nothing opened.
    QApplication::processEvents();
    EXPECT_FALSE(second.seen.shown);
    EXPECT_TRUE(messages.entries.empty());
    delete window.data();
}

// The arrow, Page and Home/End keys move through the tickets without recalling any; Enter or
// Space on a ticket line recalls it as a click does.
TEST_F(Winnings, KeysMoveThroughTicketsAndEnterRecallsTheCurrentOne) {
    QPointer<fDetailedWinnings> window = OpenDetailed();
    ASSERT_TRUE(window);
    peer.Queue("ACK" + kUnpaid + kPaid);
    Click(window->bDisplay);
    const std::size_t requests = peer.Posted().size();
    // Starts the movement from the title row.
    window->List1->SetListIndex(0);
    for (const Qt::Key key :
         {Qt::Key_Down, Qt::Key_Down, Qt::Key_End, Qt::Key_Home, Qt::Key_PageDown, Qt::Key_PageUp,
          Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down,
          Qt::Key_Down}) {
        QTest::keyClick(window->List1, key);
    }
    QApplication::processEvents();
    EXPECT_EQ(peer.Posted().size(), requests) << "no recall while moving";
    // The assertion expects the key sequence to end on row 7, kPaid's line.
    ASSERT_EQ(window->List1->ListIndex(), 7);

    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        RekallWatcher watcher;
        // A one-line ticket is enough for the recall to show.
        peer.Queue("ACK" + std::string(30, 'a'));
        QTest::keyClick(window->List1, key);
        ASSERT_TRUE(WaitUntil([&] { return watcher.seen.shown; })) << key;
        EXPECT_EQ(PostedField(peer.LastPosted(), "akShun"), "Rekall");
        EXPECT_EQ(PostedField(peer.LastPosted(), "TransNo"), "10000002");
    }
    delete window.data();
}

TEST_F(Winnings, PrintsFiftyTicketsAPageUnderTheHeadingWithPageNumbers) {
    QPointer<fSecondChance> window = ShowLoaded<fSecondChance>();
    ASSERT_TRUE(window);
    PrintRecorder printer;
    Click(window->bPrint);
    // Printing an empty list starts no print job.
    EXPECT_TRUE(printer.jobs.empty()) << "an empty list prints nothing";

    std::string reply = "ACK";
    for (int i = 0; i < 120; ++i)
        reply += Winning(std::to_string(20000000 + i), "1001", Money::FromWhole(1), Money());
    peer.Queue(reply);
    Click(window->bDisplay);
    Click(window->bPrint);
    ASSERT_EQ(printer.jobs.size(), 1u);
    const PrintRecorder::Job& job = printer.jobs[0];
    EXPECT_EQ(job.fontName, "Courier New");
    EXPECT_EQ(job.fontSize, 11);
    // 120 tickets at 50 a page make three pages.
    ASSERT_EQ(job.pages.size(), 3u);
    const std::vector<std::string> rows = Rows(window->List1);
    std::vector<std::string> printed;
    for (std::size_t page = 0; page < 3; ++page) {
        ASSERT_GE(job.pages[page].size(), 6u);
        // Each page repeats the six heading rows, with " :Page" and the page number added to the
        // title only.
        EXPECT_EQ(job.pages[page][0], rows[0] + " :Page " + std::to_string(page + 1));
        for (std::size_t i = 1; i < 6; ++i) EXPECT_EQ(job.pages[page][i], rows[i]);
        printed.insert(printed.end(), job.pages[page].begin() + 6, job.pages[page].end());
    }
    EXPECT_EQ(job.pages[0].size(), 56u);
    EXPECT_EQ(job.pages[1].size(), 56u);
    // 20 tickets, the totals line and the six heading rows make 27 lines.
    EXPECT_EQ(job.pages[2].size(), 27u);  // 20 tickets and the totals line
    // The pages' bodies, joined, hold every row after the heading exactly once and in order.
    EXPECT_EQ(printed, Tail(rows, 6));
    EXPECT_TRUE(job.ended);
    delete window.data();
}

TEST_F(Winnings, PrintsToAPdfHoldingEveryTicketPageHeadingsAndTotals) {
    QPointer<fDetailedWinnings> window = OpenDetailed();
    ASSERT_TRUE(window);
    std::string reply = "ACK";
    for (int i = 0; i < 60; ++i)
        reply += Winning(std::to_string(30000000 + i), "1001", Money::FromWhole(2), Money());
    peer.Queue(reply);
    Click(window->bDisplay);
    const std::optional<std::string> text = PrintedPdfText(window->bPrint);
    // PrintedPdfText gives no text when the PDF cannot be made or read, and the test is then
    // skipped.
    if (!text) GTEST_SKIP() << "a printer is installed, or pdftotext is missing";
    // The extractor may widen the blanks between the title and the page number.
    for (const char* page : {":Page 1", ":Page 2"}) {
        const std::size_t at = text->find(page);
        ASSERT_NE(at, std::string::npos) << page << "\n" << text->substr(0, 400);
        const std::string title = "Detailed Winnings Report for:";
        // Searching backwards from the page marker finds the title that precedes it on the same
        // page.
        const std::size_t titleAt = text->rfind(title, at);
        ASSERT_NE(titleAt, std::string::npos);
        const std::string between =
            text->substr(titleAt + title.size(), at - titleAt - title.size());
        // Only blanks may lie between the title and ":Page".
        EXPECT_EQ(between.find_first_not_of(' '), std::string::npos) << between;
    }
    EXPECT_NE(text->find("Trans    User House"), std::string::npos);
    for (int i = 0; i < 60; ++i)
        EXPECT_NE(text->find(std::to_string(30000000 + i)), std::string::npos) << i;
    // Sixty tickets of 2 whole units each total 120 won, 0 paid and 120 unpaid.
    EXPECT_NE(text->find("120          0        120"), std::string::npos);
    delete window.data();
}

}  // namespace
