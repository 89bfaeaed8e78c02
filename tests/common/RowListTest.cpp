#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "RowList.h"

namespace {

std::vector<std::string> Rows(const RowList& list) {
    std::vector<std::string> rows;
    for (int i = 0; i < list.ListCount(); ++i) rows.push_back(list.List(i));
    return rows;
}

TEST(RowList, ModelPassesTheModelTesterThroughEveryEdit) {
    RowList list;
    QAbstractItemModelTester tester(list.model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    list.AddItem("A");
    list.AddItems({"B", "C"});
    list.InsertItem(1, "X");
    list.RemoveItem(0);
    {
        RowList::Filler filler(list);
        filler.Add("D");
        filler.Add("E");
    }
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"X", "B", "C", "D", "E"}));
    list.Clear();
    EXPECT_EQ(list.ListCount(), 0);
}

TEST(RowList, OutOfRangeAccessIsHarmless) {
    RowList list;
    list.AddItem("only");
    EXPECT_EQ(list.List(-1), "");
    EXPECT_EQ(list.List(5), "");
    list.RemoveItem(7);
    list.RemoveItem(-1);
    list.SetListIndex(9);
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(list.ListCount(), 1);
}

TEST(RowList, StagedRowsAppearOnlyWhenFlushed) {
    RowList list;
    RowList::Filler filler(list);
    filler.Add("one");
    EXPECT_EQ(list.ListCount(), 0);
    filler.Flush();
    EXPECT_EQ(list.ListCount(), 1);
}

// Replacing rows many times leaves garbage that is compacted away without changing the rows.
TEST(RowList, ReplacingRowsKeepsContentAcrossCompaction) {
    RowList list;
    for (int i = 0; i < 50; ++i) list.AddItem(std::string(100, static_cast<char>('a' + i % 26)));
    for (int round = 0; round < 200; ++round) {
        const int at = round % 50;
        list.RemoveItem(at);
        list.InsertItem(at, std::to_string(round) + std::string(100, 'z'));
    }
    EXPECT_EQ(list.ListCount(), 50);
    EXPECT_EQ(list.List(0), "150" + std::string(100, 'z'));
    EXPECT_EQ(list.List(49), "199" + std::string(100, 'z'));
    EXPECT_LT(list.Model().BufferBytes(), 50u * 104u * 4u);
}

// Rows that repeat (rules, headings) may share one stored text; each stays a row of its own
// through removals, replacements and compactions, and a later fill shares again.
TEST(RowList, SharedRowsStayWholeThroughEditsAndCompaction) {
    RowList list;
    const std::string rule(60, '-');
    {
        RowList::Filler rows(list);
        for (int i = 0; i < 40; ++i) {
            rows.AddShared(rule);
            rows.Add("house " + std::to_string(i) + std::string(80, '.'));
            rows.AddShared("Sales   Commission");
        }
    }
    ASSERT_EQ(list.ListCount(), 120);
    for (int round = 0; round < 60; ++round) {
        list.RemoveItem(1);
        list.InsertItem(1, "replaced " + std::to_string(round) + std::string(90, 'z'));
    }
    list.RemoveItem(0);
    EXPECT_EQ(list.List(0), "replaced 59" + std::string(90, 'z'));
    EXPECT_EQ(list.List(1), "Sales   Commission");
    for (int house = 1; house < 40; ++house) {
        EXPECT_EQ(list.List(3 * house - 1), rule) << house;
        EXPECT_EQ(list.List(3 * house + 1), "Sales   Commission") << house;
    }
    {
        RowList::Filler rows(list);
        rows.AddShared(rule);
        rows.AddShared(rule);
    }
    EXPECT_EQ(list.List(list.ListCount() - 1), rule);
    EXPECT_EQ(list.List(list.ListCount() - 2), rule);
}

// Rows written when read stand among stored rows: painted, copied, found, filtered, removed
// and compacted like them, each read written afresh from its key.
TEST(RowList, RowsWrittenWhenReadBehaveAsStoredRows) {
    RowList list;
    QAbstractItemModelTester tester(list.model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    int writes = 0;
    list.Model().SetRowWriter([&writes](std::uint64_t key, std::string& out) {
        ++writes;
        out += "record " + std::to_string(key) + std::string(100, '.');
    });
    const auto written = [](std::uint64_t key) {
        return "record " + std::to_string(key) + std::string(100, '.');
    };
    {
        RowList::Filler rows(list);
        rows.Add("heading");
        for (std::uint64_t key = 0; key < 60; ++key) rows.AddOnDemand(key * 1000);
        rows.Add("total");
    }
    EXPECT_EQ(writes, 0) << "nothing is written before it is read";
    ASSERT_EQ(list.ListCount(), 62);
    EXPECT_EQ(list.List(1), written(0));
    EXPECT_EQ(list.List(60), written(59000));
    // Two rows read side by side both stay whole.
    const std::string_view first = list.ListView(2);
    const std::string_view second = list.ListView(3);
    EXPECT_EQ(first, written(1000));
    EXPECT_EQ(second, written(2000));
    EXPECT_LT(list.Model().BufferBytes(), 1000u) << "only the stored rows take room";

    list.SetListIndex(0);
    EXPECT_TRUE(list.FindNext("RECORD 4200"));
    EXPECT_EQ(list.ListIndex(), 43);
    list.SetListIndex(-1);
    EXPECT_EQ(list.CopyText().substr(0, 8 + written(0).size() + 1),
              "heading\n" + written(0) + "\n");

    // Removals and replacements among them, past a compaction of the stored bytes.
    for (int round = 0; round < 80; ++round) {
        list.RemoveItem(0);
        list.InsertItem(0, std::to_string(round) + std::string(200, 'z'));
    }
    EXPECT_EQ(list.List(0), "79" + std::string(200, 'z'));
    EXPECT_EQ(list.List(1), written(0));
    list.RemoveItem(1);
    EXPECT_EQ(list.List(1), written(1000));
    EXPECT_EQ(list.List(list.ListCount() - 1), "total");

    list.Filter([](std::string_view row) { return row.find("record 3") == 0; });
    ASSERT_GT(list.ListCount(), 0);
    for (int i = 0; i < list.ListCount(); ++i) EXPECT_EQ(list.List(i).rfind("record 3", 0), 0u);
    list.ShowAll();
    EXPECT_TRUE(list.Model().AnyOnDemand());
    list.Clear();
    EXPECT_FALSE(list.Model().AnyOnDemand());
}

TEST(RowList, SelectionInExtendedMode) {
    RowList list;
    list.SetMultiSelect(true);
    list.AddItems({"a", "b", "c"});
    list.SetSelected(0, true);
    list.SetSelected(2, true);
    EXPECT_EQ(list.SelectedRows(), (std::vector<int>{0, 2}));
    EXPECT_TRUE(list.Selected(2));
    EXPECT_FALSE(list.Selected(1));
}

}  // namespace

namespace {

// A click on a row names that row; a click below the rows names none; moving with the keys
// chooses nothing until Enter or Space; a double-click does not click a second time.
TEST(RowList, ClickSignalsFollowTheUser) {
    RowList list;
    list.AddItems({"first", "second", "third"});
    list.resize(300, 200);
    list.show();
    QSignalSpy clicks(&list, &RowList::Click);
    QSignalSpy doubles(&list, &RowList::DoubleClick);

    const QPoint second = list.visualRect(list.model()->index(1, 0)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, second);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.takeFirst().at(0).toInt(), 1);
    EXPECT_EQ(list.ListIndex(), 1);

    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 190));
    EXPECT_EQ(clicks.count(), 0) << "below the last row";

    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_End, Qt::Key_Home,
                              Qt::Key_PageUp, Qt::Key_Down, Qt::Key_Down}) {
        QTest::keyClick(&list, key);
        EXPECT_EQ(clicks.count(), 0) << "moved by key " << key;
    }
    EXPECT_EQ(list.ListIndex(), 2);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        QTest::keyClick(&list, key);
        ASSERT_EQ(clicks.count(), 1) << "chosen by key " << key;
        EXPECT_EQ(clicks.takeFirst().at(0).toInt(), 2);
    }
    QTest::keyClick(&list, Qt::Key_Up);
    list.clearSelection();
    QTest::keyClick(&list, Qt::Key_Space);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.takeFirst().at(0).toInt(), 1);
    EXPECT_EQ(list.ListIndex(), 1) << "the row chosen is selected, as a click selects it";

    // Through the window, as the system delivers it: press, release, press, double-click, release.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QTest::mouseDClick(list.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                       list.viewport()->mapTo(&list, second));
    ASSERT_EQ(doubles.count(), 1);
    EXPECT_EQ(doubles.takeFirst().at(0).toInt(), 1);
    ASSERT_EQ(clicks.count(), 1) << "one click before the double-click, none after it";
    EXPECT_EQ(clicks.takeFirst().at(0).toInt(), 1);
}

// A long list places each row by its number: the row under a point is the one drawn there,
// keys and clicks reach rows far down, a range is selected with Shift, the scroll bars cover
// every row and the widest row, and the rows in sight are painted after a fill and a scroll.
TEST(RowList, ALongListPlacesEveryRowByItsNumber) {
    RowList list;
    list.SetMultiSelect(true);
    list.Model().SetRowWriter(
        [](std::uint64_t key, std::string& out) { out += "row " + std::to_string(key); });
    list.Model().SetWrittenWidth(12);
    {
        RowList::Filler rows(list);
        rows.Add("heading");
        for (std::uint64_t key = 1; key < 200'000; ++key) rows.AddOnDemand(key);
    }
    list.resize(300, 200);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QSignalSpy clicks(&list, &RowList::Click);
    const int height = list.RowHeight();
    ASSERT_GT(height, 0);
    EXPECT_EQ(list.verticalScrollBar()->maximum(), 200'000 * height - list.viewport()->height());

    for (const int row : {0, 1, 150'000, 199'999}) {
        list.scrollTo(list.model()->index(row, 0));
        const QRect rect = list.visualRect(list.model()->index(row, 0));
        EXPECT_TRUE(list.viewport()->rect().contains(rect.topLeft())) << row;
        EXPECT_EQ(rect.height(), height);
        EXPECT_EQ(list.indexAt(rect.center()).row(), row);
        EXPECT_EQ(list.indexAt(rect.center() + QPoint(0, height)).row(),
                  row + 1 < 200'000 ? row + 1 : -1);
    }
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier,
                      list.visualRect(list.model()->index(199'990, 0)).center());
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.takeFirst().at(0).toInt(), 199'990);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      list.visualRect(list.model()->index(199'994, 0)).center());
    EXPECT_EQ(list.SelectedRows(), (std::vector<int>{199'990, 199'991, 199'992, 199'993, 199'994}));
    EXPECT_EQ(list.CopyText(), "row 199990\nrow 199991\nrow 199992\nrow 199993\nrow 199994\n");
    clicks.clear();

    QTest::keyClick(&list, Qt::Key_Home);
    EXPECT_EQ(list.currentIndex().row(), 0);
    EXPECT_EQ(list.verticalScrollBar()->value(), 0);
    QTest::keyClick(&list, Qt::Key_PageDown);
    const int page = list.currentIndex().row();
    EXPECT_GE(page, list.viewport()->height() / height - 1);
    QTest::keyClick(&list, Qt::Key_End);
    EXPECT_EQ(list.currentIndex().row(), 199'999);
    EXPECT_EQ(list.verticalScrollBar()->value(), list.verticalScrollBar()->maximum());
    QTest::keyClick(&list, Qt::Key_Up);
    EXPECT_EQ(list.currentIndex().row(), 199'998);
    EXPECT_EQ(clicks.count(), 0) << "keys move, they do not choose";

    // The widest row the window announced, then a wider stored one, fit in the scroll range.
    const int charWidth = QFontMetrics(list.font()).horizontalAdvance(QLatin1Char('0'));
    EXPECT_GE(list.RowsWidth(), 12 * charWidth);
    list.AddItem(std::string(120, 'w'));
    QCoreApplication::processEvents();
    EXPECT_GE(list.horizontalScrollBar()->maximum() + list.viewport()->width(), 120 * charWidth);

    // What is painted is the rows in sight: the first rows show ink, an empty list none.
    list.scrollTo(list.model()->index(0, 0), QAbstractItemView::PositionAtTop);
    QCoreApplication::processEvents();
    const auto inked = [&list] {
        const QImage image = list.viewport()->grab().toImage();
        const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width() / 2; ++x) count += image.pixel(x, y) != background;
        }
        return count;
    };
    EXPECT_GT(inked(), 50);
    list.Clear();
    QCoreApplication::processEvents();
    EXPECT_EQ(inked(), 0);
    EXPECT_EQ(list.verticalScrollBar()->maximum(), 0);
}

// A fill into a list on screen lays out its scroll bars before anything is painted: the rows are
// painted once, in the room the bars leave, not at full width first and again as the bars come.
TEST(RowList, AFillIsPaintedOnceWithItsScrollBars) {
    RowList list;
    list.resize(300, 200);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QCoreApplication::processEvents();
    const QSize empty = list.viewport()->size();
    int paints = 0;
    QSize painted;
    struct PaintCounter : QObject {
        std::function<void(QObject*, QEvent*)> seen;
        bool eventFilter(QObject* watched, QEvent* event) override {
            seen(watched, event);
            return false;
        }
    } counter;
    counter.seen = [&](QObject*, QEvent* event) {
        if (event->type() != QEvent::Paint) return;
        ++paints;
        painted = static_cast<QPaintEvent*>(event)->rect().size();
    };
    list.viewport()->installEventFilter(&counter);
    {
        RowList::Filler rows(list, RowList::Filler::Pumping::No);
        for (int i = 0; i < 1000; ++i) rows.Add(std::string(100, 'w') + std::to_string(i));
    }
    EXPECT_TRUE(list.verticalScrollBar()->isVisible());
    EXPECT_TRUE(list.horizontalScrollBar()->isVisible());
    const QSize settled = list.viewport()->size();
    EXPECT_LT(settled.width(), empty.width());
    EXPECT_LT(settled.height(), empty.height());
    for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(painted, settled);
    EXPECT_EQ(list.viewport()->size(), settled);
}

// Each row's data travels with its text through every edit, with and without a filter, so a
// window never keeps a second list in step by hand.
TEST(RowList, RowDataStaysWithItsRowThroughEditsAndFilters) {
    RowList list;
    QAbstractItemModelTester tester(list.model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    {
        RowList::Filler filler(list);
        filler.Add("A1 first", 10);
        filler.Add("B1 second", 20);
        filler.Add("A2 third", 30);
        filler.Build([](std::string& out) { out += "B2 fourth"; });
    }
    list.AddItem("A3 fifth", 50);
    const auto data = [&list] {
        std::vector<std::pair<std::string, int>> seen;
        for (int i = 0; i < list.ListCount(); ++i) {
            const int* value = list.RowData<int>(i);
            seen.emplace_back(list.List(i), value ? *value : -1);
        }
        return seen;
    };
    using Seen = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(data(), (Seen{{"A1 first", 10},
                            {"B1 second", 20},
                            {"A2 third", 30},
                            {"B2 fourth", 0},
                            {"A3 fifth", 50}}));
    EXPECT_EQ(list.RowData<double>(0), nullptr) << "no data of another type";
    EXPECT_EQ(list.RowData<int>(5), nullptr);
    EXPECT_EQ(list.RowData<int>(-1), nullptr);

    list.Filter([](std::string_view row) { return row.front() == 'A'; });
    EXPECT_EQ(data(), (Seen{{"A1 first", 10}, {"A2 third", 30}, {"A3 fifth", 50}}));
    list.RemoveItem(1);               // "A2 third", found through the filter
    list.InsertItem(0, "A0 new", 5);  // before the first shown row
    list.SetRowData(2, 55);
    EXPECT_EQ(data(), (Seen{{"A0 new", 5}, {"A1 first", 10}, {"A3 fifth", 55}}));
    EXPECT_EQ(list.FullCount(), 5);

    list.ShowAll();
    EXPECT_EQ(data(), (Seen{{"A0 new", 5},
                            {"A1 first", 10},
                            {"B1 second", 20},
                            {"B2 fourth", 0},
                            {"A3 fifth", 55}}));

    // Replacing a row in place, as an editor's Save does, keeps its neighbours' data.
    list.RemoveItem(2);
    list.InsertItem(2, "B1 changed", 21);
    EXPECT_EQ(data()[2], (std::pair<std::string, int>{"B1 changed", 21}));
    EXPECT_EQ(data()[3], (std::pair<std::string, int>{"B2 fourth", 0}));

    list.Clear();
    EXPECT_EQ(list.ListCount(), 0);
    EXPECT_EQ(list.FullCount(), 0);
    list.AddItem("after clear", 7);
    EXPECT_EQ(data(), (Seen{{"after clear", 7}}));
}

// Removing many rows compacts the buffer without moving any row's text or data off its row.
TEST(RowList, CompactionKeepsRowsAndData) {
    RowList list;
    for (int i = 0; i < 400; ++i)
        list.AddItem(std::string(40, static_cast<char>('a' + i % 26)) + std::to_string(i), i);
    for (int i = 0; i < 300; ++i) list.RemoveItem(0);
    ASSERT_EQ(list.ListCount(), 100);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(list.List(i), std::string(40, static_cast<char>('a' + (i + 300) % 26)) +
                                    std::to_string(i + 300));
        EXPECT_EQ(*list.RowData<int>(i), i + 300);
    }
}

}  // namespace
