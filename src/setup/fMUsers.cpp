/*
 * Edits user records through a MasterEditor: the constructor builds the fields and gives the
 * editor callbacks to clear them, fill them from a listed row, build a row, tag the placed row and
 * post. FirstActivation blanks the editor and loads the user list. Passwords never appear in the
 * row text; each row carries its password as row data, set from the record on load and from the
 * password box after a save, and read back when the row is opened.
 */
#include "fMUsers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>

#include "CommandLabel.h"
#include "Exchange.h"
#include "Fonts.h"
#include "Forms.h"
#include "MasterEditor.h"
#include "QtText.h"
#include "Record.h"
#include "RowList.h"
#include "ServerRequest.h"
#include "SetupRecords.h"
#include "vbUDF.h"

namespace users = setup::users;

fMUsers::fMUsers(QWidget* parent)
    : ChildWindow(QStringLiteral("fMUsers"), QStringLiteral("System:Users"), parent) {
    fCode = forms::TextBox(this, "fCode");
    QFont codeFont = fCode->font();
    codeFont.setBold(true);
    fCode->setFont(codeFont);
    fName = forms::TextBox(this, "fName");
    fPassword = forms::TextBox(this, "fPassword");
    fPassword->setEchoMode(QLineEdit::Password);
    fPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // "*"
    fLevel = forms::ComboBox(this, "fLevel", true);
    // The levels come from users::Levels; the combo is editable, so other text can also be
    // entered.
    for (const char* level : users::Levels()) fLevel->addItem(QString::fromLatin1(level));
    fPLimit = forms::TextBox(this, "fPLimit");
    fCLimit = forms::TextBox(this, "fCLimit");
    for (QLineEdit* box : {fPLimit, fCLimit}) box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fDisable = forms::CheckBox(this, "fDisable");
    List1 = forms::List(this, "List1", 12);
    bSave = forms::Command(this, "bSave", QStringLiteral("Save"));
    bClose = forms::Command(this, "bClose", QStringLiteral("Close"));

    auto* layout = new QGridLayout(this);
    forms::AddRow(layout, 0, QStringLiteral("Code:"), fCode);
    forms::AddRow(layout, 1, QStringLiteral("Name:"), fName);
    forms::AddRow(layout, 2, QStringLiteral("Password:"), fPassword);
    forms::AddRow(layout, 3, QStringLiteral("Level:"), fLevel);
    forms::AddRow(layout, 4, QStringLiteral("Add On:"), fPLimit);
    forms::AddRow(layout, 5, QStringLiteral("Withdraw:"), fCLimit);
    forms::AddRow(layout, 6, QStringLiteral("Disable:"), fDisable);
    forms::AddCommandsAndList(layout, 7, 2, {bSave, bClose}, List1, 89);
    forms::FixSize(this);

    const auto parts = MasterEditor::Parts::For(
        fCode, {fName, fPassword, fLevel, fDisable, fPLimit, fCLimit}, bSave, bClose, List1);
    MasterEditor::Steps steps;
    // setEditText is needed as well because an editable combo's text can differ from its current
    // item; the level returns to the first item.
    steps.clearFields = [this] {
        for (QLineEdit* box : {fName, fPassword, fPLimit, fCLimit}) box->clear();
        fLevel->setCurrentIndex(0);
        fLevel->setEditText(fLevel->itemText(0));
        fDisable->setChecked(false);
    };
    steps.fillFromListed = [this](int index) { FillFromListed(index); };
    steps.buildRow = [this] { return users::Row(EditedUser()); };
    // The password is padded to the width of the kPassword field, the same field the load step
    // takes from each record.
    steps.rowPlaced = [this](int index) {
        List1->SetRowData(index, vbUDF::PadRight(ToStd(fPassword->text()), users::kPassword.width));
    };
    steps.post = [this] { PostUser(); };
    steps.closeWindow = [this] { CloseWindow(); };
    editor_ = new MasterEditor(this, parts, steps);
}

void fMUsers::FirstActivation() {
    ClearUser();
    // A last record cut short after the disabled flag still lists, with shortened limits.
    exchange::LoadList(
        this, ServerRequest("ListUsers2"), *List1, users::Record().Length(),
        record::StopRule::WhileAnyLeft, [](std::string_view rec, RowList::Filler& filler) {
            // A record shorter than kShortestRecord yields no row.
            if (rec.size() < users::kShortestRecord) return;
            filler.Add(users::RowFromRecord(rec), std::string(users::kPassword.Of(rec)));
        });
}

bool fMUsers::Editing() const { return editor_->Editing(); }

void fMUsers::ClearUser() { editor_->Blank(); }

void fMUsers::OpenUser() { editor_->Open(); }

void fMUsers::FillFromListed(int index) {
    // A row without password data leaves the password box empty.
    const std::string* password = List1->RowData<std::string>(index);
    fPassword->setText(password ? ToQ(*password) : QString());
    const users::User user = users::FromRow(List1->ListView(index));
    fName->setText(ToQ(user.name));
    // setEditText lets a level that is not among the items still be shown.
    fLevel->setEditText(ToQ(user.level));
    fDisable->setChecked(user.disabled);
    fPLimit->setText(ToQ(user.addOn));
    fCLimit->setText(ToQ(user.withdraw));
}

users::User fMUsers::EditedUser() const {
    users::User user;
    user.code = ToStd(fCode->text());
    user.name = ToStd(fName->text());
    user.password = ToStd(fPassword->text());
    // For the editable combo, currentText is the text shown, typed or chosen.
    user.level = ToStd(fLevel->currentText());
    user.disabled = fDisable->isChecked();
    user.addOn = ToStd(fPLimit->text());
    user.withdraw = ToStd(fCLimit->text());
    return user;
}

// Sends the edited user's fields as a PutUsers request; exchange::Post gets the failure text and
// is asked to show the reply.
void fMUsers::PostUser() {
    ServerRequest request("PutUsers");
    for (const auto& [name, value] : users::PostFields(EditedUser())) request.Add(name, value);
    exchange::Post(this, request, "Information Not Updated!", exchange::ShowReply::Yes);
}
