// Sales activity and writer commissions, on the scripted peer and against the real server.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>

#include "Clock.h"
#include "CommandLabel.h"
#include "Database.h"
#include "Recorders.h"
#include "RowList.h"
#include "SalesRecords.h"
#include "ScriptedPeer.h"
#include "ServerSession.h"
#include "ServerTesting.h"
#include "SysValues.h"
#include "fSalesActivityReport.h"
#include "formCommissions.h"
#include "vbUDF.h"

namespace {

using vbUDF::Money;
using vbUDF::PadLeft;
using vbUDF::PadRight;
using RowTexts = std::vector<std::string>;

// Builds one record of the writers reply with layout::RecordWriter, so the scripted reply has the
// field layout the window parses. The display test gives a 34-character name and expects only its
// first 20 characters back from WriterName.
std::string WriterRecord(const std::string& code, const std::string& name) {
    return layout::RecordWriter(sales::writerList::Record())
        .Set(sales::writerList::kCode, code)
        .Set(sales::writerList::kName, name)
        .Text();
}

// One fixed-width row of the sales-by-writer reply: the writer code padded to 4, the game label
// padded to 8 and the amount right-aligned in 8. For example, Sale("1001", "2 Ball", "10.00") is
// "1001" + "2 Ball  " + "   10.00", 20 characters, and the list later shows only the last 16,
// label and amount.
std::string Sale(const std::string& writer, const std::string& label, const std::string& amount) {
    return PadRight(writer, 4) + PadRight(label, 8) + PadLeft(amount, 8);
}

// One row of the watch-list reply: the house padded to 8, a one-character game code with no
// padding, then the detail padded to 22. That is 31 characters in all, the width of the dashes
// under each house in List3.
std::string Watched(const std::string& house, const std::string& game, const std::string& detail) {
    return PadRight(house, 8) + game + PadRight(detail, 22);
}

// Each test runs on a fixed clock and the scripted peer, so every reply must be queued before the
// action that posts its request, in the order the requests go out.
class SalesActivity : public ::testing::Test {
  protected:
    void SetUp() override {
        Clock::SetFixed(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
        UsePeer(peer);
    }
    void TearDown() override {
        // If the window is already gone, data() is null and the delete does nothing.
        delete window.data();
        // Clears the fixed time after the window is gone, so the next test sets its own.
        Clock::SetFixed(std::nullopt);
    }
    void Open(const std::string& writers = "ACK") {
        // Loading the window posts the writers request first, so its reply is queued before
        // ShowLoaded. The default "ACK" with no records leaves the writer list empty.
        peer.Queue(writers);
        window = ShowLoaded<fSalesActivityReport>();
        ASSERT_TRUE(window);
    }

    ScriptedPeer peer;
    MessageRecorder messages;
    QPointer<fSalesActivityReport> window;
};

TEST_F(SalesActivity, DisplayShowsTheThreeListsWithWriterNames) {
    // Two writer records, the first with a name longer than the 20 characters the window keeps.
    Open("ACK" + WriterRecord("1001", "Marie Celestin Jean-Baptiste Store") +
         WriterRecord("1002", "Lakay"));
    EXPECT_EQ(window->windowTitle(), "Admin:Sales Activity");
    EXPECT_EQ(window->fDate->date(), QDate(2026, 12, 14));
    ASSERT_EQ(window->WritersList.size(), 2u);
    EXPECT_EQ(window->WriterName("1001"), "Marie Celestin Jean-");
    // A code missing from the writer list gives an empty name.
    EXPECT_EQ(window->WriterName("9999"), "");

    window->fDate->setDate(QDate(2026, 12, 13));
    window->fb->setText(" 25 ");
    // The three replies match the three requests Display posts, in order: sales by writer, the
    // day's total per game, then the watch list. Writer 1003 has no record in the writer list.
    peer.Queue("ACK" + Sale("1001", "2 Ball", "10.00") + Sale("1003", "Borlette", "7.00"));
    peer.Queue("ACK2 Ball     10.00Borlette    7.00");
    peer.Queue("ACK" + Watched("MORNING", "B", "45") + Watched("MORNING", "2", "13") +
               Watched("EVENING", "M", "4512"));
    Click(window->bDisplay);
    // No message means all three replies began with ACK and were accepted.
    ASSERT_TRUE(messages.entries.empty());
    // Index 0 is the writers request from loading the window, so Display itself posted three.
    const std::vector<form::Fields> posted = peer.Posted();
    ASSERT_EQ(posted.size(), 4u);
    // The three middle fields are compared with themselves. Only the action name, the count of
    // five fields and the Date in yyyyMMdd form are pinned here.
    EXPECT_EQ(posted[1], (form::Fields{{"akShun", "SalesActivityUsers"},
                                       posted[1][1],
                                       posted[1][2],
                                       posted[1][3],
                                       {"Date", "20261213"}}));
    EXPECT_EQ(PostedField(posted[2], "akShun"), "SalesActivityTotal");
    EXPECT_EQ(PostedField(posted[2], "Date"), "20261213");
    const form::Fields& watch = posted[3];
    // Fields 4 to 9 are the date and the five thresholds. The boxes left alone send 10, 5, 1 and
    // 10.
    ASSERT_EQ(watch.size(), 10u);
    EXPECT_EQ(watch[4], (form::Field{"Date", "20261213"}));
    EXPECT_EQ(watch[5], (form::Field{"x2", "10"}));
    EXPECT_EQ(watch[6], (form::Field{"x3", "5"}));
    EXPECT_EQ(watch[7], (form::Field{"x4", "1"}));
    EXPECT_EQ(watch[8], (form::Field{"xb", " 25 "}));  // exactly as typed
    EXPECT_EQ(watch[9], (form::Field{"xm", "10"}));

    // Each writer is a header (code, a space and the 20-character name), 17 dashes, its sale lines
    // cut to label and amount, 16 dashes, and the writer's total right-aligned in 16 as a whole
    // number, so 10.00 shows as 10. A blank row separates writers, and 1003 has no name, so its
    // header is "1003 ".
    EXPECT_EQ(Rows(window->List1),
              (RowTexts{"1001 Marie Celestin Jean-", std::string(17, '-'), "2 Ball     10.00",
                        std::string(16, '-'), "              10", "", "1003 ", std::string(17, '-'),
                        "Borlette    7.00", std::string(16, '-'), "               7"}));
    // The totals list keeps the reply's 16-character rows, then 16 dashes, then six asterisks with
    // the sum right-aligned in 10: 10 + 7 = 17.
    EXPECT_EQ(Rows(window->List2), (RowTexts{"2 Ball     10.00", "Borlette    7.00",
                                             std::string(16, '-'), "******        17"}));
    // The watch list groups rows by house in the order received: the house padded to 8, 31 dashes,
    // then each row with its game code replaced by the name padded to 9. Here B shows as Borlette,
    // 2 as 2 Ball and M as Marriage, with a blank row between houses.
    EXPECT_EQ(Rows(window->List3),
              (RowTexts{"MORNING ", std::string(31, '-'), "Borlette " + PadRight("45", 22),
                        "2 Ball   " + PadRight("13", 22), "", "EVENING ", std::string(31, '-'),
                        "Marriage " + PadRight("4512", 22)}));
}

TEST_F(SalesActivity, FailuresStopWhereTheyShould) {
    // A writers reply without ACK leaves the writer list empty and shows no message.
    Open("no writers today");
    EXPECT_TRUE(window->WritersList.empty());
    EXPECT_TRUE(messages.entries.empty());
    // A first, successful display fills the lists to compare against once later requests fail;
    // with the load, four forms have now been posted.
    peer.Queue("ACK" + Sale("1001", "2 Ball", "1.00"));
    peer.Queue("ACK2 Ball      1.00");
    peer.Queue("ACK" + Watched("MORNING", "2", "13"));
    Click(window->bDisplay);
    const RowTexts list1 = Rows(window->List1);
    const RowTexts list3 = Rows(window->List3);

    // The writers' sales refused: nothing else is asked and nothing changes.
    peer.Queue("Invalid date: Date");
    Click(window->bDisplay);
    // Only one request was added to the four, so a refused first request stops Display before the
    // total and the watch list.
    EXPECT_EQ(peer.Posted().size(), 5u);
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].kind, "information");
    // A refusal is shown as an information message: "Error:" and a newline before the server's
    // text.
    EXPECT_EQ(messages.entries[0].text, "Error:\nInvalid date: Date");
    EXPECT_EQ(Rows(window->List1), list1);

    // The total refused: the watch list is still asked for.
    peer.Queue("ACK");
    peer.Queue("Server error, please try again");
    peer.Queue("Watch list threshold for 2 Ball is not a number");
    Click(window->bDisplay);
    // Five plus three: all three requests went out although the second was refused.
    EXPECT_EQ(peer.Posted().size(), 8u);
    // With no sales, List1 holds only the dashes and a zero total.
    EXPECT_EQ(Rows(window->List1), (RowTexts{std::string(16, '-'), "               0"}));
    // Each refusal gets its own message, after the one from the earlier click.
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{
                  "Error:\nInvalid date: Date", "Error:\nServer error, please try again",
                  "Error:\nWatch list threshold for 2 Ball is not a number"}));
    // The refused watch list leaves List3 as the successful display left it.
    EXPECT_EQ(Rows(window->List3), list3);
}

TEST_F(SalesActivity, HeadOfficeDevicesWatchEveryNumberAt66) {
    // The device name is set before Open because the five threshold boxes take their starting
    // value while the window loads.
    SysValues().SysDevice = "SEKRE001";
    Open();
    for (QLineEdit* box : {window->f2, window->f3, window->f4, window->fb, window->fm}) {
        EXPECT_EQ(box->text(), "66") << box->objectName().toStdString();
    }
    // Only the edited box changes; the others still go out as 66.
    window->f3->setText("7");
    peer.Queue("ACK");
    peer.Queue("ACK");
    peer.Queue("ACK");
    // Three ACKs with no records leave sales, total and watch list all empty.
    Click(window->bDisplay);
    EXPECT_EQ(PostedField(peer.LastPosted(), "x3"), "7");
    EXPECT_EQ(PostedField(peer.LastPosted(), "x2"), "66");
    // With no game totals, List2 holds only the dashes and a zero count.
    EXPECT_EQ(Rows(window->List2), (RowTexts{std::string(16, '-'), "******         0"}));
}

// The writer list item of one record.
std::string Balances(const std::string& code, const std::string& name,
                     const std::vector<std::string>& figures, const std::string& cellular,
                     const std::string& forward) {
    namespace f = sales::forward;
    // figures must hold five entries, read in order as lotto sales, top-up sales, casino payments,
    // lotto payouts and casino cash-outs. Each amount and the balance forward are right-aligned in
    // 10, and the opening test expects 175 characters of item data per writer.
    return layout::RecordWriter(f::Record())
        .Set(f::kCode, code)
        .Set(f::kText, name)
        .Set(f::kLottoSales, PadLeft(figures[0], 10))
        .Set(f::kTopUpSales, PadLeft(figures[1], 10))
        .Set(f::kCasinoPayments, PadLeft(figures[2], 10))
        .Set(f::kLottoPayouts, PadLeft(figures[3], 10))
        .Set(f::kCasinoCashOuts, PadLeft(figures[4], 10))
        .Set(f::kCellular, cellular)
        .Set(f::kBalanceForward, PadLeft(forward, 10))
        .Text();
}

// The fixture's clock is 15 Dec 2026. The balances reply for two writers is queued before the
// window loads, since loading posts that request. Writer 1002 has every figure zero and a balance
// forward of -30.5.
class Commissions : public ::testing::Test {
  protected:
    void SetUp() override {
        Clock::SetFixed(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
        UsePeer(peer);
        peer.Queue("ACK" +
                   Balances("1001", "Marie", {"50", "10", "0", "-20", "-5"}, "5091111111", "100") +
                   Balances("1002", "Lakay", {"0", "0", "0", "0", "0"}, "", "-30.5"));
        window = ShowLoaded<formCommissions>();
        ASSERT_TRUE(window);
    }
    void TearDown() override {
        delete window.data();
        Clock::SetFixed(std::nullopt);
    }
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice. The test
    // emits it by hand to run the window's reaction to picking a writer.
    void ChooseWriter(int index) {
        window->fCode->setCurrentIndex(index);
        emit window->fCode->activated(index);
    }
    // A line is added on the type box's activated signal, so the amount is typed first and the
    // type chosen second. The ASSERT fails the test when the type text is not one of the items.
    void AddLine(const std::string& amount, const QString& type) {
        window->fAmount->setText(QString::fromStdString(amount));
        const int index = window->fType->findText(type);
        ASSERT_GE(index, 0);
        window->fType->setCurrentIndex(index);
        emit window->fType->activated(index);
    }

    ScriptedPeer peer;
    MessageRecorder messages;
    QPointer<formCommissions> window;
};

TEST_F(Commissions, OpensOnYesterdayWithTheWritersToSettle) {
    EXPECT_EQ(window->windowTitle(), "Manager:Writer Commissions");
    // The window opens on the day before the fixed clock and loads balances for that day.
    EXPECT_EQ(window->fDate->date(), QDate(2026, 12, 14));
    EXPECT_EQ(PostedField(peer.LastPosted(), "Date"), "20261214");
    ASSERT_EQ(window->fCode->count(), 2);
    EXPECT_EQ(window->fCode->itemText(0), "1001Marie");  // the code and name only
    // The whole record rides in the item data behind the short item text.
    EXPECT_EQ(window->fCode->itemData(0).toString().size(), 175);
    // No writer is chosen at first, so List1 stays empty until one is.
    EXPECT_EQ(window->fCode->currentIndex(), -1);
    EXPECT_EQ(window->fType->count(), 12);
    EXPECT_EQ(window->List1->ListCount(), 0);

    ChooseWriter(0);
    // The balance forward comes first, then the five figures. Each row is the amount with two
    // decimals right-aligned in 10, a space and the label.
    EXPECT_EQ(Rows(window->List1),
              (RowTexts{"    100.00 Balance Forward", "     50.00 Lotto Sales",
                        "     10.00 Top Up Sales", "      0.00 Casino Payments",
                        "    -20.00 Lotto Payouts", "     -5.00 Casino Cashout"}));
    // 100 + 50 + 10 + 0 - 20 - 5 = 135.
    EXPECT_EQ(window->fNewBalance->text(), "    135.00");
    EXPECT_EQ(window->fCellular->text(), "5091111111");
    // The box shows the balance forward as the record carries it, without two decimals.
    EXPECT_EQ(window->fBalanceForward->text(), "100");

    // All figures zero: six lines and the balance forward as the new balance.
    ChooseWriter(1);
    EXPECT_EQ(window->List1->ListCount(), 6);
    // -30.5 is shown with two decimals in 10 characters.
    EXPECT_EQ(window->fNewBalance->text(), "    -30.50");
}

TEST_F(Commissions, LinesAddRemoveAndTheBalanceForwardIsReplaced) {
    // Nothing chosen: the types do nothing.
    AddLine("25", "- Deposits");
    EXPECT_EQ(window->List1->ListCount(), 0);

    ChooseWriter(0);
    AddLine("25", "- Deposits");
    // A minus type enters the amount as negative. The row is appended after the six fixed rows at
    // index 6: 135 - 25 = 110. The amount box is then cleared.
    EXPECT_EQ(window->List1->List(6), "    -25.00 Deposits");
    EXPECT_EQ(window->fNewBalance->text(), "    110.00");
    EXPECT_TRUE(window->fAmount->text().isEmpty());
    // Zero, negative and non-numeric amounts each add no line.
    for (const char* nothing : {"0", "-5", "abc"}) {
        AddLine(nothing, "+ Misc");
        EXPECT_EQ(window->List1->ListCount(), 7) << nothing;
    }
    // Clicking an added row removes it and takes its amount back off the balance: 110 + 25 = 135.
    ClickRow(window->List1, 6);
    EXPECT_EQ(window->List1->ListCount(), 6);
    EXPECT_EQ(window->fNewBalance->text(), "    135.00");
    ClickRow(window->List1, 0);  // the balance forward stays
    EXPECT_EQ(window->List1->ListCount(), 6);

    window->fBalanceForward->setText("80");
    // ReplaceBalanceForward reads the box text and rewrites row 0. The balance moves by the
    // difference: 135 - 100 + 80 = 115.
    window->ReplaceBalanceForward();
    EXPECT_EQ(window->List1->List(0), "     80.00 Balance Forward");
    EXPECT_EQ(window->fNewBalance->text(), "    115.00");

    // Amounts too wide for the column stay exact: removing one restores the balance exactly.
    AddLine("123456789.12", "+ Cash Sent To Writer");
    // At 10,000 ticks per unit, 115 + 123456789.12 = 123456904.12, which is 1,234,569,041,200
    // ticks.
    EXPECT_EQ(window->RunningBalance(), Money::FromTicks(1'234'569'041'200));
    AddLine("0.01", "- Misc");
    // Row 6 is the large line and row 7 the 0.01, so removing row 6 leaves 115 - 0.01 = 114.99, or
    // 1,149,900 ticks.
    ClickRow(window->List1, 6);
    EXPECT_EQ(window->RunningBalance(), Money::FromTicks(1'149'900));
    window->fBalanceForward->setText("99999999.99");
    window->ReplaceBalanceForward();
    // 114.99 - 80 + 99999999.99 = 100000034.98, or 1,000,000,349,800 ticks.
    EXPECT_EQ(window->RunningBalance(), Money::FromTicks(1'000'000'349'800));
}

TEST_F(Commissions, SaveAsksThenPostsTheSummaryAndDropsTheWriter) {
    window->SaveCommission();  // no writer: nothing asked
    EXPECT_TRUE(messages.entries.empty());

    ChooseWriter(0);
    AddLine("25", "- Deposits");
    window->fCellular->setText(" 5092222222 ");
    // The recorder answers the confirmation with No, so nothing is posted beyond the load.
    messages.answers = {false};
    window->SaveCommission();
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Process Commission?"}));
    EXPECT_EQ(messages.entries[0].defaultButton, "No") << "Enter does not settle the writer";
    EXPECT_EQ(peer.Posted().size(), 1u);

    peer.Queue("Writer 1001 is already settled for 14-Dec-2026");
    // This call is asked again (entries[1]) and goes on to post, so the refusal arrives as
    // entries[2].
    window->SaveCommission();
    ASSERT_EQ(messages.entries.size(), 3u);
    EXPECT_EQ(messages.entries[2].kind, "warning");
    EXPECT_EQ(messages.entries[2].text,
              "Information Not Updated!\nWriter 1001 is already settled for 14-Dec-2026");
    // A refused save keeps the six figures and the deposit line.
    EXPECT_EQ(window->List1->ListCount(), 7);
    const form::Fields posted = peer.LastPosted();
    ASSERT_EQ(posted.size(), 9u);
    // In source "\\\\n" is two backslashes and an n. The summary lines are joined by that text,
    // not by a newline character.
    const std::string br = "\\\\n";
    EXPECT_EQ(posted[4], (form::Field{"Date", "20261214"}));
    EXPECT_EQ(posted[5],
              (form::Field{"Data", "Summary for 1001" + br + br + "for Mon 14-Dec-2026" + br + br +
                                       "Balance Forward 100.00" + br + "Lotto Sales 50.00" + br +
                                       "Top Up Sales 10.00" + br + "Casino Payments 0.00" + br +
                                       "Lotto Payouts -20.00" + br + "Casino Cashout -5.00" + br +
                                       "Deposits -25.00" + br + br + "Ending Balance 110.00"}));
    EXPECT_EQ(posted[6], (form::Field{"Writer", "1001"}));
    // NewBal carries the ending balance 110 with no decimals.
    EXPECT_EQ(posted[7], (form::Field{"NewBal", "110"}));
    // The cellular goes out without the spaces typed around it.
    EXPECT_EQ(posted[8], (form::Field{"Cellular", "5092222222"}));

    // An accepted save drops the writer from the combo box and clears the list and the four boxes,
    // leaving writer 1002.
    peer.Queue("ACK");
    window->SaveCommission();
    EXPECT_EQ(window->fCode->count(), 1);
    EXPECT_TRUE(window->fCode->itemText(0).startsWith("1002"));
    EXPECT_EQ(window->List1->ListCount(), 0);
    for (QLineEdit* box :
         {window->fAmount, window->fCellular, window->fNewBalance, window->fBalanceForward}) {
        EXPECT_TRUE(box->text().isEmpty());
    }
}

TEST_F(Commissions, ChangingTheDayReloadsAndAFailedLoadKeepsTheWriters) {
    // A writer is chosen first, so the empty List1 afterwards shows the date change cleared it.
    ChooseWriter(0);
    // The refusal is queued before the date changes, because changing the date posts the reload at
    // once.
    peer.Queue("Not allowed for your level: ForwardBalances2");
    window->fDate->setDate(QDate(2026, 12, 10));
    EXPECT_EQ(PostedField(peer.LastPosted(), "Date"), "20261210");
    // The failed reload keeps both writers and shows no message, but the shown lines are cleared.
    EXPECT_EQ(window->fCode->count(), 2);
    EXPECT_EQ(window->List1->ListCount(), 0);
    EXPECT_TRUE(messages.entries.empty());

    peer.Queue("ACK");
    // An accepted reply with no records empties the writer list.
    window->fDate->setDate(QDate(2026, 12, 11));
    EXPECT_EQ(window->fCode->count(), 0);
}

// The real server: a writer settled with an added line leaves that day's list, and the next
// day's balance forward starts from what was saved.
TEST(CommissionsEndToEnd, SettledWriterLeavesTheDayAndCarriesItsBalance) {
    kazserver::TestServerOptions options;
    // The server's clock and the window's clock are both noon on 15 Mar 2024, so the window opens
    // on the 14th.
    options.clock = [] { return LocalTime(2024, 3, 15, 12); };
    kazserver::TestServer server(options);
    UseServer(server, "MANAGER", "MGR123", "M");
    Clock::SetFixed(QDateTime(QDate(2024, 3, 15), QTime(12, 0)));
    MessageRecorder messages;
    QPointer<formCommissions> window = ShowLoaded<formCommissions>();
    ASSERT_TRUE(window);
    ASSERT_GT(window->fCode->count(), 0);
    // The server's data must give writer 1001 as the first writer to settle on the 14th.
    ASSERT_TRUE(window->fCode->itemText(0).startsWith("1001"));

    window->fCode->setCurrentIndex(0);
    emit window->fCode->activated(0);
    window->fAmount->setText("12.34");
    // A commission of 12.34, entered as a minus line.
    const int type = window->fType->findText("- Lotto Commissions");
    window->fType->setCurrentIndex(type);
    emit window->fType->activated(type);
    // The running balance is read before saving, since saving clears the writer's lines.
    const Money saved = window->RunningBalance();
    const int before = window->fCode->count();
    window->SaveCommission();
    ASSERT_EQ(messages.Texts(), (std::vector<std::string>{"Process Commission?"}));
    // No answer is scripted, yet the writer leaves the list, so the save went through.
    EXPECT_EQ(window->fCode->count(), before - 1);

    // The date box already shows the 14th, and setting the same date would not reload. Passing
    // through the 13th makes the 14th a change that reloads.
    window->fDate->setDate(QDate(2024, 3, 13));
    window->fDate->setDate(QDate(2024, 3, 14));
    EXPECT_EQ(window->fCode->count(), before - 1);
    EXPECT_FALSE(window->fCode->itemText(0).startsWith("1001"));

    // On the 15th, 1001 is back and its balance forward is the ending balance saved on the 14th.
    window->fDate->setDate(QDate(2024, 3, 15));
    ASSERT_TRUE(window->fCode->itemText(0).startsWith("1001"));
    window->fCode->setCurrentIndex(0);
    emit window->fCode->activated(0);
    EXPECT_EQ(vbUDF::ParseAmount(window->fBalanceForward->text().toStdString()), saved);

    kazserver::Database db(server.DatabasePath());
    // The stored row for the 14th holds the new balance in ticks and the summary text with the
    // added line.
    auto stored = db.Prepare(
        "SELECT new_balance, summary FROM commissions WHERE writer = '1001' AND settle_date = "
        "'20240314'");
    ASSERT_TRUE(stored.Step());
    EXPECT_EQ(Money::FromTicks(stored.Int(0)), saved);
    EXPECT_NE(stored.Text(1).find("Lotto Commissions -12.34"), std::string::npos);
    delete window.data();
    Clock::SetFixed(std::nullopt);
}

// The real server: each writer's lines add up to the day's total.
TEST(SalesActivityEndToEnd, WritersSalesAddUpToTheDayTotal) {
    kazserver::TestServerOptions options;
    options.clock = [] { return LocalTime(2024, 3, 15, 12); };
    kazserver::TestServer server(options);
    UseServer(server, "MANAGER", "MGR123", "M");
    Clock::SetFixed(QDateTime(QDate(2024, 3, 15), QTime(12, 0)));
    MessageRecorder messages;
    QPointer<fSalesActivityReport> window = ShowLoaded<fSalesActivityReport>();
    ASSERT_TRUE(window);
    ASSERT_FALSE(window->WritersList.empty());
    // The report is shown for the 14th, the day before the server's clock.
    window->fDate->setDate(QDate(2024, 3, 14));
    Click(window->bDisplay);
    // gtest builds the streamed text only when the assertion fails, so front() is reached only
    // when there is a message.
    ASSERT_TRUE(messages.entries.empty()) << messages.Texts().front();

    // Sale lines sit between a writer's 17 dashes and its 16 dashes.
    Money byWriter;
    // inGroup is true only between a writer's 17 dashes and its 16 dashes, so headers, writer
    // totals and blank rows add nothing.
    bool inGroup = false;
    int groups = 0;
    for (const std::string& row : Rows(window->List1)) {
        if (row == std::string(17, '-')) {
            inGroup = true;
            ++groups;
        } else if (row == std::string(16, '-')) {
            inGroup = false;
        } else if (inGroup) {
            // Sale rows are the 8-character label followed by the amount, so the amount starts at
            // index 8.
            byWriter += vbUDF::ParseAmount(row.substr(8));
        }
    }
    // The server's data has at least 12 writers with sales that day.
    EXPECT_GE(groups, 12);
    // The header pads the writer's name to 20.
    EXPECT_EQ(Rows(window->List1).front(), "1001 " + PadRight("Marie Celestin", 20));
    Money total;
    const RowTexts totals = Rows(window->List2);
    // Every row but the last two (the dashes and the total row) is a game total.
    for (std::size_t i = 0; i + 2 < totals.size(); ++i)
        total += vbUDF::ParseAmount(totals[i].substr(8));
    EXPECT_EQ(byWriter, total);
    kazserver::Database db(server.DatabasePath());
    auto stored =
        db.Prepare("SELECT SUM(total) FROM tickets WHERE sale_date = '20240314' AND voided = 0");
    ASSERT_TRUE(stored.Step());
    EXPECT_EQ(total, Money::FromTicks(stored.Int(0)));
    // The total row is six asterisks and the total as a whole count in 10 characters.
    EXPECT_EQ(totals.back(), "******" + vbUDF::FormatCount(total, 10));
    EXPECT_FALSE(Rows(window->List3).empty());
    delete window.data();
    Clock::SetFixed(std::nullopt);
}

}  // namespace
