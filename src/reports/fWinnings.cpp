/*
 * Two winnings reports share WinningsReport and differ only through a WinningsKind: action, title,
 * how amounts are shown, how far back the date pickers start, and whether the writer and paid
 * filters apply. BeginRows reads the filter choices once, and Shows applies them both to each
 * arriving record and to the totals, so the totals always cover exactly the listed rows. The
 * detailed report re-lists the kept reply when a filter box changes, with no new request. Clicking
 * a ticket row opens that ticket in the recall window.
 */
#include "fWinnings.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>

#include "Forms.h"
#include "QtText.h"
#include "ReportCriteria.h"
#include "ServerRequest.h"
#include "fRekall.h"

namespace winnings = reports::winnings;

namespace {

// Detailed report: whole-unit amounts, pickers left where they start, filters on.
const WinningsKind kDetailed = {QStringLiteral("fDetailedWinnings"),
                                QStringLiteral("System:Detailed Winnings"),
                                "DetailedWinnings3",
                                "Detailed Winnings Report for: ",
                                winnings::Amounts::WholeUnits,
                                0,
                                true};
// Second-chance report: amounts as sent, pickers one day back, no filters.
const WinningsKind kSecondChance = {QStringLiteral("fSecondChance"),
                                    QStringLiteral("System:Second Chance Winnings"),
                                    "SecondChance3",
                                    "second Chance Winnings Report for: ",
                                    winnings::Amounts::AsSent,
                                    1,
                                    false};

ReportSetup WinningsSetup(const WinningsKind& kind) {
    ReportSetup setup;
    setup.objectName = kind.objectName;
    setup.caption = kind.caption;
    setup.action = kind.action;
    setup.record = &winnings::Record();
    setup.listWhileArriving = true;
    setup.rowLength = winnings::kRowLength;
    setup.rowsOnDemand = true;
    setup.listFontSize = 14.25;
    // The widest line is the totals line, which runs past the last column.
    setup.listCharacters = 88;  // the totals line runs past the last column
    setup.failure = ReportSetup::Failure::ErrorMessage;
    setup.print = true;
    setup.exit = true;
    setup.printFontSize = 11;
    setup.rowsPerPage = 50;
    setup.pageHeader = PageHeader::FromList(winnings::kHeadingRows);
    return setup;
}

}  // namespace

WinningsReport::WinningsReport(const WinningsKind& kind, QWidget* parent)
    : ReportWindow(WinningsSetup(kind), parent), kind_(kind) {
    fFrom = ReportDatePicker(this, "fFrom");
    fTo = ReportDatePicker(this, "fTo");
    // Both pickers move back by daysBeforeToday days from the date they start with: 0 leaves them,
    // and 1 sets the second-chance range to the day before.
    fFrom->setDate(fFrom->date().addDays(-kind.daysBeforeToday));
    fTo->setDate(fTo->date().addDays(-kind.daysBeforeToday));
    AddCriterion(QStringLiteral("From:"), fFrom);
    AddCriterion(QStringLiteral("To:"), fTo);
    UseRowStarts();
    // A click on a list row passes the row's index to RecallTicket.
    connect(List1, &RowList::Click, this, &WinningsReport::RecallTicket);
}

void WinningsReport::AddCriteria(ServerRequest& request) {
    request.Add("From", PickerYmd(fFrom));
    request.Add("To", PickerYmd(fTo));
}

void WinningsReport::BeginRows(RowList::Filler& rows) {
    // The boxes are read once: a choice made while a long list fills applies to the next one.
    writerChoice_ = WriterChoice();
    paidChoice_ = PaidChoice();
    for (const std::string& row :
         winnings::Heading(kind_.title, FetchedDate(fFrom), FetchedDate(fTo))) {
        rows.Add(row);
    }
}

bool WinningsReport::Shows(std::string_view record) const {
    // Without filters every record shows; with them, winnings::Passes decides from the choices
    // BeginRows stored.
    return !kind_.filters || winnings::Passes(record, writerChoice_, paidChoice_);
}

void WinningsReport::AddRecord(std::string_view record, RowList::Filler& rows) {
    if (!Shows(record)) return;
    AddRecordRow(rows, record);
}

// The totals are summed over the kept records with the same Shows test, so a filtered listing
// totals only the rows it shows.
std::vector<std::string> WinningsReport::MakeClosingRows() const {
    reports::Money won;
    reports::Money paid;
    for (std::size_t i = 0; i < KeptCount(); ++i) {
        const std::string_view record = Kept(i);
        if (!Shows(record)) continue;
        won += winnings::kWon.Amount(record);
        paid += winnings::kPaid.Amount(record);
    }
    return {winnings::TotalsRow(won, paid, kind_.amounts)};
}

void WinningsReport::WriteRow(std::string_view record, std::string& out) const {
    winnings::AppendRow(out, record, kind_.amounts);
}

void WinningsReport::WriteRowStart(std::string_view record, std::size_t upTo,
                                   std::string& out) const {
    winnings::AppendRow(out, record, kind_.amounts, upTo);
}

// Reserves one closing row, the single totals row MakeClosingRows returns.
void WinningsReport::EndRows(RowList::Filler& rows) { AddClosingRows(rows, 1); }

void WinningsReport::RecallTicket(int index) {
    // Indexes outside the list are ignored.
    if (index < 0 || index >= List1->ListCount()) return;
    const std::string row = List1->List(index);
    // A row whose first eight characters, once trimmed, are shorter than eight opens nothing; only
    // such full rows are read for writer and transaction number.
    if (vbUDF::Trim(record::Mid(row, 1, 8)).size() < 8) return;
    OpenRekall(this, winnings::kRowWriter.Of(row), winnings::kRowTransNo.Of(row));
}

fDetailedWinnings::fDetailedWinnings(QWidget* parent) : WinningsReport(kDetailed, parent) {
    fType = forms::ComboBox(this, "fType", true);
    fCode = forms::ComboBox(this, "fCode", true);
    AddCriterion(QStringLiteral("Paid:"), fType);
    AddCriterion(QStringLiteral("Writer:"), fCode);
    FinishLayout();

    fType->addItems({QStringLiteral("*ALL"), QStringLiteral("Paid"), QStringLiteral("Unpaid")});
    fType->setCurrentIndex(0);
    fCode->addItem(QStringLiteral("*ALL"));
    fCode->setCurrentIndex(0);
    // Choosing in either box re-lists the kept reply through the filters without sending a new
    // request.
    connect(fType, &QComboBox::activated, this, &fDetailedWinnings::ListWinnings);
    connect(fCode, &QComboBox::activated, this, &fDetailedWinnings::ListWinnings);
}

// Writers are appended after the "*ALL" item the constructor added.
void fDetailedWinnings::FirstActivation() { reports::AddWriters(fCode); }

// The box texts go through unchanged; "*ALL" in either box lets every record through on that test.
std::string fDetailedWinnings::WriterChoice() const { return ToStd(fCode->currentText()); }
std::string fDetailedWinnings::PaidChoice() const { return ToStd(fType->currentText()); }

// Second chance has no filter boxes: the base choices stay "*ALL" and its kind turns filters off.
fSecondChance::fSecondChance(QWidget* parent) : WinningsReport(kSecondChance, parent) {
    FinishLayout();
}
