#include "fMWriters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>

#include "CommandLabel.h"
#include "Forms.h"
#include "MasterEditor.h"
#include "Messages.h"
#include "QtText.h"
#include "Record.h"
#include "RowList.h"
#include "ServerRequest.h"
#include "vbUDF.h"

using record::Mid;
using record::MidTrim;
using vbUDF::Trim;

namespace {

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
    forms::AddCommandsAndList(layout, 8, 3, {bSave, bClose}, List1,
                              static_cast<int>(kRowLength) + 1);
    forms::FixSize(this);

    auto parts = MasterEditor::Parts::For(
        fCode, {fName, fPassword, fDisable, fRate, fType, fPLimit, fCLimit, fTopUp}, bSave, bClose, nullptr);
    parts.codeWidth = 4;
    // The editor keeps the two states; Enter, Save and Close/Cancel work differently here
    // (digits only, post then reload, Cancel reloads), so those are this window's own.
    parts.wireEvents = false;
    MasterEditor::Steps steps;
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

std::string fMWriters::RowFromRecord(std::string_view record) {
    std::string row;
    row.reserve(kRowLength);
    row += Mid(record, 1, 4);
    row += ' ';
    row += Mid(record, 5, 40);
    row += " ****";
    row += Mid(record, 49, 1);
    row += Mid(record, 50, 5);
    row += Mid(record, 55, 1) == "0" ? "Gross" : "Net  ";
    row += Mid(record, 56, 31);
    return row;
}

std::vector<std::string> fMWriters::RecordsOf(std::string_view replyData) {
    std::vector<std::string> records;
    record::WalkRecords(replyData, kRecordLength, record::StopRule::WhileFullRecord,
                        [&](std::string_view one) { records.emplace_back(one); });
    return records;
}

void fMWriters::LoadWriters() {
    editor_->Blank();
    QPointer<fMWriters> alive(this);
    const std::string reply = Send(ServerRequest("ListWritersV4"));
    if (!alive) return;
    if (!record::IsAck(reply)) {
        Messages::Warning(this, reply);
        return;
    }
    records_ = RecordsOf(record::ReplyData(reply));
    List1->Clear();
    RowList::Filler filler(*List1);
    for (const std::string& one : records_) filler.Add(RowFromRecord(one));
}

void fMWriters::OpenWriter() {
    const std::string digits = vbUDF::DigitsOnly(ToStd(fCode->text()));
    fCode->setText(ToQ(digits));
    if (Trim(digits).size() != 4) return;
    editor_->Open();
}

void fMWriters::RowClicked(int index) {
    if (index < 0 || index >= List1->ListCount()) return;
    const std::string row = List1->List(index);
    const std::string kept =
        static_cast<std::size_t>(index) < records_.size() ? records_[index] : std::string();
    fCode->setText(ToQ(Mid(row, 1, 4)));
    fName->setText(ToQ(MidTrim(row, 6, 40)));
    fPassword->setText(ToQ(Mid(kept, 45, 4)));
    const std::string_view disabled = Mid(row, 51, 1);
    if (disabled == "1") fDisable->setChecked(true);
    if (disabled == "0") fDisable->setChecked(false);
    fRate->setText(ToQ(MidTrim(row, 52, 5)));
    fType->setCurrentText(ToQ(MidTrim(row, 57, 5)));
    fBalance->setText(ToQ(MidTrim(row, 62, 10)));
    fPLimit->setText(ToQ(MidTrim(row, 72, 10)));
    fCLimit->setText(ToQ(MidTrim(row, 82, 10)));
    fTopUp->setChecked(vbUDF::IsFlagSet(Mid(row, 92, 1)));
    OpenWriter();
}

void fMWriters::SaveWriter() {
    if (Trim(ToStd(fPLimit->text())).empty()) fPLimit->setText(QStringLiteral("0.00"));
    if (Trim(ToStd(fCLimit->text())).empty()) fCLimit->setText(QStringLiteral("0.00"));
    ServerRequest request("PutWritersV2");
    request.Add("Code", Trim(ToStd(fCode->text())));
    request.Add("Name", Trim(ToStd(fName->text())));
    request.Add("UserPassWord", vbUDF::ToUpper(Trim(ToStd(fPassword->text()))));
    request.Add("Disable", fDisable->isChecked() ? "1" : "0");
    request.Add("Rate", PostedAmount(fRate));
    request.Add("Type", fType->currentText().startsWith(QLatin1Char('G')) ? "0" : "1");
    request.Add("PLimit", PostedAmount(fPLimit));
    request.Add("CLimit", PostedAmount(fCLimit));
    request.Add("TopUp", vbUDF::FlagText(fTopUp->isChecked()));
    QPointer<fMWriters> alive(this);
    const std::string reply = Send(request);
    if (!alive) return;
    if (record::IsAck(reply)) {
        LoadWriters();
    } else {
        Messages::Warning(this, "Information Not Updated!\n" + reply);
    }
}

void fMWriters::CloseClicked() {
    if (bClose->text() == QStringLiteral("Close")) {
        CloseWindow();
    } else {
        LoadWriters();
    }
}
