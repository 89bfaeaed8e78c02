#include "fCashierTimeReport.h"

#include <QComboBox>
#include <QDateEdit>

#include "Forms.h"
#include "ReportCriteria.h"
#include "ServerRequest.h"

namespace times = reports::times;

namespace {

ReportSetup CashierTimeSetup() {
    ReportSetup setup;
    setup.objectName = QStringLiteral("fCashierTimeReport");
    setup.caption = QStringLiteral("Reports:Cashier Time Report");
    setup.action = "ListTimes";
    setup.record = &times::Record();
    setup.rowLength = 40;
    setup.listCharacters = 42;
    setup.failure = ReportSetup::Failure::ContactWarning;
    // Display only keeps the records, in cashier, day and time order; a chosen cashier lists
    // some of them.
    setup.sortRecords = true;
    setup.listOnDisplay = false;
    setup.rowPerRecord = false;
    setup.rowsOnDemand = true;
    setup.print = true;
    setup.exit = true;
    setup.printFontSize = 12;
    setup.rowsPerPage = 50;
    setup.pageHeader = PageHeader::FromList(6);
    return setup;
}

// A row stands for the In's place in the listing (32 bits), how far on its Out is, whether it
// has one and whether the In is shown beside it.
constexpr std::size_t kMaxAhead = 63;
std::uint64_t KeyOf(const times::DayRow& row) {
    const std::uint64_t ahead = row.hasOut ? row.out - row.in : 0;
    return static_cast<std::uint64_t>(row.in) << 8 | ahead << 2 |
           static_cast<std::uint64_t>(row.hasOut) << 1 | static_cast<std::uint64_t>(row.showIn);
}

}  // namespace

fCashierTimeReport::fCashierTimeReport(QWidget* parent) : ReportWindow(CashierTimeSetup(), parent) {
    fCode = forms::ComboBox(this, "fCode", false);
    fStart = ReportDatePicker(this, "fStart");
    fEnd = ReportDatePicker(this, "fEnd");
    AddCriterion(QStringLiteral("Cashier:"), fCode);
    AddCriterion(QStringLiteral("From:"), fStart);
    AddCriterion(QStringLiteral("To:"), fEnd);
    FinishLayout();
    connect(fCode, &QComboBox::activated, this, &fCashierTimeReport::ListCashierTimes);
}

void fCashierTimeReport::FirstActivation() {
    fCode->clear();
    reports::AddWriters(fCode);
    fCode->setCurrentIndex(-1);  // no cashier until one is chosen
}

void fCashierTimeReport::AddCriteria(ServerRequest& request) {
    request.Add("From", PickerYmd(fStart));
    request.Add("To", PickerYmd(fEnd));
}

void fCashierTimeReport::BeginRows(RowList::Filler& rows) {
    cashier_ = reports::WriterCode(fCode);
    days_ = times::DayRows();
    // The kept records are sorted: the cashier's stand among those whose code differs only in
    // case, and no others need be read.
    stretch_ = KeptBeginningWith(cashier_);
    // An In and an Out make a row: room for that many rows of this cashier's records, never for
    // all cashiers' (open days grow it).
    std::size_t records = 0;
    for (std::size_t i = stretch_.first; i < stretch_.second; ++i)
        records += Kept(i).substr(0, 4) == cashier_;
    const std::size_t expected = records / 2 + 10;
    rows.Reserve(expected, 4096);
    for (const std::string& row :
         times::Heading(cashier_, FetchedDate(fStart), FetchedDate(fEnd))) {
        rows.Add(row);
    }
}

void fCashierTimeReport::AddRecord(std::string_view record, RowList::Filler& rows) {
    if (record.substr(0, 4) != cashier_) return;
    if (const auto row = days_.Take(ListedIndex(), record)) AddDayRow(*row, rows);
}

// Written when read from the kept records, but for a day whose Out lies too far on (other
// cashiers' records between, their codes the same but for case): that row is stored.
void fCashierTimeReport::AddDayRow(const times::DayRow& row, RowList::Filler& rows) {
    const bool near = !row.hasOut || row.out - row.in <= kMaxAhead;
    if (near && row.in < (std::size_t{1} << 32)) {
        rows.AddOnDemand(KeyOf(row));
        return;
    }
    rows.Build([&](std::string& out) { WriteDayRow(row, out); });
}

void fCashierTimeReport::WriteDayRow(const times::DayRow& row, std::string& out) const {
    times::AppendRow(out, Kept(row.in), row.hasOut ? Kept(row.out) : std::string_view(), row);
}

void fCashierTimeReport::WriteKeyedRow(std::uint64_t key, std::string& out) const {
    times::DayRow row;
    row.in = static_cast<std::size_t>(key >> 8);
    row.out = row.in + static_cast<std::size_t>(key >> 2 & kMaxAhead);
    row.hasOut = (key & 2) != 0;
    row.showIn = (key & 1) != 0;
    WriteDayRow(row, out);
}

void fCashierTimeReport::EndRows(RowList::Filler& rows) {
    if (const auto row = days_.Finish()) AddDayRow(*row, rows);
    for (const std::string& row : times::ClosingRows(days_.Total())) rows.Add(row);
}
