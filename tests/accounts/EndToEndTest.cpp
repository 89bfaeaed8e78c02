// The accounts windows against the reference server with its demo data.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>

#include "AccountsRecords.h"
#include "CommandLabel.h"
#include "Database.h"
#include "Reconcile.h"
#include "Recorders.h"
#include "RowList.h"
#include "ServerSession.h"
#include "TestServer.h"
#include "fAccountListing.h"
#include "fAuths.h"
#include "fListAuths.h"
#include "fListTrans.h"
#include "fMAccounts.h"
#include "fPayments.h"
#include "vbUDF.h"

namespace {

using vbUDF::Money;

// Selects the first item whose text starts with the given text, then emits activated as a user's
// pick would, since setCurrentIndex alone never emits it. A failed ASSERT_GE returns from this
// helper only, so the calling test carries on after the failure is logged.
void Choose(QComboBox* box, const QString& text) {
    const int index = box->findText(text, Qt::MatchStartsWith);
    ASSERT_GE(index, 0) << text.toStdString();
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// The first shown row holding every one of the texts; -1 when none does.
int RowWith(const RowList* list, const std::vector<std::string>& texts) {
    // Each text is searched anywhere in the row, so the texts may appear in any order. With an
    // empty list of texts, `all` stays true and row 0 is returned whenever the list has rows.
    for (int i = 0; i < list->ListCount(); ++i) {
        const std::string row = list->List(i);
        bool all = true;
        for (const std::string& text : texts) all = all && row.find(text) != std::string::npos;
        if (all) return i;
    }
    return -1;
}

// An authorization made from the account editor for ACC00002 is listed as OPEN. A first click
// cancels it, and a second click on the same row is refused.
TEST(AccountsEndToEnd, AnAddOnMadeInTheEditorIsListedAndCancelledOnce) {
    kazserver::TestServer server;
    UseServer(server, "ADMIN", "ADM123", "A");
    MessageRecorder messages;
    QPointer<fMAccounts> editor = ShowLoaded<fMAccounts>();
    ASSERT_TRUE(editor);
    // The accounts arrive after the window is shown, so the test waits for at least eight rows
    // before it clicks one.
    ASSERT_TRUE(WaitUntil([&] { return editor->List1->ListCount() >= 8; }));
    ClickRow(editor->List1, RowOf(*editor->List1, "ACC00002"));
    // A limit of 1,000.00 on ACC00002 shows that the clicked row loaded into the editor's fields.
    EXPECT_EQ(editor->fPLimit->text(), "1,000.00");

    std::string approval;
    // Any modal that is not the authorization dialog, or whose writer box is not filled yet, is
    // left unanswered by returning false.
    ModalAnswerer answer([&](QWidget* modal) {
        auto* dialog = qobject_cast<fAuths*>(modal);
        if (!dialog || dialog->FirstActivationPending() || dialog->fWriter->count() == 0)
            return false;
        // The trailing space lets the prefix match pick writer 1003 and no longer code that merely
        // begins with those digits.
        Choose(dialog->fWriter, "1003 ");
        dialog->fAmount->setText("75");
        Click(dialog->bPayment);
        // The approval code is read before the dialog is closed, because the list search below
        // needs it.
        approval = dialog->fApproval->text().toStdString();
        dialog->close();
        return true;
    });
    Click(editor->bAuths);
    ASSERT_EQ(answer.answered, 1);
    // On failure, the first recorded message is printed to show why no four-character approval
    // came back.
    ASSERT_EQ(approval.size(), 4u) << (messages.entries.empty() ? "" : messages.Texts().front());
    delete editor.data();

    QPointer<fListAuths> list = ShowLoaded<fListAuths>();
    ASSERT_TRUE(list);
    Click(list->bDisplay);
    // Rows 0 to 5 are heading lines, so a data row's index is at least 6. The three texts cover
    // the user, writer and account columns, then the amount, kind and approval, then the status.
    const int row =
        RowWith(list->List1, {"ADMIN    1003   ACC00002", "    75 Payment  " + approval, "OPEN"});
    ASSERT_GE(row, 6) << "the new authorization is listed, open";
    // Both queued answers are Yes, so the question raised by the click goes on to the cancel.
    messages.answers = {true, true};
    ClickRow(list->List1, row);
    ASSERT_EQ(messages.entries.size(), 2u);
    // Only the first line of the question is compared. It names the writer and ends in a carriage
    // return.
    EXPECT_EQ(messages.entries[0].text.substr(0, 28), "Writer: 1003 Lakay Borlette\r");
    EXPECT_EQ(messages.entries[1].text, "Authorization Has Been Cancelled!");

    // The list is not refreshed after a cancel, so Display fetches it again to show the status as
    // Cancelled.
    Click(list->bDisplay);
    const int again = RowWith(list->List1, {"ACC00002", approval, "Cancelled"});
    ASSERT_GE(again, 6);
    messages.entries.clear();
    ClickRow(list->List1, again);
    ASSERT_EQ(messages.entries.size(), 2u);
    // The second click still asks first, so there are two entries, and the second is the server's
    // refusal.
    EXPECT_EQ(messages.entries[1].text, "Authorization already cancelled");
    delete list.data();
}

// A payment and then a negative adjustment on ACC00003 move both its listed balance and the
// listing's total by their sum. The transaction report shows both rows with their signs.
TEST(AccountsEndToEnd, APaymentMovesTheBalanceByItsAmountAndIsListedWithItsSign) {
    kazserver::TestServer server;
    UseServer(server, "MANAGER", "MGR123", "M");
    MessageRecorder messages;
    namespace balance = accounts::balance;
    QPointer<fAccountListing> listing = ShowLoaded<fAccountListing>();
    ASSERT_TRUE(listing);
    // Each call displays the listing again and parses the ten characters from column 50 of the
    // ACC00003 row. EXPECT is used here because a fatal ASSERT cannot appear in a lambda that
    // returns a value.
    const auto shownBalance = [&] {
        Click(listing->bDisplay);
        const int row = RowOf(*listing->List1, "ACC00003");
        EXPECT_GE(row, 2);
        return vbUDF::ParseAmount(listing->List1->List(row).substr(50, 10));
    };
    // The last row of the listing is its total line.
    const auto shownTotal = [&] {
        return vbUDF::ParseAmount(listing->List1->List(listing->List1->ListCount() - 1));
    };
    const Money before = shownBalance();
    const Money totalBefore = shownTotal();

    QPointer<fPayments> payments = ShowLoaded<fPayments>();
    ASSERT_TRUE(payments);
    Choose(payments->fCode, "ACC00003 ");
    payments->fAmount->setText("1,234.56");
    Choose(payments->fType, "Payment");
    Click(payments->bPost);
    // An emptied amount field means the payment was booked; on failure, the number of messages is
    // printed.
    EXPECT_TRUE(payments->fAmount->text().isEmpty()) << messages.Texts().size();
    payments->fAmount->setText("-20");
    Choose(payments->fType, "Adjustment");
    Click(payments->bPost);
    EXPECT_TRUE(messages.entries.empty());

    // This is the typed 1,234.56 given in ticks, less the 20 typed as a whole amount.
    const Money paid = Money::FromTicks(12'345'600) - Money::FromWhole(20);
    EXPECT_EQ(shownBalance(), before + paid);
    EXPECT_EQ(shownTotal(), totalBefore + paid);

    QPointer<fListTrans> report = ShowLoaded<fListTrans>();
    ASSERT_TRUE(report);
    Choose(report->fType, "P - Add On");
    Click(report->bDisplay);
    // The report shows whole amounts, so 1,234.56 is listed as 1,235. The adjustment is listed as
    // Add On as well, with its minus sign.
    EXPECT_GE(RowWith(report->List1, {"Add On         ACC00003    1,235      MANAGER"}), 6);
    EXPECT_GE(RowWith(report->List1, {"Add On         ACC00003      -20      MANAGER"}), 6);
    // Picking another kind filters the shown rows without a Display, so no ACC00003 row by MANAGER
    // is left.
    Choose(report->fType, "W - Withdraw");
    EXPECT_EQ(RowWith(report->List1, {"ACC00003", "MANAGER"}), -1);
    delete report.data();
    delete payments.data();
    delete listing.data();
}

// A deposit still marked Not Reconciled is flagged on a double click. Its row then shows the user
// who reconciled it, and a second flag is refused, leaving the row unchanged.
TEST(AccountsEndToEnd, ADepositReconciledByDoubleClickShowsItsStampAndRefusesASecond) {
    kazserver::TestServer server;
    UseServer(server, "SYSTEM", "SYS123", "S");
    MessageRecorder messages;
    QPointer<Reconcile> window = ShowLoaded<Reconcile>();
    ASSERT_TRUE(window);
    // More than one entry means writers were added after the first entry.
    ASSERT_GT(window->fCode->count(), 1) << "the writers are offered";
    // Sets a seven-day range that ends on the To date.
    window->fFrom->setDate(window->fTo->date().addDays(-6));
    Click(window->bDisplay);
    const int open = RowWith(window->List1, {"Not Reconciled"});
    ASSERT_GE(open, 6);
    // The row id is kept because the row index can change once the report is displayed again.
    const std::string rowId = accounts::deposit::RowIdOf(window->List1->List(open));

    // One Yes answers the flag question. The second recorded entry is then the result.
    messages.answers = {true};
    emit window->List1->DoubleClick(open);
    ASSERT_EQ(messages.entries.size(), 2u);
    EXPECT_EQ(messages.entries[1].text, "Done!");
    Click(window->bDisplay);
    // The row id follows 20 spaces at the start of a row, which finds the same deposit after the
    // new Display.
    const int stamped = RowWith(window->List1, {std::string(20, ' ') + rowId});
    ASSERT_GE(stamped, 6);
    const std::string row = window->List1->List(stamped);
    EXPECT_EQ(row.find("Not Reconciled"), std::string::npos) << row;
    // Columns 79 to 86 hold the reconciling user, padded to eight characters.
    EXPECT_EQ(row.substr(79, 8), "SYSTEM  ");

    messages.entries.clear();
    messages.answers = {true};
    emit window->List1->DoubleClick(stamped);
    ASSERT_EQ(messages.entries.size(), 2u);
    // A refusal is shown as information, not as a warning, and it names the deposit as already
    // reconciled.
    EXPECT_EQ(messages.entries[1].kind, "information");
    EXPECT_EQ(messages.entries[1].text.substr(0, 27), "Deposit already reconciled ");
    Click(window->bDisplay);
    EXPECT_EQ(window->List1->List(stamped), row) << "the first stamp stays";
    delete window.data();
}

}  // namespace
