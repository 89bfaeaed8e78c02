/*
 * For one picked date, fills three lists from three requests: each writer's sales in List1, the
 * day's total in List2, and the watch list in List3 using the typed per-game thresholds.
 * DisplaySales runs the three requests in that order. ShowWriterSales sets lastWriter_, which
 * ShowWatchList then passes to the watch rows. Each list's reply is kept whole in a KeptRecords
 * with a row-to-record map, and CSV export and the chart read those records rather than the row
 * text. WritersList, loaded on first activation, only supplies writer names for List1. displaying_
 * keeps a display and an export from overlapping.
 */
#include "fSalesActivityReport.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScopedValueRollback>

#include "BusyWhile.h"
#include "CommandLabel.h"
#include "EventPump.h"
#include "Exchange.h"
#include "Forms.h"
#include "Messages.h"
#include "QtText.h"
#include "Record.h"
#include "ReportWindow.h"
#include "RowList.h"
#include "SalesRecords.h"
#include "ServerRequest.h"
#include "SysValues.h"

namespace {

// Reports that fail show the reply in a plain box; false when there is nothing to show.
std::optional<std::string> Request(QWidget* window, const ServerRequest& request) {
    // When there is no reply, nothing is shown here; an unacknowledged reply is shown whole after
    // "Error:".
    std::optional<std::string> reply = exchange::Send(window, request);
    if (!reply) return std::nullopt;
    if (!record::IsAck(*reply)) {
        Messages::Information(window, "Error:\n" + *reply);
        return std::nullopt;
    }
    return reply;
}

// Clearing first makes each display replace the list instead of adding to it.
void Show(RowList* list, const std::vector<std::string>& rows) {
    list->Clear();
    list->AddItems(rows);
}

}  // namespace

fSalesActivityReport::fSalesActivityReport(QWidget* parent)
    : ChildWindow(QStringLiteral("fSalesActivityReport"), QStringLiteral("Admin:Sales Activity"),
                  parent) {
    fDate = ReportDatePicker(this, "fDate");
    f2 = forms::TextBox(this, "f2");
    f3 = forms::TextBox(this, "f3");
    f4 = forms::TextBox(this, "f4");
    fb = forms::TextBox(this, "fb");
    fm = forms::TextBox(this, "fm");
    // The five threshold boxes share a centred alignment and a width cap.
    for (QLineEdit* box : {f2, f3, f4, fb, fm}) {
        box->setAlignment(Qt::AlignCenter);
        box->setMaximumWidth(90);
    }
    List1 = forms::List(this, "List1", 12);
    List2 = forms::List(this, "List2", 12);
    List3 = forms::List(this, "List3", 12);
    bDisplay = forms::Command(this, "bDisplay", QStringLiteral("Display"));
    bChart = forms::Command(this, "bChart", QStringLiteral("Chart"));
    bExit = forms::Command(this, "bExit", QStringLiteral("Exit"));

    auto* layout = new QGridLayout(this);
    auto* criteria = new QGridLayout;
    forms::AddRow(criteria, 0, QStringLiteral("Date:"), fDate);
    const std::vector<std::pair<QString, QLineEdit*>> thresholds = {
        {QStringLiteral("2 Ball:"), f2},
        {QStringLiteral("3 Ball:"), f3},
        {QStringLiteral("4 Ball:"), f4},
        {QStringLiteral("Borlette:"), fb},
        {QStringLiteral("Marriage:"), fm}};
    int row = 1;
    for (const auto& [caption, box] : thresholds) forms::AddRow(criteria, row++, caption, box);
    criteria->setColumnStretch(2, 1);
    layout->addLayout(criteria, 0, 0, 1, 3);
    layout->addWidget(forms::Commands(this, {bDisplay, bChart, bExit}), 1, 0, 1, 3);
    // These are minimum widths in characters of the list font: 26 for each sales list and 33 for
    // the watch list.
    const std::vector<std::pair<RowList*, int>> lists = {{List1, 26}, {List2, 26}, {List3, 33}};
    int column = 0;
    for (const auto& [list, characters] : lists) {
        list->setMinimumWidth(forms::ListWidthFor(list, characters));
        list->setMinimumHeight(360);
        layout->addWidget(list, 2, column++);
    }
    layout->setRowStretch(2, 1);

    // A device of the head office watches every number closely.
    const bool watchAll = SysValues().SysDevice.rfind("SEKRE", 0) == 0;
    const std::vector<std::pair<QLineEdit*, const char*>> defaults = {
        {f2, "10"}, {f3, "5"}, {f4, "1"}, {fb, "10"}, {fm, "10"}};
    for (const auto& [box, value] : defaults) {
        // When watchAll is set, every threshold starts at the same value instead of its per-game
        // default. Either can be edited before Display.
        box->setText(watchAll ? QStringLiteral("66") : QString::fromLatin1(value));
    }

    // Each list gets an export command named after the window and the list's record layout. KeptOf
    // is called here only to learn that layout.
    for (RowList* list : {List1, List2, List3}) {
        const layout::Layout* record = nullptr;
        KeptOf(list, record);
        listExport::AddMenuCommand(
            list, this, ToStd(windowTitle()) + " " + std::string(record->Name()),
            [this, list](const QString& path) { return ExportCsv(list, path); });
    }

    connect(bDisplay, &CommandLabel::Click, this, &fSalesActivityReport::DisplaySales);
    connect(bChart, &CommandLabel::Click, this, &fSalesActivityReport::ChartSales);
    connect(bExit, &CommandLabel::Click, this, &ChildWindow::CloseWindow);
}

void fSalesActivityReport::ChartSales() {
    std::vector<std::string_view> records;
    const RowModel& rows = List2->Model();
    // Nothing is charted unless the kept totals still fit List2's rows. The rows are walked as
    // shown and mapped back through FullIndex, so a filtered list charts only its visible rows.
    // Rows with no record are skipped.
    if (keptTotal_.Fits(rows)) {
        for (std::size_t shown = 0; shown < rows.Count(); ++shown) {
            const std::string_view record = keptTotal_.RecordOfRow(rows.FullIndex(shown));
            if (!record.empty()) records.push_back(record);
        }
    }
    if (records.empty()) {
        Messages::Information(this, "There is nothing to chart: display the report first.");
        return;
    }
    ShowChart(Chart, this, QStringLiteral("Admin:Sales Activity Chart"),
              charts::SalesByGame(records, "Sales for " + vbUDF::FormatDayDate(PickerDate(fDate))));
}

void fSalesActivityReport::FirstActivation() {
    // The list is emptied first so that a failed request leaves no names from an earlier load.
    WritersList.clear();
    const std::optional<std::string> reply = exchange::Send(this, ServerRequest("ListWritersV2"));
    if (!reply || !record::IsAck(*reply)) return;
    const QPointer<fSalesActivityReport> self(this);
    std::vector<std::string> records;
    EventPump pump;
    // The reply is cut into records of the writer-list length while any data remains, and pending
    // events run between records.
    record::WalkRecords(record::ReplyData(*reply), sales::writerList::Record().Length(),
                        record::StopRule::WhileAnyLeft, [&](std::string_view one) {
                            pump.Pump();
                            records.emplace_back(one);
                        });
    // The records are stored only if the window survived the pumping; otherwise they are dropped
    // with it.
    if (self) WritersList = std::move(records);
}

std::string fSalesActivityReport::WriterName(const std::string& code) const {
    // The code is looked up in WritersList; List1's rows get their names from here.
    return sales::writerList::WriterName(WritersList, code);
}

void fSalesActivityReport::DisplaySales() {
    // The exchanges run the event loop: a second click meanwhile must not start another.
    if (displaying_) return;
    const QScopedValueRollback<bool> busy(displaying_, true);
    const QPointer<fSalesActivityReport> self(this);
    // Writer sales come first because they set lastWriter_ for the watch rows, and a failure there
    // ends the display. A failed total does not stop the watch list, but a closed window stops
    // everything.
    if (!ShowWriterSales() || !self) return;
    ShowTotalSales();
    if (!self) return;
    ShowWatchList();
}

bool fSalesActivityReport::ShowWriterSales() {
    ServerRequest request("SalesActivityUsers");
    request.Add("Date", PickerYmd(fDate));
    const std::optional<std::string> reply = Request(this, request);
    if (!reply) return false;
    std::vector<std::uint32_t> recordOfRow;
    // Rows returns the shown rows and fills recordOfRow with where each row's record lies. The
    // reply data is kept beside the map so that export and chart read the records the rows came
    // from.
    const std::vector<std::string> rows = sales::userSales::Rows(
        record::ReplyData(*reply),
        [this](std::string_view code) { return WriterName(std::string(code)); }, &lastWriter_,
        &recordOfRow);
    Show(List1, rows);
    keptSales_.Keep(std::string(record::ReplyData(*reply)), sales::userSales::Record().Length(),
                    std::move(recordOfRow));
    return true;
}

bool fSalesActivityReport::ShowTotalSales() {
    ServerRequest request("SalesActivityTotal");
    request.Add("Date", PickerYmd(fDate));
    const std::optional<std::string> reply = Request(this, request);
    if (!reply) return false;
    std::vector<std::uint32_t> recordOfRow;
    Show(List2, sales::totalSales::Rows(record::ReplyData(*reply), &recordOfRow));
    keptTotal_.Keep(std::string(record::ReplyData(*reply)), sales::totalSales::Record().Length(),
                    std::move(recordOfRow));
    return true;
}

bool fSalesActivityReport::ShowWatchList() {
    ServerRequest request("WatchList");
    request.Add("Date", PickerYmd(fDate));
    // Exactly as typed: the server judges the thresholds.
    for (const auto& [name, box] :
         {std::pair{"x2", f2}, {"x3", f3}, {"x4", f4}, {"xb", fb}, {"xm", fm}}) {
        request.Add(name, ToStd(box->text()));
    }
    const std::optional<std::string> reply = Request(this, request);
    if (!reply) return false;
    std::vector<std::uint32_t> recordOfRow;
    // lastWriter_ holds whatever the last ShowWriterSales left in it.
    Show(List3, sales::watch::Rows(record::ReplyData(*reply), lastWriter_, &recordOfRow));
    keptWatch_.Keep(std::string(record::ReplyData(*reply)), sales::watch::Record().Length(),
                    std::move(recordOfRow));
    return true;
}

listExport::KeptRecords* fSalesActivityReport::KeptOf(RowList* list,
                                                      const layout::Layout*& record) {
    if (list == List1) {
        record = &sales::userSales::Record();
        return &keptSales_;
    }
    if (list == List2) {
        record = &sales::totalSales::Record();
        return &keptTotal_;
    }
    // Any list other than List1 and List2 is taken to be the watch list.
    record = &sales::watch::Record();
    return &keptWatch_;
}

bool fSalesActivityReport::ExportCsv(RowList* list, const QString& path) {
    const layout::Layout* record = nullptr;
    listExport::KeptRecords* kept = KeptOf(list, record);
    // Kept records that do not fit the list, as before any display, mean nothing is exported and
    // the user is told so.
    if (!kept->Fits(list->Model())) {
        listExport::SayNothingToExport(this);
        return false;
    }
    // A Display while the file is written would replace the records being read.
    if (displaying_) return false;
    // displaying_ is held while the file is written, so DisplaySales returns at once during the
    // write.
    const BusyWhile busy(this, displaying_);
    return listExport::WriteCsv(
        this, path, *record, list->Model(),
        [kept](std::size_t row) { return kept->RecordOfRow(row); }, listExport::Reading::AnyThread);
}
