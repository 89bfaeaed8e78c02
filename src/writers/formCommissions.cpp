/*
 * Settles writer commissions for a picked date. LoadForwardBalances fills fCode with one item per
 * writer. Choosing a writer fills List1 with the balance forward on row 0 and the writer's figure
 * lines after it. Choosing a type adds a signed line, and clicking any line below the first
 * removes it. The new balance is the sum of the Money kept beside each row, not of the row text.
 * SaveCommission posts the lines and the balance, then drops that writer from the box. busy_ keeps
 * a load and a save from overlapping.
 */
#include "formCommissions.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScopedValueRollback>

#include "Clock.h"
#include "CommandLabel.h"
#include "Exchange.h"
#include "Forms.h"
#include "ListExport.h"
#include "Messages.h"
#include "QtText.h"
#include "Record.h"
#include "ReportWindow.h"
#include "RowList.h"
#include "SalesRecords.h"
#include "ServerRequest.h"

namespace forward = sales::forward;
using vbUDF::Money;
using vbUDF::Trim;

formCommissions::formCommissions(QWidget* parent)
    : ChildWindow(QStringLiteral("formCommissions"), QStringLiteral("Manager:Writer Commissions"),
                  parent) {
    fCode = forms::ComboBox(this, "fCode", false);
    // Each item is the whole writer text; the box shows its first 45 characters (code and
    // name), so the figures after the blanks stay out of sight even in the open list.
    fCode->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    fCode->setMinimumContentsLength(34);
    fBalanceForward = forms::TextBox(this, "fBalanceForward");
    fCellular = forms::TextBox(this, "fCellular");
    fAmount = forms::TextBox(this, "fAmount");
    fType = forms::ComboBox(this, "fType", false);
    for (const std::string& type : forward::LineTypes()) fType->addItem(ToQ(type));
    // No type is chosen at first, so the first pick of any type is an activation and adds a line.
    fType->setCurrentIndex(-1);
    fNewBalance = forms::TextBox(this, "fNewBalance");
    for (QLineEdit* box : {fBalanceForward, fCellular, fAmount, fNewBalance}) {
        box->setAlignment(Qt::AlignRight);
    }
    fDate = ReportDatePicker(this, "fDate");
    const vbUDF::CivilDate yesterday = Clock::Today().AddDays(-1);
    // The date is set before dateChanged is connected, so building the window does not load
    // anything; FirstActivation does the loading.
    fDate->setDate(QDate(yesterday.year, yesterday.month, yesterday.day));
    List1 = forms::List(this, "List1", 15.75);
    bSave = forms::Command(this, "bSave", QStringLiteral("Save"));

    auto* layout = new QGridLayout(this);
    forms::AddRow(layout, 0, QStringLiteral("Date:"), fDate);
    forms::AddRow(layout, 1, QStringLiteral("Code:"), fCode);
    forms::AddRow(layout, 2, QStringLiteral("Bal Forward:"), {fBalanceForward, fCellular});
    forms::AddRow(layout, 3, QStringLiteral("Amount:"), {fAmount, fType});
    forms::AddRow(layout, 4, QStringLiteral("New Balance:"), fNewBalance);
    forms::AddCommandsAndList(layout, 5, 3, {bSave}, List1, 32, 320);

    // The filter watches for focus leaving fBalanceForward; see eventFilter.
    fBalanceForward->installEventFilter(this);
    connect(fDate, &QDateEdit::dateChanged, this, [this] { LoadForwardBalances(); });
    connect(fCode, &QComboBox::activated, this, [this] { ShowWriterBalance(); });
    connect(fType, &QComboBox::activated, this, [this] { AddCommissionLine(); });
    connect(List1, &RowList::Click, this, &formCommissions::RemoveCommissionLine);
    connect(bSave, &CommandLabel::Click, this, &formCommissions::SaveCommission);
    listExport::AddMenuCommand(List1, this, ToStd(windowTitle()),
                               [this](const QString& path) { return ExportCsv(path); });
}

void formCommissions::FirstActivation() { LoadForwardBalances(); }

void formCommissions::LoadForwardBalances() {
    // busy_ is shared with SaveCommission, so a date change while either exchange runs is ignored
    // and the box keeps its old writers.
    if (busy_) return;
    const QScopedValueRollback<bool> busy(busy_, true);
    ServerRequest request("ForwardBalances2");
    request.Add("Date", PickerYmd(fDate));
    const std::optional<std::string> reply = exchange::Send(this, request);
    // With no reply, the box and the lines stay as they were. An unacknowledged reply keeps the
    // old writers but still clears the figures.
    if (!reply) return;
    if (record::IsAck(*reply)) {
        std::vector<std::string> items;
        record::WalkRecords(record::ReplyData(*reply), forward::Record().Length(),
                            record::StopRule::WhileAnyLeft,
                            [&](std::string_view one) { items.push_back(forward::Item(one)); });
        fCode->clear();
        for (const std::string& item : items) {
            // Each item's text is its first 45 characters with trailing blanks trimmed. The whole
            // item is kept as the data that ShowWriterBalance and SaveCommission read.
            fCode->addItem(ToQ(vbUDF::TrimRight(item.substr(0, 45))), ToQ(item));
        }
        fCode->setCurrentIndex(-1);
    }
    ClearCommission();
}

void formCommissions::ClearCommission() {
    for (QLineEdit* box : {fAmount, fCellular, fNewBalance, fBalanceForward}) box->clear();
    List1->Clear();
}

// Sums the Money kept beside each row; a row without one adds nothing. For example, lines of
// 100.00, -25.00 and 10.00 give 85.00.
Money formCommissions::RunningBalance() const {
    Money sum;
    for (int i = 0; i < List1->ListCount(); ++i) {
        if (const Money* amount = List1->RowData<Money>(i)) sum += *amount;
    }
    return sum;
}

void formCommissions::ShowBalance() {
    // The sum is fitted into ten characters.
    fNewBalance->setText(ToQ(vbUDF::FitMoney(RunningBalance(), 10)));
}

void formCommissions::AddLine(Money amount, std::string_view caption) {
    List1->AddItem(forward::Line(amount, caption), amount);
}

void formCommissions::ShowWriterBalance() {
    if (fCode->currentIndex() < 0) return;
    const forward::ItemFigures item = forward::FiguresOf(ToStd(fCode->currentData().toString()));
    fCellular->setText(ToQ(item.cellular));
    fBalanceForward->setText(ToQ(item.balanceForward));
    List1->Clear();
    // Row 0 always holds the balance forward. RemoveCommissionLine never removes it, and
    // ReplaceBalanceForward rewrites it.
    AddLine(vbUDF::ParseAmount(item.balanceForward), forward::kBalanceForwardCaption);
    for (const forward::Figure& figure : item.figures) AddLine(figure.amount, figure.caption);
    ShowBalance();
}

void formCommissions::AddCommissionLine() {
    // A line needs a chosen writer, an amount above zero and a type. A type starting with '-'
    // negates the amount, and the type's first character is dropped from the caption either way.
    // For example, a type "-X" with 25.00 typed adds -25.00 captioned "X".
    if (Trim(ToStd(fCode->currentText())).empty()) return;
    Money amount = vbUDF::ParseAmount(ToStd(fAmount->text()));
    if (amount <= Money()) return;
    const std::string type = ToStd(fType->currentText());
    if (type.empty()) return;
    if (type[0] == '-') amount = -amount;
    AddLine(amount, std::string_view(type).substr(1));
    ShowBalance();
    // Only the amount is cleared; the type stays chosen.
    fAmount->clear();
}

void formCommissions::RemoveCommissionLine(int row) {
    // Row 0, the balance forward, cannot be removed, and rows out of range are ignored.
    if (row <= 0 || row >= List1->ListCount()) return;
    List1->RemoveItem(row);
    ShowBalance();
}

void formCommissions::ReplaceBalanceForward() {
    // With no writer shown there is no top line, so the typed value stays only in the box.
    if (List1->ListCount() == 0) return;
    const Money balanceForward = vbUDF::ParseAmount(ToStd(fBalanceForward->text()));
    List1->RemoveItem(0);
    // The new top line carries the parsed amount as its data, so the balance follows the edited
    // value.
    List1->InsertItem(0, forward::Line(balanceForward, forward::kBalanceForwardCaption),
                      balanceForward);
    ShowBalance();
}

void formCommissions::SaveCommission() {
    const std::string item = ToStd(fCode->currentData().toString());
    // The writer is the first four characters of the chosen item. A blank or short code, or a save
    // or load already running, stops here before the question is asked.
    const std::string writer = Trim(record::Mid(item, 1, 4));
    if (writer.size() != 4 || busy_) return;
    if (!Messages::AskYesNo(this, "Process Commission?")) return;
    const QScopedValueRollback<bool> busy(busy_, true);

    std::vector<std::pair<Money, std::string>> lines;
    for (int i = 0; i < List1->ListCount(); ++i) {
        const Money* amount = List1->RowData<Money>(i);
        const std::string row = List1->List(i);
        // The caption is whatever follows the row's first ten characters; a row with no kept
        // amount counts as zero.
        lines.emplace_back(amount ? *amount : Money(), row.size() > 10 ? row.substr(10) : "");
    }
    const vbUDF::CivilDate day = PickerDate(fDate);
    const Money balance = RunningBalance();
    ServerRequest request("dCommissions");
    request.Add("Date", PickerYmd(fDate));
    request.Add("Data", forward::Summary(writer, day, lines, balance));
    request.Add("Writer", record::Mid(item, 1, 4));
    request.Add("NewBal", Trim(vbUDF::NumberText(balance)));
    request.Add("Cellular", Trim(ToStd(fCellular->text())));
    // The index is read before the exchange and checked against the count again before the item is
    // removed.
    const int index = fCode->currentIndex();
    // On failure the lines and the chosen writer stay, ready for another try.
    if (!exchange::Post(this, request, "Information Not Updated!", exchange::ShowReply::Yes)) {
        return;
    }
    ClearCommission();
    // Each writer is settled once per loading.
    if (index >= 0 && index < fCode->count()) fCode->removeItem(index);
    fCode->setCurrentIndex(-1);
}

// Each line is written from the amount kept beside it, not from its column, which may be too
// narrow for the whole amount.
bool formCommissions::ExportCsv(const QString& path) {
    const RowModel& rows = List1->Model();
    std::string record;
    return listExport::WriteCsv(
        this, path, forward::line::Record(), rows, [&rows, &record](std::size_t row) {
            const auto* amounts = rows.DataIfAny<Money>();
            const Money amount =
                amounts && row < amounts->items.size() ? amounts->items[row] : Money();
            const std::string_view text = rows.FullRow(row);
            record = forward::line::Of(amount, text.size() > 10 ? text.substr(10) : "");
            return std::string_view(record);
        });
}

// Leaving the balance forward for another control of the window replaces the top line. The
// status window or a question box taking over is no leaving.
bool formCommissions::eventFilter(QObject* watched, QEvent* event) {
    if (watched == fBalanceForward && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            ReplaceBalanceForward();
        }
    }
    // The event is never consumed here; it always goes on to the base filter.
    return ChildWindow::eventFilter(watched, event);
}
