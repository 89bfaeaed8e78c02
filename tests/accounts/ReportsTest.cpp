// The authorization report, the deposit reconciliation and the account transaction report on
// the scripted peer: headings, rows, filters, totals, clicks and printing.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QTest>

#include "AccountsRecords.h"
#include "Clock.h"
#include "CommandLabel.h"
#include "Reconcile.h"
#include "Recorders.h"
#include "RowList.h"
#include "ScriptedPeer.h"
#include "fListAuths.h"
#include "fListTrans.h"
#include "vbUDF.h"

namespace {

using vbUDF::Money;
using vbUDF::PadRight;
namespace auth = accounts::auth;
namespace deposit = accounts::deposit;
namespace trans = accounts::trans;

// Builds one authorization record through its field layout. Every field is fixed except the row id
// and the status, which defaults to "0".
std::string Auth(const std::string& rowId, const std::string& status = "0") {
    return layout::RecordWriter(auth::Record())
        .Set(auth::kUser, "ADMIN")
        .Set(auth::kWriter, "1001")
        .Set(auth::kAccount, "ACC00001")
        .Set(auth::kDate, "20261216")
        .Set(auth::kAmount, "    25")
        .Set(auth::kType, "P")
        .Set(auth::kCode, "0427")
        .Set(auth::kStatus, status)
        .Set(auth::kRowId, rowId)
        .Text();
}

// Builds one deposit record. The reconciling user is set only when a reconciled stamp is given, so
// an unreconciled deposit has both fields empty.
std::string Deposit(const std::string& writer, const std::string& amount, const std::string& id,
                    const std::string& reconciled = "") {
    return layout::RecordWriter(deposit::Record())
        .Set(deposit::kDeposited, "20261216150000")
        .Set(deposit::kReconciled, reconciled)
        .Set(deposit::kAmount, amount)
        .Set(deposit::kWriter, writer)
        .Set(deposit::kUser, "SYSTEM")
        .Set(deposit::kReconciledBy, reconciled.empty() ? "" : "SYSTEM")
        .Set(deposit::kRowId, id)
        .Text();
}

// Builds one ACC00001 movement at a fixed date and time, varying only the type, the writer and the
// right-aligned amount.
std::string Movement(const std::string& type, const std::string& writer,
                     const std::string& amount) {
    return layout::RecordWriter(trans::Record())
        .Set(trans::kDate, "20261216")
        .Set(trans::kTime, "093000")
        .Set(trans::kType, type)
        .Set(trans::kAccount, "ACC00001")
        .Set(trans::kAmount, amount)
        .Set(trans::kWriter, writer)
        .Set(trans::kUser, "ADMIN")
        .Text();
}

// Two writer records padded to 55 characters each. The box shows "1001Marie Celestin" as "1001
// Marie Celestin", with a space after the code.
std::string WriterList() {
    return "ACK" + PadRight("1001Marie Celestin", 55) + PadRight("1002Jean Baptiste", 55);
}

// Unlike the prefix match used elsewhere, findText's default flags require an exact,
// case-sensitive match.
void Choose(QComboBox* box, const QString& text) {
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    box->setCurrentIndex(index);
    emit box->activated(index);
}

class Reports : public ::testing::Test {
  protected:
    // The clock is fixed at 16 Dec 2026, 10:00, so the default date pickers, the posted dates and
    // the headings are predictable.
    void SetUp() override {
        Clock::SetFixed(QDateTime(QDate(2026, 12, 16), QTime(10, 0, 0)));
        UsePeer(peer);
    }
    // Releasing the fixed clock keeps it from leaking into later tests.
    void TearDown() override { Clock::SetFixed(std::nullopt); }

    ScriptedPeer peer;
    MessageRecorder messages;
};

TEST_F(Reports, AuthorizationsListedAndCancelledOnRequest) {
    QPointer<fListAuths> window = ShowLoaded<fListAuths>();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "Admin:Authorizations");
    EXPECT_TRUE(peer.Posted().empty()) << "nothing loads before Display";
    // Only the end date is moved. The start stays at the fixed clock's date, as the posted
    // StartDate shows.
    window->fTo->setDate(QDate(2026, 12, 18));
    peer.Queue("ACK" + Auth("41", "1") + Auth("42"));
    Click(window->bDisplay);
    const form::Fields posted = peer.LastPosted();
    EXPECT_EQ(PostedField(posted, "StartDate"), "20261216");
    EXPECT_EQ(PostedField(posted, "EndDate"), "20261218");
    // The six heading lines for the range come first, then one row per record in reply order.
    const std::vector<std::string> heading = auth::Heading({2026, 12, 16}, {2026, 12, 18});
    std::vector<std::string> expected = heading;
    expected.push_back(auth::Row(Auth("41", "1")));
    expected.push_back(auth::Row(Auth("42")));
    EXPECT_EQ(Rows(window->List1), expected);
    EXPECT_EQ(window->List1->List(1), "           Wed 16-Dec-2026");
    EXPECT_EQ(window->List1->List(2), "      thru Fri 18-Dec-2026");

    // A heading line sends nothing; a data row asks, and Yes cancels.
    ClickRow(window->List1, 4);
    EXPECT_EQ(peer.Posted().size(), 1u);
    // The AuthInfo reply holds two 40-wide fields, the writer and the account, which the question
    // quotes line by line.
    peer.Queue("ACK" + PadRight("1001 Marie Celestin", 40) + PadRight("ACC00001 Wilner", 40));
    peer.Queue("ACK");
    // Row 7 is the second data row, the record with row id 42.
    ClickRow(window->List1, 7);
    ASSERT_EQ(peer.Posted().size(), 3u);
    EXPECT_EQ(PostedField(peer.Posted()[1], "akShun"), "AuthInfo");
    EXPECT_EQ(PostedField(peer.Posted()[1], "RowID"), "42");
    EXPECT_EQ(PostedField(peer.Posted()[2], "akShun"), "KillAuth");
    EXPECT_EQ(PostedField(peer.Posted()[2], "RowID"), "42");
    ASSERT_EQ(messages.entries.size(), 2u);
    EXPECT_EQ(messages.entries[0].kind, "question");
    EXPECT_EQ(messages.entries[0].defaultButton, "No") << "Enter does not cancel it";
    EXPECT_EQ(messages.entries[0].text,
              "Writer: 1001 Marie Celestin\r\nAccount: ACC00001 Wilner\r\n\r\nCancel "
              "Authorization?");
    EXPECT_EQ(messages.entries[1].text, "Authorization Has Been Cancelled!");
    // The cancelled row keeps its old text, since the list is rebuilt only by Display.
    EXPECT_EQ(window->List1->List(7), auth::Row(Auth("42"))) << "shown until the next Display";

    // Each case clicks row 6, the record with row id 41, counting the posts it adds and the
    // messages shown.
    struct Case {
        std::vector<std::string> replies;
        bool answer;
        std::vector<std::string> messages;  // after the question, if any
        std::size_t posts;
    };
    // A reply without ACK shows an error and no question. "ACKshort" is too short and is shown as
    // it stands. A full reply answered No asks and sends nothing more. Answered Yes, a refused
    // cancel adds a second post and shows the server's text.
    const std::vector<Case> cases = {
        {{"Unknown authorization"}, true, {"Error Retrieving Authorization!"}, 1},
        {{"ACKshort"}, true, {"ACKshort"}, 1},
        {{"ACK" + std::string(80, 'x')}, false, {"question"}, 1},
        {{"ACK" + std::string(80, 'x'), "Authorization already processed: it cannot be cancelled"},
         true,
         {"question", "Authorization already processed: it cannot be cancelled"},
         2},
    };
    for (const Case& c : cases) {
        messages.entries.clear();
        messages.answers = {c.answer};
        const std::size_t before = peer.Posted().size();
        for (const std::string& reply : c.replies) peer.Queue(reply);
        ClickRow(window->List1, 6);
        EXPECT_EQ(peer.Posted().size() - before, c.posts);
        std::vector<std::string> shown;
        for (const auto& entry : messages.entries) {
            // Questions are compared by kind only, because their text quotes the reply.
            shown.push_back(entry.kind == "question" ? "question" : entry.text);
        }
        EXPECT_EQ(shown, c.messages) << c.replies.front();
    }

    // A refused Display shows the reply after "Error:" and keeps the 8 rows already listed.
    peer.Queue("Not allowed for your level: ListAuth");
    messages.entries.clear();
    Click(window->bDisplay);
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].kind, "information");
    EXPECT_EQ(messages.entries[0].text, "Error:\nNot allowed for your level: ListAuth");
    EXPECT_EQ(window->List1->ListCount(), 8);
    Click(window->bExit);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

// Moving through the list asks nothing: an arrow and then Enter (as in a message box) used to
// cancel an authorization. Enter or Space on a row asks as a click does.
TEST_F(Reports, AuthorizationKeysMoveWithoutAskingAndEnterAsks) {
    QPointer<fListAuths> window = ShowLoaded<fListAuths>();
    ASSERT_TRUE(window);
    peer.Queue("ACK" + Auth("41") + Auth("42"));
    Click(window->bDisplay);
    ASSERT_EQ(window->List1->ListCount(), 8);
    // Starts on the first heading line, so the keys below walk over both heading and data rows.
    window->List1->SetListIndex(0);
    // Three Yes answers are queued, so any key that did ask would go on to a cancel and show up as
    // extra posts.
    messages.answers = {true, true, true};
    for (const Qt::Key key :
         {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down,
          Qt::Key_End, Qt::Key_Home, Qt::Key_PageDown, Qt::Key_Up, Qt::Key_PageUp, Qt::Key_End}) {
        QTest::keyClick(window->List1, key);
    }
    // Lets any events queued by the keys run before counting posts.
    QApplication::processEvents();
    EXPECT_EQ(peer.Posted().size(), 1u) << "only the Display";
    EXPECT_TRUE(messages.entries.empty());
    // The last key, End, leaves the selection on the last row, index 7.
    EXPECT_EQ(window->List1->ListIndex(), 7);

    // Return and Space each ask about row 42 as a click does. The answer is No, so only the
    // AuthInfo post is added.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        messages.entries.clear();
        messages.answers = {false};
        const std::size_t before = peer.Posted().size();
        peer.Queue("ACK" + PadRight("1001 Marie Celestin", 40) + PadRight("ACC00001 Wilner", 40));
        QTest::keyClick(window->List1, key);
        ASSERT_EQ(peer.Posted().size(), before + 1) << key;
        EXPECT_EQ(PostedField(peer.Posted().back(), "akShun"), "AuthInfo");
        EXPECT_EQ(PostedField(peer.Posted().back(), "RowID"), "42");
        ASSERT_EQ(messages.entries.size(), 1u);
        EXPECT_EQ(messages.entries[0].kind, "question");
    }
    delete window.data();
}

TEST_F(Reports, ReportsPrintFiftyRowsAPageUnderTheirSixHeadingLines) {
    PrintRecorder printer;
    {
        QPointer<fListAuths> window = ShowLoaded<fListAuths>();
        ASSERT_TRUE(window);
        peer.Queue("ACK");
        Click(window->bDisplay);
        // An empty reply lists only the six heading lines.
        EXPECT_EQ(window->List1->ListCount(), 6);
        // With a one-day range, the third heading line, used for a "thru" date, is empty.
        EXPECT_EQ(window->List1->List(2), "") << "one day: an empty third line";
        Click(window->bPrint);
        EXPECT_TRUE(printer.jobs.empty()) << "no data rows, nothing printed";
        std::string reply = "ACK";
        // 120 records at 50 a page make pages of 50, 50 and 20 rows. With six heading lines each,
        // that is 56, 56 and 26 lines.
        for (int i = 0; i < 120; ++i) reply += Auth(std::to_string(i));
        peer.Queue(reply);
        Click(window->bDisplay);
        Click(window->bPrint);
        ASSERT_EQ(printer.jobs.size(), 1u);
        const PrintRecorder::Job& job = printer.jobs[0];
        EXPECT_EQ(job.fontSize, 11);
        ASSERT_EQ(job.pages.size(), 3u);
        for (std::size_t page = 0; page < 3; ++page) {
            // The first heading line of each page gets " :Page " and the page number appended.
            EXPECT_EQ(job.pages[page][0],
                      std::string(auth::kHeading1) + " :Page " + std::to_string(page + 1));
            EXPECT_EQ(job.pages[page][5], auth::kHeading6);
        }
        EXPECT_EQ(job.pages[0].size(), 56u);
        EXPECT_EQ(job.pages[2].size(), 26u);
        delete window.data();
    }
    // The reconciliation prints its empty line and total as ordinary lines.
    QPointer<Reconcile> window = ShowLoaded<Reconcile>();
    ASSERT_TRUE(window);
    peer.Queue("ACK");
    Click(window->bDisplay);
    Click(window->bPrint);
    ASSERT_EQ(printer.jobs.size(), 2u);
    ASSERT_EQ(printer.jobs[1].pages.size(), 1u);
    // Six heading lines, the empty line and the total line.
    EXPECT_EQ(printer.jobs[1].pages[0].size(), 8u);
    EXPECT_EQ(printer.jobs[1].pages[0][7], std::string(20, ' ') + "*** Total        0.00");
    delete window.data();
}

TEST_F(Reports, DepositsFilterByWriterFromTheStoredRecordsAndFlagOnDoubleClick) {
    peer.Queue(WriterList());
    QPointer<Reconcile> window = ShowLoaded<Reconcile>();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "System:Writer Deposit Reconciliation");
    // "*ALL" comes first, then one entry per writer in reply order.
    ASSERT_EQ(window->fCode->count(), 3);
    EXPECT_EQ(window->fCode->itemText(0), "*ALL");
    EXPECT_EQ(window->fCode->itemText(2), "1002 Jean Baptiste");

    // The third deposit carries a reconciled stamp.
    peer.Queue("ACK" + Deposit("1001", " 1250.5", "7") + Deposit("1002", "99999.99", "8") +
               Deposit("1001", "  -15", "9", "20261217090000"));
    Click(window->bDisplay);
    EXPECT_EQ(PostedField(peer.LastPosted(), "akShun"), "ListRec");
    // 11 rows: six heading lines, three deposits, the empty line and the total. The total is
    // 1,250.50 + 99,999.99 − 15 = 101,235.49.
    ASSERT_EQ(window->List1->ListCount(), 11);
    EXPECT_EQ(window->List1->List(6), deposit::Row(Deposit("1001", " 1250.5", "7")));
    EXPECT_EQ(window->List1->List(10), std::string(20, ' ') + "*** Total  101,235.49");

    const std::size_t posts = peer.Posted().size();
    // The kept records are filtered without a new request. Writer 1001 leaves two deposits and a
    // total of 1,250.50 − 15 = 1,235.50.
    Choose(window->fCode, "1001 Marie Celestin");
    EXPECT_EQ(peer.Posted().size(), posts) << "filtered without asking the server";
    ASSERT_EQ(window->List1->ListCount(), 10);
    EXPECT_EQ(window->List1->List(9), std::string(20, ' ') + "*** Total    1,235.50");
    // The stamp 20261217090000 is shown as a dated 12-hour time, followed by the reconciling user.
    EXPECT_NE(window->List1->List(7).find("Thu 17-Dec-2026 09:00:00 AM SYSTEM"), std::string::npos);

    // Heading, empty and total lines do nothing; a deposit asks and is flagged on Yes.
    for (int row : {0, 5, 8, 9}) {
        // Real double clicks reach rows 0 and 5 (headings), 8 (empty) and 9 (total).
        QTest::mouseDClick(
            window->List1->viewport(), Qt::LeftButton, Qt::NoModifier,
            window->List1->visualRect(window->List1->model()->index(row, 0)).center());
    }
    EXPECT_TRUE(messages.entries.empty());
    // The first double click is answered No and sends nothing, so no reply is queued for it. The
    // next two are answered Yes.
    messages.answers = {false, true, true};
    for (int i = 0; i < 3; ++i) {
        if (i > 0) peer.Queue(i == 1 ? "ACK" : "Deposit already reconciled by SYSTEM");
        emit window->List1->DoubleClick(6);
    }
    // Two posts: the accepted flag and the refused second flag, both for row id 7.
    ASSERT_EQ(peer.Posted().size(), posts + 2);
    EXPECT_EQ(PostedField(peer.LastPosted(), "RowID"), "7");
    std::vector<std::string> shown;
    // Enter answers No: the question's default does not flag.
    for (const auto& entry : messages.entries)
        shown.push_back(entry.kind + ":" + entry.text + entry.defaultButton);
    EXPECT_EQ(shown,
              (std::vector<std::string>{"question:Flag Deposit as Reconciled?No",
                                        "question:Flag Deposit as Reconciled?No", "warning:Done!",
                                        "question:Flag Deposit as Reconciled?No",
                                        "information:Deposit already reconciled by SYSTEM"}));

    // A NAK reply to Display is shown as an error. The report and all three kept records stay, not
    // just the two shown.
    peer.Queue("NAKError Connecting.....refused");
    messages.entries.clear();
    Click(window->bDisplay);
    EXPECT_EQ(window->List1->ListCount(), 10) << "the report stays";
    EXPECT_EQ(window->KeptCount(), 3u) << "and so do the records";
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].text, "Error:\nNAKError Connecting.....refused");
    delete window.data();
}

TEST_F(Reports, TransactionsAreSignedFilteredAndCounted) {
    // The box offers "*ALL", a fixed online sales entry and then the listed writer.
    peer.Queue("ACK" + PadRight("1001Marie Celestin", 55));
    QPointer<fListTrans> window = ShowLoaded<fListTrans>();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "Reports:Account Transactions");
    std::vector<std::string> codes;
    for (int i = 0; i < window->fCode->count(); ++i)
        codes.push_back(window->fCode->itemText(i).toStdString());
    EXPECT_EQ(codes,
              (std::vector<std::string>{"*ALL", "ZNET - Online Sales", "1001 Marie Celestin"}));
    // Seven kinds are offered, with All chosen by default.
    EXPECT_EQ(window->fType->count(), 7);
    EXPECT_EQ(window->fType->currentText(), "A - All");

    peer.Queue("ACK" + Movement("C", "1001", "     100") + Movement("D", "1001", "     100") +
               Movement("S", "ZNET", "   10.75") + Movement("T", "ZNET", "    2.50") +
               Movement("X", "1001", "     999"));
    Click(window->bDisplay);
    EXPECT_EQ(PostedField(peer.LastPosted(), "akShun"), "ListTrans");
    const std::vector<std::string> rows = Rows(window->List1);
    // 13 rows: six heading lines, five movements, the empty line and the total.
    ASSERT_EQ(rows.size(), 13u);
    // A cash drop off is listed negative, while the D movement of the same 100 is listed positive.
    EXPECT_EQ(rows[6].substr(25, 32), "Cash Drop Off  ACC00001     -100");
    EXPECT_EQ(rows[7].substr(49, 8), "     100");
    // 10.75 is listed rounded to whole units, as 11.
    EXPECT_EQ(rows[8].substr(49, 8), "      11");
    // An unknown type X is listed as "Error: X".
    EXPECT_EQ(rows[10].substr(25, 14), "Error: X      ");
    // -100 + 100 + 10.75 - 2.50, the unknown type counting nothing: the cents kept till shown.
    EXPECT_EQ(rows[12], std::string(36, ' ') + "*** Total           8 (5 records)");

    const std::size_t posts = peer.Posted().size();
    // Only the ticket payment is left. Its 2.50 counts negative and is shown as -3.
    Choose(window->fType, "T - Pay Ticket");
    std::vector<std::string> shown = Rows(window->List1);
    ASSERT_EQ(shown.size(), 9u);
    EXPECT_EQ(shown[6].substr(25, 14), "Payout        ");
    EXPECT_EQ(shown[8], std::string(36, ' ') + "*** Total          -3 (1 records)");
    Choose(window->fType, "A - All");
    // The ZNET code keeps its two movements: 10.75 − 2.50 = 8.25, shown as 8.
    Choose(window->fCode, "ZNET - Online Sales");
    shown = Rows(window->List1);
    ASSERT_EQ(shown.size(), 10u);
    EXPECT_EQ(shown[9], std::string(36, ' ') + "*** Total           8 (2 records)");
    // Typing alone rebuilds nothing.
    window->fCode->setEditText("1001");
    EXPECT_EQ(Rows(window->List1), shown);
    EXPECT_EQ(peer.Posted().size(), posts);

    std::string many = "ACK";
    // 1,234 movements of 1 each, so both the total and the record count get thousands separators.
    for (int i = 0; i < 1234; ++i) many += Movement("P", "1001", "       1");
    peer.Queue(many);
    Choose(window->fCode, "*ALL");
    Click(window->bDisplay);
    EXPECT_EQ(window->List1->List(window->List1->ListCount() - 1),
              std::string(36, ' ') + "*** Total       1,234 (1,234 records)");

    peer.Queue("ACK");
    Click(window->bDisplay);
    EXPECT_EQ(Rows(window->List1).back(),
              std::string(36, ' ') + "*** Total           0 (0 records)");
    // An empty reply leaves six heading lines, the empty line and a zero total.
    EXPECT_EQ(window->List1->ListCount(), 8);
    delete window.data();
}

// A filter lists the kept records again under the dates they were fetched for, whatever the
// pickers were changed to since; a failed Display keeps both.
TEST_F(Reports, HeadingsNameTheDatesFetchedNotThePickersLater) {
    peer.Queue(WriterList());
    QPointer<Reconcile> deposits = ShowLoaded<Reconcile>();
    ASSERT_TRUE(deposits);
    peer.Queue("ACK" + PadRight("1001Marie Celestin", 55));
    QPointer<fListTrans> transactions = ShowLoaded<fListTrans>();
    ASSERT_TRUE(transactions);

    // Only the start date is moved. The end stays at the fixed clock's date, 16 Dec.
    deposits->fFrom->setDate(QDate(2026, 12, 1));
    peer.Queue("ACK" + Deposit("1001", " 1250.5", "7") + Deposit("1002", "99999.99", "8"));
    Click(deposits->bDisplay);
    transactions->fFrom->setDate(QDate(2026, 12, 1));
    peer.Queue("ACK" + Movement("C", "1001", "     100") + Movement("S", "ZNET", "   10.75"));
    Click(transactions->bDisplay);
    const std::vector<std::string> depositHeading = Rows(deposits->List1);
    const std::vector<std::string> transHeading = Rows(transactions->List1);
    ASSERT_GE(depositHeading.size(), 6u);
    ASSERT_GE(transHeading.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(depositHeading.begin(), depositHeading.begin() + 6),
              deposit::Heading({2026, 12, 1}, {2026, 12, 16}));
    EXPECT_EQ(std::vector<std::string>(transHeading.begin(), transHeading.begin() + 6),
              trans::Heading({2026, 12, 1}, {2026, 12, 16}));

    // The pickers move to November after the fetch. The filters below must still head the rows
    // with 1 to 16 Dec.
    for (QDateEdit* picker : {deposits->fFrom, transactions->fFrom})
        picker->setDate(QDate(2026, 11, 2));
    for (QDateEdit* picker : {deposits->fTo, transactions->fTo})
        picker->setDate(QDate(2026, 11, 3));
    Choose(deposits->fCode, "1001 Marie Celestin");
    Choose(transactions->fType, "C - Cash Drop Off");
    EXPECT_EQ(Rows(deposits->List1).front(), depositHeading.front());
    EXPECT_EQ(Rows(deposits->List1)[1], depositHeading[1]);
    EXPECT_EQ(Rows(deposits->List1)[2], depositHeading[2]);
    EXPECT_EQ(Rows(transactions->List1)[1], transHeading[1]);
    EXPECT_EQ(Rows(transactions->List1)[2], transHeading[2]);

    // A refused request fetched nothing: the next filter still names the first range.
    peer.Queue("NAKError Connecting.....refused");
    Click(deposits->bDisplay);
    Choose(deposits->fCode, "*ALL");
    // Filtering back to *ALL after the refused Display gives exactly the first report, the heading
    // included.
    EXPECT_EQ(Rows(deposits->List1), depositHeading);

    // The printed pages take the heading rows as listed.
    PrintRecorder printer;
    Click(deposits->bPrint);
    ASSERT_EQ(printer.jobs.size(), 1u);
    ASSERT_GE(printer.jobs[0].pages.at(0).size(), 3u);
    // The printed heading lines are the listed ones, so they name the fetched range too.
    EXPECT_EQ(printer.jobs[0].pages[0][1], depositHeading[1]);
    EXPECT_EQ(printer.jobs[0].pages[0][2], depositHeading[2]);
    delete deposits.data();
    delete transactions.data();
}

}  // namespace
