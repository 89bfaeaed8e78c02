#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include "RowList.h"

namespace {

std::vector<std::string> Rows(const RowList& list) {
    std::vector<std::string> rows;
    for (int i = 0; i < list.ListCount(); ++i) rows.push_back(list.List(i));
    return rows;
}

TEST(RowList, ModelPassesTheModelTesterThroughEveryEdit) {
    RowList list;
    QAbstractItemModelTester tester(list.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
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
// chooses a row as a click does; a double-click does not click a second time.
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

    QTest::keyClick(&list, Qt::Key_Down);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.takeFirst().at(0).toInt(), 2);

    // Through the window, as the system delivers it: press, release, press, double-click, release.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QTest::mouseDClick(list.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                       list.viewport()->mapTo(&list, second));
    ASSERT_EQ(doubles.count(), 1);
    EXPECT_EQ(doubles.takeFirst().at(0).toInt(), 1);
    ASSERT_EQ(clicks.count(), 1) << "one click before the double-click, none after it";
    EXPECT_EQ(clicks.takeFirst().at(0).toInt(), 1);
}

}  // namespace
