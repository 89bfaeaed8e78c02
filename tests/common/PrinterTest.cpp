#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QSettings>
#include <QTemporaryDir>

#include "FileFaults.h"
#include "PrintJob.h"
#include "Recorders.h"

namespace {

// The working folder set to a path of the test's for as long as this lives.
class WorkingFolderSet {
  public:
    explicit WorkingFolderSet(const QString& path)
        : store_(QSettings::IniFormat, QSettings::UserScope, "kaz", "kaz") {
        store_.setValue("files/workingFolder", path);
        store_.sync();
    }
    ~WorkingFolderSet() { store_.remove("files/workingFolder"); }
    WorkingFolderSet(const WorkingFolderSet&) = delete;
    WorkingFolderSet& operator=(const WorkingFolderSet&) = delete;

  private:
    QSettings store_;
};

// With no printer installed a report still comes out: as a PDF the user is told about.
TEST(Printer, WithoutAPrinterTheJobBecomesAPdfInTheWorkingFolder) {
    if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "a real printer is installed";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const WorkingFolderSet working(folder.path());
    MessageRecorder messages;

    const std::vector<std::string> rows = {"first row", "second row"};
    ASSERT_TRUE(PrintReport(
        nullptr, "Game/Summary 01", rows.size(), [&](std::size_t i) { return rows[i]; },
        PageHeader::FixedTitle("Title :Page "), 12, 50));

    const QStringList pdfs = QDir(folder.path()).entryList({"*.pdf"}, QDir::Files);
    ASSERT_EQ(pdfs.size(), 1);
    EXPECT_TRUE(pdfs.front().startsWith("Game_Summary_01"))
        << "names from data are reduced to safe characters";
    EXPECT_GT(QFileInfo(QDir(folder.path()).filePath(pdfs.front())).size(), 500);
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_NE(messages.entries[0].text.find(pdfs.front().toStdString()), std::string::npos);
}

// A disk that fills part way cuts the PDF short: the user is told it was not saved, and the cut
// file is not left behind.
TEST(Printer, WithoutAPrinterAPdfCutShortIsNotCalledSaved) {
    if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "a real printer is installed";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    MessageRecorder messages;
    {
        const WorkingFolderSet working(folder.path());
        const FileSizeLimit full(600);
        PrintReport(
            nullptr, "Rows", 200, [](std::size_t i) { return "ROW " + std::to_string(i); },
            PageHeader::FixedTitle("Heading"), 10, 60);
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList());
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].kind, "warning");
    EXPECT_EQ(messages.entries[0].text.rfind("The report could not be saved as ", 0), 0u)
        << messages.entries[0].text;
}

// A job that cannot start says so once, not once per line, and claims no saved file.
TEST(Printer, AJobThatCannotStartWarnsOnce) {
    if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "a real printer is installed";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString blocker = QDir(folder.path()).filePath("plain-file");
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    MessageRecorder messages;
    {
        const WorkingFolderSet working(blocker + "/reports");  // below a file: never writable
        std::vector<std::string> rows;
        for (int i = 0; i < 120; ++i) rows.push_back("row " + std::to_string(i));
        PrintReport(
            nullptr, "Blocked", rows.size(), [&](std::size_t i) { return rows[i]; },
            PageHeader::FixedTitle("Title :Page "), 12, 50);
    }

    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].kind, "warning");
    EXPECT_EQ(messages.entries[0].text, "The report could not be printed.");
}

}  // namespace
