/*
 * Audit trail window: sends ListAudit with From, To, AuditUser and AuditAction. Each record is
 * listed as the rows audit::Rows makes from it. These rows sit between a heading that every
 * printed page repeats and a closing row with the record count. Empty user and action boxes are
 * still sent, as empty fields.
 */
#include "fAuditTrail.h"

#include <QDateEdit>
#include <QLineEdit>

#include "AuditRecords.h"
#include "Forms.h"
#include "QtText.h"
#include "ServerRequest.h"
#include "vbUDF.h"

namespace {

ReportSetup AuditTrailSetup() {
    ReportSetup setup;
    setup.objectName = QStringLiteral("fAuditTrail");
    setup.caption = QStringLiteral("System:Audit Trail");
    setup.action = "ListAudit";
    setup.record = &audit::Record();
    setup.rowLength = audit::kRowLength;
    setup.listFontSize = 10;
    setup.listCharacters = static_cast<int>(audit::kRowLength);
    setup.failure = ReportSetup::Failure::ErrorMessage;
    setup.print = true;
    setup.exit = true;
    setup.printFontSize = 9;
    setup.rowsPerPage = 60;
    return setup;
}

}  // namespace

fAuditTrail::fAuditTrail(QWidget* parent) : ReportWindow(AuditTrailSetup(), parent) {
    fFrom = ReportDatePicker(this, "fFrom");
    fTo = ReportDatePicker(this, "fTo");
    fUser = forms::TextBox(this, "fUser");
    // Eight characters, the width of a stored user ID.
    fUser->setMaxLength(8);
    fAction = forms::TextBox(this, "fAction");
    fAction->setMaxLength(20);
    AddCriterion(QStringLiteral("From:"), fFrom);
    AddCriterion(QStringLiteral("To:"), fTo);
    AddCriterion(QStringLiteral("User ID:"), fUser);
    AddCriterion(QStringLiteral("Action:"), fAction);
    FinishLayout();
    // Enter in a criterion displays, as a click on Display does.
    for (QLineEdit* box : {fUser, fAction}) {
        connect(box, &QLineEdit::returnPressed, this, [this] { Display(); });
    }
}

// User IDs are upper case, as the login stores them; action names are sent as typed.
std::string fAuditTrail::UserCriterion() const {
    return vbUDF::ToUpper(vbUDF::Trim(ToStd(fUser->text())));
}

std::string fAuditTrail::ActionCriterion() const { return vbUDF::Trim(ToStd(fAction->text())); }

void fAuditTrail::AddCriteria(ServerRequest& request) {
    request.Add("From", PickerYmd(fFrom));
    request.Add("To", PickerYmd(fTo));
    request.Add("AuditUser", UserCriterion());
    request.Add("AuditAction", ActionCriterion());
}

void fAuditTrail::BeginRows(RowList::Filler& rows) {
    // records_ restarts at zero for each listing, so the closing count covers only this one.
    records_ = 0;
    const std::vector<std::string> heading =
        audit::Heading(PickerDate(fFrom), PickerDate(fTo), UserCriterion(), ActionCriterion());
    for (const std::string& row : heading) rows.Add(row);
    // Every printed page repeats the heading as listed.
    SetPageHeader(PageHeader::FromList(heading.size()));
}

void fAuditTrail::AddRecord(std::string_view record, RowList::Filler& rows) {
    // Counts records, not rows: one record can give several rows.
    ++records_;
    for (const std::string& row : audit::Rows(record)) rows.Add(row);
}

void fAuditTrail::EndRows(RowList::Filler& rows) {
    // A blank row separates the records from the count.
    rows.Add("");
    rows.Add(audit::ClosingRow(records_));
}
