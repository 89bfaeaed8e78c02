#include "fMLimits.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QPointer>

#include "CommandLabel.h"
#include "Forms.h"
#include "Lookups.h"
#include "Messages.h"
#include "QtText.h"
#include "Record.h"
#include "RowList.h"
#include "ServerRequest.h"

using record::Mid;
using record::MidTrim;
using vbUDF::Money;
using vbUDF::PadRight;
using vbUDF::ParseAmount;
using vbUDF::Trim;

namespace {

std::string Text(const QComboBox* combo) { return ToStd(combo->currentText()); }

// An editable combo whose text is the first item whose leading code matches, if any.
void ShowEntryFor(QComboBox* combo, const std::string& code) {
    for (int i = 0; i < combo->count(); ++i) {
        if (ToStd(combo->itemText(i)).substr(0, 8) == code) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

}  // namespace

fMLimits::fMLimits(QWidget* parent)
    : ChildWindow(QStringLiteral("fMLimits"), QStringLiteral("Manager:Limits"), parent) {
    fType = forms::ComboBox(this, "fType", false);
    fWriter = forms::ComboBox(this, "fWriter", true);
    fHouse = forms::ComboBox(this, "fHouse", true);
    fNumber = forms::ComboBox(this, "fNumber", true);
    fAmount = forms::TextBox(this, "fAmount");
    fAmount->setAlignment(Qt::AlignRight);
    List1 = forms::List(this, "List1", 12);
    bSave = forms::Command(this, "bSave", QStringLiteral("Save"));
    bDelete = forms::Command(this, "bDelete", QStringLiteral("Delete"));
    bClose = forms::Command(this, "bClose", QStringLiteral("Close"));

    fType->addItems({QStringLiteral("2 Ball"), QStringLiteral("3 Ball"), QStringLiteral("4 Ball"),
                     QStringLiteral("Borlette"), QStringLiteral("Marriage")});
    fWriter->addItems(
        {QStringLiteral("*SYSTEM*"), QStringLiteral("*WRITER*"), QStringLiteral("*OFFLINE")});
    fHouse->addItem(QStringLiteral("*ALL"));
    fNumber->addItem(QStringLiteral("*ALL"));
    // Typing combos start empty: nothing is chosen until the user chooses it.
    for (QComboBox* combo : {fWriter, fHouse, fNumber}) combo->setCurrentIndex(-1);

    auto* layout = new QGridLayout(this);
    layout->addWidget(fType, 0, 1);
    forms::AddRow(layout, 1, QStringLiteral("Writer:"), fWriter);
    forms::AddRow(layout, 2, QStringLiteral("House:"), fHouse);
    forms::AddRow(layout, 3, QStringLiteral("Number:"), fNumber);
    forms::AddRow(layout, 4, QStringLiteral("Amount:"), fAmount);
    forms::AddCommandsAndList(layout, 5, 2, {bSave, bDelete, bClose}, List1, 32);
    forms::FixSize(this);

    fAmount->installEventFilter(this);
    connect(fType, &QComboBox::currentIndexChanged, this, [this] { ShowLimits(); });
    connect(bSave, &CommandLabel::Click, this, &fMLimits::SaveClicked);
    connect(bDelete, &CommandLabel::Click, this, &fMLimits::DeleteClicked);
    connect(bClose, &CommandLabel::Click, this, &fMLimits::CloseWindow);
    connect(List1, &RowList::Click, this, &fMLimits::RowClicked);
}

std::string fMLimits::LimitRow(std::string_view type, std::string_view writer,
                               std::string_view house, std::string_view number, Money amount) {
    return std::string(type) + " " + PadRight(writer, 8) + " " + PadRight(house, 8) + " " +
           PadRight(number, 4) + " " + vbUDF::FormatCount(amount, 6);
}

std::string fMLimits::RowFromRecord(std::string_view type, std::string_view record) {
    return LimitRow(type, Mid(record, 1, 8), Mid(record, 9, 8), Mid(record, 17, 4),
                    ParseAmount(Mid(record, 21, 6)));
}

void fMLimits::FirstActivation() {
    QPointer<fMLimits> alive(this);
    ClearLimit();
    if (!alive) return;
    // Only whole records become items here.
    FillLookup(fHouse, LookupFill{"ListHouses", lookup::ComboForm::HouseCodeFirst,
                                  record::StopRule::WhileFullRecord, false});
    if (!alive) return;
    FillLookup(fWriter, LookupFill{"ListWriters", lookup::ComboForm::WriterWideGap,
                                   record::StopRule::WhileFullRecord, false});
}

std::string fMLimits::TypeLetter() const { return ToStd(fType->currentText()).substr(0, 1); }

void fMLimits::ClearLimit() {
    fNumber->setEditText(QString());
    fAmount->clear();
    // Choosing the first game type lists its limits, even when it was already chosen.
    if (fType->currentIndex() == 0) {
        ShowLimits();
    } else {
        fType->setCurrentIndex(0);
    }
}

void fMLimits::ShowLimits() {
    ServerRequest request("ListLimits");
    const std::string type = TypeLetter();
    request.Add("Type", type);
    QPointer<fMLimits> alive(this);
    const std::string reply = Send(request);
    if (!alive || !record::IsAck(reply)) return;
    List1->Clear();
    RowList::Filler filler(*List1);
    record::WalkRecords(record::ReplyData(reply), kRecordLength, record::StopRule::WhileFullRecord,
                        [&](std::string_view rec) { filler.Add(RowFromRecord(type, rec)); });
}

std::string fMLimits::EnteredRow() const {
    return LimitRow(TypeLetter(), Text(fWriter), Text(fHouse), Text(fNumber),
                    ParseAmount(ToStd(fAmount->text())));
}

int fMLimits::FindKey(const std::string& key) const {
    for (int i = 0; i < List1->ListCount(); ++i) {
        if (List1->List(i).substr(0, kKeyLength) == key.substr(0, kKeyLength)) return i;
    }
    return -1;
}

void fMLimits::SaveClicked() {
    if (Trim(Text(fWriter)).empty() || Trim(Text(fHouse)).empty() || Trim(Text(fNumber)).size() < 2)
        return;
    if (ParseAmount(ToStd(fAmount->text())) < Money()) fAmount->clear();
    const std::string row = EnteredRow();
    const int listed = FindKey(row);
    if (listed >= 0) List1->RemoveItem(listed);
    List1->AddItem(row);
    PostLimit();
}

void fMLimits::PostLimit() {
    ServerRequest request("PutLimits");
    request.Add("Code", PadRight(Text(fWriter), 8));
    request.Add("House", PadRight(Text(fHouse), 8));
    request.Add("Type", TypeLetter());
    request.Add("Number", PadRight(Text(fNumber), 4));
    request.Add("Amount", vbUDF::NumberText(ParseAmount(ToStd(fAmount->text()))));
    QPointer<fMLimits> alive(this);
    if (!record::IsAck(Send(request))) Messages::Warning(alive, "Information Not Updated!");
}

void fMLimits::DeleteClicked() {
    if (!Messages::AskYesNo(this, "Delete Limit?")) return;
    DeleteLimit();
}

void fMLimits::DeleteLimit() {
    const std::string key = EnteredRow().substr(0, kKeyLength);
    ServerRequest request("DeleteLimits");
    request.Add("Code", PadRight(Text(fWriter), 8));
    request.Add("House", PadRight(Text(fHouse), 8));
    request.Add("Type", TypeLetter());
    request.Add("Number", PadRight(Text(fNumber), 4));
    QPointer<fMLimits> alive(this);
    const std::string reply = Send(request);
    if (!alive) return;
    if (!record::IsAck(reply)) {
        Messages::Warning(this, "Information Not Updated!");
        return;
    }
    const int listed = FindKey(key);
    if (listed >= 0) List1->RemoveItem(listed);
}

void fMLimits::RowClicked(int row) {
    if (row < 0 || row >= List1->ListCount()) return;
    const std::string text = List1->List(row);
    const std::string writer(Mid(text, 3, 8));
    const std::string house(Mid(text, 12, 8));
    fWriter->setEditText(ToQ(writer));
    fHouse->setEditText(ToQ(house));
    fNumber->setEditText(ToQ(MidTrim(text, 21, 4)));
    fAmount->setText(ToQ(MidTrim(text, 26, 6)));
    if (writer.substr(0, 1) != "*") ShowEntryFor(fWriter, writer);
    if (house.substr(0, 1) != "*") ShowEntryFor(fHouse, house);
}

// Leaving the amount shows it as the whole amount that will be saved.
bool fMLimits::eventFilter(QObject* watched, QEvent* event) {
    if (watched == fAmount && event->type() == QEvent::FocusOut) {
        fAmount->setText(ToQ(Trim(vbUDF::FormatCount(ParseAmount(ToStd(fAmount->text())), 10))));
    }
    return ChildWindow::eventFilter(watched, event);
}
