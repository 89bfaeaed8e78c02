/*
 * Writer balances report with no criteria. The ListCredits records are listed as they arrive under
 * a title stamped with Clock::Now and two heading lines, and the kBalance field of every record is
 * summed into total_. A total line ends the list only when that sum is positive.
 */
#include "fListBalances.h"

#include <QDateTime>

#include "AccountsRecords.h"
#include "Clock.h"

namespace credit = accounts::credit;

namespace {

ReportSetup ListBalancesSetup() {
    ReportSetup setup;
    setup.objectName = QStringLiteral("fListBalances");
    setup.caption = QStringLiteral("Report:Writer Balances");
    setup.action = "ListCredits";
    setup.record = &credit::Record();
    setup.listWhileArriving = true;
    setup.rowsOnDemand = true;
    setup.listFontSize = 13.5;
    setup.listCharacters = 57;
    return setup;
}

}  // namespace

fListBalances::fListBalances(QWidget* parent) : ReportWindow(ListBalancesSetup(), parent) {
    FinishLayout();
}

void fListBalances::BeginRows(RowList::Filler& rows) {
    // The total is reset at the start of every listing, so reloading does not add to the previous
    // sum.
    total_ = vbUDF::Money();
    // The date and time come from a single Now reading, so day and time in the title cannot
    // disagree.
    const QDateTime now = Clock::Now();
    const QDate day = now.date();
    const QTime time = now.time();
    rows.Add(credit::TitleLine({day.year(), day.month(), day.day()}, time.hour(), time.minute(),
                               time.second()));
    rows.Add("");
    rows.Add(credit::kHeading1);
    rows.Add(credit::kHeading2);
}

// The record is already the row of the listing.
void fListBalances::AddRecord(std::string_view record, RowList::Filler& rows) {
    total_ += credit::kBalance.Amount(record);
    AddRecordRow(rows, record);
    rows.Pump();
}

// Only a positive total is shown.
void fListBalances::EndRows(RowList::Filler& rows) {
    // With a zero or negative sum, the list ends on its last record with no blank line.
    if (total_ <= vbUDF::Money()) return;
    rows.Add("");
    rows.Add(credit::TotalLine(total_));
}
