// Printing lines of text in pages, behind a seam that tests replace with a recorder.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QString;
class QWidget;

class PrintJob {
  public:
    virtual ~PrintJob() = default;
    virtual void SetFont(const std::string& name, double pointSize) = 0;
    // Before the first line: the widest line in characters and the most lines a page holds.
    // Paper turns to landscape, and then takes a smaller font, until such pages print whole.
    virtual void FitPages(std::size_t widestLine, std::size_t linesPerPage) {
        (void)widestLine;
        (void)linesPerPage;
    }
    virtual void PrintLine(std::string_view line) = 0;
    virtual void NewPage() = 0;
    virtual void EndDoc() = 0;
};

namespace Printing {
// A job on the system's default printer, without a dialog; with no printer installed the
// job becomes a PDF in the working folder and the user is told where. PDFs are on the paper
// of the locale: US Letter where it measures in US units, A4 elsewhere.
std::unique_ptr<PrintJob> StartJob(QWidget* owner, const std::string& title);
// Replaces the printer (tests); an empty function restores it.
void Install(
    std::function<std::unique_ptr<PrintJob>(QWidget* owner, const std::string& title)> factory);
// Runs print() with every job it starts going to the PDF file path instead of the printer:
// the same pages, whether or not a printer is installed. The file appears only when complete.
// False when print() printed nothing or the file could not be written (the user is told).
bool SaveAsPdf(QWidget* owner, const QString& path, const std::function<void()>& print);
// Asks for the file (in the working folder) and then saves as above.
void AskAndSaveAsPdf(QWidget* owner, const std::string& title, const std::function<void()>& print);
}  // namespace Printing

// The three header forms of a printed report.
struct PageHeader {
    enum class Form { Built, FromList, FixedTitle };
    Form form = Form::Built;
    std::function<std::vector<std::string>(int page)> build;  // Built: lines for a page
    std::size_t listHeaderRows = 0;                           // FromList: first k rows
    std::string title;                                        // FixedTitle: page number appended

    static PageHeader Built(std::function<std::vector<std::string>(int page)> lines);
    // Built from the report's title lines: the titles, a blank line, "Page n", a blank line.
    static PageHeader Titled(std::vector<std::string> titleLines);
    static PageHeader FromList(std::size_t rows);
    static PageHeader FixedTitle(std::string titleText);
};

// Prints rows [0, rowCount) in pages of rowsPerPage rows under the header; no rows, no job.
// Returns false when nothing was printed.
bool PrintReport(QWidget* owner, const std::string& title, std::size_t rowCount,
                 const std::function<std::string(std::size_t)>& row, const PageHeader& header,
                 double fontSize, std::size_t rowsPerPage);
