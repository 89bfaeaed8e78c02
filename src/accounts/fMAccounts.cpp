/*
 * Builds the account editor: the boxes, list and commands are laid out, then handed to a
 * MasterEditor together with lambdas for clearing, filling, building rows, placing row data,
 * posting and closing. FirstActivation loads the ListAccounts3 records into List1, and each row
 * carries display text plus data taken from the record. Fields move as account::Fields.
 * FillFromListed reads them from a row's text and data, and EditedFields collects them from the
 * boxes for both new rows and posting. History and Auths open further windows for the code typed.
 */
#include "fMAccounts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "CommandLabel.h"
#include "Exchange.h"
#include "Forms.h"
#include "MasterEditor.h"
#include "QtText.h"
#include "Record.h"
#include "RowList.h"
#include "ServerRequest.h"
#include "fAccountHistory.h"
#include "fAuths.h"
#include "vbUDF.h"

namespace account = accounts::account;
using vbUDF::Trim;

fMAccounts::fMAccounts(QWidget* parent)
    : ChildWindow(QStringLiteral("fMAccounts"), QStringLiteral("Manager:Accounts"), parent) {
    fCode = forms::TextBox(this, "fCode");
    fName = forms::TextBox(this, "fName");
    fPassword = forms::TextBox(this, "fPassword");
    forms::MaskWithStars(fPassword);
    fBalance = forms::TextBox(this, "fBalance");
    // Balance cannot be typed, yet EditedFields still collects its text and clearFields still
    // clears it.
    fBalance->setReadOnly(true);
    fCardNo = forms::TextBox(this, "fCardNo");
    fPIN = forms::TextBox(this, "fPIN");
    forms::MaskWithStars(fPIN);
    fPIN->setAlignment(Qt::AlignCenter);
    fPLimit = forms::TextBox(this, "fPLimit");
    fCLimit = forms::TextBox(this, "fCLimit");
    for (QLineEdit* amount : {fBalance, fPLimit, fCLimit})
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fDisable = forms::CheckBox(this, "fDisable");
    List1 = forms::List(this, "List1", 12);
    // Only the code and the name are on view; the rest of a row is the record's storage.
    List1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bSave = forms::Command(this, "bSave", QStringLiteral("Save"));
    bClose = forms::Command(this, "bClose", QStringLiteral("Close"));
    bHistory = forms::Command(this, "bHistory", QStringLiteral("History"));
    bAuths = forms::Command(this, "bAuths", QStringLiteral("Auths"));

    auto* layout = new QGridLayout(this);
    forms::AddRow(layout, 0, QStringLiteral("Code:"), fCode);
    forms::AddRow(layout, 1, QStringLiteral("Name:"), fName);
    forms::AddRow(layout, 2, QStringLiteral("Password:"), fPassword);
    forms::AddRow(layout, 3, QStringLiteral("Balance:"), fBalance);
    // "PIN" stands above its box, beside the card number.
    layout->addWidget(forms::Label(this, QStringLiteral("PIN")), 3, 2, Qt::AlignCenter);
    forms::AddRow(layout, 4, QStringLiteral("Card:"), {fCardNo, fPIN});
    forms::AddRow(layout, 5, QStringLiteral("Add On:"), fPLimit);
    forms::AddRow(layout, 6, QStringLiteral("Withdraw:"), fCLimit);
    forms::AddRow(layout, 7, QStringLiteral("Disable:"), fDisable);
    // The list is sized for kShownLength + 1 characters, enough for the code and name portion of a
    // row.
    forms::AddCommandsAndList(layout, 8, 3, {bSave, bClose, bHistory, bAuths}, List1,
                              static_cast<int>(account::kShownLength) + 1);
    // The list shows exactly the code and the name: nothing past them, not even cut short.
    List1->setTextElideMode(Qt::ElideNone);
    List1->setFixedWidth(forms::ListWidthFor(List1, static_cast<int>(account::kShownLength) + 1));
    forms::FixSize(this);

    // fBalance is left out of the edited fields given to the editor, unlike the other boxes.
    auto parts = MasterEditor::Parts::For(
        fCode, {fName, fPassword, fDisable, fCardNo, fPIN, fPLimit, fCLimit}, bSave, bClose, List1);
    parts.codeAsTyped = true;
    MasterEditor::Steps steps;
    steps.clearFields = [this] {
        for (QLineEdit* box : {fName, fPassword, fBalance, fCardNo, fPIN, fPLimit, fCLimit})
            box->clear();
        fDisable->setChecked(false);
    };
    steps.fillFromListed = [this](int index) { FillFromListed(index); };
    // The row text is built from the boxes as they stand, so a saved row shows what was typed.
    steps.buildRow = [this] { return account::RowFromFields(EditedFields()); };
    // After the editor places a row, its data is replaced from the same fields. A later
    // FillFromListed on that row then gives back exactly what was saved.
    steps.rowPlaced = [this](int index) {
        List1->SetRowData(index, account::DataFromFields(EditedFields()));
    };
    steps.post = [this] { PostAccount(); };
    steps.closeWindow = [this] { CloseWindow(); };
    editor_ = new MasterEditor(this, parts, steps);

    connect(bHistory, &CommandLabel::Click, this, &fMAccounts::ShowHistory);
    connect(bAuths, &CommandLabel::Click, this, &fMAccounts::ShowAuths);
}

bool fMAccounts::Editing() const { return editor_->Editing(); }

void fMAccounts::FirstActivation() {
    ClearAccount();
    // Each record of account::Record().Length() characters becomes one row, with account::Row as
    // its text and account::DataOf as its data.
    exchange::LoadList(this, ServerRequest("ListAccounts3"), *List1, account::Record().Length(),
                       record::StopRule::WhileAnyLeft,
                       [](std::string_view rec, RowList::Filler& filler) {
                           filler.Add(account::Row(rec), account::DataOf(rec));
                       });
}

void fMAccounts::ClearAccount() { editor_->Blank(); }

void fMAccounts::OpenAccount() { editor_->Open(); }

void fMAccounts::FillFromListed(int index) {
    // The fields come from both the row's visible text and its data. fCode is not set here.
    const account::Fields fields =
        account::FromRow(List1->ListView(index), List1->RowData<account::RowData>(index));
    fName->setText(ToQ(fields.name));
    fPassword->setText(ToQ(fields.password));
    fDisable->setChecked(fields.disabled);
    fBalance->setText(ToQ(fields.balance));
    fCardNo->setText(ToQ(fields.card));
    fPIN->setText(ToQ(fields.pin));
    fPLimit->setText(ToQ(fields.addOn));
    fCLimit->setText(ToQ(fields.withdraw));
}

account::Fields fMAccounts::EditedFields() const {
    account::Fields fields;
    fields.code = ToStd(fCode->text());
    fields.name = ToStd(fName->text());
    fields.password = ToStd(fPassword->text());
    fields.disabled = fDisable->isChecked();
    fields.balance = ToStd(fBalance->text());
    fields.card = ToStd(fCardNo->text());
    fields.pin = ToStd(fPIN->text());
    fields.addOn = ToStd(fPLimit->text());
    fields.withdraw = ToStd(fCLimit->text());
    return fields;
}

void fMAccounts::PostAccount() {
    ServerRequest request("PutAccounts3");
    // Every name and value pair from PostFields is added to the PutAccounts3 request in the order
    // given.
    for (const auto& [name, value] : account::PostFields(EditedFields())) request.Add(name, value);
    exchange::Post(this, request, "Information Not Updated!", exchange::ShowReply::Yes);
}

void fMAccounts::ShowHistory() {
    // With a blank code there is no account to ask about, so nothing is sent.
    const std::string code = Trim(ToStd(fCode->text()));
    if (code.empty()) return;
    // Any history window already open is closed and deleted before asking again, so at most one is
    // kept. history_ becomes null when that window is destroyed.
    if (history_) {
        history_->CloseWindow();
        delete history_.data();
    }
    ServerRequest request("AccountHistory");
    // The untrimmed code text is sent, padded by PadRight to 8 characters.
    request.Add("Account", vbUDF::PadRight(ToStd(fCode->text()), 8));
    // Send may let other events run, and this window can be closed meanwhile. self turns null in
    // that case, and nothing is built then. A missing reply or one that is not an acknowledgment
    // is also ignored.
    const QPointer<fMAccounts> self(this);
    const std::optional<std::string> reply = exchange::Send(this, request);
    if (!self || !reply || !record::IsAck(*reply)) return;

    auto* history = new fAccountHistory;
    // The history window's title is the trimmed code, a space, and the trimmed name.
    history->Fill(code + " " + Trim(ToStd(fName->text())), record::ReplyData(*reply));
    history_ = history;
    // A child of the main window when this editor is one; on its own otherwise.
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (frame && frame->mdiArea()) {
        QMdiSubWindow* historyFrame = frame->mdiArea()->addSubWindow(history);
        // The frame is deleted when closed, and the history window with it, which nulls history_.
        historyFrame->setAttribute(Qt::WA_DeleteOnClose);
        historyFrame->show();
    } else {
        // Without a main window it is a window of its own that goes with the editor.
        history->setParent(this, Qt::Window);
        history->show();
    }
}

void fMAccounts::ShowAuths() {
    if (Trim(ToStd(fCode->text())).empty()) return;
    // The dialog is held by QPointer because exec runs a modal loop in which it may be destroyed.
    // Deleting through data() then deletes a null pointer, which does nothing.
    const QPointer<fAuths> dialog(new fAuths(this));
    // The dialog shows the code padded by PadRight to 8 characters, followed directly by the
    // trimmed name.
    dialog->fAccount->setText(
        ToQ(vbUDF::PadRight(ToStd(fCode->text()), 8) + Trim(ToStd(fName->text()))));
    dialog->exec();
    delete dialog.data();
}
