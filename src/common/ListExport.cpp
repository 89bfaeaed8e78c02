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
#include <system_error>
#include <thread>
#include <vector>
#ifdef __linux__
#include <fcntl.h>
#endif

#include "CsvExport.h"
#include "EventPump.h"
#include "Messages.h"
#include "QtText.h"
#include "RowList.h"
#include "Settings.h"
#include "WorkingFiles.h"

namespace listExport {

namespace {

// Lines of records made into one buffer with room for the longest lines, without an allocation
// per line; the room is only reserved, its pages come as lines fill them.
class Lines {
  public:
    explicit Lines(std::size_t room) : data_(new char[room]) {}
    void Clear() { at_ = data_.get(); }
    void Add(const layout::Layout& layout, std::string_view record) {
        at_ = csv::WriteRecord(layout, record, at_);
    }
    const char* Data() const { return data_.get(); }
    std::size_t Size() const { return static_cast<std::size_t>(at_ - data_.get()); }

  private:
    std::unique_ptr<char[]> data_;
    char* at_ = data_.get();
};

void SayNotExported(QWidget* window, const std::string& where, const QString& why) {
    Messages::Warning(window, "The report could not be exported to " + where + ":\n" + ToStd(why));
}

}  // namespace

bool WriteCsv(QWidget* window, const QString& path, const layout::Layout& layout,
              const RowModel& rows, const RecordOfRow& recordOf) {
    const std::string where = ToStd(QDir::toNativeSeparators(path));
    QSaveFile file(path);
    // Unbuffered: the blocks are large, and each must be in the file before its sync starts.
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
    // The rows go in batches. The records of a batch's first half are copied aside and their
    // lines made on a second thread while this one makes the lines of the second half (a line
    // depends on its record alone; a record read is good only until the next is read, hence
    // the copy); then both go to the file in order. Events run between batches only, when no
    // line is being made, so nothing they change is read meanwhile. The disk starts on each
    // piece as it is written, so the final sync has little left.
    const std::size_t lineRoom = csv::MaxLineBytes(layout);
    const std::size_t batch =
        std::clamp<std::size_t>((std::size_t{16} << 20) / lineRoom, 256, 32768);
    std::string gathered;
    gathered.reserve(batch / 2 * layout.Length());
    std::vector<std::size_t> ends;
    ends.reserve(batch);
    Lines first(lineRoom * batch);
    Lines second(lineRoom * batch);
    qint64 sent = 0;
    const auto send = [&](const Lines& lines) {
        const auto length = static_cast<qint64>(lines.Size());
        if (length == 0) return true;
        if (file.write(lines.Data(), length) != length) return false;
#ifdef __linux__
        if (file.handle() >= 0) sync_file_range(file.handle(), sent, length, SYNC_FILE_RANGE_WRITE);
#endif
        sent += length;
        return true;
    };
    std::string header;
    csv::AppendHeader(layout, header);
    bool ok = file.write(header.data(), static_cast<qint64>(header.size())) ==
              static_cast<qint64>(header.size());
    sent = static_cast<qint64>(header.size());
    std::size_t written = 0;
    for (std::size_t i = 0; i < shown && ok;) {
        const std::size_t end = std::min(shown, i + batch);
        first.Clear();
        second.Clear();
        std::thread helper;
        if (end - i >= 2048) {
            const std::size_t middle = i + (end - i) / 2;
            gathered.clear();
            ends.clear();
            for (; i < middle; ++i) {
                const std::string_view record = recordOf(rows.FullIndex(i));
                if (record.empty()) continue;
                gathered.append(record.data(), record.size());
                ends.push_back(gathered.size());
            }
            written += ends.size();
            try {
                helper = std::thread([&] {
                    std::size_t from = 0;
                    for (const std::size_t to : ends) {
                        first.Add(layout, std::string_view(gathered).substr(from, to - from));
                        from = to;
                    }
                });
            } catch (const std::system_error&) {
                // No second thread: this one makes these lines too.
                std::size_t from = 0;
                for (const std::size_t to : ends) {
                    first.Add(layout, std::string_view(gathered).substr(from, to - from));
                    from = to;
                }
            }
        }
        for (; i < end; ++i) {
            const std::string_view record = recordOf(rows.FullIndex(i));
            if (record.empty()) continue;
            second.Add(layout, record);
            ++written;
        }
        if (helper.joinable()) helper.join();
        ok = send(first) && send(second);
        if (!ok || !pump.Due()) continue;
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
    if (ok) ok = file.flush();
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
