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
    setup.recordLength = cashBack::Record().Length();
    setup.rowLength = 64;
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
    List2.clear();
    writers_.clear();
}

// Records only gather here; the rows come from ShowCashBack once all are in.
void fCashBack::AddRecord(std::string_view record, RowList::Filler&) {
    if (cashBack::kStatus.Of(record) == "V") return;
    const std::string code(cashBack::kWriter.Of(record));
    if (std::find(writers_.begin(), writers_.end(), code) == writers_.end()) {
        writers_.push_back(code);
    }
    List2.emplace_back(record);
}

void fCashBack::RowsShown() {
    QStringList items = {ToQ(kAll)};
    for (const std::string& code : writers_) {
        if (code != kAll) items.append(ToQ(code));
    }
    fWriter->clear();
    fWriter->addItems(items);
    fWriter->setCurrentIndex(0);
    ShowCashBack();
}

void fCashBack::ShowCashBack() {
    const std::string chosen = ToStd(fWriter->currentText());
    Money amount;
    Money back;
    List1->Clear();
    RowList::Filler rows(*List1);
    for (const std::string& record : List2) {
        if (chosen != kAll && cashBack::kWriter.Of(record) != chosen) continue;
        rows.Add(cashBack::Row(record));
        amount += cashBack::kAmount.Amount(record);
        back += cashBack::kCashBack.Amount(record);
    }
    rows.Add("");
    rows.Add(cashBack::TotalLine(amount, back));
}
