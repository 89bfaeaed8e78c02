/*
 * Authorization list on ReportWindow. The date pickers become the StartDate and EndDate of each
 * ListAuth request, and the auth records are listed under a dated heading, printable with six list
 * lines heading each page. A click on a data row runs three steps: AuthInfo fetches the
 * authorization by the RowID taken from the row, its details are turned into a question for the
 * user, and on Yes, KillAuth cancels it.
 */
#include "fListAuths.h"

#include <QDate>
#include <QDateEdit>
#include <QPointer>

#include "AccountsRecords.h"
#include "CommandLabel.h"
#include "Exchange.h"
#include "Messages.h"
#include "ServerRequest.h"

namespace auth = accounts::auth;

namespace {

ReportSetup ListAuthsSetup() {
    ReportSetup setup;
    setup.objectName = QStringLiteral("fListAuths");
    setup.caption = QStringLiteral("Admin:Authorizations");
    setup.action = "ListAuth";
    setup.record = &auth::Record();
    setup.listWhileArriving = true;
    setup.rowLength = auth::kRowLength;
    setup.rowsOnDemand = true;
    setup.listFontSize = 14.25;
    // The RowID at the end of a row lies beyond the visible width.
    setup.listCharacters = 72;
    setup.failure = ReportSetup::Failure::ErrorMessage;
    setup.print = true;
    setup.exit = true;
    setup.printFontSize = 11;
    setup.rowsPerPage = 50;
    setup.pageHeader = PageHeader::FromList(6);
    return setup;
}

}  // namespace

fListAuths::fListAuths(QWidget* parent) : ReportWindow(ListAuthsSetup(), parent) {
    fFrom = ReportDatePicker(this, "fFrom");
    fTo = ReportDatePicker(this, "fTo");
    AddCriterion(QStringLiteral("From:"), fFrom);
    AddCriterion(QStringLiteral("To:"), fTo);
    FinishLayout();
    List1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    List1->setTextElideMode(Qt::ElideNone);
    // A single click, not a double-click as in Reconcile, starts the cancellation.
    connect(List1, &RowList::Click, this, &fListAuths::CancelAuthorization);
}

void fListAuths::AddCriteria(ServerRequest& request) {
    request.Add("StartDate", PickerYmd(fFrom));
    request.Add("EndDate", PickerYmd(fTo));
}

void fListAuths::BeginRows(RowList::Filler& rows) {
    for (const std::string& line : auth::Heading(FetchedDate(fFrom), FetchedDate(fTo)))
        rows.Add(line);
}

void fListAuths::AddRecord(std::string_view record, RowList::Filler& rows) {
    AddRecordRow(rows, record);
}

void fListAuths::WriteRow(std::string_view record, std::string& out) const {
    auth::AppendRow(out, record);
}

void fListAuths::CancelAuthorization(int index) {
    if (index < 0 || index >= List1->ListCount()) return;
    const std::string row = List1->List(index);
    // Rows shorter than kShortestDataRow are ignored before any request is sent.
    if (row.size() < auth::kShortestDataRow) return;
    // The RowID is cut once and used for both requests, so the authorization cancelled is the one
    // that was described.
    const std::string rowId = auth::RowIdOf(row);
    ServerRequest info("AuthInfo");
    info.Add("RowID", rowId);
    const std::optional<std::string> details = exchange::Send(this, info);
    if (!details) return;
    if (!record::IsAck(*details)) {
        Messages::Warning(this, "Error Retrieving Authorization!");
        return;
    }
    // An acknowledgement too short for InfoRecord is shown as it is, instead of building the
    // question from partial fields.
    if (details->size() < auth::InfoRecord().Length()) {
        Messages::Warning(this, *details);
        return;
    }
    // The question box may let the window go away while it waits; the QPointer is checked before
    // KillAuth is sent.
    const QPointer<fListAuths> self(this);
    const bool yes = Messages::AskYesNo(this, auth::CancelQuestion(record::ReplyData(*details)));
    if (!self || !yes) return;
    ServerRequest kill("KillAuth");
    kill.Add("RowID", rowId);
    const std::optional<std::string> reply = exchange::Send(this, kill);
    if (!reply) return;
    // The list is not reloaded, so a cancelled row stays visible until the next Display.
    Messages::Warning(this, record::IsAck(*reply) ? "Authorization Has Been Cancelled!" : *reply);
}
