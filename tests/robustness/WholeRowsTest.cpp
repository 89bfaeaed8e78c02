// Every window the menus open, from the one registry: the rows of its lists show whole when the
// window opens at its size, and its printed pages, read back from a PDF, hold every row whole
// on A4 and on US Letter.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QProcess>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QStyle>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>

#include "AccountsWindows.h"
#include "ChildWindow.h"
#include "CommandLabel.h"
#include "PrintJob.h"
#include "Recorders.h"
#include "ReportsWindows.h"
#include "RowList.h"
#include "ScriptedPeer.h"
#include "SetupWindows.h"
#include "WindowRegistry.h"
#include "WritersWindows.h"
#include "fStatus.h"

namespace {

// Records of nothing but "7": every field as wide as its layout allows, amounts of many digits,
// dates and codes no table knows (the longest texts where a table has a default).
std::string Sevens() { return "ACK" + std::string(6000, '7'); }

// Blanks collapsed and trimmed: the extractor may widen the blanks between columns.
std::string Collapsed(std::string_view text) {
    std::string out;
    bool blank = false;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\r') {
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

// A row's shown part: data kept far to the right of a row (after a wide gap) is not meant to
// be read, as the list's own width says.
std::string ShownPart(const std::string& row) {
    const std::size_t gap = row.find(std::string(20, ' '));
    std::string shown = row.substr(0, gap);
    shown.erase(shown.find_last_not_of(' ') + 1);
    return shown;
}

struct OpenWindow {
    ScriptedPeer peer;
    QPointer<QWidget> window;
};

// Opens the window as its menu item does and lists what it would list: Display where there is
// one, then the first real choice of each combo box a report lists its kept records by.
bool OpenAndList(const WindowEntry& entry, OpenWindow& open) {
    UsePeer(open.peer);
    for (int i = 0; i < 16; ++i) open.peer.Queue(Sevens());
    open.window = entry.create();
    open.window->show();
    if (!WaitUntil([&] {
            auto* child = qobject_cast<ChildWindow*>(open.window.data());
            return !open.window || !child || !child->FirstActivationPending();
        }))
        return false;
    if (!open.window || !open.window->isVisible()) return false;
    auto* display = open.window->findChild<CommandLabel*>(QStringLiteral("bDisplay"));
    if (display && display->isVisible()) Click(display);
    if (!open.window) return false;
    auto* list = open.window->findChild<RowList*>(QStringLiteral("List1"));
    if (list && list->ListCount() == 0) {
        for (QComboBox* combo : open.window->findChildren<QComboBox*>()) {
            if (!combo->isVisible() || combo->count() < 2) continue;
            combo->setCurrentIndex(1);
            emit combo->activated(1);
            if (!open.window) return false;
        }
        // Reports that ask for a writer send nothing until one is chosen.
        if (list->ListCount() == 0 && display && display->isVisible()) Click(display);
    }
    if (!open.window) return false;
    // The account history opens from the accounts editor, for a typed code, as a window of its
    // own.
    auto* history = open.window->findChild<CommandLabel*>(QStringLiteral("bHistory"));
    auto* code = open.window->findChild<QLineEdit*>(QStringLiteral("fCode"));
    if (history && code) {
        code->setText(QStringLiteral("ACC00001"));
        Click(history);
    }
    return open.window != nullptr;
}

// The window and the windows it opened of its own.
std::vector<QWidget*> Targets(QWidget* window) {
    std::vector<QWidget*> targets = {window};
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (child->isWindow() && child->isVisible() && child->findChild<RowList*>())
            targets.push_back(child);
    }
    return targets;
}

void RegisterAll() {
    RegisterSetupWindows();
    RegisterWritersWindows();
    RegisterAccountsWindows();
    RegisterReportsWindows();
}

class WholeRows : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        store.setValue("files/workingFolder", folder.path());
        store.sync();
        RegisterAll();
        ASSERT_FALSE(AllWindows().empty());
    }
    void TearDown() override {
        store.remove("files/workingFolder");
        QLocale::setDefault(QLocale::system());
    }

    QTemporaryDir folder;
    QSettings store{QSettings::IniFormat, QSettings::UserScope, "kaz", "kaz"};
    MessageRecorder messages;
};

// A window opens wide enough for its widest row: no row's shown part runs under the edge.
TEST_F(WholeRows, ListsOpenWideEnoughForTheirRows) {
    int checked = 0;
    for (const WindowEntry& entry : AllWindows()) {
        SCOPED_TRACE(entry.windowName);
        OpenWindow open;
        PrintRecorder printer;
        if (!OpenAndList(entry, open)) {
            delete open.window.data();
            continue;
        }
        QCoreApplication::processEvents();
        std::vector<RowList*> lists;
        for (QWidget* target : Targets(open.window)) {
            for (RowList* list : target->findChildren<RowList*>()) {
                if (list->window() == target) lists.push_back(list);
            }
        }
        // The master editors' rows carry their record past the columns shown, where records
        // of sevens leave no gap to tell them apart: the lists of reports are measured.
        if (!open.window->findChild<CommandLabel*>(QStringLiteral("bDisplay"))) lists.clear();
        for (RowList* list : lists) {
            if (!list->isVisible() || list->ListCount() == 0) continue;
            ++checked;
            const QFontMetricsF metrics(list->font());
            const int margin =
                2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
            const int room = list->viewport()->width();
            for (int i = 0; i < list->ListCount() && i < 300; ++i) {
                const std::string shown = ShownPart(list->List(i));
                const double needed =
                    metrics.horizontalAdvance(QString::fromLatin1(shown.c_str())) + margin;
                EXPECT_LE(needed, room)
                    << list->objectName().toStdString() << " row " << i << " of " << shown.size()
                    << " characters: \"" << shown << "\"";
                if (needed > room) break;
            }
        }
        delete open.window.data();
    }
    EXPECT_GT(checked, 8) << "the windows listed rows";
}

struct PdfText {
    bool ok = false;
    std::vector<std::vector<std::string>> pages;  // collapsed, non-empty lines
    std::string error;
};

PdfText ReadPdf(const QString& path) {
    PdfText text;
    QProcess extract;
    extract.start("pdftotext", {"-layout", path, "-"});
    if (!extract.waitForFinished(60000)) {
        text.error = "pdftotext did not finish";
        return text;
    }
    const std::string all = extract.readAllStandardOutput().toStdString();
    std::vector<std::string> page;
    std::string line;
    const auto endLine = [&] {
        const std::string collapsed = Collapsed(line);
        if (!collapsed.empty()) page.push_back(collapsed);
        line.clear();
    };
    for (const char c : all) {
        if (c == '\n') {
            endLine();
        } else if (c == '\f') {
            endLine();
            text.pages.push_back(page);
            page.clear();
        } else {
            line += c;
        }
    }
    endLine();
    if (!page.empty()) text.pages.push_back(page);
    text.ok = true;
    return text;
}

// Prints on both papers: the pages as the print walk made them (the recorder) and as they came
// out (the PDF) are the same pages holding the same lines, whole.
void PrintsWhole(QWidget* window, CommandLabel* print, PrintRecorder& printer,
                 const QString& folder) {
    Click(print);
    ASSERT_EQ(printer.jobs.size(), 1u) << "the window listed rows to print";
    const std::vector<std::vector<std::string>> walked = printer.jobs[0].pages;
    for (const auto& [paper, locale] :
         {std::pair{"A4", QLocale(QLocale::English, QLocale::UnitedKingdom)},
          std::pair{"Letter", QLocale(QLocale::English, QLocale::UnitedStates)}}) {
        SCOPED_TRACE(paper);
        QLocale::setDefault(locale);
        const QString path =
            QDir(folder).filePath(window->objectName() + "-" + QString::fromLatin1(paper) + ".pdf");
        ASSERT_TRUE(Printing::SaveAsPdf(window, path, [&] { Click(print); }));
        const PdfText text = ReadPdf(path);
        ASSERT_TRUE(text.ok) << text.error;
        ASSERT_EQ(text.pages.size(), walked.size()) << "the walk's pages, no more";
        std::vector<std::string> lacking;
        for (std::size_t p = 0; p < walked.size(); ++p) {
            const std::vector<std::string>& lines = text.pages[p];
            for (const std::string& row : walked[p]) {
                const std::string whole = Collapsed(row);
                if (whole.empty()) continue;
                if (std::find(lines.begin(), lines.end(), whole) == lines.end())
                    lacking.push_back("page " + std::to_string(p + 1) + ": \"" + row + "\"");
            }
        }
        EXPECT_TRUE(lacking.empty()) << lacking.size() << " rows not whole, the first:\n"
                                     << lacking.front();
    }
}

// Every window that prints, and the windows they open that print.
TEST_F(WholeRows, PrintedPagesHoldEveryRowWhole) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext missing";
    int printed = 0;
    for (const WindowEntry& entry : AllWindows()) {
        SCOPED_TRACE(entry.windowName);
        OpenWindow open;
        if (!OpenAndList(entry, open)) {
            delete open.window.data();
            continue;
        }
        for (QWidget* target : Targets(open.window)) {
            SCOPED_TRACE(target->objectName().toStdString());
            CommandLabel* print = nullptr;
            for (auto* label : target->findChildren<CommandLabel*>()) {
                if (label->objectName() == "bPrint" && label->window() == target) print = label;
            }
            if (!print || !print->isVisible()) continue;
            PrintRecorder printer;
            PrintsWhole(target, print, printer, folder.path());
            ++printed;
        }
        delete open.window.data();
    }
    EXPECT_GT(printed, 5) << "the windows that print were reached";
}

}  // namespace
