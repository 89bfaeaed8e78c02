/*
 * Builds the account transaction report on ReportWindow. Only the two dates go to the server, in
 * AddCriteria. The writer and type choices are applied locally by Shows, both when AddRecord lists
 * arriving rows and when MakeClosingRows sums the kept records. BeginRows captures both choices
 * and resets the count, so it has to run before AddRecord and the closing rows of a listing.
 * Picking a writer or a type calls ListKept, which lists the kept records again without a new
 * request.
 */
#include "fListTrans.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>

#include "AccountsRecords.h"
#include "CommandLabel.h"
#include "Forms.h"
#include "Lookups.h"
#include "QtText.h"
#include "ServerRequest.h"

namespace trans = accounts::trans;

namespace {

ReportSetup ListTransSetup() {
    ReportSetup setup;
    setup.objectName = QStringLiteral("fListTrans");
    setup.caption = QStringLiteral("Reports:Account Transactions");
    setup.action = "ListTrans";
    setup.record = &trans::Record();
    setup.listWhileArriving = true;
    setup.rowLength = trans::kRowLength;
    setup.rowsOnDemand = true;
    setup.listFontSize = 14.25;
    setup.listCharacters = 75;
    setup.failure = ReportSetup::Failure::ErrorMessage;
    setup.print = true;
    setup.exit = true;
    setup.printFontSize = 11;
    setup.rowsPerPage = 50;
    setup.pageHeader = PageHeader::FromList(6);
    return setup;
}

}  // namespace

fListTrans::fListTrans(QWidget* parent) : ReportWindow(ListTransSetup(), parent) {
    fFrom = ReportDatePicker(this, "fFrom");
    fTo = ReportDatePicker(this, "fTo");
    fCode = forms::ComboBox(this, "fCode", true, 19.5);
    fType = forms::ComboBox(this, "fType", true, 19.5);
    AddCriterion(QStringLiteral("From:"), fFrom);
    AddCriterion(QStringLiteral("To:"), fTo);
    AddCriterion(QStringLiteral("Writer:"), fCode);
    AddCriterion(QStringLiteral("Type:"), fType);
    FinishLayout();
    List1->setTextElideMode(Qt::ElideNone);
    // Shows reads only the first letter of whichever entry is chosen here, so each entry's leading
    // letter is what selects the type.
    for (const std::string& entry : trans::TypeEntries()) fType->addItem(ToQ(entry));
    fType->setCurrentIndex(0);
    // activated is emitted only for a user's choice, not for setCurrentIndex, so filling the
    // combos never starts a relisting by itself.
    connect(fCode, &QComboBox::activated, this, &fListTrans::ShowAccountTransactions);
    connect(fType, &QComboBox::activated, this, &fListTrans::ShowAccountTransactions);
}

// The "*ALL" entry comes first so that, cut to four characters, it matches the all-writers test in
// Shows. The other writers come from the ListWriters lookup.
void fListTrans::FirstActivation() {
    fCode->clear();
    fCode->addItem(QStringLiteral("*ALL"));
    fCode->addItem(QStringLiteral("ZNET - Online Sales"));
    fCode->setCurrentIndex(0);
    FillLookup(fCode, {"ListWriters", lookup::ComboForm::WriterOneBlank,
                       record::StopRule::WhileAnyLeft, true});
}

// Writer and type are never sent; they filter only what has already arrived.
void fListTrans::AddCriteria(ServerRequest& request) {
    request.Add("StartDate", PickerYmd(fFrom));
    request.Add("EndDate", PickerYmd(fTo));
}

void fListTrans::ShowAccountTransactions() { ListKept(); }

void fListTrans::BeginRows(RowList::Filler& rows) {
    for (const std::string& line : trans::Heading(FetchedDate(fFrom), FetchedDate(fTo)))
        rows.Add(line);
    // The choice is cut to its first four characters: "ZNET - Online Sales" becomes "ZNET", and
    // "*ALL" stays "*ALL". Record writers are compared against that.
    writer_ = ToStd(fCode->currentText()).substr(0, 4);
    type_ = ToStd(fType->currentText()).substr(0, 1);
    // The count starts again with each listing, so the closing line counts only this listing's
    // shown rows.
    count_ = 0;
}

// A record passes when the writer is "*ALL" or equals the record's writer, and the type is "A" or
// equals the record's type.
bool fListTrans::Shows(std::string_view record) const {
    return (writer_ == "*ALL" || trans::kWriter.Of(record) == writer_) &&
           (type_ == "A" || trans::kType.Of(record) == type_);
}

void fListTrans::AddRecord(std::string_view record, RowList::Filler& rows) {
    if (!Shows(record)) return;
    ++count_;
    AddRecordRow(rows, record);
}

// The total is rebuilt over every kept record through the same Shows test that AddRecord used for
// count_. Both use the choices fixed by BeginRows, so the total and the count describe the same
// rows. Each amount is signed by its record's type.
std::vector<std::string> fListTrans::MakeClosingRows() const {
    vbUDF::Money total;
    for (std::size_t i = 0; i < KeptCount(); ++i) {
        const std::string_view record = Kept(i);
        if (Shows(record))
            total += trans::SignedAmount(trans::kType.Of(record), trans::kAmount.Amount(record));
    }
    return {trans::TotalLine(total, count_)};
}

void fListTrans::WriteRow(std::string_view record, std::string& out) const {
    trans::AppendRow(out, record);
}

// A blank row separates the listed records from the closing rows.
void fListTrans::EndRows(RowList::Filler& rows) {
    rows.Add("");
    AddClosingRows(rows, 1);
}
