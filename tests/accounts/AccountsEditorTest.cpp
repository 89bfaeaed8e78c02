// The accounts editor, the account history and the authorization dialog on the scripted peer.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "AccountsRecords.h"
#include "CommandLabel.h"
#include "DeleteDuringExchange.h"
#include "ExportChecks.h"
#include "Recorders.h"
#include "RowList.h"
#include "ScriptedPeer.h"
#include "fAccountHistory.h"
#include "fAuths.h"
#include "fMAccounts.h"
#include "vbUDF.h"

namespace {

using vbUDF::Money;
using vbUDF::PadRight;
namespace account = accounts::account;
namespace history = accounts::history;
namespace authWriter = accounts::authWriter;

// Builds one account record in the layout of the account-list reply. The card is always
// "70001234", and disable defaults to "0" (enabled).
std::string Account(const std::string& code, const std::string& name, Money balance, Money addOn,
                    Money withdraw, const std::string& disable = "0") {
    return layout::RecordWriter(account::Record())
        .Set(account::kCode, code)
        .Set(account::kName, name)
        .Set(account::kDisable, disable)
        .Set(account::kBalance, balance)
        .Set(account::kCard, "70001234")
        .Set(account::kAddOn, addOn)
        .Set(account::kWithdraw, withdraw)
        .Text();
}

// Builds one history record. Only the time and the first text vary; the second column is a padded
// amount and the third a fixed writer text.
std::string History(const std::string& when, const std::string& what) {
    return layout::RecordWriter(history::Record())
        .Set(history::kWhen, when)
        .Set(history::kFirst, what)
        .Set(history::kSecond, "  100.00")
        .Set(history::kThird, "Writer 1001")
        .Text();
}

// Each test opens fMAccounts fed from the scripted peer. The QPointer lets TearDown delete the
// window only if a test has not already deleted it.
class AccountsEditor : public ::testing::Test {
  protected:
    void SetUp() override { UsePeer(peer); }
    void TearDown() override {
        if (window) delete window.data();
    }
    // The reply is queued before ShowLoaded because opening the window posts the list request,
    // which takes the first queued reply.
    void Open(const std::string& reply) {
        peer.Queue(reply);
        window = ShowLoaded<fMAccounts>();
        ASSERT_TRUE(window);
    }
    std::string Field(const QLineEdit* box) { return box->text().toStdString(); }

    ScriptedPeer peer;
    MessageRecorder messages;
    QPointer<fMAccounts> window;
    // A tick is a ten-thousandth of a unit: 25,000,005,000 / 10,000 = 2,500,000.5, shown with
    // separators and two decimals.
    const Money kWide = Money::FromTicks(25'000'005'000);  // 2,500,000.50
};

TEST_F(AccountsEditor, RowRestoresExactValuesAndSavePostsThemInPlace) {
    Open("ACK" +
         Account("ACC00001", "Marie Noel", Money::FromWhole(-1234), kWide, Money::FromWhole(500),
                 "1") +
         Account("ACC2", "Jean", Money(), Money(), Money()));
    EXPECT_EQ(window->windowTitle(), "Manager:Accounts");
    // The only request so far is the opening list, which asks for the account list and fills two
    // rows.
    EXPECT_EQ(PostedField(peer.LastPosted(), "akShun"), "ListAccounts3");
    ASSERT_EQ(window->List1->ListCount(), 2);
    EXPECT_FALSE(window->bSave->isVisible());
    EXPECT_FALSE(window->fName->isEnabled());

    ClickRow(window->List1, 0);
    EXPECT_TRUE(window->Editing());
    EXPECT_FALSE(window->fCode->isEnabled());
    EXPECT_TRUE(window->bSave->isVisible());
    EXPECT_EQ(window->bClose->text(), "Cancel");
    EXPECT_EQ(Field(window->fCode), "ACC00001");
    EXPECT_EQ(Field(window->fName), "Marie Noel");
    EXPECT_TRUE(window->fDisable->isChecked());
    // A whole -1234 is shown with a separator and two decimals; 500 in the limit box becomes
    // "500.00" the same way.
    EXPECT_EQ(Field(window->fBalance), "-1,234.00");
    EXPECT_EQ(Field(window->fCardNo), "70001234");
    EXPECT_EQ(Field(window->fPLimit), "2,500,000.50");
    EXPECT_EQ(Field(window->fCLimit), "500.00");
    // The server sends blanks for the password: the box shows nothing, not eight stars.
    EXPECT_EQ(Field(window->fPassword), "");
    EXPECT_EQ(window->fPassword->displayText(), "");

    window->fName->setText("Marie Noel Fils");
    peer.Queue("ACK");
    Click(window->bSave);
    const form::Fields posted = peer.LastPosted();
    // Amounts are posted plain, without separators or trailing zeros: 2,500,000.50 goes as
    // "2500000.5" and 500.00 as "500". The row carries no PIN, so four spaces go in its place.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Code", "ACC00001"},    {"Name", "Marie Noel Fils"},
        {"UserPassWord", ""},    {"Disable", "1"},
        {"CardNo", "70001234"},  {"PIN", "    "},
        {"PLimit", "2500000.5"}, {"CLimit", "500"}};
    // The first four posted fields are the standard ones each request carries, so the editor's
    // fields start at index 4.
    ASSERT_EQ(posted.size(), 4 + expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(posted[4 + i].first, expected[i].first);
        EXPECT_EQ(posted[4 + i].second, expected[i].second) << expected[i].first;
    }
    // Replaced at the same place, and restoring the saved row gives the same values again.
    EXPECT_FALSE(window->Editing());
    ASSERT_EQ(window->List1->ListCount(), 2);
    // The name column starts after the eight-character code and one space, at offset 9.
    EXPECT_EQ(window->List1->List(0).substr(9, 15), "Marie Noel Fils");
    ClickRow(window->List1, 0);
    EXPECT_EQ(Field(window->fPLimit), "2,500,000.50");
    EXPECT_EQ(Field(window->fBalance), "-1,234.00");
    Click(window->bClose);  // Cancel: blank, nothing posted
    EXPECT_FALSE(window->Editing());
    // Two posts in all, the opening list and the save; Cancel clears the boxes and sends nothing.
    EXPECT_EQ(peer.Posted().size(), 2u);
}

TEST_F(AccountsEditor, NewCodesAppendTypedCaseIsPostedUpperAndFailuresKeepTheRow) {
    Open("ACK" + Account("ACC1", "One", Money(), Money(), Money()));
    // A short code is found again on Save: the comparison fills it to eight.
    window->fCode->setText("  acc1 ");
    PressEnter(window->fCode);
    EXPECT_EQ(Field(window->fCode), "acc1");
    window->fName->setText("Lower");
    window->fPassword->setText("pw");
    window->fPIN->setText("1234");
    peer.Queue("ACK");
    Click(window->bSave);
    // Code and password are posted upper-cased while the row keeps the typed "acc1", so the lookup
    // at save is case-sensitive and the row is appended.
    EXPECT_EQ(PostedField(peer.LastPosted(), "Code"), "ACC1");
    EXPECT_EQ(PostedField(peer.LastPosted(), "UserPassWord"), "PW");
    EXPECT_EQ(PostedField(peer.LastPosted(), "PIN"), "1234");
    ASSERT_EQ(window->List1->ListCount(), 2) << "acc1 differs from ACC1 in case: appended";
    EXPECT_EQ(window->List1->List(1).substr(0, 8), "acc1    ");
    EXPECT_EQ(window->List1->List(1).find("1234"), std::string::npos) << "no PIN in the row";

    window->fCode->setText("ACC1");
    PressEnter(window->fCode);
    window->fName->setText("Replaced");
    // Any reply that does not start with "ACK" counts as a failure. It is shown as a warning
    // headed "Information Not Updated!".
    peer.Queue("Account code must be 1 to 8 letters or digits");
    Click(window->bSave);
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].kind, "warning");
    EXPECT_EQ(messages.entries[0].text,
              "Information Not Updated!\nAccount code must be 1 to 8 letters or digits");
    // After the failed save the row still shows the edited name and editing has ended.
    EXPECT_EQ(window->List1->List(0).substr(9, 8), "Replaced");
    EXPECT_FALSE(window->Editing());

    // Enter on an empty code opens too, and Save then posts an empty code.
    PressEnter(window->fCode);
    // Enter on an empty code still opens editing, so Save posts an empty code.
    EXPECT_TRUE(window->Editing());
    peer.Queue("ACK");
    Click(window->bSave);
    EXPECT_EQ(PostedField(peer.LastPosted(), "Code"), "");
}

TEST_F(AccountsEditor, HistoryOpensFilledForTheCodeAndPrintsFiftyLinesAPage) {
    Open("ACK");
    Click(window->bHistory);
    // With a blank code the click posts nothing beyond the opening list request.
    EXPECT_EQ(peer.Posted().size(), 1u) << "a blank code does nothing";

    // A typed code not opened is enough; a failed history shows nothing.
    window->fCode->setText("ACC7");
    peer.Queue("Unknown account: ACC7");
    Click(window->bHistory);
    // The code is sent padded to eight. A failed reply opens no history window and shows no
    // message.
    EXPECT_EQ(PostedField(peer.LastPosted(), "Account"), "ACC7    ");
    EXPECT_EQ(window->History(), nullptr);
    EXPECT_TRUE(messages.entries.empty());

    std::string reply = "ACK";
    // 120 entries make the print span three pages at 50 lines each.
    for (int i = 0; i < 120; ++i) reply += History("20261216090000", "Add On");
    peer.Queue(reply);
    Click(window->bHistory);
    QPointer<fAccountHistory> shown = window->History();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->windowTitle(), "Manager:Accounts:History");
    EXPECT_EQ(shown->lCode->text(), "ACC7 ");
    ASSERT_EQ(shown->List1->ListCount(), 120);
    EXPECT_EQ(shown->List1->List(0), history::Row(History("20261216090000", "Add On")));

    PrintRecorder printer;
    Click(shown->bPrint);
    ASSERT_EQ(printer.jobs.size(), 1u);
    const PrintRecorder::Job& job = printer.jobs[0];
    EXPECT_EQ(job.fontName, "Courier New");
    EXPECT_EQ(job.fontSize, 12);
    // 120 lines fill 50, 50 and 20 lines. The last page holds 20 lines under its two heading
    // lines, hence 22.
    ASSERT_EQ(job.pages.size(), 3u);
    for (std::size_t page = 0; page < 3; ++page) {
        EXPECT_EQ(job.pages[page][0], "Account History :Page " + std::to_string(page + 1));
        EXPECT_EQ(job.pages[page][1], "");
    }
    EXPECT_EQ(job.pages[2].size(), 22u);

    // Another click replaces the open history by a fresh one; "ACK" alone prints nothing.
    window->fName->setText("Tamara");
    peer.Queue("ACK");
    Click(window->bHistory);
    // The old history window is removed with a deferred delete. Running the posted DeferredDelete
    // events is what makes the QPointer null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
    ASSERT_TRUE(window->History());
    // The label joins the code and the name with one space, so the earlier empty name gave "ACC7
    // ".
    EXPECT_EQ(window->History()->lCode->text(), "ACC7 Tamara");
    EXPECT_EQ(window->History()->List1->ListCount(), 0);
    Click(window->History()->bPrint);
    // An empty history prints nothing, so the job count stays at one.
    EXPECT_EQ(printer.jobs.size(), 1u);
    delete window->History();
}

// The history's export holds every entry in the record's columns, the time as received and a
// text holding a comma quoted; a failed export leaves the earlier file whole.
TEST_F(AccountsEditor, HistoryExportsItsEntriesOrNothing) {
    Open("ACK");
    window->fCode->setText("ACC7");
    // The second entry's text holds a comma, which the export must quote.
    peer.Queue("ACK" + History("20261216090000", "Add On") + History("20261215173000", "Cash,Out"));
    Click(window->bHistory);
    QPointer<fAccountHistory> shown = window->History();
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->List1->ListCount(), 2);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("history.csv");
    ASSERT_TRUE(shown->ExportCsv(path));
    // Lines end in CRLF, and the second column loses its leading spaces ("  100.00" becomes
    // "100.00"). The field holding a comma is wrapped in double quotes.
    EXPECT_EQ(ReadFile(path),
              "when,first,second,third\r\n"
              "20261216090000,Add On,100.00,Writer 1001\r\n"
              "20261215173000,\"Cash,Out\",100.00,Writer 1001\r\n");
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"2 rows were exported to " +
                                       QDir::toNativeSeparators(path).toStdString()});

    ExpectFailedExportsChangeNothing(
        "history", [shown](const QString& to) { return shown->ExportCsv(to); }, messages);
    delete shown.data();
}

TEST_F(AccountsEditor, AuthsOpensTheDialogModallyForTheCode) {
    Open("ACK" + Account("ACC5", "Kenson Alexis", Money(), Money(), Money()));
    Click(window->bAuths);
    // Without an opened row the click posts nothing.
    EXPECT_EQ(peer.Posted().size(), 1u) << "a blank code does nothing";

    ClickRow(window->List1, 0);
    peer.Queue("ACK");
    std::string account;
    // Returns false for any modal other than an fAuths that has finished its first activation, so
    // the answerer keeps waiting. It then reads the account text and closes the dialog.
    ModalAnswerer answer([&](QWidget* modal) {
        auto* dialog = qobject_cast<fAuths*>(modal);
        if (!dialog || dialog->FirstActivationPending()) return false;
        account = dialog->fAccount->text().toStdString();
        dialog->close();
        return true;
    });
    Click(window->bAuths);
    EXPECT_EQ(answer.answered, 1);
    // The dialog's account is the code padded to eight, followed directly by the name.
    EXPECT_EQ(account, "ACC5    Kenson Alexis");
    // Opening the dialog posts the writer-list request, which takes the queued "ACK".
    EXPECT_EQ(PostedField(peer.LastPosted(), "akShun"), "ListWritersV3");
}

class Authorizations : public ::testing::Test {
  protected:
    void SetUp() override { UsePeer(peer); }
    void TearDown() override {
        if (dialog) delete dialog.data();
    }
    void Show(const std::string& writers) {
        dialog = new fAuths;
        // The account text is set before showing the dialog. ABlankAccountClosesTheDialog shows
        // that a dialog left without an account closes itself.
        dialog->fAccount->setText("ACC00001Wilner Desir");
        peer.Queue(writers);
        dialog->show();
        // Waits for the first activation and for its writer-list post, so each test starts with
        // exactly one request posted.
        ASSERT_TRUE(WaitUntil([&] { return !dialog->FirstActivationPending(); }));
        ASSERT_TRUE(WaitUntil([&] { return peer.Posted().size() == 1; }));
        QApplication::processEvents();
    }
    static std::string Writer(const std::string& code, const std::string& name) {
        return layout::RecordWriter(authWriter::Record())
            .Set(authWriter::kCode, code)
            .Set(authWriter::kName, name)
            .Set(authWriter::kDisable, "0")
            .Text();
    }

    ScriptedPeer peer;
    MessageRecorder messages;
    QPointer<fAuths> dialog;
};

TEST_F(Authorizations, AmountsAreCheckedAndEachClickCreatesOne) {
    // The second writer's leading spaces are trimmed in the box item, giving "1002 Jean Baptiste".
    Show("ACK" + Writer("1001", "Marie Celestin") + Writer("1002", "  Jean Baptiste"));
    EXPECT_EQ(dialog->windowTitle(), "Generate Authorizations");
    ASSERT_EQ(dialog->fWriter->count(), 2);
    EXPECT_EQ(dialog->fWriter->itemText(1).toStdString(), "1002 Jean Baptiste");

    // Zero, empty, negative and non-numeric amounts are each refused with a warning, and no
    // request is posted.
    for (const char* amount : {"0", "", "-5", "abc"}) {
        dialog->fAmount->setText(amount);
        Click(dialog->bPayment);
        ASSERT_FALSE(messages.entries.empty());
        EXPECT_EQ(messages.entries.back().text, "Invalid Amount Entered!");
        EXPECT_EQ(messages.entries.back().kind, "warning");
    }
    EXPECT_EQ(peer.Posted().size(), 1u) << "nothing sent";
    messages.entries.clear();

    dialog->fWriter->setCurrentIndex(0);
    dialog->fAmount->setText("25");
    // The approval number is whatever follows "ACK" in the reply, here "0427".
    peer.Queue("ACK0427");
    Click(dialog->bPayment);
    form::Fields posted = peer.LastPosted();
    EXPECT_EQ(PostedField(posted, "akShun"), "PAuth");
    // The selected item "1001 Marie Celestin" is cut to eight characters. The amount gains a
    // leading space, and Amount sits between Writer at index 4 and Account at index 6.
    EXPECT_EQ(PostedField(posted, "Writer"), "1001 Mar");
    EXPECT_EQ(PostedField(posted, "Amount"), " 25");
    EXPECT_EQ(PostedField(posted, "Account"), "ACC00001");
    EXPECT_EQ(posted[4].first, "Writer");
    EXPECT_EQ(posted[6].first, "Account");
    EXPECT_EQ(dialog->fApproval->text(), "0427");

    dialog->fAmount->setText("0.5");
    // A refusal of a cash-out is shown as information, not as a warning.
    peer.Queue("Amount above the account's withdraw limit (500.00)");
    Click(dialog->bCashOut);
    EXPECT_EQ(PostedField(peer.LastPosted(), "akShun"), "CAuth");
    // "0.5" is posted as " .5": the leading zero is dropped and a space is put in front.
    EXPECT_EQ(PostedField(peer.LastPosted(), "Amount"), " .5");
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].kind, "information");
    EXPECT_EQ(messages.entries[0].text, "Amount above the account's withdraw limit (500.00)");
    EXPECT_EQ(dialog->fApproval->text(), "0427") << "the last number stays";
    EXPECT_EQ(dialog->fAmount->text(), "0.5") << "the entry stays for another click";
}

TEST_F(Authorizations, AFailedWriterListLeavesTheBoxForTyping) {
    // A failed writer list leaves the box empty and shows no message; a typed code is then posted
    // padded to eight.
    Show("Not implemented: ListWritersV3");
    EXPECT_EQ(dialog->fWriter->count(), 0);
    EXPECT_TRUE(messages.entries.empty());
    dialog->fWriter->setEditText("1003");
    dialog->fAmount->setText("10");
    peer.Queue("ACK1234");
    Click(dialog->bPayment);
    EXPECT_EQ(PostedField(peer.LastPosted(), "Writer"), "1003    ");
}

TEST_F(Authorizations, AClickDuringTheExchangeCreatesNothingMore) {
    Show("ACK");
    dialog->fWriter->setEditText("1001");
    dialog->fAmount->setText("10");
    peer.Queue("ACK1111");
    peer.Queue("ACK2222");
    // The hook clicks Payment again while the first exchange is under way. The second queued reply
    // is never taken, so only the list and one authorization are posted.
    fStatus::SetCaptionHook([this](const std::string&) {
        if (dialog) Click(dialog->bPayment);
    });
    Click(dialog->bPayment);
    fStatus::SetCaptionHook(nullptr);
    EXPECT_EQ(peer.Posted().size(), 2u);
    EXPECT_EQ(dialog->fApproval->text(), "1111");
}

// With no account text the dialog hides itself and posts nothing.
TEST_F(Authorizations, ABlankAccountClosesTheDialog) {
    dialog = new fAuths;
    dialog->show();
    EXPECT_TRUE(WaitUntil([&] { return !dialog->isVisible(); }));
    EXPECT_TRUE(peer.Posted().empty());
}

}  // namespace
