#include "ListExport.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QProgressDialog>
#include <QSaveFile>
#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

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

// The file goes to the disk while its lines are made: what is written so far is synced every
// few megabytes on a thread of its own, so the sync before the commit waits for the tail rather
// than the whole file. These syncs use their own open of the file: each open file is told of a
// failed write once, and the sync before the commit must still hear of it.
class SyncBehind {
  public:
    static constexpr std::size_t kEvery = std::size_t{4} << 20;

    explicit SyncBehind(int fd) {
        if (fd < 0) return;
        fd_ = ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) return;
        try {
            thread_ = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            // No thread: the sync before the commit sends the whole file.
        }
    }
    ~SyncBehind() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    SyncBehind(const SyncBehind&) = delete;
    SyncBehind& operator=(const SyncBehind&) = delete;

    // Bytes just written to the file, from whichever thread wrote them.
    void Written(std::size_t bytes) {
        if (!thread_.joinable()) return;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            unsynced_ += bytes;
            if (unsynced_ < kEvery) return;
            unsynced_ = 0;
            asked_ = true;
        }
        wake_.notify_one();
    }

  private:
    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || asked_; });
            if (stop_) return;
            asked_ = false;
            lock.unlock();
            ::fdatasync(fd_);
            lock.lock();
        }
    }

    int fd_ = -1;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::size_t unsynced_ = 0;
    bool asked_ = false;
    bool stop_ = false;
    std::thread thread_;
};

// The lines of the rows, a batch at a time, made in slices that this thread and, where the
// records may be read from any thread, a second one take in turn: a slice is taken by whichever
// thread is free, so a second thread that gets no time slows nothing. Each slice has its own
// room for the longest lines. A batch's lines go to the file while the next batch is made: the
// second thread writes them before it takes slices of its own, so there are two sets of slices.
class BatchLines {
  public:
    static constexpr std::size_t kSlices = 8;
    static constexpr std::size_t kSliceRows = 4096;
    static constexpr std::size_t kRows = kSlices * kSliceRows;
    using Write = std::function<bool(const char* data, std::size_t size)>;

    BatchLines(const layout::Layout& layout, const RowModel& rows, const RecordOfRow& recordOf,
               Reading reading, Write write)
        : layout_(layout), rows_(rows), recordOf_(recordOf), write_(std::move(write)) {
        const std::size_t lineRoom = csv::MaxLineBytes(layout);
        for (auto& set : sets_) {
            for (Slice& slice : set) slice.room.reset(new char[kSliceRows * lineRoom]);
        }
        if (reading == Reading::AnyThread && std::thread::hardware_concurrency() > 1) {
            try {
                helper_ = std::thread([this] { Help(); });
            } catch (const std::system_error&) {
                // No second thread: this one makes every line and writes them.
            }
        }
    }
    ~BatchLines() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        if (helper_.joinable()) helper_.join();
    }
    BatchLines(const BatchLines&) = delete;
    BatchLines& operator=(const BatchLines&) = delete;

    // Makes the lines of the shown rows [from, to), at most kRows of them, while the last
    // batch's go to the file; false once a write has failed.
    bool Make(std::size_t from, std::size_t to) {
        const bool writeHere = !helper_.joinable() && pending_;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            from_ = from;
            to_ = to;
            making_ = &sets_[batch_ % 2];
            writing_ = helper_.joinable() && pending_ ? &sets_[(batch_ + 1) % 2] : nullptr;
            finished_ = 0;
            // Released with the batch's bounds: a thread that takes a slice sees them.
            next_.store(0, std::memory_order_release);
            ++batch_;
        }
        wake_.notify_one();
        if (writeHere) WriteSet(sets_[batch_ % 2]);
        const std::size_t made = TakeSlices();
        std::unique_lock<std::mutex> lock(mutex_);
        finished_ += made;
        done_.wait(lock, [this] { return finished_ == kSlices && !writing_; });
        for (const Slice& slice : *making_) records_ += slice.records;
        pending_ = true;
        return !failed_;
    }
    // Writes the last batch's lines; false when any write failed.
    bool Finish() {
        if (pending_) WriteSet(sets_[(batch_ + 1) % 2]);
        pending_ = false;
        return !failed_;
    }
    // Records whose lines were made.
    std::size_t Records() const { return records_; }

  private:
    struct Slice {
        std::unique_ptr<char[]> room;
        char* end = nullptr;
        std::size_t records = 0;
    };
    using Set = std::array<Slice, kSlices>;

    void WriteSet(const Set& set) {
        for (const Slice& slice : set) {
            if (failed_) return;
            const auto size = static_cast<std::size_t>(slice.end - slice.room.get());
            if (size > 0 && !write_(slice.room.get(), size)) failed_ = true;
        }
    }
    // Takes slices until none is left; returns how many this thread made.
    std::size_t TakeSlices() {
        std::size_t made = 0;
        for (;;) {
            const std::size_t index = next_.fetch_add(1, std::memory_order_acq_rel);
            if (index >= kSlices) return made;
            MakeSlice((*making_)[index], index);
            ++made;
        }
    }
    void MakeSlice(Slice& slice, std::size_t index) {
        char* at = slice.room.get();
        std::size_t records = 0;
        const std::size_t begin = std::min(to_, from_ + index * kSliceRows);
        const std::size_t end = std::min(to_, begin + kSliceRows);
        for (std::size_t i = begin; i < end; ++i) {
            const std::string_view record = recordOf_(rows_.FullIndex(i));
            if (record.empty()) continue;
            at = csv::WriteRecord(layout_, record, at);
            ++records;
        }
        slice.end = at;
        slice.records = records;
    }
    void Help() {
        std::unique_lock<std::mutex> lock(mutex_);
        std::uint64_t seen = 0;
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || batch_ != seen; });
            if (stop_) return;
            seen = batch_;
            if (const Set* set = writing_) {
                lock.unlock();
                WriteSet(*set);
                lock.lock();
                writing_ = nullptr;
                done_.notify_one();
            }
            lock.unlock();
            const std::size_t made = TakeSlices();
            lock.lock();
            finished_ += made;
            if (finished_ == kSlices) done_.notify_one();
        }
    }

    const layout::Layout& layout_;
    const RowModel& rows_;
    const RecordOfRow& recordOf_;
    const Write write_;
    std::array<Set, 2> sets_;
    // The batch's bounds and its slices, set under mutex_ before its slices are taken.
    std::size_t from_ = 0;
    std::size_t to_ = 0;
    Set* making_ = nullptr;
    std::atomic<std::size_t> next_{kSlices};
    // Under mutex_ while a batch is made.
    std::size_t finished_ = 0;      // slices made
    const Set* writing_ = nullptr;  // the last batch's, until written
    std::uint64_t batch_ = 0;
    bool stop_ = false;
    bool failed_ = false;   // a write failed (written by one thread at a time)
    bool pending_ = false;  // the last batch's lines are not yet written
    std::size_t records_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::thread helper_;
};

}  // namespace

bool WriteCsv(QWidget* window, const QString& path, const layout::Layout& layout,
              const RowModel& rows, const RecordOfRow& recordOf, Reading reading) {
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
    // The lines go to the file a batch at a time, each slice's straight from where it was made:
    // memory stays the same whatever the number of rows. Events run between batches only, when
    // no line is being made, so nothing they change is read meanwhile.
    SyncBehind behind(file.handle());
    const auto put = [&file, &behind](const char* data, std::size_t size) {
        if (file.write(data, static_cast<qint64>(size)) != static_cast<qint64>(size)) return false;
        behind.Written(size);
        return true;
    };
    std::string header;
    csv::AppendHeader(layout, header);
    bool ok = put(header.data(), header.size());
    BatchLines lines(layout, rows, recordOf, reading, put);
    for (std::size_t i = 0; i < shown && ok;) {
        const std::size_t end = std::min(shown, i + BatchLines::kRows);
        ok = lines.Make(i, end);
        i = end;
        if (!pump.Due()) continue;
        if (progress) progress->setValue(static_cast<int>(std::min<std::size_t>(i, INT32_MAX)));
        pump.Run();
        if (!alive || changed) {
            workingFiles::Discard(file);
            dropProgress();
            if (alive) {
                Messages::Information(window,
                                      "The list changed during the export; no file was written.");
            }
            return false;
        }
        if (!progress || progress->wasCanceled()) {
            workingFiles::Discard(file);
            dropProgress();
            Messages::Information(window, "The export was cancelled; no file was written.");
            return false;
        }
    }
    dropProgress();
    QString why;
    if (!ok || !lines.Finish()) {
        why = file.errorString();
        workingFiles::Discard(file);
    } else if (workingFiles::CommitWhole(file, why)) {
        Messages::Information(window,
                              std::to_string(lines.Records()) + " rows were exported to " + where);
        return true;
    }
    SayNotExported(window, where, why);
    return false;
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
