#include "CasinoGameStats.h"

#include <QDateEdit>
#include <string>
#include <vector>

#include "SalesRecords.h"
#include "ServerRequest.h"

namespace stats = sales::gameStats;

namespace {

// A record's rows: four lines written when read, and the empty line after them.
constexpr std::uint64_t kWrittenLines = 4;

ReportSetup GameStatsSetup() {
    ReportSetup setup;
    setup.objectName = QStringLiteral("CasinoGameStats");
    setup.caption = QStringLiteral("Reports:Casino Game Stats");
    setup.action = "GameStats";
    setup.record = &stats::Record();
    setup.listWhileArriving = true;
    setup.rowLength = 70;
    setup.rowsOnDemand = true;
    // Five rows a record: BeginRows reserves them.
    setup.rowPerRecord = false;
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
    rows.Reserve(2 + (kWrittenLines + 1) * KeptCount(), 4096);
    rows.Add(stats::kHeading);
    rows.Add(stats::kSeparator);
}

void CasinoGameStats::AddRecord(std::string_view record, RowList::Filler& rows) {
    std::uint64_t offset = 0;
    if (!KeptOffset(record, offset)) {
        for (const std::string& line : stats::Lines(record)) rows.Add(line);
        return;
    }
    for (std::uint64_t line = 0; line < kWrittenLines; ++line)
        rows.AddOnDemand(offset * kWrittenLines + line);
    rows.AddShared("");
}

void CasinoGameStats::WriteKeyedRow(std::uint64_t key, std::string& out) const {
    const std::string_view record =
        KeptFrom(key / kWrittenLines).substr(0, Setup().record->Length());
    if (record.empty()) return;
    // A game's lines are read one after another (painted, found, copied, printed) and are
    // made together: the last game's are kept, per thread since a search reads from several.
    thread_local std::string lastRecord;
    thread_local std::vector<std::string> lastLines;
    if (lastLines.empty() || record != lastRecord) {
        lastLines = stats::Lines(record);
        lastRecord.assign(record);
    }
    out += lastLines[key % kWrittenLines];
}
