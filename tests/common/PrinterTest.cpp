#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QSettings>
#include <QTemporaryDir>

#include "PrintJob.h"
#include "Recorders.h"

namespace {

// With no printer installed a report still comes out: as a PDF the user is told about.
TEST(Printer, WithoutAPrinterTheJobBecomesAPdfInTheWorkingFolder) {
    if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "a real printer is installed";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QSettings store(QSettings::IniFormat, QSettings::UserScope, "kaz", "kaz");
    store.setValue("files/workingFolder", folder.path());
    store.sync();
    MessageRecorder messages;

    const std::vector<std::string> rows = {"first row", "second row"};
    ASSERT_TRUE(PrintReport(nullptr, "Game/Summary 01", rows.size(), [&](std::size_t i) { return rows[i]; },
                            PageHeader::FixedTitle("Title :Page "), 12, 50));

    const QStringList pdfs = QDir(folder.path()).entryList({"*.pdf"}, QDir::Files);
    ASSERT_EQ(pdfs.size(), 1);
    EXPECT_TRUE(pdfs.front().startsWith("Game_Summary_01")) << "names from data are reduced to safe characters";
    EXPECT_GT(QFileInfo(QDir(folder.path()).filePath(pdfs.front())).size(), 500);
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_NE(messages.entries[0].text.find(pdfs.front().toStdString()), std::string::npos);
    store.remove("files/workingFolder");
}

}  // namespace
