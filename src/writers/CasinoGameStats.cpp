#include "CasinoGameStats.h"

#include <QDateEdit>

#include "SalesRecords.h"
#include "ServerRequest.h"

namespace stats = sales::gameStats;

namespace {

ReportSetup GameStatsSetup() {
    ReportSetup setup;
    setup.objectName = QStringLiteral("CasinoGameStats");
    setup.caption = QStringLiteral("Reports:Casino Game Stats");
    setup.action = "GameStats";
    setup.record = &stats::Record();
    setup.rowLength = 5 * 70;  // a record's four lines and the empty one
    setup.listCharacters = 70;
    setup.failure = ReportSetup::Failure::ErrorMessage;
    setup.close = true;
    return setup;
}

}  // namespace

CasinoGameStats::CasinoGameStats(QWidget* parent) : ReportWindow(GameStatsSetup(), parent) {
    fStart = ReportDatePicker(this, "fStart");
    fEnd = ReportDatePicker(this, "fEnd");
    AddCriterion(QStringLiteral("From:"), fStart);
    AddCriterion(QStringLiteral("To:"), fEnd);
    FinishLayout();
}

void CasinoGameStats::AddCriteria(ServerRequest& request) {
    request.Add("DateFrom", PickerYmd(fStart));
    request.Add("DateTo", PickerYmd(fEnd));
}

void CasinoGameStats::BeginRows(RowList::Filler& rows) {
    rows.Add(stats::kHeading);
    rows.Add(stats::kSeparator);
}

void CasinoGameStats::AddRecord(std::string_view record, RowList::Filler& rows) {
    for (const std::string& line : stats::Lines(record)) rows.Add(line);
}
