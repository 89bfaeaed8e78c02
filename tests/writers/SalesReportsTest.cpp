// Receipt configuration, the cash back report and the casino statistics, on the scripted peer
// and against the real server.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <algorithm>

#include "CasinoGameStats.h"
#include "Clock.h"
#include "CommandLabel.h"
#include "Recorders.h"
#include "RowList.h"
#include "SalesRecords.h"
#include "ScriptedPeer.h"
#include "ServerSession.h"
#include "ServerTesting.h"
#include "WrittenRows.h"
#include "fCashBack.h"
#include "fMSystem.h"
#include "vbUDF.h"

namespace {

using vbUDF::PadLeft;
using vbUDF::PadRight;
using RowTexts = std::vector<std::string>;

namespace sys = sales::sysRecord;

std::string SystemRecord() {
    return layout::RecordWriter(sys::Record())
        .Set(sys::kName, "  Tarvona Lottery")
        .Set(sys::kH1, "HEADER ONE")
        .Set(sys::kF5, "Footer five")
        .Set(sys::kScRate, "2.00")
        .Set(sys::kWriterMinimum, "10")
        .Set(sys::kWriterRate, "5")
        .Set(sys::kWebMinimum, " 5")
        .Set(sys::kWebRate, "12.5")
        .Text();
}

// Each test queues the peer's reply before opening the window, so the window's first load reads
// it. `window` is a QPointer, so it turns null when the window closes itself. TearDown then
// deletes a null pointer, which does nothing.
class ReceiptConfiguration : public ::testing::Test {
  protected:
    void SetUp() override { UsePeer(peer); }
    void TearDown() override { delete window.data(); }
    // The wait ends when the first activation has run or when the window is already gone. A failed
    // load closes the window, so waiting only for activation could hang on that case.
    void Open(const std::string& reply) {
        peer.Queue(reply);
        window = new fMSystem;
        window->show();
        WaitUntil([&] { return !window || !window->FirstActivationPending(); });
    }

    ScriptedPeer peer;
    MessageRecorder messages;
    QPointer<fMSystem> window;
};

TEST_F(ReceiptConfiguration, LoadsTheRecordAndSavesTheTrimmedFields) {
    // The record in SystemRecord has leading spaces on the name and the web minimum and bare rates
    // "5" and "12.5". The checks below show that loading trims text and gives rates two decimals,
    // so "5" shows as " 5.00".
    Open("ACK" + SystemRecord());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "System:Receipt Configuration");
    EXPECT_EQ(window->fName->text(), "Tarvona Lottery");
    EXPECT_EQ(window->fH1->text(), "HEADER ONE");
    EXPECT_EQ(window->fH2->text(), "");
    EXPECT_EQ(window->fF5->text(), "Footer five");
    EXPECT_EQ(window->fscRate->text(), "2.00");
    EXPECT_EQ(window->fcbrMin->text(), "10");
    EXPECT_EQ(window->fcbrRate->text(), " 5.00");
    EXPECT_EQ(window->fcbwMin->text(), "5");
    EXPECT_EQ(window->fcbwRate->text(), "12.50");

    // A line takes the 40 characters its place in the record holds, and no more.
    QTest::keyClicks(window->fH2, QString(45, 'h'));
    // Any reply that does not start with "ACK" fails the save. Its text is shown after
    // "Information Not Updated!" in a warning, and the window stays open.
    peer.Queue("Database is busy");
    Click(window->bSave);
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{"Information Not Updated!\nDatabase is busy"}));
    EXPECT_EQ(messages.entries[0].kind, "warning");
    ASSERT_TRUE(window);
    // The 45 typed characters were cut to the box's 40, so the posted H2 is exactly 40 'h's.
    EXPECT_EQ(window->fH2->text().size(), 40);
    const form::Fields posted = peer.LastPosted();
    const form::Fields expected = {{"Name", "Tarvona Lottery"},
                                   {"H1", "HEADER ONE"},
                                   {"H2", std::string(40, 'h')},
                                   {"H3", ""},
                                   {"H4", ""},
                                   {"H5", ""},
                                   {"F1", ""},
                                   {"F2", ""},
                                   {"F3", ""},
                                   {"F4", ""},
                                   {"F5", "Footer five"},
                                   {"scrate", "2.00"},
                                   {"cbrMinimum", "10"},
                                   {"cbrRate", "5.00"},
                                   {"cbwMinimum", "5"},
                                   {"cbwRate", "12.50"}};
    // Four fields come before the form's own fields, and the first of them names the action. Only
    // the fields after those four are compared, in order.
    ASSERT_EQ(posted.size(), 4 + expected.size());
    EXPECT_EQ(posted[0].second, "PutSys");
    // The posted values are trimmed: the shown " 5.00" is sent as "5.00".
    EXPECT_EQ(form::Fields(posted.begin() + 4, posted.end()), expected);

    // An acknowledged save closes the window on its own.
    peer.Queue("ACK");
    Click(window->bSave);
    EXPECT_TRUE(WaitUntil([&] { return window.isNull(); }));
}

// What the server would refuse as too long for the record cannot be typed.
TEST_F(ReceiptConfiguration, BoxesTakeNoMoreThanTheRecordHolds) {
    Open("ACK" + SystemRecord());
    ASSERT_TRUE(window);
    // Each box is paired with the most characters it accepts. The two cash back rate boxes are not
    // listed, so they are not limited here.
    const std::vector<std::pair<QLineEdit*, int>> widths = {
        {window->fName, 40},  {window->fH1, 40},   {window->fH2, 40}, {window->fH3, 40},
        {window->fH4, 40},    {window->fH5, 40},   {window->fF1, 40}, {window->fF2, 40},
        {window->fF3, 40},    {window->fF4, 40},   {window->fF5, 40}, {window->fscRate, 10},
        {window->fcbrMin, 2}, {window->fcbwMin, 2}};
    for (const auto& [box, width] : widths) {
        box->clear();
        // Typing three characters more than the width must leave exactly the width. For example,
        // fcbrMin takes "77777" and keeps "77".
        QTest::keyClicks(box, QString(width + 3, '7'));
        EXPECT_EQ(box->text(), QString(width, '7')) << box->objectName().toStdString();
    }
}

TEST_F(ReceiptConfiguration, AShortRecordFillsWhatItReachesAndAFailedLoadCloses) {
    // The record is cut to 47 characters. Fields inside the cut are filled, cut fields keep what
    // they reached, and rates past the cut show as " 0.00".
    Open("ACK" + SystemRecord().substr(0, 47));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->fName->text(), "Tarvona Lottery");
    EXPECT_EQ(window->fH1->text(), "HEADER");
    EXPECT_EQ(window->fscRate->text(), "");
    EXPECT_EQ(window->fcbrRate->text(), " 0.00");
    delete window.data();

    // A refused GetSys gives a generic communication error and closes the window, not the server's
    // text.
    Open("Not allowed for your level: GetSys");
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Error Communicating with Server!"}));
    EXPECT_TRUE(WaitUntil([&] { return window.isNull(); }));
}

// Builds a cash back ticket: writer padded right to 4, the transaction number, a fixed date and
// time, the amount padded left to 8, and the cash back padded left to 6. A status of "V" marks the
// ticket voided.
std::string Ticket(const std::string& writer, const std::string& transNo, const std::string& amount,
                   const std::string& back, const std::string& status = " ") {
    return PadRight(writer, 4) + transNo + "20261214" + "093005" + PadLeft(amount, 8) +
           PadLeft(back, 6) + status;
}

class CashBack : public ::testing::Test {
  protected:
    // The clock is fixed to 15 Dec 2026 so the default dates are known. TearDown releases it again
    // so later tests see the real clock.
    void SetUp() override {
        Clock::SetFixed(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
        UsePeer(peer);
        window = ShowLoaded<fCashBack>();
        ASSERT_TRUE(window);
    }
    void TearDown() override {
        delete window.data();
        Clock::SetFixed(std::nullopt);
    }
    void Choose(const QString& writer) {
        const int index = window->fWriter->findText(writer);
        ASSERT_GE(index, 0);
        window->fWriter->setCurrentIndex(index);
        // setCurrentIndex does not emit `activated`, which Qt sends only for user choices. It is
        // emitted by hand so the window applies the filter as it would after a click.
        emit window->fWriter->activated(index);
    }
    RowTexts Writers() const {
        RowTexts items;
        for (int i = 0; i < window->fWriter->count(); ++i)
            items.push_back(window->fWriter->itemText(i).toStdString());
        return items;
    }

    ScriptedPeer peer;
    MessageRecorder messages;
    QPointer<fCashBack> window;
};

TEST_F(CashBack, OneDayOfTicketsWithTotalsAndAWriterFilter) {
    EXPECT_EQ(window->windowTitle(), "Reports:Cash Back Promotion");
    // Opening the window posts nothing: the report is fetched only on Display.
    EXPECT_TRUE(peer.Posted().empty());
    EXPECT_EQ(Writers(), RowTexts{"*ALL"});

    window->fStart->setDate(QDate(2026, 12, 14));
    const std::string a = Ticket("1002", "10000001", "20", "1.5");
    const std::string voided = Ticket("1009", "10000002", "50", "2.5", "V");
    const std::string b = Ticket("1001", "10000003", "30", "1.5");
    const std::string c = Ticket("1002", "10000004", "10", "0.5");
    peer.Queue("ACK" + a + voided + b + c);
    Click(window->bDisplay);
    const form::Fields posted = peer.LastPosted();
    // Only the start date is chosen, and both From and To carry it, so the report covers one day.
    EXPECT_EQ(PostedField(posted, "From"), "20261214");
    EXPECT_EQ(PostedField(posted, "To"), "20261214");
    // Writers are offered in order of first appearance. 1009 is missing because its only ticket is
    // voided.
    EXPECT_EQ(Writers(), (RowTexts{"*ALL", "1002", "1001"}));  // the voided one's writer: not
    const std::string total =
        sales::cashBack::TotalLine(vbUDF::Money::FromWhole(60), vbUDF::Money::FromTicks(35'000));
    EXPECT_EQ(Rows(window->List1), (RowTexts{sales::cashBack::Row(a), sales::cashBack::Row(b),
                                             sales::cashBack::Row(c), "", total}));
    // Ticket a's net is 20 less its 1.5 back, 18.50, right-aligned in the nine characters from
    // column 54.
    EXPECT_EQ(window->List1->List(0).substr(54, 9), "    18.50");

    Choose("1002");
    // Filtering to 1002 keeps tickets a and c, and the total is recomputed over them: amounts 30,
    // back 2.
    EXPECT_EQ(Rows(window->List1),
              (RowTexts{sales::cashBack::Row(a), sales::cashBack::Row(c), "",
                        sales::cashBack::TotalLine(vbUDF::Money::FromWhole(30),
                                                   vbUDF::Money::FromWhole(2))}));
    Choose("*ALL");
    // Back at "*ALL": three tickets, the blank line and the total.
    EXPECT_EQ(window->List1->ListCount(), 5);

    // A failed display changes nothing, the filter included.
    Choose("1001");
    // Under filter 1001 the list holds one ticket, the blank line and the total. A refused display
    // must keep those 3 rows and the choice.
    peer.Queue("Invalid date: From");
    Click(window->bDisplay);
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Error:\nInvalid date: From"}));
    EXPECT_EQ(window->fWriter->currentText(), "1001");
    EXPECT_EQ(window->List1->ListCount(), 3);

    // A day without tickets: an empty line and a total of zeros; the filter back at "*ALL".
    peer.Queue("ACK");
    Click(window->bDisplay);
    EXPECT_EQ(Rows(window->List1),
              (RowTexts{"", sales::cashBack::TotalLine(vbUDF::Money(), vbUDF::Money())}));
    EXPECT_EQ(Writers(), RowTexts{"*ALL"});
}

// A long day is listed while it arrives: the same rows, totals and writer choices as a short
// one listed whole, and a transfer that breaks off brings back the rows and choice shown before.
TEST_F(CashBack, ALongDayListedAsItArrivesMatchesTheDayListedWhole) {
    // The six writers repeat in this order for 60,000 tickets. Every eleventh ticket, starting
    // with the first, is voided and is left out of the expected rows, totals and choices.
    const char* const writers[] = {"1007", "1003", "1011", "1003", "1002", "1009"};
    std::string body = "ACK";
    RowTexts expected;
    vbUDF::Money amount;
    vbUDF::Money back;
    RowTexts choices = {"*ALL"};
    for (int i = 0; i < 60000; ++i) {
        const std::string writer = writers[i % 6];
        const bool voided = i % 11 == 0;
        // The first ticket, writer 1007's, is voided: 1007 is offered after the others.
        const std::string ticket =
            Ticket(writer, std::to_string(10000000 + i), std::to_string(i % 500),
                   std::to_string(i % 7), voided ? "V" : " ");
        body += ticket;
        if (voided) continue;
        expected.push_back(sales::cashBack::Row(ticket));
        amount += vbUDF::Money::FromWhole(i % 500);
        back += vbUDF::Money::FromWhole(i % 7);
        if (std::find(choices.begin(), choices.end(), writer) == choices.end())
            choices.push_back(writer);
    }
    expected.push_back("");
    expected.push_back(sales::cashBack::TotalLine(amount, back));
    // The reply is over 2 MiB (2 << 20 bytes), so it arrives in many pieces rather than one read.
    ASSERT_GT(body.size(), std::size_t{2} << 20);

    // A short display is filtered to 1002 first, so the long display can be seen to reset the
    // filter to "*ALL".
    peer.Queue("ACK" + Ticket("1002", "10000001", "20", "1.5"));
    Click(window->bDisplay);
    Choose("1002");
    // The body goes out in 64 KiB chunks with a trailing CRLF. The result must equal the list the
    // body would give if read whole.
    peer.QueueChunked(body + "\r\n", 65536);
    Click(window->bDisplay);
    EXPECT_EQ(Writers(), choices);
    EXPECT_EQ(window->fWriter->currentText(), "*ALL");
    EXPECT_TRUE(Rows(window->List1) == expected);

    Choose("1011");
    const RowTexts shown = Rows(window->List1);
    // Writer 1011 gets the i ≡ 2 (mod 6) tickets, 10,000 of them. The voided ones among them are
    // those with i ≡ 44 (mod 66), and 909 of those are below 60,000. With the blank and total
    // lines that makes 9,093 rows.
    ASSERT_EQ(shown.size(), 60000u / 6 - 909 + 2);
    // The transfer stops halfway. The filter, the offered writers and the rows must stay as they
    // were, and the failure must be reported.
    peer.QueueChunkedCutShort(body, body.size() / 2);
    Click(window->bDisplay);
    EXPECT_EQ(window->fWriter->currentText(), "1011");
    EXPECT_EQ(Writers(), choices);
    EXPECT_TRUE(Rows(window->List1) == shown);
    EXPECT_FALSE(messages.Texts().empty());
}

TEST(CasinoGameStatsWindow, HeadingSeparatorAndFourLinesPerGame) {
    // The clock is fixed to 7 Dec 2026, which becomes the DateTo posted below.
    Clock::SetFixed(QDateTime(QDate(2026, 12, 7), QTime(9, 0)));
    ScriptedPeer peer;
    UsePeer(peer);
    MessageRecorder messages;
    QPointer<CasinoGameStats> window = ShowLoaded<CasinoGameStats>();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "Reports:Casino Game Stats");
    window->fStart->setDate(QDate(2026, 12, 1));
    namespace stats = sales::gameStats;
    const std::string game = layout::RecordWriter(stats::Record())
                                 .Set(stats::kGame, "Slots")
                                 .Set(stats::kDate, "20261207")
                                 .Set(stats::kWinValue, "100")
                                 .Set(stats::kWins, std::int64_t{4})
                                 .Text();
    // One whole game record is followed by only the first 30 characters of another, to check that
    // a short record still makes its lines.
    peer.Queue("ACK" + game + game.substr(0, 30));
    Click(window->bDisplay);
    EXPECT_EQ(PostedField(peer.LastPosted(), "DateFrom"), "20261201");
    EXPECT_EQ(PostedField(peer.LastPosted(), "DateTo"), "20261207");
    RowTexts expected = {stats::kHeading, stats::kSeparator};
    for (const std::string& record : {game, game.substr(0, 30)}) {
        for (const std::string& line : stats::Lines(record)) expected.push_back(line);
    }
    EXPECT_EQ(Rows(window->List1), expected);
    // Row 2 is the first line of the whole game. It must show 25.00, the win value 100 split over
    // the 4 wins.
    EXPECT_NE(window->List1->List(2).find("    25.00"), std::string::npos);

    peer.Queue("ACK");
    Click(window->bDisplay);
    // An empty acknowledged reply leaves only the heading and the separator.
    EXPECT_EQ(Rows(window->List1), (RowTexts{stats::kHeading, stats::kSeparator}));
    peer.Queue("Invalid date: DateFrom");
    Click(window->bDisplay);
    // A refused display keeps the two heading rows, and the server's text follows "Error:".
    EXPECT_EQ(window->List1->ListCount(), 2);
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Error:\nInvalid date: DateFrom"}));
    delete window.data();
    Clock::SetFixed(std::nullopt);
}

// Rows written when read from the kept reply are the rows the records make: a short last
// record, a second reply of the same size read into the first one's memory, and a casino list
// long enough to be searched by several threads at once, each writing a game's lines.
TEST(WrittenRows, CashBackAndCasinoStatsShowTheRowsTheirRecordsMake) {
    Clock::SetFixed(QDateTime(QDate(2026, 12, 7), QTime(9, 0)));
    ScriptedPeer peer;
    UsePeer(peer);
    MessageRecorder messages;
    QPointer<fCashBack> cashBack = ShowLoaded<fCashBack>();
    QPointer<CasinoGameStats> stats = ShowLoaded<CasinoGameStats>();
    ASSERT_TRUE(cashBack && stats);
    // Makes a display action for one window's command: queue the reply, then click. The peer is
    // captured by reference and the command by value, so each action stays tied to its own window.
    const auto display = [&](CommandLabel* command) {
        return [&peer, command](const std::string& reply) {
            peer.Queue(reply);
            Click(command);
        };
    };
    for (const int seed : {1, 500}) {
        const std::string what = "seed " + std::to_string(seed);
        // 40 cash back records give one row each, with no rows above them.
        writtenRows::ExpectRowsAsMade(
            cashBack->List1, display(cashBack->bDisplay),
            writtenRows::Records(sales::cashBack::Record(), 40, seed), 0,
            [](std::string_view record) {
                return std::vector<std::string>{sales::cashBack::Row(record)};
            },
            "cash back " + what);
        // 20,000 casino records follow the 2 heading rows, and each gives the lines
        // sales::gameStats::Lines makes.
        writtenRows::ExpectRowsAsMade(stats->List1, display(stats->bDisplay),
                                      writtenRows::Records(sales::gameStats::Record(), 20000, seed),
                                      2, sales::gameStats::Lines, "casino " + what);
    }
    // A later reply of the same size is read into the memory of the one before the last:
    // the same places then hold other games, whose lines are not the ones made before.
    stats->hide();  // nothing read between the displays
    namespace game = sales::gameStats;
    constexpr int kGames = 50000;  // a reply large enough for its memory to be kept
    constexpr int kFar = 40000;
    std::vector<std::string> records;
    const auto listGames = [&](int seed) {
        records = writtenRows::Records(game::Record(), kGames, seed);
        std::string reply = "ACK";
        for (const std::string& record : records) reply += record;
        peer.Queue(reply);
        // Display is called directly and must succeed for each seed, since only the hidden window
        // is read.
        ASSERT_TRUE(stats->Display());
    };
    const int farRow = 2 + 5 * kFar;
    // Seed 1 fills the list. Seeds 500 and 900 then send replies of the same size.
    listGames(1);
    EXPECT_EQ(stats->List1->List(farRow), game::Lines(records[kFar])[0]);
    listGames(500);
    listGames(900);
    // After seed 900 the far rows must match seed 900's record, not lines made earlier for another
    // seed's game at the same place.
    EXPECT_EQ(stats->List1->List(farRow), game::Lines(records[kFar])[0]);
    EXPECT_EQ(stats->List1->List(farRow + 1), game::Lines(records[kFar])[1]);

    // No display in this test may raise a message box.
    EXPECT_TRUE(messages.entries.empty());
    delete cashBack.data();
    delete stats.data();
    Clock::SetFixed(std::nullopt);
}

// The real server: the demo's configuration, its cash back and its casino rounds.
TEST(SalesReportsEndToEnd, DemoDataShowsInEachWindow) {
    kazserver::TestServerOptions options;
    // The server's clock and the client's Clock are fixed to the same moment, so both agree on
    // which day's data is "today".
    options.clock = [] { return LocalTime(2024, 3, 15, 12); };
    kazserver::TestServer server(options);
    // Logs in as SYSTEM, so the receipt configuration can be both read and saved.
    UseServer(server, "SYSTEM", "SYS123", "S");
    Clock::SetFixed(QDateTime(QDate(2024, 3, 15), QTime(12, 0)));
    MessageRecorder messages;

    QPointer<fMSystem> system = ShowLoaded<fMSystem>();
    ASSERT_TRUE(system);
    EXPECT_EQ(system->fName->text(), "Tarvona Lottery");
    EXPECT_EQ(system->fcbrRate->text(), " 5.00");
    // The saved footer must come back when the window is reopened, which shows the save reached
    // the server's record.
    system->fF3->setText("Play responsibly");
    Click(system->bSave);
    ASSERT_TRUE(WaitUntil([&] { return system.isNull(); }));
    system = ShowLoaded<fMSystem>();
    ASSERT_TRUE(system);
    EXPECT_EQ(system->fF3->text(), "Play responsibly");
    EXPECT_EQ(system->fcbwRate->text(), " 3.00");
    delete system.data();

    QPointer<fCashBack> cashBack = ShowLoaded<fCashBack>();
    ASSERT_TRUE(cashBack);
    Click(cashBack->bDisplay);
    // More than two rows means at least one ticket above the blank line and the total.
    EXPECT_GT(cashBack->List1->ListCount(), 2);
    EXPECT_GT(cashBack->fWriter->count(), 1);
    delete cashBack.data();

    QPointer<CasinoGameStats> casino = ShowLoaded<CasinoGameStats>();
    ASSERT_TRUE(casino);
    Click(casino->bDisplay);
    // Two heading rows plus four lines for each of the demo's five games.
    EXPECT_EQ(casino->List1->ListCount(), 2 + 4 * 5);
    delete casino.data();
    EXPECT_TRUE(messages.entries.empty()) << messages.Texts().front();
    Clock::SetFixed(std::nullopt);
}

}  // namespace
