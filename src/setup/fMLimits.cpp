/*
 * Lists and edits the betting limits of the game type chosen in fType; every change of type asks
 * the server for that type's limits and refills List1. Save and Delete send the key fields built
 * from the writer, house and number combos and the type letter, and keep List1 in step by
 * replacing or removing the row whose leading key characters match. Clicking a row copies its
 * writer, house, number and amount back into the inputs. FirstActivation lists the first type
 * before filling the house and writer combos, and stops as soon as a request gets no reply.
 */
#include "fMLimits.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <optional>
#include <utility>

#include "CommandLabel.h"
#include "Exchange.h"
#include "Forms.h"
#include "Lookups.h"
#include "Messages.h"
#include "QtText.h"
#include "Record.h"
#include "RowList.h"
#include "ServerRequest.h"
#include "SetupRecords.h"

namespace limits = setup::limits;
using vbUDF::Money;
using vbUDF::PadRight;
using vbUDF::ParseAmount;
using vbUDF::Trim;

namespace {

// The combo's current text, which for an editable combo is whatever was typed.
std::string Text(const QComboBox* combo) { return ToStd(combo->currentText()); }

// An editable combo whose text is the first item whose leading code matches, if any.
void ShowEntryFor(QComboBox* combo, const std::string& code) {
    for (int i = 0; i < combo->count(); ++i) {
        // An item matches only when its first eight characters equal the whole code, so a code of
        // another length never selects anything.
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

    // TypeLetter takes the first character of the chosen text, e.g. "2 Ball" gives "2" and
    // "Borlette" gives "B".
    fType->addItems({QStringLiteral("2 Ball"), QStringLiteral("3 Ball"), QStringLiteral("4 Ball"),
                     QStringLiteral("Borlette"), QStringLiteral("Marriage")});
    // Entries starting with "*" are kept as typed by RowClicked rather than matched to a lookup
    // item.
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
    // Any index change relists, whether made by the user or the program, except the one ClearLimit
    // blocks.
    connect(fType, &QComboBox::currentIndexChanged, this, [this] { ShowLimits(); });
    connect(bSave, &CommandLabel::Click, this, &fMLimits::SaveClicked);
    connect(bDelete, &CommandLabel::Click, this, &fMLimits::DeleteClicked);
    connect(bClose, &CommandLabel::Click, this, &fMLimits::CloseWindow);
    connect(List1, &RowList::Click, this, &fMLimits::RowClicked);
}

void fMLimits::FirstActivation() {
    // No lookups are asked for when the first listing got no reply.
    if (!ClearLimit()) return;
    // Only whole records become items here.
    const LookupFill houses{"ListHouses", lookup::ComboForm::HouseCodeFirst,
                            record::StopRule::WhileFullRecord, false};
    const LookupFill writers{"ListWriters", lookup::ComboForm::WriterWideGap,
                             record::StopRule::WhileFullRecord, false};
    // Houses are filled before writers; a request without a reply ends the loop, leaving the later
    // combo unfilled.
    for (const auto& [combo, fill] : {std::pair{fHouse, houses}, std::pair{fWriter, writers}}) {
        const std::optional<std::string> reply = exchange::Send(this, ServerRequest(fill.action));
        if (!reply) return;
        FillLookupFromReply(combo, fill, *reply);
    }
}

std::string fMLimits::TypeLetter() const { return ToStd(fType->currentText()).substr(0, 1); }

// Only the number and amount are cleared; the writer and house stay as they were.
bool fMLimits::ClearLimit() {
    fNumber->setEditText(QString());
    fAmount->clear();
    // Choosing the first game type lists its limits, even when it was already chosen; the
    // listing is asked for here, once, so that a window closed meanwhile is known.
    if (fType->currentIndex() != 0) {
        // Without the blocker the change would also list through the connected slot, whose result
        // is dropped.
        const QSignalBlocker once(fType);
        fType->setCurrentIndex(0);
    }
    return ShowLimits();
}

// Not LoadList: the caller needs to tell a failed listing from a window closed meanwhile.
bool fMLimits::ShowLimits() {
    ServerRequest request("ListLimits");
    const std::string type = TypeLetter();
    request.Add("Type", type);
    const std::optional<std::string> reply = exchange::Send(this, request);
    if (!reply) return false;
    // A reply that is not an acknowledgement leaves List1 as it was and still returns true, as the
    // window is still open.
    if (!record::IsAck(*reply)) return true;
    List1->Clear();
    RowList::Filler filler(*List1);
    // Rows are built with the type letter, and only whole records of the limits record length are
    // listed.
    record::WalkRecords(
        record::ReplyData(*reply), limits::Record().Length(), record::StopRule::WhileFullRecord,
        [&](std::string_view rec) { filler.Add(limits::RowFromRecord(type, rec)); });
    return true;
}

std::string fMLimits::EnteredRow() const {
    return limits::Row(TypeLetter(), Text(fWriter), Text(fHouse), Text(fNumber),
                       ParseAmount(ToStd(fAmount->text())));
}

form::Fields fMLimits::KeyFields() const {
    return limits::KeyFields(Text(fWriter), Text(fHouse), TypeLetter(), Text(fNumber));
}

// Only the first kKeyLength characters of each row and of key are compared, so key may be a whole
// row; the first match is returned, or -1 when none matches.
int fMLimits::FindKey(const std::string& key) const {
    for (int i = 0; i < List1->ListCount(); ++i) {
        if (List1->ListView(i).substr(0, limits::kKeyLength) ==
            std::string_view(key).substr(0, limits::kKeyLength))
            return i;
    }
    return -1;
}

void fMLimits::SaveClicked() {
    // Save is ignored when the writer or house is blank or the number is shorter than two
    // characters after trimming.
    if (Trim(Text(fWriter)).empty() || Trim(Text(fHouse)).empty() || Trim(Text(fNumber)).size() < 2)
        return;
    // A negative amount empties the box before the row and the posted amount are built from it.
    if (ParseAmount(ToStd(fAmount->text())) < Money()) fAmount->clear();
    const std::string row = EnteredRow();
    const int listed = FindKey(row);
    // Replacing the row with the same key keeps one row per key; the list is updated before the
    // post is sent.
    if (listed >= 0) List1->RemoveItem(listed);
    List1->AddItem(row);
    PostLimit();
}

bool fMLimits::PostLimit() {
    ServerRequest request("PutLimits");
    for (const auto& [name, value] : KeyFields()) request.Add(name, value);
    // The amount is sent in the form limits::PostedAmount gives the parsed box text.
    request.Add("Amount", limits::PostedAmount(ParseAmount(ToStd(fAmount->text()))));
    return exchange::Post(this, request, "Information Not Updated!");
}

void fMLimits::DeleteClicked() {
    if (!Messages::AskYesNo(this, "Delete Limit?")) return;
    DeleteLimit();
}

void fMLimits::DeleteLimit() {
    // The key comes from the inputs, not the selected row, and the listed row is removed only
    // after the server accepts the delete.
    const std::string key = EnteredRow().substr(0, limits::kKeyLength);
    ServerRequest request("DeleteLimits");
    for (const auto& [name, value] : KeyFields()) request.Add(name, value);
    if (!exchange::Post(this, request, "Information Not Updated!")) return;
    const int listed = FindKey(key);
    if (listed >= 0) List1->RemoveItem(listed);
}

void fMLimits::RowClicked(int row) {
    // Row numbers outside the list are ignored.
    if (row < 0 || row >= List1->ListCount()) return;
    const std::string text = List1->List(row);
    const std::string writer(limits::kRowWriter.Of(text));
    const std::string house(limits::kRowHouse.Of(text));
    fWriter->setEditText(ToQ(writer));
    fHouse->setEditText(ToQ(house));
    fNumber->setEditText(ToQ(limits::kRowNumber.Trimmed(text)));
    fAmount->setText(ToQ(limits::kRowAmount.Trimmed(text)));
    // Codes starting with "*" stay as typed text; any other code selects its lookup item when one
    // matches, so the combo shows the full entry.
    if (writer.substr(0, 1) != "*") ShowEntryFor(fWriter, writer);
    if (house.substr(0, 1) != "*") ShowEntryFor(fHouse, house);
}

// Leaving the amount for another control of the window shows it as the whole amount that will
// be saved. The status window or a question box taking over is no leaving: the box keeps what
// was typed, so a second Save posts it again unchanged.
bool fMLimits::eventFilter(QObject* watched, QEvent* event) {
    if (watched == fAmount && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus lost to another window or to a popup is not counted as leaving; any other reason
        // rewrites the box with limits::ShownAmount of its text.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            fAmount->setText(ToQ(limits::ShownAmount(ToStd(fAmount->text()))));
        }
    }
    return ChildWindow::eventFilter(watched, event);
}
