// The shared CSV export of a list, interrupted while it writes: events run meanwhile, so the
// user may cancel, the list may be refilled or the window closed. None may leave a file behind
// or read rows that are gone.
#include <gtest/gtest.h>

#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <memory>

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

// Rows enough for more than one block of the file: the lines come whole and in the order shown,
// headings left out, even when each record read is good only until the next read (the list's
// own rows are read so).
TEST(ListExport, ManyRowsComeWholeAndInOrder) {
    MessageRecorder messages;
    QWidget window;
    auto* list = new RowList(&window);
    std::string expected = "code,amount\r\n";
    for (int i = 0; i < 70000; ++i) {
        if (i % 1000 == 0) {
            list->AddItem("heading");
            continue;
        }
        char record[15];
        std::snprintf(record, sizeof record, "%04d%10s", i % 10000,
                      vbUDF::FormatMoney(vbUDF::Money::FromWhole(i % 3000 - 1500), 10).c_str());
        list->AddItem(record);
        csv::AppendRecord(Record(), record, expected);
    }
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("list.csv");
    std::string reused;
    const bool written = listExport::WriteCsv(
        &window, path, Record(), list->Model(), [&](std::size_t row) -> std::string_view {
            const std::string_view shown = list->FullRow(static_cast<int>(row));
            if (shown == "heading") return {};
            reused.assign(shown.data(), shown.size());
            return reused;
        });
    EXPECT_TRUE(written);
    EXPECT_TRUE(ReadFile(path) == expected) << "the file differs from the rows' lines";
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"69930 rows were exported to " +
                                                         ToStd(QDir::toNativeSeparators(path))});
}

}  // namespace
