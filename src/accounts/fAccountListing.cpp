/*
 * Account listing on ReportWindow with no criteria. The balance records of the ListAccounts2 reply
 * are listed as they arrive under two heading lines, and each row is written by balance::AppendRow
 * when it is needed. EndRows adds a blank line and then the closing rows, which MakeClosingRows
 * supplies as a single total line.
 */
#include "fAccountListing.h"

#include "AccountsRecords.h"

namespace balance = accounts::balance;

namespace {

ReportSetup AccountListingSetup() {
    ReportSetup setup;
    setup.objectName = QStringLiteral("fAccountListing");
    setup.caption = QStringLiteral("Manager:Accounts");
    setup.action = "ListAccounts2";
    setup.record = &balance::Record();
    setup.listWhileArriving = true;
    setup.rowLength = 69;
    setup.rowsOnDemand = true;
    setup.listFontSize = 13.5;
    setup.listCharacters = 70;
    setup.print = true;
    setup.printFontSize = 12;
    setup.rowsPerPage = 50;
    // The two heading lines of the list head every page, the first with its page number.
    setup.pageHeader = PageHeader::FromList(2);
    return setup;
}

}  // namespace

fAccountListing::fAccountListing(QWidget* parent) : ReportWindow(AccountListingSetup(), parent) {
    FinishLayout();
}

void fAccountListing::BeginRows(RowList::Filler& rows) {
    rows.Add(balance::kHeading1);
    rows.Add(balance::kHeading2);
}

void fAccountListing::AddRecord(std::string_view record, RowList::Filler& rows) {
    AddRecordRow(rows, record);
}

void fAccountListing::WriteRow(std::string_view record, std::string& out) const {
    balance::AppendRow(out, record);
}

void fAccountListing::EndRows(RowList::Filler& rows) {
    rows.Add("");
    AddClosingRows(rows, 1);
}

// The total is summed over the kBalance field of the kept records when it is asked for, not kept
// as a running sum during AddRecord.
std::vector<std::string> fAccountListing::MakeClosingRows() const {
    return {balance::TotalLine(SumOfKept(balance::kBalance))};
}
