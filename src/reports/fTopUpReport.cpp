/*
 * Top-up report window on the shared report framework: the setup fixes how the reply is cut into
 * records and listed, and this class supplies the criteria and the rows. The writer box is filled
 * on first activation, and sending waits until it yields a writer code. Rows are listed as records
 * arrive: the heading first, one row per record, then closing rows whose number EndRows reserves
 * and whose text MakeClosingRows builds from the sum of the kept amounts.
 */
#include "fTopUpReport.h"

#include <QComboBox>
#include <QDateEdit>

#include "Forms.h"
#include "ReportCriteria.h"
#include "ServerRequest.h"

namespace topup = reports::topup;

namespace {

// The first writer item; AddCriteria compares the chosen writer code with "*ALL" to decide the
// Filta flag.
const char* const kAllWriters = "*ALL All Writers";

ReportSetup TopUpSetup() {
    ReportSetup setup;
    setup.objectName = QStringLiteral("fTopUpReport");
    setup.caption = QStringLiteral("Admin:Top Up Report");
    setup.action = "TopUpReport2";
    setup.record = &topup::Record();
    // Rows are added while the reply is still arriving, not after all of it is in.
    setup.listWhileArriving = true;
    // A short rest is no transaction.
    setup.stop = record::StopRule::WhileFullRecord;
    setup.rowLength = topup::kRowLength;
    setup.rowsOnDemand = true;
    setup.listCharacters = 68;
    setup.failure = ReportSetup::Failure::ContactWarning;
    // Listed by transaction number: the order of a sorted list.
    setup.sortRecords = true;
    setup.print = true;
    setup.exit = true;
    setup.printFontSize = 12;
    setup.rowsPerPage = 50;
    setup.pageHeader = PageHeader::FromList(6);
    return setup;
}

}  // namespace

fTopUpReport::fTopUpReport(QWidget* parent) : ReportWindow(TopUpSetup(), parent) {
    fCode = forms::ComboBox(this, "fCode", false);
    fStart = ReportDatePicker(this, "fStart");
    fEnd = ReportDatePicker(this, "fEnd");
    AddCriterion(QStringLiteral("Writer:"), fCode);
    AddCriterion(QStringLiteral("From:"), fStart);
    AddCriterion(QStringLiteral("To:"), fEnd);
    FinishLayout();
    UseRowStarts(55);  // the amount
}

// The list is rebuilt from scratch: the all-writers item first and selected, then the writers
// AddWriters appends after it.
void fTopUpReport::FirstActivation() {
    fCode->clear();
    fCode->addItem(QString::fromLatin1(kAllWriters));
    fCode->setCurrentIndex(0);
    reports::AddWriters(fCode);
}

// Sending is allowed only when reports::HasWriterCode accepts the writer box.
bool fTopUpReport::ReadyToSend() const { return reports::HasWriterCode(fCode); }

void fTopUpReport::AddCriteria(ServerRequest& request) {
    const std::string writer = reports::WriterCode(fCode);
    request.Add("DateS", PickerYmd(fStart));
    request.Add("DateT", PickerYmd(fEnd));
    request.Add("Usr", writer);
    // Filta is "Y" for any chosen writer, so the writer code filters the reply; for "*ALL" it is
    // "N".
    request.Add("Filta", writer == "*ALL" ? "N" : "Y");
}

void fTopUpReport::BeginRows(RowList::Filler& rows) {
    for (const std::string& row :
         topup::Heading(reports::WriterCode(fCode), FetchedDate(fStart), FetchedDate(fEnd))) {
        rows.Add(row);
    }
}

void fTopUpReport::AddRecord(std::string_view record, RowList::Filler& rows) {
    AddRecordRow(rows, record);
}

void fTopUpReport::WriteRow(std::string_view record, std::string& out) const {
    topup::AppendRow(out, record);
}

void fTopUpReport::WriteRowStart(std::string_view record, std::size_t upTo,
                                 std::string& out) const {
    topup::AppendRow(out, record, upTo);
}

void fTopUpReport::EndRows(RowList::Filler& rows) {
    // The count comes from ClosingRows on an empty sum, so no amount is needed yet;
    // MakeClosingRows builds the actual rows from the kept records.
    AddClosingRows(rows, topup::ClosingRows({}).size());
}

std::vector<std::string> fTopUpReport::MakeClosingRows() const {
    return topup::ClosingRows(SumOfKept(topup::kAmount));
}
