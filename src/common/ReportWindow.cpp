#include "ReportWindow.h"

#include <QDate>
#include <QDateEdit>
#include <QGridLayout>

#include "BusyWhile.h"
#include "Clock.h"
#include "CommandLabel.h"
#include "Exchange.h"
#include "Fonts.h"
#include "Forms.h"
#include "Messages.h"
#include "QtText.h"
#include "ServerRequest.h"
#include "vbUDF.h"

ReportWindow::ReportWindow(ReportSetup setup, QWidget* parent)
    : ChildWindow(setup.objectName, setup.caption, parent), setup_(std::move(setup)) {
    List1 = forms::List(this, "List1", setup_.listFontSize);
    bDisplay = forms::Command(this, "bDisplay", QStringLiteral("Display"));
    if (setup_.print) bPrint = forms::Command(this, "bPrint", QStringLiteral("Print"));
    if (setup_.close) bClose = forms::Command(this, "bClose", QStringLiteral("Close"));
    grid_ = new QGridLayout(this);

    connect(bDisplay, &CommandLabel::Click, this, [this] { Display(); });
    if (bPrint) connect(bPrint, &CommandLabel::Click, this, &ReportWindow::Print);
    if (bClose) connect(bClose, &CommandLabel::Click, this, &ReportWindow::CloseWindow);
}

void ReportWindow::AddCriterion(const QString& caption, QWidget* control) {
    forms::AddRow(grid_, nextRow_++, caption, control);
}

void ReportWindow::FinishLayout() {
    std::vector<CommandLabel*> commands = {bDisplay};
    for (CommandLabel* command : {bPrint, bClose}) {
        if (command) commands.push_back(command);
    }
    forms::AddCommandsAndList(grid_, nextRow_, 2, commands, List1, setup_.listCharacters,
                              setup_.listHeight);
    // A report may be enlarged to see more rows: the list takes the room.
    grid_->setRowStretch(nextRow_ + 1, 1);
    grid_->setColumnStretch(1, 1);
}

void ReportWindow::AddCriteria(ServerRequest&) {}
void ReportWindow::BeginRows(RowList::Filler&) {}
void ReportWindow::EndRows(RowList::Filler&) {}
void ReportWindow::RowsShown() {}

bool ReportWindow::Display() {
    // Events run during a long walk: a second Display meanwhile would clear the rows being
    // written.
    if (displaying_) return false;
    const BusyWhile busy(this, displaying_);
    ServerRequest request(setup_.action);
    AddCriteria(request);
    const std::optional<std::string> reply = exchange::Send(this, request);
    if (!reply) return false;
    if (!record::IsAck(*reply)) {
        if (setup_.failure == ReportSetup::Failure::ErrorMessage) {
            Messages::Information(this, "Error:\n" + *reply);
        }
        return false;
    }
    const std::string_view records = record::ReplyData(*reply);
    List1->Clear();
    {
        RowList::Filler rows(*List1);
        // One reservation for every row, so a million rows never regrow the buffer.
        if (setup_.recordLength > 0) {
            const std::size_t count = records.size() / setup_.recordLength + 1;
            const std::size_t rowLength = setup_.rowLength ? setup_.rowLength : setup_.recordLength;
            rows.Reserve(count, count * rowLength + 4096);
        }
        BeginRows(rows);
        record::WalkRecords(records, setup_.recordLength, setup_.stop,
                            [&](std::string_view one) { AddRecord(one, rows); });
        EndRows(rows);
    }
    RowsShown();
    return true;
}

void ReportWindow::Print() {
    if (!bPrint || List1->ListCount() == 0) return;
    const RowList* list = List1;
    PrintReport(
        this, ToStd(windowTitle()), static_cast<std::size_t>(list->ListCount()),
        [list](std::size_t i) { return list->List(static_cast<int>(i)); }, setup_.pageHeader,
        setup_.printFontSize, setup_.rowsPerPage);
}

QDateEdit* ReportDatePicker(QWidget* parent, const char* objectName) {
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(QString::fromLatin1(objectName));
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("dd-MMM-yyyy"));
    picker->setFont(fonts::FieldFont(forms::kFieldSize));
    const vbUDF::CivilDate today = Clock::Today();
    picker->setDate(QDate(today.year, today.month, today.day));
    return picker;
}

std::string PickerYmd(const QDateEdit* picker) {
    const QDate date = picker->date();
    return vbUDF::CivilDate{date.year(), date.month(), date.day()}.Ymd();
}
