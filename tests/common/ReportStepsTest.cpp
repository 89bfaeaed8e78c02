// The report base names the record behind each row (what an export writes, what a chart
// reads) whatever number of rows each record makes: one each, none for some (a choice lists
// only some records), several for some (headings that come with a record).
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "CommandLabel.h"
#include "ExportChecks.h"
#include "Layout.h"
#include "Recorders.h"
#include "ReportWindow.h"
#include "ScriptedPeer.h"

namespace {

// A record: how many rows it makes, then its name.
constexpr layout::Field kRows{"rows", 1, 1};
constexpr layout::Field kName{"name", 2, 5};
const layout::Layout& StepsRecord() {
    static const layout::Layout record("Steps", 6, {&kRows, &kName});
    return record;
}

ReportSetup StepsSetup(bool onDemand) {
    ReportSetup setup;
    setup.objectName = QStringLiteral("fSteps");
    setup.caption = QStringLiteral("Steps");
    setup.action = "Steps";
    setup.record = &StepsRecord();
    setup.rowsOnDemand = onDemand;
    return setup;
}

class StepsReport : public ReportWindow {
  public:
    explicit StepsReport(bool onDemand) : ReportWindow(StepsSetup(onDemand)) { FinishLayout(); }

  protected:
    void BeginRows(RowList::Filler& rows) override { rows.Add("heading"); }
    void AddRecord(std::string_view record, RowList::Filler& rows) override {
        const int count = record[0] - '0';
        for (int i = 0; i < count; ++i) {
            if (i == count - 1 && Setup().rowsOnDemand) {
                AddRecordRow(rows, record);
            } else {
                rows.Add(std::string(kName.Of(record)) + " heading " + std::to_string(i));
            }
        }
    }
    void EndRows(RowList::Filler& rows) override { rows.Add("total"); }
};

TEST(ReportSteps, ExportAndChartNameEachRecordThatMadeRowsOnceAtItsFirstRow) {
    // Rows per record, in order: every shape the walk can show first, and a last record that
    // makes none or several.
    const std::vector<std::string> shapes = {"1111", "1021", "1300", "0012", "2110",
                                             "112",  "0000", "10",   "3",    "1110203"};
    ScriptedPeer peer;
    UsePeer(peer);
    MessageRecorder messages;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const bool onDemand : {false, true}) {
        for (const std::string& shape : shapes) {
            SCOPED_TRACE(shape + (onDemand ? " written when read" : " stored"));
            std::string reply = "ACK";
            std::vector<std::string> named;
            std::string csv = "rows,name\r\n";
            for (std::size_t i = 0; i < shape.size(); ++i) {
                const std::string name = "R" + std::to_string(1000 + i);
                const std::string record = shape.substr(i, 1) + name;
                reply += record;
                if (shape[i] == '0') continue;
                named.push_back(record);
                csv += shape.substr(i, 1) + "," + name + "\r\n";
            }
            StepsReport window(onDemand);
            peer.Queue(reply);
            ASSERT_TRUE(window.Display());
            const std::vector<std::string_view> shown = window.ShownRecords();
            EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.end()), named);
            const QString path = QDir(folder.path()).filePath("steps.csv");
            messages.entries.clear();
            if (named.empty()) continue;
            ASSERT_TRUE(window.ExportCsv(path));
            EXPECT_EQ(ReadFile(path), csv);
        }
    }
}

}  // namespace
