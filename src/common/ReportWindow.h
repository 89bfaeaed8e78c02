// The report window: criteria controls, Display (request, clear, walk the records into rows,
// totals) and Print through the print walk. A report states only its criteria, its record
// layout and what each record, the heading and the totals add to the list.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ChildWindow.h"
#include "Layout.h"
#include "PrintJob.h"
#include "Record.h"
#include "RowList.h"

class CommandLabel;
class QDateEdit;
class QGridLayout;
class ServerRequest;

struct ReportSetup {
    QString objectName;
    QString caption;
    std::string action;
    std::size_t recordLength = 0;
    record::StopRule stop = record::StopRule::WhileAnyLeft;
    std::size_t rowLength = 0;  // the longest row a record makes (0: the record's length)
    double listFontSize = 12;
    int listCharacters = 80;  // the widest row, for the list's width
    int listHeight = 400;
    // A failed request leaves the rows as they were; some reports also say so.
    enum class Failure { Silent, ErrorMessage } failure = Failure::Silent;
    // Commands beside Display.
    bool print = false;
    bool close = false;
    // Printing: the font size, the rows of a page and the header form.
    double printFontSize = 12;
    std::size_t rowsPerPage = 50;
    PageHeader pageHeader = PageHeader::FromList(0);
    // The reply's record layout: the list can then be exported as CSV, one line per shown row
    // that a record made, in the layout's columns.
    const layout::Layout* exportLayout = nullptr;
};

class ReportWindow : public ChildWindow {
    Q_OBJECT
  public:
    RowList* List1;
    CommandLabel* bDisplay;
    CommandLabel* bPrint = nullptr;
    CommandLabel* bClose = nullptr;

    // Display: sends the request; on "ACK" clears the list and refills it. False when the
    // request failed (the rows stay) or the window was closed meanwhile.
    bool Display();
    // Print: the rows of the list through the print walk; an empty list prints nothing.
    void Print();
    // Writes the shown rows' records to a CSV file, complete or not at all; false when nothing
    // was written (the user is told why).
    bool ExportCsv(const QString& path);

  protected:
    explicit ReportWindow(ReportSetup setup, QWidget* parent = nullptr);

    // Criteria controls go in rows above the commands and the list, then FinishLayout.
    void AddCriterion(const QString& caption, QWidget* control);
    void FinishLayout();
    QGridLayout* Grid() { return grid_; }

    // The report's own fields after the standard ones (dates, codes).
    virtual void AddCriteria(ServerRequest& request);
    // Before the first record: reset totals, add heading lines.
    virtual void BeginRows(RowList::Filler& rows);
    // One record of the reply becomes rows (or only totals).
    virtual void AddRecord(std::string_view record, RowList::Filler& rows) = 0;
    // After the last record: totals.
    virtual void EndRows(RowList::Filler& rows);
    // After the rows are shown (filters, combo boxes filled once).
    virtual void RowsShown();
    // Reports load on Display only unless they say otherwise.
    void FirstActivation() override {}

    const ReportSetup& Setup() const { return setup_; }

  private:
    void AskAndExport();

    ReportSetup setup_;
    // For export: the last reply and, per row of the full list, 1 + the offset of the record
    // that made it (0 for headings and totals).
    std::string reply_;
    std::vector<std::uint64_t> recordOfRow_;
    QGridLayout* grid_;
    int nextRow_ = 0;
    bool displaying_ = false;
};

// A date picker as the report windows show it, set to the given day.
QDateEdit* ReportDatePicker(QWidget* parent, const char* objectName);
// "yyyymmdd" of a picker's date.
std::string PickerYmd(const QDateEdit* picker);
