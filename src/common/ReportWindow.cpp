#include "ReportWindow.h"

#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QProgressDialog>
#include <QSaveFile>

#include "BusyWhile.h"
#include "Clock.h"
#include "CommandLabel.h"
#include "CsvExport.h"
#include "EventPump.h"
#include "Exchange.h"
#include "Fonts.h"
#include "Forms.h"
#include "Messages.h"
#include "QtText.h"
#include "ServerRequest.h"
#include "Settings.h"
#include "WorkingFiles.h"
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
    if (setup_.exportLayout) {
        List1->AddMenuCommand(QStringLiteral("Export to CSV..."), [this] { AskAndExport(); });
    }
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
    std::optional<std::string> reply = exchange::Send(this, request);
    if (!reply) return false;
    if (!record::IsAck(*reply)) {
        if (setup_.failure == ReportSetup::Failure::ErrorMessage) {
            Messages::Information(this, "Error:\n" + *reply);
        }
        return false;
    }
    const bool keep = setup_.exportLayout != nullptr;
    if (keep) {
        reply_ = std::move(*reply);
        recordOfRow_.clear();
    }
    const std::string_view records = record::ReplyData(keep ? reply_ : *reply);
    List1->Clear();
    // Rows a record made point back at it; the first row of a record stands for it in exports.
    const auto markRows = [&](std::uint64_t recordOffset) {
        if (!keep) return;
        const std::size_t before = recordOfRow_.size();
        recordOfRow_.resize(List1->Model().FullCount(), 0);
        if (recordOffset && before < recordOfRow_.size()) recordOfRow_[before] = recordOffset;
    };
    {
        RowList::Filler rows(*List1);
        // One reservation for every row, so a million rows never regrow the buffer.
        if (setup_.recordLength > 0) {
            const std::size_t count = records.size() / setup_.recordLength + 1;
            const std::size_t rowLength = setup_.rowLength ? setup_.rowLength : setup_.recordLength;
            rows.Reserve(count, count * rowLength + 4096);
        }
        BeginRows(rows);
        markRows(0);
        record::WalkRecords(records, setup_.recordLength, setup_.stop, [&](std::string_view one) {
            AddRecord(one, rows);
            markRows(static_cast<std::uint64_t>(one.data() - records.data()) + 1);
        });
        EndRows(rows);
        markRows(0);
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

void ReportWindow::AskAndExport() {
    const QString folder = settings::WorkingFolder();
    QDir().mkpath(folder);
    const QString name = QString::fromStdString(workingFiles::SafeFileName(ToStd(windowTitle())));
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Export to CSV"), QDir(folder).filePath(name + QStringLiteral(".csv")),
        QStringLiteral("CSV files (*.csv)"));
    if (!path.isEmpty()) ExportCsv(path);
}

bool ReportWindow::ExportCsv(const QString& path) {
    const RowModel& rows = List1->Model();
    const std::string where = ToStd(QDir::toNativeSeparators(path));
    if (!setup_.exportLayout || reply_.empty() || recordOfRow_.size() != rows.FullCount()) {
        Messages::Warning(this, "There is nothing to export: display the report first.");
        return false;
    }
    // A Display while events run would replace the reply being read.
    if (displaying_) return false;
    const BusyWhile busy(this, displaying_);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        Messages::Warning(this, "The report could not be exported to " + where + ":\n" +
                                    ToStd(file.errorString()));
        return false;
    }
    const std::string_view records = record::ReplyData(reply_);
    const std::size_t shown = rows.Count();
    QProgressDialog progress(QStringLiteral("Exporting..."), QStringLiteral("Cancel"), 0,
                             static_cast<int>(std::min<std::size_t>(shown, INT32_MAX)), this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    EventPump pump;
    std::string chunk;
    csv::AppendHeader(*setup_.exportLayout, chunk);
    std::size_t written = 0;
    // The file is written in chunks: memory stays the same whatever the number of rows.
    const auto flush = [&] {
        const bool ok = file.write(chunk.data(), static_cast<qint64>(chunk.size())) ==
                        static_cast<qint64>(chunk.size());
        chunk.clear();
        return ok;
    };
    bool ok = true;
    for (std::size_t i = 0; i < shown && ok; ++i) {
        const std::uint64_t at = recordOfRow_[rows.FullIndex(i)];
        if (at == 0 || at - 1 >= records.size()) continue;
        csv::AppendRecord(*setup_.exportLayout, records.substr(at - 1, setup_.recordLength), chunk);
        ++written;
        if (chunk.size() >= (1u << 20)) ok = flush();
        if (pump.Due()) {
            progress.setValue(static_cast<int>(std::min<std::size_t>(i, INT32_MAX)));
            pump.Run();
            if (progress.wasCanceled()) {
                file.cancelWriting();
                file.commit();
                Messages::Information(this, "The export was cancelled; no file was written.");
                return false;
            }
        }
    }
    if (ok) ok = flush();
    if (!ok || !file.commit()) {
        Messages::Warning(this, "The report could not be exported to " + where + ":\n" +
                                    ToStd(file.errorString()));
        return false;
    }
    Messages::Information(this, std::to_string(written) + " rows were exported to " + where);
    return true;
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
