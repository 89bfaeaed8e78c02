// The shared CSV export of a list, interrupted while it writes: events run meanwhile, so the
// user may cancel, the list may be refilled or the window closed. None may leave a file behind
// or read rows that are gone.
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
#include "Layout.h"
#include "ListExport.h"
#include "QtText.h"
#include "Recorders.h"
#include "RowList.h"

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

}  // namespace
