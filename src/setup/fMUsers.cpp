#include "fMUsers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPointer>
#include <array>

#include "CommandLabel.h"
#include "Fonts.h"
#include "Forms.h"
#include "MasterEditor.h"
#include "Messages.h"
#include "QtText.h"
#include "Record.h"
#include "RowList.h"
#include "ServerRequest.h"
#include "vbUDF.h"

using record::Mid;
using vbUDF::FormatMoney;
using vbUDF::PadRight;
using vbUDF::ParseAmount;
using vbUDF::Trim;

namespace {

constexpr std::array<const char*, 3> kLevels = {"Admin", "Manager", "System"};
constexpr const char* kMaskedPassword = "********";

std::string LimitColumn(std::string_view text) { return FormatMoney(ParseAmount(text), 10); }

}  // namespace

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
    for (const char* level : kLevels) fLevel->addItem(QString::fromLatin1(level));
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
    steps.clearFields = [this] {
        for (QLineEdit* box : {fName, fPassword, fPLimit, fCLimit}) box->clear();
        fLevel->setCurrentIndex(0);
        fLevel->setEditText(fLevel->itemText(0));
        fDisable->setChecked(false);
    };
    steps.fillFromRow = [this](const std::string& row) { FillFromRow(row); };
    steps.buildRow = [this] { return BuildRow(); };
    steps.post = [this] { PostUser(); };
    steps.closeWindow = [this] { CloseWindow(); };
    editor_ = new MasterEditor(this, parts, steps);
}

std::string fMUsers::LevelName(std::string_view letter) {
    for (const char* level : kLevels) {
        if (!letter.empty() && level[0] == letter.front()) return level;
    }
    return {};
}

std::string fMUsers::RowFromRecord(std::string_view record) {
    return std::string(Mid(record, 1, 8)) + " " + PadRight(Mid(record, 9, 40), 40) + " " +
           kMaskedPassword + " " + PadRight(LevelName(Mid(record, 57, 1)), 8) + " " +
           std::string(Mid(record, 58, 1)) + std::string(Mid(record, 59, 10)) +
           std::string(Mid(record, 69, 10));
}

std::string fMUsers::RowFromFields(std::string_view code, std::string_view name,
                                   std::string_view level, bool disabled, std::string_view addOn,
                                   std::string_view withdraw) {
    return std::string(code) + " " + PadRight(name, 40) + " " + kMaskedPassword + " " +
           PadRight(level, 8) + " " + (disabled ? "1" : "0") + LimitColumn(addOn) +
           LimitColumn(withdraw);
}

std::string fMUsers::PostedLimit(std::string_view text) {
    return Trim(vbUDF::NumberText(ParseAmount(text)));
}

void fMUsers::FirstActivation() {
    ClearUser();
    QPointer<fMUsers> alive(this);
    const std::string reply = Send(ServerRequest("ListUsers2"));
    if (!alive || !record::IsAck(reply)) return;
    List1->Clear();
    passwords_.clear();
    RowList::Filler filler(*List1);
    // A last record cut short after the disabled flag still lists, with shortened limits.
    record::WalkRecords(record::ReplyData(reply), kRecordLength, record::StopRule::WhileAnyLeft,
                        [&](std::string_view rec) {
                            if (rec.size() < kShortestRecord) return;
                            filler.Add(RowFromRecord(rec));
                            passwords_[std::string(Mid(rec, 1, 8))] = std::string(Mid(rec, 49, 8));
                        });
}

void fMUsers::ClearUser() { editor_->Blank(); }

void fMUsers::OpenUser() { editor_->Open(); }

void fMUsers::FillFromRow(const std::string& row) {
    const auto kept = passwords_.find(std::string(Mid(row, 1, 8)));
    fPassword->setText(kept == passwords_.end() ? QString() : ToQ(kept->second));
    fName->setText(ToQ(record::MidTrim(row, 10, 40)));
    fLevel->setEditText(ToQ(Mid(row, 60, 8)));
    fDisable->setChecked(ParseAmount(Mid(row, 69, 1)) == vbUDF::Money::FromWhole(1));
    fPLimit->setText(ToQ(Trim(LimitColumn(Mid(row, 70, 10)))));
    fCLimit->setText(ToQ(Trim(LimitColumn(Mid(row, 80, 10)))));
}

std::string fMUsers::BuildRow() {
    const std::string code = ToStd(fCode->text());
    passwords_[PadRight(code, 8)] = PadRight(ToStd(fPassword->text()), 8);
    return RowFromFields(code, ToStd(fName->text()), ToStd(fLevel->currentText()),
                         fDisable->isChecked(), ToStd(fPLimit->text()), ToStd(fCLimit->text()));
}

void fMUsers::PostUser() {
    ServerRequest request("PutUsers");
    request.Add("Code", Trim(ToStd(fCode->text())));
    request.Add("Name", Trim(ToStd(fName->text())));
    request.Add("UserPassWord", vbUDF::ToUpper(Trim(ToStd(fPassword->text()))));
    request.Add("Level", Trim(ToStd(fLevel->currentText())));
    request.Add("Disable", fDisable->isChecked() ? "1" : "0");
    request.Add("PLimit", PostedLimit(ToStd(fPLimit->text())));
    request.Add("CLimit", PostedLimit(ToStd(fCLimit->text())));
    QPointer<fMUsers> alive(this);
    const std::string reply = Send(request);
    // The window may have been closed while the exchange ran.
    if (alive && !record::IsAck(reply)) {
        Messages::Warning(this, "Information Not Updated!\n" + reply);
    }
}
