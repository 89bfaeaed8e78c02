/*
 * Reconciliation report built on ReportWindow. ReconcileSetup configures a ListRec request over
 * fixed-length deposit records, listed as they arrive and printable with six list lines heading
 * every page. The date pickers go into each request through AddCriteria, while the writer combo
 * only filters locally: BeginRows records the writer and resets the total, AddRecord skips other
 * writers and sums the amounts it keeps, and EndRows appends the total line. A double-click on a
 * data row offers to flag that deposit through RecIT.
 */
#include "Reconcile.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QPointer>

#include "AccountsRecords.h"
#include "CommandLabel.h"
#include "Exchange.h"
#include "Forms.h"
#include "Lookups.h"
#include "Messages.h"
#include "QtText.h"
#include "ServerRequest.h"

namespace deposit = accounts::deposit;

namespace {

// The no-filter entry of the writer combo. It is exactly four characters long, so the substr in
// BeginRows keeps it whole and it still matches the "*ALL" literal in AddRecord.
const QString kAll = QStringLiteral("*ALL");

ReportSetup ReconcileSetup() {
    ReportSetup setup;
    setup.objectName = QStringLiteral("Reconcile");
    setup.caption = QStringLiteral("System:Writer Deposit Reconciliation");
    setup.action = "ListRec";
    setup.record = &deposit::Record();
    setup.listWhileArriving = true;
    setup.rowLength = deposit::kRowLength;
    setup.rowsOnDemand = true;
    setup.listFontSize = 14.25;
    // The RowID at the end of a row lies beyond the visible width.
    setup.listCharacters = 89;
    setup.failure = ReportSetup::Failure::ErrorMessage;
    setup.print = true;
    setup.exit = true;
    setup.printFontSize = 11;
    setup.rowsPerPage = 50;
    setup.pageHeader = PageHeader::FromList(6);
    return setup;
}

}  // namespace

Reconcile::Reconcile(QWidget* parent) : ReportWindow(ReconcileSetup(), parent) {
    fFrom = ReportDatePicker(this, "fFrom");
    fTo = ReportDatePicker(this, "fTo");
    fCode = forms::ComboBox(this, "fCode", true, 19.5);
    AddCriterion(QStringLiteral("From:"), fFrom);
    AddCriterion(QStringLiteral("To:"), fTo);
    AddCriterion(QStringLiteral("Writer:"), fCode);
    FinishLayout();
    // Because there is no scrolling and no eliding, the row text keeps the RowID that FlagDeposit
    // reads, even though that part is never brought into view.
    List1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    List1->setTextElideMode(Qt::ElideNone);
    connect(fCode, &QComboBox::activated, this, &Reconcile::ShowDeposits);
    connect(List1, &RowList::DoubleClick, this, &Reconcile::FlagDeposit);
}

void Reconcile::FirstActivation() {
    fCode->clear();
    // *ALL is added and selected before the writers load, so a listing made before the lookup
    // finishes shows every writer.
    fCode->addItem(kAll);
    fCode->setCurrentIndex(0);
    FillLookup(fCode, {"ListWriters", lookup::ComboForm::WriterOneBlank,
                       record::StopRule::WhileAnyLeft, true});
}

void Reconcile::AddCriteria(ServerRequest& request) {
    request.Add("StartDate", PickerYmd(fFrom));
    request.Add("EndDate", PickerYmd(fTo));
}

void Reconcile::ShowDeposits() { ListKept(); }

void Reconcile::BeginRows(RowList::Filler& rows) {
    for (const std::string& line : deposit::Heading(FetchedDate(fFrom), FetchedDate(fTo)))
        rows.Add(line);
    // Only the first four characters of the combo line are compared against each record's writer
    // field.
    writer_ = ToStd(fCode->currentText()).substr(0, 4);
    // The total is reset for every pass, so a ListKept rerun after choosing another writer does
    // not add to the previous sum.
    total_ = vbUDF::Money();
}

void Reconcile::AddRecord(std::string_view record, RowList::Filler& rows) {
    if (writer_ != "*ALL" && deposit::kWriter.Of(record) != writer_) return;
    total_ += deposit::kAmount.Amount(record);
    AddRecordRow(rows, record);
}

void Reconcile::WriteRow(std::string_view record, std::string& out) const {
    deposit::AppendRow(out, record);
}

void Reconcile::EndRows(RowList::Filler& rows) {
    rows.Add("");
    rows.Add(deposit::TotalLine(total_));
}

void Reconcile::FlagDeposit(int index) {
    if (index < 0 || index >= List1->ListCount()) return;
    const std::string row = List1->List(index);
    // Rows shorter than kShortestDataRow are ignored before any question is asked.
    if (row.size() < deposit::kShortestDataRow) return;
    // The question box may let this window be destroyed while it waits; the QPointer is checked
    // before the request is built.
    const QPointer<Reconcile> self(this);
    const bool yes = Messages::AskYesNo(this, "Flag Deposit as Reconciled?");
    if (!self || !yes) return;
    ServerRequest request("RecIT");
    request.Add("RowID", deposit::RowIdOf(row));
    const std::optional<std::string> reply = exchange::Send(this, request);
    if (!reply) return;
    // The list is not reloaded afterwards; success and refusal are only reported in a message box.
    if (record::IsAck(*reply)) {
        Messages::Warning(this, "Done!");
    } else {
        Messages::Information(this, *reply);
    }
}
