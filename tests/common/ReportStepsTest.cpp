// The report base names the record behind each row (what an export writes, what a chart
// reads) whatever number of rows each record makes: one each, none for some (a choice lists
// only some records), several for some (headings that come with a record).
#include <gtest/gtest.h>

#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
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

ReportSetup StepsSetup(bool onDemand, bool whileArriving = false, bool sorted = false) {
    ReportSetup setup;
    setup.listWhileArriving = whileArriving;
    setup.sortRecords = sorted;
    setup.objectName = QStringLiteral("fSteps");
    setup.caption = QStringLiteral("Steps");
    setup.action = "Steps";
    setup.record = &StepsRecord();
    setup.rowsOnDemand = onDemand;
    return setup;
}

class StepsReport : public ReportWindow {
  public:
    explicit StepsReport(bool onDemand, bool whileArriving = false, bool sorted = false)
        : ReportWindow(StepsSetup(onDemand, whileArriving, sorted)) {
        FinishLayout();
    }
    // Every row the last listing made, as the list shows them.
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (int i = 0; i < List1->FullCount(); ++i) rows.emplace_back(List1->FullRow(i));
        return rows;
    }

  protected:
    void BeginRows(RowList::Filler& rows) override {
        records_ = 0;
        rows.Add("heading");
    }
    void AddRecord(std::string_view record, RowList::Filler& rows) override {
        ++records_;
        const int count = record[0] - '0';
        for (int i = 0; i < count; ++i) {
            if (i == count - 1 && Setup().rowsOnDemand) {
                AddRecordRow(rows, record);
            } else {
                rows.Add(std::string(kName.Of(record)) + " heading " + std::to_string(i));
            }
        }
    }
    // A record walked twice or never shows in the count.
    void EndRows(RowList::Filler& rows) override {
        rows.Add("total of " + std::to_string(records_));
    }

  private:
    std::size_t records_ = 0;
};

TEST(ReportSteps, ExportAndChartNameEachRecordThatMadeRowsOnceAtItsFirstRow) {
    // Rows per record, in order: every shape the walk can show first, and a last record that
    // makes none or several.
    const std::vector<std::string> shapes = {
        "1111",
        "1021",
        "1300",
        "0012",
        "2110",
        "112",
        "0000",
        "10",
        "3",
        "1110203",
        // Steps of several rows each (a record's lines), then one that breaks the pace.
        "3333",
        "2223",
        "2221",
        "2220",
        "22022",
        "0222",
        "3303",
        "2",
    };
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

// A reply of `count` records making 0 to 3 rows each, in the order of a sorted list unless
// `disorder` puts one record out of it, ending as the server's may: with its line ends, or with
// a short last piece.
std::string StepsReply(std::size_t count, bool disorder, const std::string& end) {
    std::string reply = "ACK";
    reply.reserve(3 + count * 6 + end.size());
    char name[16];
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t number = disorder && i == count * 3 / 4 ? 100 : 10000 + i / 10;
        std::snprintf(name, sizeof name, "%zu%05zu", i * 4 / count, number % 100000);
        reply += name;
    }
    return reply + end;
}

// A chunked answer whose body stops after `body` bytes without its last chunk: the connection
// closes in the middle of the reply.
TEST(ReportSteps, ARepliesRowsListedWhileItArrivesAreThoseOfTheWholeReply) {
    ScriptedPeer peer;
    UsePeer(peer);
    MessageRecorder messages;
    // Half a million records (3 MB): past the size from which a chunked body keeps its place,
    // so most are listed while the rest are on the wire.
    constexpr std::size_t kRecords = 500000;
    struct Case {
        const char* name;
        bool chunked;
        std::size_t chunk;
        int pause;  // before the closing chunk
        bool sorted;
        bool disorder;
        std::string end;
    };
    const std::vector<Case> cases = {
        {"chunked, line ends", true, 4093, 0, false, false, "\r\n"},
        {"chunked, a short last record", true, 65536, 0, false, false, "3ZZ"},
        // Its line ends go once the reply is whole: a short record then, never a full one.
        {"a last record's own end in line ends", true, 65536, 100, false, false, "2ABC\r\n"},
        {"declared length", false, 0, 0, false, false, "\r\n"},
        {"sorted and in order", true, 7001, 0, true, false, ""},
        {"sorted, one record out of order", true, 7001, 0, true, true, ""},
        {"sorted, declared length, out of order", false, 0, 0, true, true, "\n"},
    };
    for (const bool onDemand : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (onDemand ? ", written when read" : ", stored"));
            const std::string reply = StepsReply(kRecords, c.disorder, c.end);
            StepsReport whole(onDemand, false, c.sorted);
            peer.Queue(reply);
            ASSERT_TRUE(whole.Display());
            StepsReport arriving(onDemand, true, c.sorted);
            if (c.chunked) {
                peer.QueueChunked(reply, c.chunk, c.pause);
            } else {
                peer.Queue(reply);
            }
            ASSERT_TRUE(arriving.Display());
            EXPECT_EQ(arriving.KeptCount(), whole.KeptCount());
            const std::vector<std::string> rows = whole.Rows();
            ASSERT_EQ(arriving.Rows().size(), rows.size());
            EXPECT_TRUE(arriving.Rows() == rows);
            const std::vector<std::string_view> named = whole.ShownRecords();
            EXPECT_TRUE(arriving.ShownRecords() == named);
        }
    }
    EXPECT_TRUE(messages.entries.empty());
}

TEST(ReportSteps, AReplyCutShortAfterItsRecordsBeganLeavesTheRowsAsTheyWere) {
    ScriptedPeer peer;
    UsePeer(peer);
    MessageRecorder messages;
    const std::string first = StepsReply(300000, false, "\r\n");
    const std::string second = StepsReply(400000, false, "\r\n");
    for (const bool onDemand : {false, true}) {
        SCOPED_TRACE(onDemand ? "written when read" : "stored");
        // Before any reply: the list stays empty.
        StepsReport window(onDemand, true);
        peer.QueueChunkedCutShort(second, second.size() / 2);
        EXPECT_FALSE(window.Display());
        EXPECT_EQ(window.List1->FullCount(), 0);
        EXPECT_EQ(window.KeptCount(), 0u);

        peer.Queue(first);
        ASSERT_TRUE(window.Display());
        const std::vector<std::string> rows = window.Rows();
        const std::vector<std::string_view> named = window.ShownRecords();
        ASSERT_GT(rows.size(), 300000u);
        peer.QueueChunkedCutShort(second, second.size() / 2);
        EXPECT_FALSE(window.Display());
        EXPECT_EQ(window.KeptCount(), 300000u);
        EXPECT_TRUE(window.Rows() == rows);
        EXPECT_TRUE(window.ShownRecords() == named);
        // And the next reply is listed whole.
        peer.QueueChunked(second, 65536);
        ASSERT_TRUE(window.Display());
        EXPECT_EQ(window.KeptCount(), 400000u);
        EXPECT_EQ(window.Rows().back(), "total of 400000");
    }
}

// Closing the window while its reply is being listed as it arrives: the rest of the reply
// comes to nothing, and nothing is left to touch the window.
TEST(ReportSteps, AWindowClosedWhileItsReplyIsListedAsItArrivesGoesQuietly) {
    ScriptedPeer peer;
    UsePeer(peer);
    MessageRecorder messages;
    for (const bool onDemand : {false, true}) {
        SCOPED_TRACE(onDemand ? "written when read" : "stored");
        auto* window = new StepsReport(onDemand, true);
        const QPointer<StepsReport> alive(window);
        // The body is all there well before the reply ends: the window goes meanwhile.
        peer.QueueChunked(StepsReply(500000, false, "\r\n"), 65536, 400);
        QTimer::singleShot(200, [alive] { delete alive.data(); });
        EXPECT_FALSE(window->Display());
        EXPECT_TRUE(alive.isNull());
    }
    EXPECT_TRUE(messages.entries.empty());
}

}  // namespace
