/*
 * Device master window: a list of devices from the server beside a code and name form, driven by a
 * MasterEditor. The window supplies the steps the editor calls: clearing the form, filling it from
 * a listed row, building a new or renamed row, posting and closing. Only the code and name can be
 * edited and sent. The IMEI, SIM and MAC fields are shown read-only from the listed row.
 */
#include "fMDevices.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "CommandLabel.h"
#include "Exchange.h"
#include "Forms.h"
#include "MasterEditor.h"
#include "QtText.h"
#include "Record.h"
#include "RowList.h"
#include "ServerRequest.h"
#include "SetupRecords.h"
#include "vbUDF.h"

namespace devices = setup::devices;
using vbUDF::Trim;

fMDevices::fMDevices(QWidget* parent)
    : ChildWindow(QStringLiteral("fMDevices"), QStringLiteral("System:Device Information"),
                  parent) {
    fCode = forms::TextBox(this, "fCode");
    fName = forms::TextBox(this, "fName");
    fIMEI = forms::TextBox(this, "fIMEI");
    fSIM = forms::TextBox(this, "fSIM");
    fMAC = forms::TextBox(this, "fMAC");
    // These identifiers are shown only; they are neither edited nor posted.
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

    // fCode is the key and fName the only editable field the editor manages.
    const auto parts = MasterEditor::Parts::For(fCode, {fName}, bSave, bClose, List1);
    MasterEditor::Steps steps;
    steps.clearFields = [this] {
        for (QLineEdit* box : {fName, fIMEI, fSIM, fMAC}) box->clear();
    };
    steps.fillFromRow = [this](const std::string& row) { FillFromRow(row); };
    // A new device has no identifiers yet; a renamed one keeps those listed.
    steps.buildRow = [this] { return devices::NewRow(ToStd(fCode->text()), ToStd(fName->text())); };
    steps.rebuildRow = [this](const std::string& listed) {
        return devices::RenamedRow(ToStd(fCode->text()), ToStd(fName->text()), listed);
    };
    steps.post = [this] { PostDevice(); };
    steps.closeWindow = [this] { CloseWindow(); };
    editor_ = new MasterEditor(this, parts, steps);
}

void fMDevices::FirstActivation() {
    // The form is blanked before the list is loaded again.
    ClearDevice();
    // Records are cut at the device record's length; with WhileFullRecord, a shorter rest at the
    // end of the reply becomes no row.
    exchange::LoadList(this, ServerRequest("ListDev"), *List1, devices::Record().Length(),
                       record::StopRule::WhileFullRecord,
                       [](std::string_view rec, RowList::Filler& filler) {
                           filler.Add(devices::RowFromRecord(rec));
                       });
}

bool fMDevices::Editing() const { return editor_->Editing(); }

void fMDevices::ClearDevice() { editor_->Blank(); }

void fMDevices::OpenDevice() { editor_->Open(); }

void fMDevices::FillFromRow(const std::string& row) {
    // The name is trimmed, while the identifiers keep their padding as it stands in the row.
    fName->setText(ToQ(devices::kRowName.Trimmed(row)));
    fIMEI->setText(ToQ(devices::kRowImei.Of(row)));
    fSIM->setText(ToQ(devices::kRowSim.Of(row)));
    fMAC->setText(ToQ(devices::kRowMac.Of(row)));
}

void fMDevices::PostDevice() {
    ServerRequest request("PutDev");
    // Code and name are trimmed before sending; the identifiers are not part of the request.
    request.Add("Code", Trim(ToStd(fCode->text())));
    request.Add("Name", Trim(ToStd(fName->text())));
    exchange::Post(this, request, "Information Not Updated!");
}
