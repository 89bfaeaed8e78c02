#include "ListExport.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QProgressDialog>
#include <QSaveFile>
#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include "CsvExport.h"
#include "EventPump.h"
#include "Messages.h"
#include "QtText.h"
#include "RowList.h"
#include "Settings.h"
#include "WorkingFiles.h"

namespace listExport {

namespace {

void SayNotExported(QWidget* window, const std::string& where, const QString& why) {
    Messages::Warning(window, "The report could not be exported to " + where + ":\n" + ToStd(why));
}

}  // namespace

bool WriteCsv(QWidget* window, const QString& path, const layout::Layout& layout,
              const RowModel& rows, const RecordOfRow& recordOf) {
    const std::string where = ToStd(QDir::toNativeSeparators(path));
    QSaveFile file(path);
    // Unbuffered: the blocks are large enough not to need another copy.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        SayNotExported(window, where, file.errorString());
        return false;
    }
    // Events run while the file is written: a new listing, a removed row or a closed window
    // meanwhile would leave the rows being read behind. Any change ends the export unwritten.
    const QPointer<QWidget> alive(window);
    bool changed = false;
    QObject watch;
    const auto change = [&changed] { changed = true; };
    QObject::connect(&rows, &QAbstractItemModel::modelAboutToBeReset, &watch, change);
    QObject::connect(&rows, &QAbstractItemModel::rowsAboutToBeInserted, &watch, change);
    QObject::connect(&rows, &QAbstractItemModel::rowsAboutToBeRemoved, &watch, change);
    QObject::connect(&rows, &QAbstractItemModel::layoutAboutToBeChanged, &watch, change);
    QObject::connect(&rows, &QObject::destroyed, &watch, change);

    const std::size_t shown = rows.Count();
    // On the heap: the window owns it and may be closed while it shows.
    const QPointer<QProgressDialog> progress =
        new QProgressDialog(QStringLiteral("Exporting..."), QStringLiteral("Cancel"), 0,
                            static_cast<int>(std::min<std::size_t>(shown, INT32_MAX)), window);
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(500);
    const auto dropProgress = [&progress] { delete progress.data(); };

    EventPump pump;
    // Lines are written straight into one block, and the block goes to the file whole. A
    // megabyte, as dd's: a larger block costs more fresh pages than it saves in writes. (Making
    // half of the lines on a second thread, and starting the disk on each block as it was
    // written, were both slower on a machine whose two cores were busy with other work.)
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    std::string header;
    csv::AppendHeader(layout, header);
    const std::unique_ptr<char[]> block(
        new char[kBlock + std::max(csv::MaxLineBytes(layout), header.size())]);
    std::memcpy(block.get(), header.data(), header.size());
    char* at = block.get() + header.size();
    std::size_t written = 0;
    // The file is written in blocks: memory stays the same whatever the number of rows.
    const auto flush = [&] {
        const auto size = static_cast<qint64>(at - block.get());
        at = block.get();
        return file.write(block.get(), size) == size;
    };
    bool ok = true;
    for (std::size_t i = 0; i < shown && ok; ++i) {
        const std::string_view record = recordOf(rows.FullIndex(i));
        if (!record.empty()) {
            at = csv::WriteRecord(layout, record, at);
            ++written;
            if (at >= block.get() + kBlock) ok = flush();
        }
        // The clock is read every 256 rows (from the first), not per row.
        if ((i & 255) != 0 || !pump.Due()) continue;
        if (progress) progress->setValue(static_cast<int>(std::min<std::size_t>(i, INT32_MAX)));
        pump.Run();
        if (!alive || changed) {
            file.cancelWriting();
            file.commit();
            dropProgress();
            if (alive) {
                Messages::Information(window,
                                      "The list changed during the export; no file was written.");
            }
            return false;
        }
        if (!progress || progress->wasCanceled()) {
            file.cancelWriting();
            file.commit();
            dropProgress();
            Messages::Information(window, "The export was cancelled; no file was written.");
            return false;
        }
    }
    dropProgress();
    // A short write may still sit in the file's buffer: it must fail here, since a commit does
    // not notice and would put the cut file in place of the earlier one.
    if (ok) ok = flush() && file.flush();
    if (!ok) {
        const QString why = file.errorString();
        file.cancelWriting();
        file.commit();
        SayNotExported(window, where, why);
        return false;
    }
    if (!file.commit()) {
        SayNotExported(window, where, file.errorString());
        return false;
    }
    Messages::Information(window, std::to_string(written) + " rows were exported to " + where);
    return true;
}

void AskAndExport(QWidget* window, std::string_view name,
                  const std::function<bool(const QString& path)>& exportTo) {
    const QString folder = settings::WorkingFolder();
    QDir().mkpath(folder);
    const QString file = QString::fromStdString(workingFiles::SafeFileName(name));
    const QPointer<QWidget> alive(window);
    const QString path = QFileDialog::getSaveFileName(
        window, QStringLiteral("Export to CSV"),
        QDir(folder).filePath(file + QStringLiteral(".csv")), QStringLiteral("CSV files (*.csv)"));
    // The window may have been closed while the dialog was open.
    if (alive && !path.isEmpty()) exportTo(path);
}

void AddMenuCommand(RowList* list, QWidget* window, std::string name,
                    std::function<bool(const QString& path)> exportTo) {
    list->AddMenuCommand(QStringLiteral("Export to CSV..."),
                         [window, name = std::move(name), exportTo = std::move(exportTo)] {
                             AskAndExport(window, name, exportTo);
                         });
}

void SayNothingToExport(QWidget* window) {
    Messages::Warning(window, "There is nothing to export: display the report first.");
}

void KeptRecords::Keep(std::string data, std::size_t recordLength,
                       std::vector<std::uint32_t> recordOfRow) {
    kept_ = true;
    data_ = std::move(data);
    length_ = recordLength;
    rowPerRecord_ = recordOfRow.empty();
    recordOfRow_ = std::move(recordOfRow);
}

bool KeptRecords::Fits(const RowModel& rows) const {
    if (!kept_ || length_ == 0) return false;
    if (!rowPerRecord_) return recordOfRow_.size() == rows.FullCount();
    // A short rest is a record of its own, as the list walks it.
    return (data_.size() + length_ - 1) / length_ == rows.FullCount();
}

std::string_view KeptRecords::Record(std::size_t number) const {
    if (length_ == 0 || number >= (data_.size() + length_ - 1) / length_) return {};
    return std::string_view(data_).substr(number * length_, length_);
}

std::string_view KeptRecords::RecordOfRow(std::size_t fullIndex) const {
    if (rowPerRecord_) return Record(fullIndex);
    if (fullIndex >= recordOfRow_.size() || recordOfRow_[fullIndex] == 0) return {};
    return Record(recordOfRow_[fullIndex] - 1);
}

}  // namespace listExport
