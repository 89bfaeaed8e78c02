/*
 * History window filled only from outside. Fill puts the given caption on lCode, cuts the reply
 * data into history records of the record's length, lists one formatted row for each, and keeps a
 * copy of that data for export. The list's context-menu export writes those kept records as CSV
 * through ExportCsv, and the Print command sends the listed rows to PrintReport.
 */
#include "fAccountHistory.h"

#include <QFont>
#include <QLabel>
#include <QVBoxLayout>

#include "AccountsRecords.h"
#include "CommandLabel.h"
#include "Fonts.h"
#include "Forms.h"
#include "ListExport.h"
#include "PrintJob.h"
#include "QtText.h"
#include "Record.h"
#include "RowList.h"

namespace history = accounts::history;

fAccountHistory::fAccountHistory(QWidget* parent)
    : ChildWindow(QStringLiteral("fAccountHistory"), QStringLiteral("Manager:Accounts:History"),
                  parent) {
    lCode = new QLabel(this);
    lCode->setObjectName(QStringLiteral("lCode"));
    QFont captionFont = fonts::FieldFont(20.25);
    captionFont.setBold(true);
    lCode->setFont(captionFont);
    List1 = forms::List(this, "List1", 12);
    bPrint = forms::Command(this, "bPrint", QStringLiteral("Print"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lCode);
    layout->addWidget(forms::Commands(this, {bPrint}));
    // Wide enough for 84 characters of the list's font.
    List1->setMinimumWidth(forms::ListWidthFor(List1, 84));
    List1->setMinimumHeight(400);
    layout->addWidget(List1, 1);

    connect(bPrint, &CommandLabel::Click, this, &fAccountHistory::PrintHistory);
    listExport::AddMenuCommand(List1, this, ToStd(windowTitle()),
                               [this](const QString& path) { return ExportCsv(path); });
}

void fAccountHistory::Fill(const std::string& codeAndName, std::string_view replyData) {
    lCode->setText(ToQ(codeAndName));
    // Clearing first means a second Fill replaces the rows rather than appending to them.
    List1->Clear();
    RowList::Filler rows(*List1);
    record::WalkRecords(replyData, history::Record().Length(), record::StopRule::WhileAnyLeft,
                        [&](std::string_view one) { rows.Add(history::Row(one)); });
    // The data is copied, because replyData is only a view; it is kept with the record length so
    // the export can map list row i back to record i.
    kept_.Keep(std::string(replyData), history::Record().Length());
}

bool fAccountHistory::ExportCsv(const QString& path) {
    // Fits compares the kept records with the list's model; on a mismatch no file is written.
    if (!kept_.Fits(List1->Model())) {
        listExport::SayNothingToExport(this);
        return false;
    }
    return listExport::WriteCsv(
        this, path, history::Record(), List1->Model(),
        [this](std::size_t row) { return kept_.RecordOfRow(row); }, listExport::Reading::AnyThread);
}

void fAccountHistory::PrintHistory() {
    // An empty list prints nothing.
    if (List1->ListCount() == 0) return;
    const RowList* list = List1;
    PrintReport(
        this, ToStd(windowTitle()), static_cast<std::size_t>(list->ListCount()),
        [list](std::size_t i) { return list->List(static_cast<int>(i)); },
        PageHeader::FixedTitle(history::kPrintTitle), 12, 50);
}
