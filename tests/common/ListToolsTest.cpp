// What a user reaches for in every list and window: copy, find, Alt shortcuts, save as PDF.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>

#include "CommandLabel.h"
#include "FileFaults.h"
#include "FindChecks.h"
#include "PrintJob.h"
#include "Recorders.h"
#include "RowList.h"

namespace {

const std::vector<std::string> kRows = {"ALPHA    100", "beta     200", "Gamma    300",
                                        "alpha    400"};

void Fill(RowList& list) {
    for (const std::string& row : kRows) list.AddItem(row);
}

std::string Clipboard() { return QGuiApplication::clipboard()->text().toStdString(); }

TEST(ListTools, CopyTakesTheSelectedRowsOrAllShownRowsAsShown) {
    RowList list;
    list.SetMultiSelect(true);
    Fill(list);

    list.CopyRows();
    EXPECT_EQ(Clipboard(), "ALPHA    100\nbeta     200\nGamma    300\nalpha    400\n");

    list.SetSelected(3, true);
    list.SetSelected(1, true);
    QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), "beta     200\nalpha    400\n");

    list.clearSelection();
    list.Filter([](std::string_view row) { return row.find("a") != std::string_view::npos; });
    list.CopyRows();
    // The filter hides the first row, which holds no lower-case a.
    EXPECT_EQ(Clipboard(), "beta     200\nGamma    300\nalpha    400\n");
}

// Shift+F10 opens the context menu, at the current row, with the window's own commands after the
// list's; choosing one with the keyboard runs it. (The Menu key's request comes from the X11
// platform itself, which the offscreen tests do not have.)
TEST(ListTools, ShiftF10OpensTheContextMenu) {
    RowList list;
    Fill(list);
    list.show();
    list.SetListIndex(2);
    int exported = 0;
    list.AddMenuCommand("Export to CSV...", [&exported] { ++exported; });
    QStringList offered;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&offered] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !offered.isEmpty()) return;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) continue;
            offered << action->text();
            if (action->text() == "Export to CSV...") menu->setActiveAction(action);
        }
        QTest::keyClick(menu, Qt::Key_Return);
    });
    answer.start(10);
    QTest::keyClick(&list, Qt::Key_F10, Qt::ShiftModifier);
    answer.stop();
    EXPECT_EQ(offered, (QStringList{"Copy", "Find...", "Find Next", "Export to CSV..."}));
    EXPECT_EQ(exported, 1);
    EXPECT_EQ(list.ListIndex(), 2) << "the menu leaves the current row";
}

TEST(ListTools, FindGoesToTheNextRowHoldingTheTextIgnoringCaseAndGoesRound) {
    RowList list;
    Fill(list);
    struct Step {
        const char* text;
        bool found;
        int row;  // the current row afterwards
    };
    const Step steps[] = {
        {"alpha", true, 0},
        {"alpha", true, 3},
        {"alpha", true, 0},  // round to the top
        {"GAMMA", true, 2},
        {"   2", true, 1},
        {"zeta", false, 1},  // not found: stays
        {"ALPHA    100 and more", false, 1},
        {"", false, 1},  // longer than any row
        {"0", true, 2},  // next after the current
    };
    for (const Step& step : steps) {
        EXPECT_EQ(list.FindNext(step.text), step.found) << step.text;
        EXPECT_EQ(list.ListIndex(), step.row) << step.text;
    }
}

// Letters typed into the list go to the next shown row starting with them, as Qt's own search
// does: quick letters extend the text, a repeated letter steps on, the search goes round.
TEST(ListTools, TypeAheadGoesToTheNextShownRowStartingWithTheLettersTyped) {
    const int interval = QApplication::keyboardInputInterval();
    QApplication::setKeyboardInputInterval(150);
    RowList list;
    Fill(list);
    list.AddItem("Betty    500");
    list.AddItem("bar      600");
    QSignalSpy clicks(&list, &RowList::Click);
    struct Step {
        const char* typed;
        int row;  // the current row afterwards
    };
    const Step steps[] = {
        {"b", 1}, {"b", 4},    {"b", 5},  {"b", 1},   // a repeated letter steps on and goes round
        {"", 1},  {"a", 3},    {"", 3},   {"al", 0},  // a new search starts after the current
        {"", 0},  {"BE", 1},   {"tt", 4},  // letters extend the text: "bett" is at "Betty"
        {"", 4},  {"zeta", 4},             // nothing starts with it: stays
        {"", 4},  {"ga", 2},
    };
    for (const Step& step : steps) {
        if (*step.typed == '\0') {
            QTest::qWait(200);  // a pause starts a new search
            continue;
        }
        QTest::keyClicks(&list, step.typed);
        EXPECT_EQ(list.ListIndex(), step.row) << step.typed;
    }
    EXPECT_EQ(clicks.count(), 0) << "type-ahead moves, it does not choose";

    QTest::qWait(200);
    list.Filter([](std::string_view row) { return row[0] != 'b'; });
    QTest::keyClicks(&list, "b");
    EXPECT_EQ(list.List(list.ListIndex()), "Betty    500") << "shown rows only";
    QApplication::setKeyboardInputInterval(interval);
}

// A long list is searched in blocks, on several threads: whatever block answers first, the
// row found is the one a single pass from the current row finds, going round, among stored
// rows and rows written when read alike, filtered or not.
TEST(ListTools, FindInALongListAnswersAsOnePassFromTheCurrentRow) {
    RowList list;
    list.Model().SetRowWriter([](std::uint64_t key, std::string& out) {
        out += "T" + std::to_string(10000000 + key) +
               " pl\xC9"
               "a  ";
        out += key % 7000 == 0 ? "Marker" : "marked";
        if (key == 99'990) out += " \xC9T\xC9 last";
    });
    {
        RowList::Filler rows(list);
        for (std::uint64_t key = 0; key < 100'000; ++key) {
            if (key % 25'000 == 3) {
                rows.Add("stored row " + std::to_string(key) + " \xE9t\xE9");
            } else {
                rows.AddOnDemand(key);
            }
        }
    }
    struct Case {
        std::size_t start;
        const char* text;
        bool atStart;
    };
    const Case cases[] = {
        {0, "marker", false},         {1, "MARKER", false},         {50'000, "marker", false},
        {97'999, "marker", false},    {99'000, "marker", false},    {0, "\xE9t\xE9", false},
        {30'000, "\xC9T\xC9", false}, {99'991, "\xE9T\xC9", false}, {0, "10099990", false},
        {60'000, "10000005 ", false}, {0, "no such row", false},    {5, "99999999", false},
        {0, "t1005", true},           {70'000, "STORED", true},     {99'999, "t100999", true},
        {0, "pl\xE9", true},          {0, "a  marked", false},      {12'345, "d", false},
    };
    const auto check = [&list](const Case& c) {
        EXPECT_EQ(list.Model().Find(c.start, c.text, c.atStart),
                  PlainFind(list, c.start, c.text, c.atStart))
            << c.start << " " << c.text;
    };
    for (const Case& c : cases) check(c);
    list.Filter([](std::string_view row) { return row.find("marked") == std::string_view::npos; });
    ASSERT_GT(list.ListCount(), 10);
    for (const Case& c : cases) check(c);

    list.ShowAll();
    list.SetListIndex(50'000);
    ASSERT_TRUE(list.FindNext("Marker"));
    EXPECT_EQ(list.ListIndex(), 56'000);
    ASSERT_TRUE(list.FindNext("Marker"));
    EXPECT_EQ(list.ListIndex(), 63'000);
    list.SetListIndex(98'000);
    ASSERT_TRUE(list.FindNext("MARKER"));
    EXPECT_EQ(list.ListIndex(), 0) << "round to the top";
}

// A text without letters is compared eight places at a time: it is found at every place of
// a row, and a row where only its first and last bytes stand in place does not hold it.
TEST(ListTools, ADigitTextIsFoundAtEveryPlaceAndNowhereElse) {
    for (const std::string text : {"9", "90", "909", "9,009.99", "99999999", "900000000009"}) {
        for (std::size_t width : {text.size(), text.size() + 7, std::size_t{29}}) {
            RowList list;
            {
                RowList::Filler rows(list);
                for (std::size_t place = 0; place + text.size() <= width; ++place) {
                    std::string row(width, '0');
                    row.replace(place, text.size(), text);
                    rows.Add(row);
                    // The first and last bytes in place, a middle byte wrong.
                    if (text.size() > 2) {
                        row[place + 1] = row[place + 1] == '0' ? '1' : '0';
                        rows.Add(row);
                    }
                }
            }
            const auto count = static_cast<std::size_t>(list.ListCount());
            for (std::size_t start = 0; start < count; ++start) {
                EXPECT_EQ(list.Model().Find(start, text, false),
                          PlainFind(list, start, text, false))
                    << text << " in " << width << " from " << start;
            }
        }
    }
}

TEST(ListTools, FindSearchesOnlyTheShownRowsAndReportsShownIndexes) {
    RowList list;
    Fill(list);
    list.Filter([](std::string_view row) { return row[0] != 'b'; });
    ASSERT_TRUE(list.FindNext("gamma"));
    EXPECT_EQ(list.ListIndex(), 1);
    EXPECT_EQ(list.List(list.ListIndex()), "Gamma    300");
    EXPECT_FALSE(list.FindNext("beta"));
}

struct Commands : QWidget {
    explicit Commands(const std::vector<QString>& captions) {
        auto* layout = new QVBoxLayout(this);
        for (const QString& caption : captions) {
            labels.push_back(new CommandLabel(caption, this));
            layout->addWidget(labels.back());
        }
    }
    std::vector<CommandLabel*> labels;
};

TEST(CommandShortcuts, EachCommandTakesAFreeLetterOfItsCaptionWordInitialsFirst) {
    Commands window({"Save", "Search", "Exit", "Print", "Print All", "Clear", "??", "S"});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    std::string letters;
    for (CommandLabel* label : window.labels)
        letters += label->ShortcutLetter().isNull() ? ' ' : label->ShortcutLetter().toLatin1();
    // "??" has no letter; the last "S" finds its only letter taken.
    EXPECT_EQ(letters, "SEXPAC  ");
}

TEST(CommandShortcuts, AltAndTheLetterClicksAnEnabledCommandOfTheActiveWindow) {
    Commands window({"Display", "Print", "Exit"});
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSignalSpy print(window.labels[1], &CommandLabel::Click);
    QSignalSpy exit(window.labels[2], &CommandLabel::Click);

    QTest::keyClick(&window, Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(print.count(), 1);
    EXPECT_EQ(exit.count(), 0);

    window.labels[2]->setEnabled(false);
    QTest::keyClick(&window, Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(exit.count(), 0) << "a disabled command does not act";
}

// Child windows inside the main window may use the same letters: only the active one acts.
TEST(CommandShortcuts, InTheMainWindowOnlyTheActiveChildActs) {
    QMdiArea area;
    auto* first = new Commands({"Print"});
    auto* second = new Commands({"Print"});
    area.addSubWindow(first);
    area.addSubWindow(second);
    area.show();
    QApplication::setActiveWindow(&area);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    QSignalSpy firstPrint(first->labels[0], &CommandLabel::Click);
    QSignalSpy secondPrint(second->labels[0], &CommandLabel::Click);

    for (QMdiSubWindow* frame : area.subWindowList()) {
        area.setActiveSubWindow(frame);
        QTest::keyClick(frame, Qt::Key_P, Qt::AltModifier);
    }
    EXPECT_EQ(firstPrint.count(), 1);
    EXPECT_EQ(secondPrint.count(), 1);
}

// The save goes through the window's own print walk to a PDF file, whether or not a printer
// (here the recorder) is installed, and the file appears only when complete.
TEST(SaveAsPdf, WritesThePrintedPagesToTheChosenFile) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext missing";
    PrintRecorder printer;
    MessageRecorder messages;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = QDir(folder.path()).filePath("report.pdf");
    QFile earlier(path);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("an earlier file");
    earlier.close();

    std::vector<std::string> rows;
    for (int i = 1; i <= 70; ++i) rows.push_back("ROW " + std::to_string(1000 + i));
    const auto print = [&] {
        PrintReport(
            nullptr, "Rows", rows.size(), [&](std::size_t i) { return rows[i]; },
            PageHeader::FixedTitle("Heading"), 10, 60);
    };
    EXPECT_TRUE(Printing::SaveAsPdf(nullptr, path, print));
    EXPECT_TRUE(printer.jobs.empty()) << "nothing goes to the printer";
    EXPECT_FALSE(QFile::exists(path + ".part"));

    QProcess extract;
    extract.start("pdftotext", {"-layout", path, "-"});
    ASSERT_TRUE(extract.waitForFinished(20000));
    const std::string text = extract.readAllStandardOutput().toStdString();
    for (const char* expected : {"ROW 1001", "ROW 1060", "ROW 1070", "Heading"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    ASSERT_FALSE(messages.entries.empty());
    EXPECT_EQ(messages.entries.back().text,
              "The report was saved as " + QDir::toNativeSeparators(path).toStdString());
}

TEST(SaveAsPdf, NothingPrintedOrNoFolderSavesNothingAndSaysSo) {
    MessageRecorder messages;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_FALSE(Printing::SaveAsPdf(nullptr, QDir(folder.path()).filePath("empty.pdf"), [] {}));
    ASSERT_EQ(messages.Texts(), std::vector<std::string>{"There is nothing to save."});

    const QString lost = QDir(folder.path()).filePath("missing/folder/report.pdf");
    EXPECT_FALSE(Printing::SaveAsPdf(nullptr, lost, [] {
        PrintReport(
            nullptr, "Rows", 1, [](std::size_t) { return std::string("ROW"); },
            PageHeader::FixedTitle("Heading"), 10, 60);
    }));
    EXPECT_FALSE(QFile::exists(lost));
    ASSERT_FALSE(messages.entries.empty());
    EXPECT_EQ(messages.entries.back().kind, "warning");

    // A disk that fills part way cuts the file short: the earlier file keeps its name.
    const QString path = QDir(folder.path()).filePath("report.pdf");
    QFile earlier(path);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("an earlier file");
    earlier.close();
    bool saved = true;
    {
        const FileSizeLimit full(600);
        saved = Printing::SaveAsPdf(nullptr, path, [] {
            PrintReport(
                nullptr, "Rows", 200, [](std::size_t i) { return "ROW " + std::to_string(i); },
                PageHeader::FixedTitle("Heading"), 10, 60);
        });
    }
    EXPECT_FALSE(saved);
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "an earlier file");
    EXPECT_FALSE(QFile::exists(path + ".part"));
    EXPECT_EQ(messages.entries.back().kind, "warning");
}

}  // namespace
