#include "fCashierTimeReport.h"

#include <QComboBox>
#include <QDateEdit>

#include "Forms.h"
#include "ReportCriteria.h"
#include "ServerRequest.h"

namespace times = reports::times;

namespace {

ReportSetup CashierTimeSetup() {
    ReportSetup setup;
    setup.objectName = QStringLiteral("fCashierTimeReport");
    setup.caption = QStringLiteral("Reports:Cashier Time Report");
    setup.action = "ListTimes";
    setup.record = &times::Record();
    setup.rowLength = 40;
    setup.listCharacters = 42;
    setup.failure = ReportSetup::Failure::ContactWarning;
    // Display only keeps the records, in cashier, day and time order; a chosen cashier lists
    // some of them.
    setup.keepRecords = true;
    setup.sortRecords = true;
    setup.listOnDisplay = false;
    setup.rowPerRecord = false;
    setup.print = true;
    setup.exit = true;
    setup.printFontSize = 12;
    setup.rowsPerPage = 50;
    setup.pageHeader = PageHeader::FromList(6);
    return setup;
}

}  // namespace

fCashierTimeReport::fCashierTimeReport(QWidget* parent) : ReportWindow(CashierTimeSetup(), parent) {
    fCode = forms::ComboBox(this, "fCode", false);
    fStart = ReportDatePicker(this, "fStart");
    fEnd = ReportDatePicker(this, "fEnd");
    AddCriterion(QStringLiteral("Cashier:"), fCode);
    AddCriterion(QStringLiteral("From:"), fStart);
    AddCriterion(QStringLiteral("To:"), fEnd);
    FinishLayout();
    connect(fCode, &QComboBox::activated, this, &fCashierTimeReport::ListCashierTimes);
}

void fCashierTimeReport::FirstActivation() {
    fCode->clear();
    reports::AddWriters(fCode);
    fCode->setCurrentIndex(-1);  // no cashier until one is chosen
}

void fCashierTimeReport::AddCriteria(ServerRequest& request) {
    request.Add("From", PickerYmd(fStart));
    request.Add("To", PickerYmd(fEnd));
}

void fCashierTimeReport::BeginRows(RowList::Filler& rows) {
    cashier_ = reports::WriterCode(fCode);
    days_ = times::DayRows();
    // An In and an Out make a row: room for that many rows of this cashier's records, never for
    // all cashiers' (open days grow it).
    std::size_t records = 0;
    for (std::size_t i = 0; i < KeptCount(); ++i) records += Kept(i).substr(0, 4) == cashier_;
    const std::size_t expected = records / 2 + 10;
    rows.Reserve(expected, expected * 40);
    for (const std::string& row : times::Heading(cashier_, PickerDate(fStart), PickerDate(fEnd))) {
        rows.Add(row);
    }
}

void fCashierTimeReport::AddRecord(std::string_view record, RowList::Filler& rows) {
    if (record.substr(0, 4) != cashier_) return;
    if (const std::string* row = days_.Take(record)) rows.Add(*row);
}

void fCashierTimeReport::EndRows(RowList::Filler& rows) {
    if (const std::string* row = days_.Finish()) rows.Add(*row);
    for (const std::string& row : times::ClosingRows(days_.Total())) rows.Add(row);
}
