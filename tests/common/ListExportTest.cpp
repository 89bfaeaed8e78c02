// The shared CSV export of a list, interrupted while it writes: events run meanwhile, so the
// user may cancel, the list may be refilled or the window closed. None may leave a file behind
// or read rows that are gone. Nor may a disk that fails once it has taken the bytes.
#include <gtest/gtest.h>

#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

#include "CsvExport.h"
#include "ExportChecks.h"
#include "FileFaults.h"
#include "Layout.h"
#include "ListExport.h"
#include "PrintJob.h"
#include "QtText.h"
#include "Recorders.h"
#include "RowList.h"
#include "WorkingFiles.h"

namespace {

constexpr layout::Field kCode{"code", 1, 4};
constexpr layout::Field kAmount{"amount", 5, 10, layout::Kind::Money};

const layout::Layout& Record() {
    static const layout::Layout record("Fixture", 14, {&kCode, &kAmount});
    return record;
}

TEST(ListExport, AnInterruptedExportWritesNothing) {
    struct Case {
        const char* what;
        std::function<void(QWidget* window, RowList* list)> interrupt;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"cancelled",
         [](QWidget* window, RowList*) {
             if (auto* progress = window->findChild<QProgressDialog*>()) progress->cancel();
         },
         {"The export was cancelled; no file was written."}},
        {"list refilled",
         [](QWidget*, RowList* list) {
             list->Clear();
             list->AddItem("other");
         },
         {"The list changed during the export; no file was written."}},
        {"row removed",
         [](QWidget*, RowList* list) { list->RemoveItem(0); },
         {"The list changed during the export; no file was written."}},
        {"window closed", [](QWidget* window, RowList*) { delete window; }, {}},
    };
    for (const Case& c : cases) {
        MessageRecorder messages;
        QPointer<QWidget> window = new QWidget;
        auto* list = new RowList(window);
        (new QVBoxLayout(window))->addWidget(list);
        const std::string record = "1001  1,234.50";
        for (int i = 0; i < 100; ++i) list->AddItem(record);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath("list.csv");
        {
            QFile earlier(path);
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier\r\n");
        }

        // The first row takes long enough for events to run right after it.
        QTimer::singleShot(0, [&] { c.interrupt(window, list); });
        bool slowed = false;
        const bool written = listExport::WriteCsv(
            window, path, Record(), list->Model(), [&](std::size_t row) -> std::string_view {
                if (!slowed) QThread::msleep(40);
                slowed = true;
                return row < static_cast<std::size_t>(list->FullCount())
                           ? list->FullRow(static_cast<int>(row))
                           : std::string_view();
            });
        EXPECT_FALSE(written) << c.what;
        EXPECT_EQ(messages.Texts(), c.said) << c.what;
        EXPECT_EQ(ReadFile(path), "earlier\r\n") << c.what;
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"list.csv"})
            << c.what;
        delete window.data();
    }
}

// Rows enough for several blocks of the file, some hidden by a filter: the lines of the rows
// shown come whole and in the order shown, headings left out. Read on one thread even when
// each record read is good only until the next read (the list's own rows are read so), or on
// two where the records stay where they are (a kept reply's).
TEST(ListExport, ManyRowsComeWholeAndInOrder) {
    for (const auto reading : {listExport::Reading::OneThread, listExport::Reading::AnyThread}) {
        const bool twoThreads = reading == listExport::Reading::AnyThread;
        MessageRecorder messages;
        QWidget window;
        auto* list = new RowList(&window);
        std::vector<std::string> records;
        for (int i = 0; i < 150000; ++i) {
            if (i % 1000 == 0) {
                records.emplace_back();
                list->AddItem("heading");
                continue;
            }
            char record[15];
            std::snprintf(record, sizeof record, "%04d%10s", i % 10000,
                          vbUDF::FormatMoney(vbUDF::Money::FromWhole(i % 3000 - 1500), 10).c_str());
            records.emplace_back(record);
            list->AddItem(record);
        }
        // Every seventh row hidden: a shown row's full index runs ahead of its place.
        list->Model().Filter([](std::string_view, std::size_t full) { return full % 7 != 3; });
        std::string expected = "code,amount\r\n";
        std::size_t lines = 0;
        for (std::size_t full = 0; full < records.size(); ++full) {
            if (full % 7 == 3 || records[full].empty()) continue;
            csv::AppendRecord(Record(), records[full], expected);
            ++lines;
        }
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath("list.csv");
        std::string reused;
        const std::thread::id mainThread = std::this_thread::get_id();
        std::atomic<bool> readElsewhere{false};
        const bool written = listExport::WriteCsv(
            &window, path, Record(), list->Model(),
            [&](std::size_t row) -> std::string_view {
                if (twoThreads) {
                    // The other thread is held up at the start of each run of rows it takes,
                    // so that its lines are made last and this one must wait for them.
                    thread_local std::size_t last = records.size();
                    if (std::this_thread::get_id() != mainThread) {
                        readElsewhere = true;
                        if (last == records.size() || row > last + 2) QThread::msleep(5);
                        last = row;
                    }
                    return records[row];
                }
                const std::string_view shown = list->FullRow(static_cast<int>(row));
                if (shown == "heading") return {};
                reused.assign(shown.data(), shown.size());
                return reused;
            },
            reading);
        EXPECT_TRUE(written);
        EXPECT_TRUE(ReadFile(path) == expected)
            << "the file differs from the rows' lines" << (twoThreads ? ", two threads" : "");
        if (twoThreads && std::thread::hardware_concurrency() > 1) {
            EXPECT_TRUE(readElsewhere) << "the lines were all made on one thread";
        }
        EXPECT_EQ(messages.Texts(),
                  std::vector<std::string>{std::to_string(lines) + " rows were exported to " +
                                           ToStd(QDir::toNativeSeparators(path))});
    }
}

// The disk fails once it has taken the bytes: the writes succeed, and only the syncs that send
// them to the disk meet the failure. The sync that counts is the one before the file takes its
// name, which must hear of it although the export's syncs behind its writes met it first: the
// user is told, and no file takes the name.
TEST(WrittenFiles, ADiskFailingAfterTakingTheBytesIsReported) {
    static constexpr layout::Field kNote{"note", 15, 100};
    static const layout::Layout wide("Fixture", 114, {&kCode, &kAmount, &kNote});
    const std::string record = "1001  1,234.50" + std::string(99, 'n') + "e";
    struct Case {
        const char* what;
        std::function<bool(const QString& path, std::string& said)> write;
        std::string (*told)(const std::string& where);  // how what was said begins
        bool withReason;                                // and a reason follows
    };
    const Case cases[] = {
        {"a list's export",
         [&](const QString& path, std::string& said) {
             MessageRecorder messages;
             QWidget window;
             auto* list = new RowList(&window);
             for (int i = 0; i < 100000; ++i) list->AddItem(record);  // 11 MB of lines
             const bool written = listExport::WriteCsv(
                 &window, path, wide, list->Model(),
                 [&](std::size_t) -> std::string_view { return record; },
                 listExport::Reading::AnyThread);
             for (const auto& entry : messages.entries) said += entry.kind + ": " + entry.text;
             return written;
         },
         [](const std::string& where) {
             return "warning: The report could not be exported to " + where + ":\n";
         },
         true},
        {"a file written whole",
         [&](const QString& path, std::string& said) {
             QString error;
             const bool written = workingFiles::WriteAll(path, std::string(3 << 20, 'x'), error);
             said = ToStd(error);
             return written;
         },
         [](const std::string&) { return std::string(); }, true},
        {"a report saved as PDF",
         [&](const QString& path, std::string& said) {
             MessageRecorder messages;
             const bool written = Printing::SaveAsPdf(nullptr, path, [] {
                 // Lines that compress little: megabytes of PDF.
                 PrintReport(
                     nullptr, "Rows", 6000,
                     [](std::size_t i) {
                         std::string line;
                         for (std::uint64_t n = i + 1; line.size() < 120;
                              n = n * 6364136223846793005u + 1)
                             line += std::to_string(n % 1000000007u) + ' ';
                         return line;
                     },
                     PageHeader::FixedTitle("Heading"), 10, 60);
             });
             for (const auto& entry : messages.entries) said += entry.kind + ": " + entry.text;
             return written;
         },
         [](const std::string& where) {
             return "warning: The report could not be saved as " + where;
         },
         false},
    };
    for (const Case& c : cases) {
        FailingDisk disk(256);
        if (!disk.Ready()) GTEST_SKIP() << "needs root, a loop device and mkfs.ext4";
        const QString path = QDir(disk.Folder()).filePath("saved");
        std::string said;
        EXPECT_FALSE(c.write(path, said)) << c.what << ": " << said;
        const std::string where = ToStd(QDir::toNativeSeparators(path));
        const std::string told = c.told(where);
        EXPECT_EQ(said.rfind(told, 0), 0u) << c.what << ": " << said;
        if (c.withReason) {
            EXPECT_GT(said.size(), told.size()) << c.what << ": no reason given";
        }
        EXPECT_FALSE(QFile::exists(path)) << c.what;
    }
}

}  // namespace
