#include "fGameSummary.h"

#include <QComboBox>
#include <QDateEdit>

#include "CommandLabel.h"
#include "Exchange.h"
#include "Forms.h"
#include "Lookups.h"
#include "Messages.h"
#include "QtText.h"
#include "ReportCriteria.h"
#include "ServerRequest.h"

namespace summary = reports::summary;

namespace {

ReportSetup GameSummarySetup() {
    ReportSetup setup;
    setup.objectName = QStringLiteral("fGameSummary");
    setup.caption = QStringLiteral("Reports:Game Summary");
    setup.action = "GameSummary";
    setup.record = &summary::Record();
    setup.listWhileArriving = true;
    setup.rowLength = summary::kRowLength;
    setup.rowsOnDemand = true;
    // Its rows per record depend on the houses: BeginRows reserves them.
    setup.rowPerRecord = false;
    setup.listFontSize = 14.25;
    setup.listCharacters = static_cast<int>(summary::kRowLength);
    setup.failure = ReportSetup::Failure::ErrorMessage;
    setup.print = true;
    setup.exit = true;
    setup.printFontSize = 12;
    setup.rowsPerPage = 40;
    return setup;
}

// A house's subtotal row stands for the place of its first record, marked so; or, for a
// house of many records, for its place among the sums the walk kept, marked so too.
constexpr std::uint64_t kSubtotal = std::uint64_t{1} << 39;
constexpr std::uint64_t kKeptSums = std::uint64_t{1} << 38;
// A house of fewer records (a house has a record per game) is summed again whenever its row
// is read, for less than its game rows cost; a bigger one's sums are kept (40 bytes).
constexpr std::size_t kSumsKeptFrom = 16;

const std::size_t kRecordLength = summary::Record().Length();

summary::Figures SumOf(std::string_view records) {
    summary::Figures sums;
    for (std::size_t at = 0; at < records.size(); at += kRecordLength)
        sums += summary::Read(records.substr(at, kRecordLength));
    return sums;
}

}  // namespace

fGameSummary::fGameSummary(QWidget* parent) : ReportWindow(GameSummarySetup(), parent) {
    fFrom = ReportDatePicker(this, "fFrom");
    fTo = ReportDatePicker(this, "fTo");
    fHouse = forms::ComboBox(forms::HiddenStorage(this), "fHouse", false);
    AddCriterion(QStringLiteral("From:"), fFrom);
    AddCriterion(QStringLiteral("To:"), fTo);
    bChart = forms::Command(this, "bChart", QStringLiteral("Chart"));
    AddCommand(bChart);
    FinishLayout();
    connect(bChart, &CommandLabel::Click, this, &fGameSummary::ChartSummary);
    // The printed header names the dates the listed rows were fetched for.
    SetPageHeader(PageHeader::Built([this](int page) {
        return summary::PageLines(FetchedDate(fFrom), FetchedDate(fTo), page);
    }));
    // A search for a name (or type-ahead) reads the games' names, not the amounts after them.
    UseRowStarts(summary::kNameWidth);
}

void fGameSummary::WriteKeyedRowStart(std::uint64_t key, std::size_t upTo, std::string& out) const {
    if (upTo > summary::kNameWidth) {
        WriteKeyedRow(key, out);
    } else if ((key & kSubtotal) != 0) {
        out.append(summary::kNameWidth, ' ');
    } else if (const std::string_view from = KeptFrom(key); !from.empty()) {
        summary::AppendRowStart(out, from.substr(0, summary::Record().Length()));
    }
}

void fGameSummary::FirstActivation() {
    const std::optional<std::string> reply = exchange::Send(this, ServerRequest("ListHouses"));
    if (!reply || !record::IsAck(*reply)) return;
    fHouse->clear();
    FillLookupFromReply(fHouse, {"ListHouses", lookup::ComboForm::HouseNameFirst}, *reply);
}

void fGameSummary::AddCriteria(ServerRequest& request) {
    request.Add("From", PickerYmd(fFrom));
    request.Add("To", PickerYmd(fTo));
}

void fGameSummary::BeginRows(RowList::Filler& rows) {
    names_.clear();
    for (int i = 0; i < fHouse->count(); ++i) {
        const QString item = fHouse->itemText(i);
        names_.emplace(ToStd(item.right(8)), ToStd(item.left(40)));
    }
    // Room for every row at once: a game row per record and per house its subtotal (both
    // written when read), its name, and four rows that take no room of their own (blanks, the
    // shared heading and rule).
    std::size_t houses = 0;
    std::string_view last;
    for (std::size_t i = 0; i < KeptCount(); ++i) {
        const std::string_view house = summary::kHouse.Of(Kept(i));
        if (i == 0 || house != last) ++houses;
        last = house;
    }
    const std::size_t records = KeptCount();
    rows.Reserve(records + houses * 7 + 8, houses * 40 + 8 * summary::kRowLength + 4096);
    house_.clear();
    subtotals_.clear();
    houseFirst_ = kKeptSums;
    houseRecords_ = 0;
    anyRows_ = false;
    houseSums_ = summary::Figures();
}

void fGameSummary::AddRecord(std::string_view record, RowList::Filler& rows) {
    const std::string_view house = summary::kHouse.Of(record);
    if (house != house_) {
        house_.assign(house);
        if (anyRows_) {
            rows.AddShared(summary::kRule);
            AddSubtotal(rows);
            rows.AddShared("");
        }
        if (const auto name = names_.find(house_); name != names_.end()) rows.Add(name->second);
        rows.AddShared("");
        rows.AddShared(summary::kHeading);
        rows.AddShared(summary::kRule);
        houseSums_ = summary::Figures();
        houseRecords_ = 0;
        if (!KeptOffset(record, houseFirst_)) houseFirst_ = kKeptSums;
        anyRows_ = true;
    }
    ++houseRecords_;
    // Amounts are read only where sums are kept: a house of few records is summed when its
    // row is read, the total when it is first read. A big house is summed from its first
    // record once it proves big.
    if (houseFirst_ < kKeptSums && houseRecords_ == kSumsKeptFrom) {
        houseSums_ = SumOf(KeptFrom(houseFirst_).substr(0, kSumsKeptFrom * kRecordLength));
    } else if (houseFirst_ >= kKeptSums || houseRecords_ > kSumsKeptFrom) {
        houseSums_ += summary::Read(record);
    }
    AddRecordRow(rows, record);
}

void fGameSummary::WriteRow(std::string_view record, std::string& out) const {
    summary::AppendRow(out, record, summary::Read(record));
}

// Written when read: a million records make no subtotal text.
void fGameSummary::AddSubtotal(RowList::Filler& rows) {
    if (houseRecords_ < kSumsKeptFrom && houseFirst_ < kKeptSums) {
        rows.AddOnDemand(kSubtotal | houseFirst_);
        return;
    }
    rows.AddOnDemand(kSubtotal | kKeptSums | subtotals_.size());
    subtotals_.push_back(houseSums_);
}

void fGameSummary::WriteKeyedRow(std::uint64_t key, std::string& out) const {
    if ((key & kSubtotal) == 0) {
        ReportWindow::WriteKeyedRow(key, out);
        return;
    }
    if ((key & kKeptSums) != 0) {
        const std::uint64_t house = key & ~(kSubtotal | kKeptSums);
        if (house < subtotals_.size()) summary::AppendSubtotalRow(out, subtotals_[house]);
        return;
    }
    // The records the walk summed: those from the first while the house stays the same.
    const std::string_view from = KeptFrom(key & ~kSubtotal);
    const std::size_t length = summary::Record().Length();
    const std::string_view house = summary::kHouse.Of(from);
    summary::Figures sums;
    for (std::size_t at = 0; at < from.size(); at += length) {
        const std::string_view record = from.substr(at, length);
        if (summary::kHouse.Of(record) != house) break;
        sums += summary::Read(record);
    }
    summary::AppendSubtotalRow(out, sums);
}

void fGameSummary::EndRows(RowList::Filler& rows) {
    rows.Add(summary::kRule);
    if (anyRows_) {
        AddSubtotal(rows);
    } else {
        rows.Add(summary::SubtotalRow(houseSums_));
    }
    rows.Add(summary::kRule);
    rows.AddShared("");
    AddClosingRows(rows, 1);
}

std::vector<std::string> fGameSummary::MakeClosingRows() const {
    summary::Figures total;
    for (std::size_t i = 0; i < KeptCount(); ++i) total += summary::Read(Kept(i));
    return {summary::TotalRow(total)};
}

void fGameSummary::ChartSummary() {
    const std::vector<std::string_view> records = ShownRecords();
    if (records.empty()) {
        Messages::Information(this, "There is nothing to chart: display the report first.");
        return;
    }
    // The names as listed: the first house list item of the code.
    const auto name = [this](std::string_view code) -> std::string {
        for (const auto& [key, row] : names_) {
            if (vbUDF::Trim(key) == code) return row;
        }
        return std::string();
    };
    // Titled with the range the rows were fetched for, as the headings are.
    const std::string from = vbUDF::FormatDayDate(FetchedDate(fFrom));
    const std::string to = vbUDF::FormatDayDate(FetchedDate(fTo));
    std::string title = "Game Summary for " + from;
    if (from != to) title += " thru " + to;
    ShowChart(Chart, this, QStringLiteral("Reports:Game Summary Chart"),
              charts::GameSummary(records, name, std::move(title)));
}
