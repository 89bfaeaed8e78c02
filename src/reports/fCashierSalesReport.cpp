/*
 * Cash sales report window: sends CashierSalesReport2 with TrxUser, From and To for one writer and
 * keeps the records sorted. It lists a row per record under the cashier heading, followed by
 * closing rows with the sales and commission totals. ReportWindow calls FirstActivation to fill
 * the writer box and ReadyToSend to hold the request until a writer code is chosen. It then calls
 * BeginRows, AddRecord for each record, and EndRows. WriteRow and WriteRowStart write a row's text
 * from its record.
 */
#include "fCashierSalesReport.h"

#include <QComboBox>
#include <QDateEdit>

#include "Forms.h"
#include "ReportCriteria.h"
#include "ServerRequest.h"

namespace cashier = reports::cashier;

namespace {

ReportSetup CashierSalesSetup() {
    ReportSetup setup;
    setup.objectName = QStringLiteral("fCashierSalesReport");
    setup.caption = QStringLiteral("Admin:Cash Sales Report");
    setup.action = "CashierSalesReport2";
    setup.record = &cashier::Record();
    setup.listWhileArriving = true;
    setup.rowLength = cashier::kRowLength;
    setup.rowsOnDemand = true;
    setup.listCharacters = 60;
    setup.failure = ReportSetup::Failure::ContactWarning;
    // The records are listed by day, then by type: the order of a sorted list.
    setup.sortRecords = true;
    setup.print = true;
    setup.exit = true;
    setup.printFontSize = 12;
    setup.rowsPerPage = 50;
    setup.pageHeader = PageHeader::FromList(6);
    return setup;
}

}  // namespace

fCashierSalesReport::fCashierSalesReport(QWidget* parent)
    : ReportWindow(CashierSalesSetup(), parent) {
    fCode = forms::ComboBox(this, "fCode", false);
    fStart = ReportDatePicker(this, "fStart");
    fEnd = ReportDatePicker(this, "fEnd");
    AddCriterion(QStringLiteral("Writer:"), fCode);
    AddCriterion(QStringLiteral("From:"), fStart);
    AddCriterion(QStringLiteral("To:"), fEnd);
    FinishLayout();
    // Searches read the first 25 characters of a row, which WriteRowStart writes with upTo.
    UseRowStarts(25);  // sales, commission and net
}

void fCashierSalesReport::FirstActivation() {
    fCode->clear();
    reports::AddWriters(fCode);
    fCode->setCurrentIndex(-1);  // no writer until one is chosen
}

bool fCashierSalesReport::ReadyToSend() const { return reports::HasWriterCode(fCode); }

void fCashierSalesReport::AddCriteria(ServerRequest& request) {
    request.Add("TrxUser", reports::WriterCode(fCode));
    request.Add("From", PickerYmd(fStart));
    request.Add("To", PickerYmd(fEnd));
}

void fCashierSalesReport::BeginRows(RowList::Filler& rows) {
    for (const std::string& row :
         cashier::Heading(reports::WriterCode(fCode), FetchedDate(fStart), FetchedDate(fEnd))) {
        rows.Add(row);
    }
}

void fCashierSalesReport::AddRecord(std::string_view record, RowList::Filler& rows) {
    AddRecordRow(rows, record);
}

void fCashierSalesReport::WriteRow(std::string_view record, std::string& out) const {
    cashier::AppendRow(out, record);
}

void fCashierSalesReport::WriteRowStart(std::string_view record, std::size_t upTo,
                                        std::string& out) const {
    cashier::AppendRow(out, record, upTo);
}

void fCashierSalesReport::EndRows(RowList::Filler& rows) {
    // The row count comes from ClosingRows with empty sums, matching what MakeClosingRows will
    // return.
    AddClosingRows(rows, cashier::ClosingRows({}, {}).size());
}

std::vector<std::string> fCashierSalesReport::MakeClosingRows() const {
    // Two sums over the kept records, sales and then commission, in the order ClosingRows takes
    // them.
    return cashier::ClosingRows(SumOfKept(cashier::kSales), SumOfKept(cashier::kCommission));
}
