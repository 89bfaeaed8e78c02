// The report window: criteria controls, Display (request, clear, walk the records into rows,
// totals) and Print through the print walk. A report states only its criteria, its record
// layout and what each record, the heading and the totals add to the list.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ChildWindow.h"
#include "Layout.h"
#include "PrintJob.h"
#include "Record.h"
#include "RowIndex.h"
#include "RowList.h"
#include "vbUDF.h"

class CommandLabel;
class QDateEdit;
class QGridLayout;
class ServerRequest;

struct ReportSetup {
    QString objectName;
    QString caption;
    std::string action;
    // The reply's record layout: its length walks the reply, and the list exports as CSV in its
    // columns, one line per shown row that a record made.
    const layout::Layout* record = nullptr;
    record::StopRule stop = record::StopRule::WhileAnyLeft;
    std::size_t rowLength = 0;  // the longest row a record makes (0: the record's length)
    double listFontSize = 12;
    int listCharacters = 80;  // the widest row, for the list's width
    int listHeight = 400;
    // A failed request leaves the rows as they were; some reports also say so: "Error:" and
    // the reply as a plain message, or "Error Contacting Server" and the reply as a warning.
    enum class Failure { Silent, ErrorMessage, ContactWarning } failure = Failure::Silent;
    // Kept records are walked in ascending text order without regard to case, equal records
    // in the order received: the order of a sorted list box.
    bool sortRecords = false;
    // Display lists the kept records; when false only ListKept does (a later choice).
    bool listOnDisplay = true;
    // Room for a row per record is reserved before a walk; off when a choice lists only some.
    bool rowPerRecord = true;
    // The rows records make are written when read (WriteRow), from the kept reply, instead of
    // being stored: a million rows then cost a number each, and Display writes only what shows.
    bool rowsOnDemand = false;
    // The reply is listed while it arrives, each batch of records as it lands, when Display
    // lists it at once. A report opts in when its rows never change after the listing but by
    // listing again (a failed transfer lists the reply it had again) and its walk reads only
    // the records it is given and those before them.
    bool listWhileArriving = false;
    // Commands beside Display.
    bool print = false;
    bool close = false;
    bool exit = false;  // "Exit": unloads the window, as "Close" does
    // Printing: the font size, the rows of a page and the header form.
    double printFontSize = 12;
    std::size_t rowsPerPage = 50;
    PageHeader pageHeader = PageHeader::FromList(0);
};

class ReportWindow : public ChildWindow {
    Q_OBJECT
  public:
    RowList* List1;
    CommandLabel* bDisplay;
    CommandLabel* bPrint = nullptr;
    CommandLabel* bClose = nullptr;
    CommandLabel* bExit = nullptr;

    // Display: sends the request; on "ACK" clears the list and refills it. False when the
    // request failed (the rows stay) or the window was closed meanwhile.
    bool Display();
    // Print: the rows of the list through the print walk; an empty list prints nothing.
    void Print();
    // Writes the shown rows' records to a CSV file, complete or not at all; false when nothing
    // was written (the user is told why).
    bool ExportCsv(const QString& path);
    // The records behind the rows the list shows (its filter followed), in the order listed.
    std::vector<std::string_view> ShownRecords() const;
    // The kept records (none before a successful Display), in the order they are listed.
    std::size_t KeptCount() const { return keptCount_; }
    // What the window holds beside its list's rows: the kept reply (its room past the end takes
    // no memory until written) and its indexes.
    std::size_t KeptBytes() const {
        return kept_.size() + keptOrder_.capacity() * 4 + marks_.MemoryBytes();
    }

    ~ReportWindow() override;

  protected:
    explicit ReportWindow(ReportSetup setup, QWidget* parent = nullptr);

    // Criteria controls go in rows above the commands and the list, then FinishLayout.
    void AddCriterion(const QString& caption, QWidget* control);
    // A report's own command, shown after Print (before FinishLayout).
    void AddCommand(CommandLabel* command) { extraCommands_.push_back(command); }
    void FinishLayout();
    QGridLayout* Grid() { return grid_; }

    // False when the criteria are not complete: Display then sends nothing.
    virtual bool ReadyToSend() const;
    // The report's own fields after the standard ones (dates, codes).
    virtual void AddCriteria(ServerRequest& request);
    // Before the first record: reset totals, add heading lines.
    virtual void BeginRows(RowList::Filler& rows);
    // One record of the reply becomes rows (or only totals).
    virtual void AddRecord(std::string_view record, RowList::Filler& rows) = 0;
    // After the last record: totals.
    virtual void EndRows(RowList::Filler& rows);
    // Asked after BeginRows: the places in the listing (as Kept reads them) of the records
    // AddRecord is given, first and past the last; the others add no rows. All by default.
    virtual std::pair<std::size_t, std::size_t> ListedStretch() const { return {0, keptCount_}; }
    // Closing rows whose figures need every listed record (totals): EndRows adds how many
    // there are, and MakeClosingRows makes them all, once, when the first is read (painted,
    // found, printed), so the walk reads no amounts for them: every record the walk is given
    // is the kept reply's, read again then. MakeClosingRows may run on a searching thread: it
    // only reads the kept records and what the walk left.
    void AddClosingRows(RowList::Filler& rows, std::size_t count);
    virtual std::vector<std::string> MakeClosingRows() const;
    // One amount summed over every kept record.
    vbUDF::Money SumOfKept(const layout::Field& amount) const;
    // A record's row, for reports whose rows are written when read: AddRecord adds it with
    // AddRecordRow and this writes it whenever the row is painted, copied, found or printed.
    virtual void WriteRow(std::string_view record, std::string& out) const;
    void AddRecordRow(RowList::Filler& rows, std::string_view record);
    // For a report whose rows' starts cost less than whole rows: type-ahead then writes only
    // the start of each record's row, WriteRowStart at least its first upTo characters. From
    // amountsFrom on, if given, a record's row holds only amounts and blanks: a Find for a
    // text with any other character writes only what comes before.
    void UseRowStarts(std::size_t amountsFrom = std::string::npos);
    virtual void WriteRowStart(std::string_view record, std::size_t upTo, std::string& out) const;
    // The start of a keyed row, as WriteKeyedRow writes the whole (a record's by default).
    virtual void WriteKeyedRowStart(std::uint64_t key, std::size_t upTo, std::string& out) const;
    // A report whose rows stand for more than one record stages its own keys (below 2^40)
    // with rows.AddOnDemand and writes their rows here; by default a key is a record's place
    // in the kept reply, as AddRecordRow stages it.
    virtual void WriteKeyedRow(std::uint64_t key, std::string& out) const;
    // The place in the kept reply of a record it holds; false for any other text.
    bool KeptOffset(std::string_view record, std::uint64_t& offset) const;
    // The kept records from that place on (empty past the end).
    std::string_view KeptFrom(std::uint64_t offset) const {
        return offset < keptData_.size() ? keptData_.substr(offset) : std::string_view();
    }
    // The place in the listing (as Kept reads it) of the record AddRecord is given.
    std::size_t ListedIndex() const { return listedIndex_; }
    // In BeginRows: the listing is of a reply just fetched, not the kept one listed again (for
    // a choice, or after a fetch that failed).
    bool ListingNewReply() const { return listingNewReply_; }
    // After the rows are shown (filters, combo boxes filled once).
    virtual void RowsShown();
    // Reports load on Display only unless they say otherwise.
    void FirstActivation() override {}

    const ReportSetup& Setup() const { return setup_; }
    // The date the picker held when the kept reply was asked for (its date now before any
    // reply): headings name the range that was fetched, whatever the pickers show since.
    vbUDF::CivilDate FetchedDate(const QDateEdit* picker) const;
    // The header of the printed pages, where it depends on the rows listed.
    void SetPageHeader(PageHeader header) { setup_.pageHeader = std::move(header); }

    // Clears the list and walks the kept records (none before a successful Display) through
    // BeginRows, AddRecord and EndRows.
    void ListKept();
    std::string_view Kept(std::size_t index) const;
    // The stretch of a sorted listing whose records begin with prefix, case ignored (the order
    // keeps them together), as ListedStretch gives it; all of an unsorted one.
    std::pair<std::size_t, std::size_t> KeptBeginningWith(std::string_view prefix) const;

  private:
    // Display's request and walk; false when nothing was listed.
    bool RequestAndList();
    void KeepRecords(std::string reply);
    void TakeReply(std::string reply);
    // The count of the kept records, and with it their listing order.
    void CountKept();
    void IndexKept();
    void ListRecords();
    // The listing in three parts: a walk over the records as they arrive runs them apart.
    void BeginListing(RowList::Filler& rows);
    void ListSteps(std::size_t from, std::size_t to, RowList::Filler& rows);
    void SkipSteps(std::size_t from, std::size_t to);
    void EndListing(RowList::Filler& rows);

    // A reply listed while it arrives: the records walked so far, into rows staged but not
    // shown, the reply kept before it still held until this one is complete.
    using AskedDates = std::vector<std::pair<const QDateEdit*, vbUDF::CivilDate>>;
    struct Arriving {
        bool off = false;            // listed only once complete
        const char* data = nullptr;  // where the records being listed lie
        std::size_t walked = 0;      // records listed
        std::unique_ptr<RowList::Filler> rows;
        AskedDates asked;   // the dates of this request
        AskedDates before;  // those of the reply kept before it
    };
    std::unique_ptr<Arriving> arriving_;
    void ListArriving(std::string_view body);
    // Gives up a listing begun while the reply arrived: the kept reply is the earlier one
    // again, and the list stays empty until listed.
    void AbandonArriving(Arriving& arriving);
    // The reply arrived whole: its listing is finished where it was begun. False when it was
    // not begun, or was given up (the reply is then listed as usual).
    bool FinishArriving(std::string& reply);
    // Records in the order of a sorted list, at least from `from` on (one before it compared).
    bool InListingOrder(std::size_t from, std::size_t to) const;
    bool InOrderBetween(std::size_t from, std::size_t to) const;
    // A kept record by its number in the order received.
    std::string_view KeptRecord(std::uint32_t number) const {
        return keptData_.substr(static_cast<std::size_t>(number) * recordLength_, recordLength_);
    }

    ReportSetup setup_;
    std::size_t recordLength_;   // of the layout's records (0 without one)
    std::string kept_;           // the whole reply, "ACK" included
    std::string_view keptData_;  // its records
    std::size_t keptCount_ = 0;
    // Record numbers in listing order; none when that is the order received.
    std::vector<std::uint32_t> keptOrder_;
    std::uint32_t Listed(std::size_t index) const {
        return keptOrder_.empty() ? static_cast<std::uint32_t>(index) : keptOrder_[index];
    }
    // Which record's step of the walk added each row (what an export and the chart name): the
    // rows from a step's first to the next step's are its record's, its first row standing for
    // it in an export. Kept in the smallest of three forms, chosen as the walk shows its shape:
    // nothing while every step adds as many rows as the first (one, or a record's several
    // lines); once a one-row step adds none (a choice listing some records), the step of each
    // row; once steps differ otherwise (headings with some records), the first row of each
    // step. Four bytes a row or a record at most.
    enum class StepMarks { SameRowsEach, StepPerRow, FirstRowPerStep };
    StepMarks stepMarks_ = StepMarks::SameRowsEach;
    std::size_t rowsPerStep_ = 1;  // while every step adds the same rows
    RunIndex<std::uint32_t> marks_;
    std::size_t firstStepRow_ = 0;  // the first row of the first step
    std::size_t steps_ = 0;
    std::size_t stepsEndRow_ = 0;  // the first row after the last step (totals follow)
    std::size_t listedRows_ = 0;   // the rows when the walk ended: any other count and the
                                   // marks no longer name the rows
    bool IsFirstRowOfStep(std::size_t full, std::size_t step) const;
    // Closing rows' keys lie past any a report stages (below 2^40, far above any record's).
    static constexpr std::uint64_t kClosingKeys = std::uint64_t{0xFF} << 32;
    // False for a key that is no closing row's.
    bool WriteClosingRow(std::uint64_t key, std::string& out) const;
    void FillStepPerRow(std::size_t endRow, std::size_t step);
    bool StepsValid() const;
    void MarkStep(std::size_t step);
    // The walk step whose rows hold a full row, if any (headings and totals belong to none).
    std::optional<std::size_t> StepOfRow(std::size_t full) const;
    // The window's dates as they were asked for with the kept reply.
    AskedDates fetchedDates_;
    QGridLayout* grid_;
    std::vector<CommandLabel*> extraCommands_;
    int nextRow_ = 0;
    std::size_t listedIndex_ = 0;
    bool busy_ = false;  // a Display or a listing is running
    bool listingNewReply_ = false;
    mutable std::mutex closingMutex_;
    mutable std::optional<std::vector<std::string>> closing_;  // made when first read
};

// A date picker as the report windows show it, set to the given day.
QDateEdit* ReportDatePicker(QWidget* parent, const char* objectName);
// A picker's date, and its "yyyymmdd".
vbUDF::CivilDate PickerDate(const QDateEdit* picker);
std::string PickerYmd(const QDateEdit* picker);
