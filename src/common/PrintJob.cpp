/*
 * Prints report lines through a PrintJob. PrinterJob draws them with a QPainter: on the default
 * printer, on a PDF in the working folder when no printer exists, or on a temporary file beside
 * the path that SaveAsPdf put in pdfTarget. Before the first line it picks the orientation and
 * font size so that the announced widest line and fullest page fit. EndDoc checks, syncs and
 * renames the PDF before telling the user. PrintReport splits rows into pages under one of
 * PageHeader's three header forms, measures them first and passes the measures to FitPages.
 */
#include "PrintJob.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cstdio>

#include "Clock.h"
#include "Fonts.h"
#include "Messages.h"
#include "Settings.h"
#include "WorkingFiles.h"

namespace {

// Titles can carry codes that came from the server.
QString SafeFileName(const std::string& text) {
    const std::string name = workingFiles::SafeFileName(text);
    return name.empty() ? QStringLiteral("report") : QString::fromStdString(name);
}

// Where SaveAsPdf sends the jobs while it runs; empty otherwise.
struct PdfTarget {
    QString path;
    bool started = false;
    bool written = false;
};
// Points at a local of SaveAsPdf only while print() runs, so a job that keeps it in target_ has to
// end before SaveAsPdf returns.
PdfTarget* pdfTarget = nullptr;

// A PDF written to its end closes with its end-of-file marker.
bool EndsAsPdf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 8) return false;
    file.seek(std::max<qint64>(0, file.size() - 32));
    return file.readAll().contains("%%EOF");
}

QPageSize PdfPaper() {
    return QPageSize(QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                : QPageSize::A4);
}

// Reports are never printed smaller than this, whatever their lines.
constexpr double kSmallestFont = 4;
// Each retry lowers the size by a quarter point: from 12 down to 4 that is up to 33 sizes tried
// per orientation.
constexpr double kFontStep = 0.25;

class PrinterJob : public PrintJob {
  public:
    PrinterJob(QWidget* owner, const std::string& title) : owner_(owner) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (pdfTarget) {
            // Written beside the chosen file and renamed over it when complete.
            target_ = pdfTarget;
            target_->started = true;
            pdfPath_ = target_->path + QStringLiteral(".part");
            QFile::remove(pdfPath_);
            printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer_->setOutputFormat(QPrinter::PdfFormat);
            printer_->setOutputFileName(pdfPath_);
            printer_->setPageSize(PdfPaper());
        } else if (info.isNull()) {
            // Without a printer each job gets its own file, named from the title plus a timestamp
            // to the second.
            pdfPath_ = QDir(settings::WorkingFolder())
                           .filePath(SafeFileName(title) +
                                     Clock::Now().toString("-yyyyMMdd-HHmmss") + ".pdf");
            printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer_->setOutputFormat(QPrinter::PdfFormat);
            printer_->setOutputFileName(pdfPath_);
            printer_->setPageSize(PdfPaper());
        } else {
            printer_ = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        }
        printer_->setDocName(QString::fromLatin1(title.c_str()));
        font_ = fonts::ListFont(12);
    }

    void SetFont(const std::string& name, double pointSize) override {
        font_ = QFont(QString::fromLatin1(name.c_str()));
        font_.setStyleHint(QFont::TypeWriter);
        font_.setPointSizeF(pointSize);
        // Once drawing has started, the new font applies to the following lines; before that,
        // Begin applies it after LayOutPages may have shrunk it.
        if (painter_.isActive()) ApplyFont();
    }

    void FitPages(std::size_t widestLine, std::size_t linesPerPage) override {
        // Honoured only before the first line: the page layout is fixed when Begin starts the
        // painter.
        if (painter_.isActive()) return;
        widest_ = widestLine;
        linesPerPage_ = linesPerPage;
    }

    void PrintLine(std::string_view line) override {
        Begin();
        if (!painter_.isActive()) return;
        // A new page starts when the next line would pass the bottom, but not at the top of a
        // page, so a line taller than the page is drawn on its own page.
        if (y_ + lineHeight_ > painter_.viewport().height() && y_ > 0) NewPage();
        // drawText takes the baseline, so y_ moves down by the ascent first and by the rest of the
        // line spacing after.
        y_ += ascent_;
        painter_.drawText(0, y_,
                          QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size())));
        y_ += lineHeight_ - ascent_;
    }

    void NewPage() override {
        Begin();
        if (!painter_.isActive()) return;
        printer_->newPage();
        y_ = 0;
    }

    void EndDoc() override {
        // A job that never began drawing ends silently. A second EndDoc, such as the destructor's,
        // does nothing because the painter is no longer active.
        if (!painter_.isActive()) return;
        const bool ended = painter_.end();
        if (pdfPath_.isEmpty()) return;
        // A full disk cuts the file short unnoticed, and a disk that fails once it has taken
        // the bytes shows only at the sync: only a file that ends as a PDF ends and is on the
        // disk counts as saved.
        const bool whole = ended && EndsAsPdf(pdfPath_) && workingFiles::SyncToDisk(pdfPath_);
        // A SaveAsPdf job is named after the chosen path; otherwise the timestamped file in the
        // working folder already has its final name.
        const QString saved = target_ ? target_->path : pdfPath_;
        // rename(2) replaces an earlier file in one step: it stays whole if this fails.
        const bool named =
            whole && (!target_ || std::rename(QFile::encodeName(pdfPath_).constData(),
                                              QFile::encodeName(saved).constData()) == 0);
        if (target_) target_->written = named;
        const std::string where = QDir::toNativeSeparators(saved).toStdString();
        if (!named) {
            QFile::remove(pdfPath_);
            Messages::Warning(owner_, "The report could not be saved as " + where);
        } else if (target_) {
            Messages::Information(owner_, "The report was saved as " + where);
        } else {
            Messages::Information(owner_,
                                  "No printer is installed. The report was saved as " + where);
        }
    }

    ~PrinterJob() override { EndDoc(); }

  private:
    // Whether pages of the lines announced fit the paper in that orientation and font size:
    // measured as PrintLine lays them out, on the printer's own resolution.
    bool Fits(QPageLayout::Orientation orientation, double pointSize) {
        // The orientation is set on the printer itself because pageRect depends on it; LayOutPages
        // sets the final one afterwards.
        printer_->setPageOrientation(orientation);
        QFont font(font_);
        font.setPointSizeF(pointSize);
        const QFont deviceFont(font, printer_.get());
        const QRectF page = printer_->pageRect(QPrinter::DevicePixel);
        const QFontMetricsF metrics(deviceFont, printer_.get());
        // The widest line is measured as that many 'W' characters, so the width check does not
        // depend on the line's text.
        const QString widest(static_cast<qsizetype>(widest_), QLatin1Char('W'));
        const auto lines = static_cast<qreal>(linesPerPage_);
        // Width uses the fractional advance; height uses the integer line spacing that ApplyFont
        // gives PrintLine, times the lines of the fullest page.
        return metrics.horizontalAdvance(widest) <= page.width() &&
               QFontMetrics(deviceFont, printer_.get()).lineSpacing() * lines <= page.height();
    }
    // The largest size up to the report's own at which the pages fit; 0 when none does.
    double FittingSize(QPageLayout::Orientation orientation, double pointSize) {
        // Example: wanted 10 tries 10, 9.75, 9.5 and so on down to 4, and returns the first size
        // that fits.
        for (double size = pointSize; size >= kSmallestFont; size -= kFontStep) {
            if (Fits(orientation, size)) return size;
        }
        return 0;
    }
    // Portrait at the report's size when its pages fit; else the orientation that fits them
    // with the larger font (landscape for wide lines); the smallest font in landscape when
    // nothing fits.
    void LayOutPages() {
        // When FitPages announced nothing, the printer keeps its own orientation and the font
        // keeps its size.
        if (widest_ == 0 && linesPerPage_ == 0) return;
        const double wanted = font_.pointSizeF() > 0 ? font_.pointSizeF() : 12;
        const double portrait = FittingSize(QPageLayout::Portrait, wanted);
        double size = portrait;
        QPageLayout::Orientation orientation = QPageLayout::Portrait;
        if (portrait < wanted) {
            const double landscape = FittingSize(QPageLayout::Landscape, wanted);
            // Landscape wins only with a strictly larger font, or when portrait fits at no size.
            // Example: portrait fits at 8 and landscape at 10, so landscape at 10; both 0 gives
            // landscape, with the font set to kSmallestFont below.
            if (landscape > portrait || portrait == 0) {
                orientation = QPageLayout::Landscape;
                size = landscape;
            }
        }
        printer_->setPageOrientation(orientation);
        font_.setPointSizeF(size > 0 ? size : kSmallestFont);
    }

    void Begin() {
        // Called before every line and page, so the layout and the painter start at the first of
        // them; failed_ stops retries after a failure.
        if (painter_.isActive() || failed_) return;
        LayOutPages();
        if (!painter_.begin(printer_.get())) {
            // Once is enough: every further line would try again and warn again.
            failed_ = true;
            if (target_) QFile::remove(pdfPath_);
            Messages::Warning(owner_,
                              target_ ? "The report could not be saved as " +
                                            QDir::toNativeSeparators(target_->path).toStdString()
                                      : std::string("The report could not be printed."));
            return;
        }
        ApplyFont();
    }
    void ApplyFont() {
        // The font is rebuilt for the painter's device so that its metrics match the printer's
        // resolution rather than the screen's.
        painter_.setFont(QFont(font_, painter_.device()));
        const QFontMetrics metrics(painter_.font(), painter_.device());
        lineHeight_ = metrics.lineSpacing();
        ascent_ = metrics.ascent();
    }

    QWidget* owner_;
    PdfTarget* target_ = nullptr;
    std::unique_ptr<QPrinter> printer_;
    QPainter painter_;
    QFont font_;
    QString pdfPath_;
    bool failed_ = false;
    std::size_t widest_ = 0;
    std::size_t linesPerPage_ = 0;
    int y_ = 0;
    int lineHeight_ = 0;
    int ascent_ = 0;
};

std::function<std::unique_ptr<PrintJob>(QWidget*, const std::string&)> installed;

}  // namespace

namespace Printing {

std::unique_ptr<PrintJob> StartJob(QWidget* owner, const std::string& title) {
    // A SaveAsPdf run always goes to PrinterJob, so the PDF is written even while a replacement
    // factory is installed.
    if (installed && !pdfTarget) return installed(owner, title);
    return std::make_unique<PrinterJob>(owner, title);
}

void Install(std::function<std::unique_ptr<PrintJob>(QWidget*, const std::string&)> factory) {
    installed = std::move(factory);
}

bool SaveAsPdf(QWidget* owner, const QString& path, const std::function<void()>& print) {
    PdfTarget target{path};
    // The previous target is restored afterwards, so a nested SaveAsPdf hands back its caller's
    // target when it is done.
    PdfTarget* const outer = pdfTarget;
    pdfTarget = &target;
    print();
    pdfTarget = outer;
    // started is set only when a PrinterJob is constructed, so a print() that starts no job
    // reports that there is nothing to save and returns false.
    if (!target.started) Messages::Information(owner, "There is nothing to save.");
    return target.written;
}

void AskAndSaveAsPdf(QWidget* owner, const std::string& title, const std::function<void()>& print) {
    const QString suggested =
        QDir(settings::WorkingFolder()).filePath(SafeFileName(title) + QStringLiteral(".pdf"));
    // The folder is created before the dialog so that the dialog can open in it.
    QDir().mkpath(settings::WorkingFolder());
    const QString path = QFileDialog::getSaveFileName(
        owner, QStringLiteral("Save as PDF"), suggested, QStringLiteral("PDF files (*.pdf)"));
    if (path.isEmpty()) return;
    SaveAsPdf(owner, path, print);
}

}  // namespace Printing

PageHeader PageHeader::Built(std::function<std::vector<std::string>(int page)> lines) {
    PageHeader header;
    header.form = Form::Built;
    header.build = std::move(lines);
    return header;
}

PageHeader PageHeader::Titled(std::vector<std::string> titleLines) {
    return Built([titles = std::move(titleLines)](int page) {
        std::vector<std::string> lines = titles;
        // Example: titles {"Sales"} give, for page 2, the lines "Sales", "", "Page 2", "".
        lines.insert(lines.end(), {"", "Page " + std::to_string(page), ""});
        return lines;
    });
}

PageHeader PageHeader::FromList(std::size_t rows) {
    PageHeader header;
    header.form = Form::FromList;
    header.listHeaderRows = rows;
    return header;
}

PageHeader PageHeader::FixedTitle(std::string titleText) {
    PageHeader header;
    header.form = Form::FixedTitle;
    header.title = std::move(titleText);
    return header;
}

bool PrintReport(QWidget* owner, const std::string& title, std::size_t rowCount,
                 const std::function<std::string(std::size_t)>& row, const PageHeader& header,
                 double fontSize, std::size_t rowsPerPage) {
    if (rowCount == 0 || rowsPerPage == 0) return false;
    // FromList takes the first listHeaderRows rows as the header, at most all of them; the other
    // forms start the data at row 0.
    const std::size_t firstData =
        header.form == PageHeader::Form::FromList ? std::min(header.listHeaderRows, rowCount) : 0;
    // Header rows alone print nothing, so no job is started for them.
    if (firstData == rowCount) return false;
    const auto headerLines = [&](int page) {
        std::vector<std::string> lines;
        switch (header.form) {
            case PageHeader::Form::Built:
                if (header.build) lines = header.build(page);
                break;
            case PageHeader::Form::FromList:
                for (std::size_t i = 0; i < firstData; ++i) {
                    // Only the first header row carries the page number, appended as " :Page n".
                    lines.push_back(i == 0 ? row(i) + " :Page " + std::to_string(page) : row(i));
                }
                break;
            case PageHeader::Form::FixedTitle:
                // The number is appended directly and followed by a blank line: the title "Page "
                // on page 3 gives "Page 3".
                lines = {header.title + std::to_string(page), ""};
                break;
        }
        return lines;
    };

    // Every line is printed whole: the job lays its pages out for the widest line and the
    // fullest page (the last page's number is the longest).
    const std::size_t dataRows = rowCount - firstData;
    // Ceiling division: 25 data rows at 10 per page make 3 pages.
    const int pages = static_cast<int>((dataRows + rowsPerPage - 1) / rowsPerPage);
    std::size_t widest = 0;
    std::size_t mostHeaderLines = 0;
    // Only the headers of page 1 and the last page are measured; with a single page both are page
    // 1.
    for (const int page : {1, pages}) {
        const std::vector<std::string> lines = headerLines(page);
        mostHeaderLines = std::max(mostHeaderLines, lines.size());
        for (const std::string& line : lines) widest = std::max(widest, line.size());
    }
    for (std::size_t i = firstData; i < rowCount; ++i) widest = std::max(widest, row(i).size());

    auto job = Printing::StartJob(owner, title);
    job->SetFont("Courier New", fontSize);
    // The fullest page is a full header plus rowsPerPage rows, or fewer when all the data fits on
    // one page: 4 header lines and 25 rows at 60 per page announce 29 lines.
    job->FitPages(widest, mostHeaderLines + std::min(rowsPerPage, dataRows));

    auto printHeader = [&](int page) {
        for (const std::string& line : headerLines(page)) job->PrintLine(line);
    };

    int page = 0;
    std::size_t left = 0;
    for (std::size_t i = firstData; i < rowCount; ++i) {
        // A page starts every rowsPerPage data rows with its header; the first page needs no
        // NewPage.
        if (left == 0) {
            if (page > 0) job->NewPage();
            printHeader(page + 1);
            ++page;
            left = rowsPerPage;
        }
        job->PrintLine(row(i));
        --left;
    }
    job->EndDoc();
    return page > 0;
}
