#include "fCashBack.h"

#include <QComboBox>
#include <QDateEdit>
#include <algorithm>

#include "Forms.h"
#include "QtText.h"
#include "SalesRecords.h"
#include "ServerRequest.h"

namespace cashBack = sales::cashBack;
using vbUDF::Money;

namespace {

const std::string kAll = "*ALL";

ReportSetup CashBackSetup() {
    ReportSetup setup;
    setup.objectName = QStringLiteral("fCashBack");
    setup.caption = QStringLiteral("Reports:Cash Back Promotion");
    setup.action = "CashBack";
    setup.record = &cashBack::Record();
    // Listed while it arrives, with every writer; again for each choice.
    setup.listWhileArriving = true;
    setup.rowLength = 64;
    setup.rowsOnDemand = true;
    setup.listCharacters = 66;
    setup.failure = ReportSetup::Failure::ErrorMessage;
    setup.close = true;
    return setup;
}

}  // namespace

fCashBack::fCashBack(QWidget* parent) : ReportWindow(CashBackSetup(), parent) {
    fStart = ReportDatePicker(this, "fStart");
    fWriter = forms::ComboBox(this, "fWriter", false, 21.75);
    AddCriterion(QStringLiteral("Date:"), fStart);
    AddCriterion(QStringLiteral("Writer:"), fWriter);
    FinishLayout();
    fWriter->addItem(ToQ(kAll));
    fWriter->setCurrentIndex(0);
    connect(fWriter, &QComboBox::activated, this, &fCashBack::ShowCashBack);
}

// The report always covers one day.
void fCashBack::AddCriteria(ServerRequest& request) {
    request.Add("From", PickerYmd(fStart));
    request.Add("To", PickerYmd(fStart));
}

void fCashBack::BeginRows(RowList::Filler&) {
    // A new reply is listed for every writer, whose codes become the choices.
    gathering_ = ListingNewReply();
    chosen_ = gathering_ ? kAll : ToStd(fWriter->currentText());
    codes_.Clear();
    codes_.Insert(kAll);
    writers_.clear();
}

// Voided tickets earn nothing and are left out.
void fCashBack::AddRecord(std::string_view record, RowList::Filler& rows) {
    if (cashBack::kStatus.Of(record) == "V") return;
    if (gathering_) {
        const std::string_view code = cashBack::kWriter.Of(record);
        if (codes_.Insert(code)) writers_.emplace_back(code);
    }
    if (!Shows(record)) return;
    AddRecordRow(rows, record);
}

bool fCashBack::Shows(std::string_view record) const {
    return cashBack::kStatus.Of(record) != "V" &&
           (chosen_ == kAll || cashBack::kWriter.Of(record) == chosen_);
}

std::vector<std::string> fCashBack::MakeClosingRows() const {
    Money amount;
    Money back;
    for (std::size_t i = 0; i < KeptCount(); ++i) {
        const std::string_view record = Kept(i);
        if (!Shows(record)) continue;
        amount += cashBack::kAmount.Amount(record);
        back += cashBack::kCashBack.Amount(record);
    }
    return {cashBack::TotalLine(amount, back)};
}

void fCashBack::WriteRow(std::string_view record, std::string& out) const {
    cashBack::AppendRow(out, record);
}

void fCashBack::EndRows(RowList::Filler& rows) {
    rows.Add("");
    AddClosingRows(rows, 1);
}

// The writers of the day's tickets, in the order they first appear, are the choices.
void fCashBack::RowsShown() {
    // The kept reply listed again (a fetch that broke off) keeps the choices it had.
    if (!gathering_) return;
    QStringList items = {ToQ(kAll)};
    for (const std::string& code : writers_) items.append(ToQ(code));
    writers_.clear();
    fWriter->clear();
    fWriter->addItems(items);
    fWriter->setCurrentIndex(0);
}

void fCashBack::ShowCashBack() { ListKept(); }
