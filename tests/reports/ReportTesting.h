// What the report window tests share: the writer list reply, choosing in a combo box as a
// user does, watching for the ticket recall window and reading a printed PDF.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "CommandLabel.h"
#include "FindChecks.h"
#include "Lookup.h"
#include "Recorders.h"
#include "RowList.h"
#include "fRekall.h"

namespace reports_testing {

inline std::string Writer(const std::string& code, const std::string& name) {
    return layout::RecordWriter(lookup::writer::Record())
        .Set(lookup::writer::kCode, code)
        .Set(lookup::writer::kName, name)
        .Set(lookup::writer::kFurther, "xxxxxxxxxxx")
        .Text();
}

inline const std::string kWriters =
    "ACK" + Writer("1001", "  Marie Noel  ") + Writer("1002", "Jean Baptiste");

inline std::vector<std::string> Items(const QComboBox* combo) {
    std::vector<std::string> items;
    for (int i = 0; i < combo->count(); ++i) items.push_back(combo->itemText(i).toStdString());
    return items;
}

// What a user's pick in a combo box does: the item becomes current, then the box's Click.
inline void Choose(QComboBox* combo, int index) {
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// What a fRekall shown modally held when it appeared; it is then closed.
struct SeenRekall {
    bool shown = false;
    std::vector<std::string> lines;
    std::string transNo;
    std::string writer;
};

class RekallWatcher {
  public:
    RekallWatcher() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* window = qobject_cast<fRekall*>(QApplication::activeModalWidget());
            if (!window || !window->isVisible()) return;
            seen.shown = true;
            for (int i = 0; i < window->List1->ListCount(); ++i)
                seen.lines.push_back(window->List1->List(i));
            seen.transNo = window->fTransNo->text().toStdString();
            seen.writer = window->lWriter->text().toStdString();
            Click(window->bExit);
        });
        timer_.start();
    }
    SeenRekall seen;

  private:
    QTimer timer_;
};

// The rows of a list from the first to the last, as a print job's pages would hold them
// after the heading.
inline std::vector<std::string> Tail(const std::vector<std::string>& rows, std::size_t from) {
    return {rows.begin() + static_cast<std::ptrdiff_t>(from), rows.end()};
}

// On a machine with no printer a print becomes a PDF in the working folder: clicks print and
// returns the PDF's text (layout kept); nullopt when a printer or the extractor is installed
// or missing, and the test is then skipped.
inline std::optional<std::string> PrintedPdfText(CommandLabel* print) {
    if (!QPrinterInfo::defaultPrinter().isNull()) return std::nullopt;
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) return std::nullopt;
    QTemporaryDir folder;
    if (!folder.isValid()) return std::nullopt;
    QSettings store(QSettings::IniFormat, QSettings::UserScope, "kaz", "kaz");
    store.setValue("files/workingFolder", folder.path());
    store.sync();
    Click(print);
    store.remove("files/workingFolder");
    const QStringList pdfs = QDir(folder.path()).entryList({"*.pdf"}, QDir::Files);
    if (pdfs.size() != 1) return std::string("no single PDF");
    QProcess extract;
    extract.start("pdftotext", {"-layout", QDir(folder.path()).filePath(pdfs.front()), "-"});
    if (!extract.waitForFinished(20000)) return std::string("pdftotext did not finish");
    return extract.readAllStandardOutput().toStdString();
}

}  // namespace reports_testing
