/*
 * Accountant report window: one writer's sales over a date range, sent as action
 * CashierSalesReport with TrxUser, From and To. ReportWindow drives it. The setup fixes the
 * action, record layout and paging, and FirstActivation fills the writer box. ReadyToSend holds
 * the request until a writer code is present. BeginRows, AddRecord and EndRows build the listing,
 * while WriteRow and WriteRowStart write a row's text from its record. Closing rows are made from
 * the kept records' sales.
 */
#include "fAccountingReport.h"

#include <QComboBox>
#include <QDateEdit>

#include "Forms.h"
#include "ReportCriteria.h"
#include "ServerRequest.h"

namespace accountant = reports::accountant;

namespace {

ReportSetup AccountingSetup() {
    ReportSetup setup;
    setup.objectName = QStringLiteral("fAccountingReport");
    setup.caption = QStringLiteral("Admin:Accountant Report");
    setup.action = "CashierSalesReport";
    setup.record = &accountant::Record();
    setup.listWhileArriving = true;
    setup.rowLength = accountant::kRowLength;
    setup.rowsOnDemand = true;
    setup.listCharacters = 40;
    setup.failure = ReportSetup::Failure::ContactWarning;
    setup.print = true;
    setup.exit = true;
    setup.printFontSize = 12;
    setup.rowsPerPage = 50;
    // Six header rows to start; BeginRows replaces this with the heading's actual row count.
    setup.pageHeader = PageHeader::FromList(6);
    return setup;
}

}  // namespace

fAccountingReport::fAccountingReport(QWidget* parent) : ReportWindow(AccountingSetup(), parent) {
    fCode = forms::ComboBox(this, "fCode", true);
    fStart = ReportDatePicker(this, "fStart");
    fEnd = ReportDatePicker(this, "fEnd");
    AddCriterion(QStringLiteral("Writer:"), fCode);
    AddCriterion(QStringLiteral("From:"), fStart);
    AddCriterion(QStringLiteral("To:"), fEnd);
    FinishLayout();
    // Searches read only the first 16 characters of a row, which WriteRowStart writes with upTo.
    UseRowStarts(16);  // sales
}

void fAccountingReport::FirstActivation() {
    fCode->clear();
    reports::AddWriters(fCode);
    // No item is chosen and the edit text is empty, so ReadyToSend stays false until a writer is
    // picked or typed.
    fCode->setCurrentIndex(-1);
    fCode->setEditText(QString());
}

bool fAccountingReport::ReadyToSend() const { return reports::HasWriterCode(fCode); }

void fAccountingReport::AddCriteria(ServerRequest& request) {
    request.Add("TrxUser", reports::WriterCode(fCode));
    request.Add("From", PickerYmd(fStart));
    request.Add("To", PickerYmd(fEnd));
}

void fAccountingReport::BeginRows(RowList::Filler& rows) {
    const std::vector<std::string> heading =
        accountant::Heading(reports::WriterCode(fCode), FetchedDate(fStart), FetchedDate(fEnd));
    for (const std::string& row : heading) rows.Add(row);
    // The heading has no "thru" row when the two days are the same: every printed page
    // repeats it as listed.
    SetPageHeader(PageHeader::FromList(heading.size()));
}

void fAccountingReport::AddRecord(std::string_view record, RowList::Filler& rows) {
    AddRecordRow(rows, record);
}

void fAccountingReport::WriteRow(std::string_view record, std::string& out) const {
    accountant::AppendRow(out, record);
}

void fAccountingReport::WriteRowStart(std::string_view record, std::size_t upTo,
                                      std::string& out) const {
    accountant::AppendRow(out, record, upTo);
}

void fAccountingReport::EndRows(RowList::Filler& rows) {
    // The count comes from ClosingRows on an empty sum, so it matches the number of rows
    // MakeClosingRows later returns.
    AddClosingRows(rows, accountant::ClosingRows({}).size());
}

std::vector<std::string> fAccountingReport::MakeClosingRows() const {
    // Sums the sales field over the kept records.
    return accountant::ClosingRows(SumOfKept(accountant::kSales));
}
