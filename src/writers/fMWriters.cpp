/*
 * Maintains writers. The list shows every writer from ListWritersV4. A row click, or Enter on a
 * four-digit code, loads a writer into the editor. Save posts the boxes with PutWritersV2 and
 * reloads the list. MasterEditor holds the blank and editing states and clears the boxes through
 * ResetFields. Enter, Save and Close are connected here instead. Close closes the window only when
 * no writer is being edited; otherwise it cancels by reloading.
 */
#include "fMWriters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>

#include "CommandLabel.h"
#include "Exchange.h"
#include "Forms.h"
#include "MasterEditor.h"
#include "Messages.h"
#include "QtText.h"
#include "Record.h"
#include "RowList.h"
#include "ServerRequest.h"
#include "WritersRecords.h"
#include "vbUDF.h"

namespace writer = writers::writer;
using vbUDF::Trim;

namespace {

// Parses the typed amount and posts it in the format NumberText writes, trimmed, rather than as
// typed.
std::string PostedAmount(const QLineEdit* box) {
    return Trim(vbUDF::NumberText(vbUDF::ParseAmount(ToStd(box->text()))));
}

}  // namespace

fMWriters::fMWriters(QWidget* parent)
    : ChildWindow(QStringLiteral("fMWriters"), QStringLiteral("Manager:Writers"), parent) {
    fCode = forms::TextBox(this, "fCode");
    fName = forms::TextBox(this, "fName");
    fPassword = forms::TextBox(this, "fPassword");
    fPassword->setEchoMode(QLineEdit::Password);
    fRate = forms::TextBox(this, "fRate");
    fRate->setText(QStringLiteral("88.88"));
    fType = forms::ComboBox(this, "fType", false);
    fType->addItems({QStringLiteral("Gross"), QStringLiteral("Net")});
    fBalance = forms::TextBox(this, "fBalance");
    // The balance is only shown: SaveWriter never posts it.
    fBalance->setReadOnly(true);
    fBalance->setEnabled(false);
    fPLimit = forms::TextBox(this, "fPLimit");
    fCLimit = forms::TextBox(this, "fCLimit");
    for (QLineEdit* amount : {fRate, fBalance, fPLimit, fCLimit})
        amount->setAlignment(Qt::AlignRight);
    fDisable = forms::CheckBox(this, "fDisable");
    fTopUp = forms::CheckBox(this, "fTopUp");
    fTopUp->setText(QStringLiteral("Topup Allowed"));
    List1 = forms::List(this, "List1", 12);
    bSave = forms::Command(this, "bSave", QStringLiteral("Save"));
    bClose = forms::Command(this, "bClose", QStringLiteral("Close"));

    auto* layout = new QGridLayout(this);
    forms::AddRow(layout, 0, QStringLiteral("Code:"), fCode);
    forms::AddRow(layout, 1, QStringLiteral("Name:"), fName);
    forms::AddRow(layout, 2, QStringLiteral("Password:"), fPassword);
    forms::AddRow(layout, 3, QStringLiteral("Rate:"), {fRate, fType});
    forms::AddRow(layout, 4, QStringLiteral("Balance:"), fBalance);
    forms::AddRow(layout, 5, QStringLiteral("Spin %:"), fPLimit);
    forms::AddRow(layout, 6, QStringLiteral("Reserved:"), fCLimit);
    forms::AddRow(layout, 7, QStringLiteral("Disable:"), {fDisable, fTopUp});
    // The list is one character wider than a writer row.
    forms::AddCommandsAndList(layout, 8, 3, {bSave, bClose}, List1,
                              static_cast<int>(writer::kRowLength) + 1);
    forms::FixSize(this);

    auto parts = MasterEditor::Parts::For(
        fCode, {fName, fPassword, fDisable, fRate, fType, fPLimit, fCLimit, fTopUp}, bSave, bClose,
        nullptr);
    // The editor's code width of 4 matches the four digits OpenWriter requires before opening.
    parts.codeWidth = 4;
    // The editor keeps the two states; Enter, Save and Close/Cancel work differently here
    // (digits only, post then reload, Cancel reloads), so those are this window's own.
    parts.wireEvents = false;
    MasterEditor::Steps steps;
    // The code box is not cleared here, only the boxes that describe a writer.
    steps.clearFields = [this] { ResetFields(); };
    editor_ = new MasterEditor(this, parts, steps);
    connect(fCode, &QLineEdit::returnPressed, this, &fMWriters::OpenWriter);
    connect(bSave, &CommandLabel::Click, this, &fMWriters::SaveWriter);
    connect(bClose, &CommandLabel::Click, this, &fMWriters::CloseClicked);
    connect(List1, &RowList::Click, this, &fMWriters::RowClicked);
}

void fMWriters::FirstActivation() { LoadWriters(); }

void fMWriters::ResetFields() {
    for (QLineEdit* box : {fName, fPassword, fRate, fBalance, fPLimit, fCLimit}) box->clear();
    fDisable->setChecked(false);
    fTopUp->setChecked(false);
    fType->setCurrentIndex(0);
}

void fMWriters::LoadWriters() {
    // The editor is blanked before the request, so even a failed fetch leaves no writer open. The
    // old rows are replaced only on an acknowledged reply.
    editor_->Blank();
    const std::optional<std::string> reply = exchange::Send(this, ServerRequest("ListWritersV4"));
    if (!reply) return;
    if (!record::IsAck(*reply)) {
        Messages::Warning(this, *reply);
        return;
    }
    List1->Clear();
    RowList::Filler filler(*List1);
    // The reply is walked in record-length pieces while a full record remains. Each row shows the
    // formatted writer and keeps the raw record as row data for RowClicked.
    record::WalkRecords(
        record::ReplyData(*reply), writer::Record().Length(), record::StopRule::WhileFullRecord,
        [&](std::string_view one) { filler.Add(writer::Row(one), std::string(one)); });
}

void fMWriters::OpenWriter() {
    // Non-digits are stripped and written back to the box: "12a34" becomes "1234" and opens. "123"
    // stays in the box but opens nothing.
    const std::string digits = vbUDF::DigitsOnly(ToStd(fCode->text()));
    fCode->setText(ToQ(digits));
    if (Trim(digits).size() != 4) return;
    editor_->Open();
}

void fMWriters::RowClicked(int index) {
    // Clicks outside the list's rows are ignored.
    if (index < 0 || index >= List1->ListCount()) return;
    const std::string* kept = List1->RowData<std::string>(index);
    // When a row has no kept record, an empty view is passed and the fields come from the shown
    // text alone.
    const writer::Fields fields = writer::FromRow(
        List1->ListView(index), kept ? std::string_view(*kept) : std::string_view());
    fCode->setText(ToQ(fields.code));
    fName->setText(ToQ(fields.name));
    fPassword->setText(ToQ(fields.password));
    // When the row does not say whether the writer is disabled, the check box keeps its current
    // state.
    if (fields.disabled) fDisable->setChecked(*fields.disabled);
    fRate->setText(ToQ(fields.rate));
    fType->setCurrentText(ToQ(fields.type));
    fBalance->setText(ToQ(fields.balance));
    fPLimit->setText(ToQ(fields.spin));
    fCLimit->setText(ToQ(fields.reserved));
    fTopUp->setChecked(fields.topUp);
    // The code passes the same four-digit check as typing it, then the editor switches to editing.
    OpenWriter();
}

void fMWriters::SaveWriter() {
    // Empty limits are written into the boxes as 0.00 before posting, so the server always gets a
    // number.
    if (Trim(ToStd(fPLimit->text())).empty()) fPLimit->setText(QStringLiteral("0.00"));
    if (Trim(ToStd(fCLimit->text())).empty()) fCLimit->setText(QStringLiteral("0.00"));
    ServerRequest request("PutWritersV2");
    request.Add("Code", Trim(ToStd(fCode->text())));
    request.Add("Name", Trim(ToStd(fName->text())));
    request.Add("UserPassWord", vbUDF::ToUpper(Trim(ToStd(fPassword->text()))));
    request.Add("Disable", fDisable->isChecked() ? "1" : "0");
    request.Add("Rate", PostedAmount(fRate));
    // Gross is sent as 0 and any other type as 1.
    request.Add("Type", fType->currentText().startsWith(QLatin1Char('G')) ? "0" : "1");
    request.Add("PLimit", PostedAmount(fPLimit));
    request.Add("CLimit", PostedAmount(fCLimit));
    request.Add("TopUp", vbUDF::FlagText(fTopUp->isChecked()));
    if (exchange::Post(this, request, "Information Not Updated!", exchange::ShowReply::Yes)) {
        // Reloading on success blanks the editor and shows the saved writer. After a refusal the
        // boxes stay as typed.
        LoadWriters();
    }
}

void fMWriters::CloseClicked() {
    // Outside editing, Close closes the window. While editing, it acts as Cancel: the reload drops
    // the changes and blanks the editor.
    if (!editor_->Editing()) {
        CloseWindow();
    } else {
        LoadWriters();
    }
}
