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
    setup.recordLength = trans::Record().Length();
    setup.rowLength = trans::kRowLength;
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

vbUDF::CivilDate DateOf(const QDateEdit* picker) {
    const QDate date = picker->date();
    return {date.year(), date.month(), date.day()};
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
    for (const std::string& entry : trans::TypeEntries()) fType->addItem(ToQ(entry));
    fType->setCurrentIndex(0);
    connect(fCode, &QComboBox::activated, this, &fListTrans::ShowAccountTransactions);
    connect(fType, &QComboBox::activated, this, &fListTrans::ShowAccountTransactions);
}

void fListTrans::FirstActivation() {
    fCode->clear();
    fCode->addItem(QStringLiteral("*ALL"));
    fCode->addItem(QStringLiteral("ZNET - Online Sales"));
    fCode->setCurrentIndex(0);
    FillLookup(fCode, {"ListWriters", lookup::ComboForm::WriterOneBlank,
                       record::StopRule::WhileAnyLeft, true});
}

void fListTrans::AddCriteria(ServerRequest& request) {
    request.Add("StartDate", PickerYmd(fFrom));
    request.Add("EndDate", PickerYmd(fTo));
}

void fListTrans::BeginRows(RowList::Filler&) { List2.clear(); }

void fListTrans::AddRecord(std::string_view record, RowList::Filler&) {
    List2.emplace_back(record);
}

void fListTrans::EndRows(RowList::Filler& rows) { AddReport(rows); }

void fListTrans::ShowAccountTransactions() {
    List1->Clear();
    RowList::Filler rows(*List1);
    AddReport(rows);
}

void fListTrans::AddReport(RowList::Filler& rows) {
    for (const std::string& line : trans::Heading(DateOf(fFrom), DateOf(fTo))) rows.Add(line);
    const std::string writer = ToStd(fCode->currentText()).substr(0, 4);
    const std::string type = ToStd(fType->currentText()).substr(0, 1);
    const bool allWriters = writer == "*ALL";
    const bool allTypes = type == "A";
    vbUDF::Money total;
    std::int64_t count = 0;
    for (const std::string& one : List2) {
        if (!allWriters && trans::kWriter.Of(one) != writer) continue;
        if (!allTypes && trans::kType.Of(one) != type) continue;
        ++count;
        total += trans::SignedAmount(trans::kType.Of(one), trans::kAmount.Amount(one));
        rows.Add(trans::Row(one));
    }
    rows.Add("");
    rows.Add(trans::TotalLine(total, count));
}
