#include "fMDevices.h"

#include <QGridLayout>
#include <QLabel>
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
using vbUDF::PadRight;
using vbUDF::Trim;

fMDevices::fMDevices(QWidget* parent)
    : ChildWindow(QStringLiteral("fMDevices"), QStringLiteral("System:Device Information"), parent) {
    fCode = forms::TextBox(this, "fCode");
    fName = forms::TextBox(this, "fName");
    fIMEI = forms::TextBox(this, "fIMEI");
    fSIM = forms::TextBox(this, "fSIM");
    fMAC = forms::TextBox(this, "fMAC");
    for (QLineEdit* shown : {fIMEI, fSIM, fMAC}) {
        shown->setReadOnly(true);
        shown->setEnabled(false);
    }
    List1 = forms::List(this, "List1", 12);
    bSave = forms::Command(this, "bSave", "Save");
    bClose = forms::Command(this, "bClose", "Close");

    auto* layout = new QGridLayout(this);
    forms::AddRow(layout, 0, QStringLiteral("Code:"), fCode);
    forms::AddRow(layout, 1, QStringLiteral("Name:"), fName);
    forms::AddRow(layout, 2, QStringLiteral("IMEI:"), fIMEI);
    forms::AddRow(layout, 3, QStringLiteral("SIM:"), fSIM);
    forms::AddRow(layout, 4, QStringLiteral("MAC:"), fMAC);
    forms::AddCommandsAndList(layout, 5, 2, {bSave, bClose}, List1, 109);
    forms::FixSize(this);

    const auto parts = MasterEditor::Parts::For(fCode, {fName}, bSave, bClose, List1);
    MasterEditor::Steps steps;
    steps.clearFields = [this] {
        for (QLineEdit* box : {fName, fIMEI, fSIM, fMAC}) box->clear();
    };
    steps.fillFromRow = [this](const std::string& row) { FillFromRow(row); };
    // A new device has no identifiers yet; a renamed one keeps those listed.
    steps.buildRow = [this] { return EditedStart() + std::string(60, ' '); };
    steps.rebuildRow = [this](const std::string& listed) {
        return EditedStart() + std::string(Mid(listed, 50, 60));
    };
    steps.post = [this] { PostDevice(); };
    steps.closeWindow = [this] { CloseWindow(); };
    editor_ = new MasterEditor(this, parts, steps);
}

std::string fMDevices::EditedStart() const {
    return ToStd(fCode->text()) + " " + PadRight(ToStd(fName->text()), 40);
}

std::string fMDevices::RowFromRecord(std::string_view record) {
    return std::string(Mid(record, 1, 8)) + " " + std::string(Mid(record, 9, 100));
}

void fMDevices::FirstActivation() {
    ClearDevice();
    QPointer<fMDevices> alive(this);
    const std::string reply = Send(ServerRequest("ListDev"));
    if (!alive || !record::IsAck(reply)) return;
    List1->Clear();
    RowList::Filler filler(*List1);
    record::WalkRecords(record::ReplyData(reply), kRecordLength, record::StopRule::WhileFullRecord,
                        [&](std::string_view rec) { filler.Add(RowFromRecord(rec)); });
}

void fMDevices::ClearDevice() { editor_->Blank(); }

void fMDevices::OpenDevice() { editor_->Open(); }

void fMDevices::FillFromRow(const std::string& row) {
    fName->setText(ToQ(record::MidTrim(row, 10, 40)));
    fIMEI->setText(ToQ(Mid(row, 50, 20)));
    fSIM->setText(ToQ(Mid(row, 70, 20)));
    fMAC->setText(ToQ(Mid(row, 90, 20)));
}

void fMDevices::PostDevice() {
    ServerRequest request("PutDev");
    request.Add("Code", Trim(ToStd(fCode->text())));
    request.Add("Name", Trim(ToStd(fName->text())));
    QPointer<fMDevices> alive(this);
    const std::string reply = Send(request);
    // The window may have been closed while the exchange ran.
    if (alive && !record::IsAck(reply)) Messages::Warning(this, "Information Not Updated!");
}
