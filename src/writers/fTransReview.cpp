/*
 * Lists the tickets of a date range and narrows them by writer without asking the server again.
 * ReportWindow, set up by TransReviewSetup, sends "TransactionReview" with the dates from
 * AddCriteria. It then calls BeginRows once, AddRecord for each record and RowsShown at the end.
 * AddRecord collects writer codes not yet offered in fRunna, and RowsShown inserts them in sorted
 * place and re-applies the filter. Clicking a row opens that ticket through OpenRekall.
 */
#include "fTransReview.h"

#include <QComboBox>
#include <QDateEdit>
#include <algorithm>
#include <cctype>

#include "Forms.h"
#include "QtText.h"
#include "ServerRequest.h"
#include "WritersRecords.h"
#include "fRekall.h"
#include "vbUDF.h"

namespace review = writers::review;

namespace {

// This is fRunna's first item; choosing it shows every row.
const std::string kAll = "*ALL";

// Compares upper-cased bytes, cast to unsigned char as toupper requires. "a002" and "A002" compare
// equal, and "a001" sorts before "B000".
bool LessIgnoringCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) <
               std::toupper(static_cast<unsigned char>(y));
    });
}

ReportSetup TransReviewSetup() {
    ReportSetup setup;
    setup.objectName = QStringLiteral("fTransReview");
    setup.caption = QStringLiteral("Admin:Transaction Review");
    setup.action = "TransactionReview";
    setup.record = &review::Record();
    setup.rowLength = 54;
    setup.rowsOnDemand = true;
    setup.listWhileArriving = true;
    setup.listCharacters = 56;
    setup.failure = ReportSetup::Failure::ErrorMessage;
    setup.close = true;
    return setup;
}

}  // namespace

fTransReview::fTransReview(QWidget* parent) : ReportWindow(TransReviewSetup(), parent) {
    fStart = ReportDatePicker(this, "fStart");
    fEnd = ReportDatePicker(this, "fEnd");
    fRunna = forms::ComboBox(this, "fRunna", false);
    AddCriterion(QStringLiteral("From:"), fStart);
    AddCriterion(QStringLiteral("To:"), fEnd);
    AddCriterion(QStringLiteral("Writer:"), fRunna);
    FinishLayout();

    fRunna->addItem(ToQ(kAll));
    fRunna->setCurrentIndex(0);

    // activated fires only on a choice the user makes, so inserting items in RowsShown does not
    // trigger the filter; RowsShown calls it itself.
    connect(fRunna, &QComboBox::activated, this, &fTransReview::FilterTransactions);
    connect(List1, &RowList::Click, this, &fTransReview::RowClicked);
}

int fTransReview::SortedPosition(const std::vector<std::string>& items, std::string_view text) {
    // upper_bound places the text after every item equal to it. For example, items "*ALL", "A001",
    // "B002" with text "a005" give 2, which falls between A001 and B002.
    const auto after = std::upper_bound(
        items.begin(), items.end(), text,
        [](std::string_view a, const std::string& b) { return LessIgnoringCase(a, b); });
    return static_cast<int>(after - items.begin());
}

std::vector<std::string> fTransReview::RunnaItems() const {
    std::vector<std::string> items;
    items.reserve(static_cast<std::size_t>(fRunna->count()));
    for (int i = 0; i < fRunna->count(); ++i) items.push_back(ToStd(fRunna->itemText(i)));
    return items;
}

void fTransReview::AddCriteria(ServerRequest& request) {
    request.Add("From", PickerYmd(fStart));
    request.Add("To", PickerYmd(fEnd));
}

void fTransReview::BeginRows(RowList::Filler&) {
    // The codes fRunna offers, read once: a record's code is looked up here, never in the box.
    knownKeys_.Clear();
    // The set is seeded with every item, "*ALL" included, so a code offered by an earlier display
    // is not collected again.
    for (const std::string& item : RunnaItems()) knownKeys_.Insert(item);
    found_.clear();
}

void fTransReview::AddRecord(std::string_view record, RowList::Filler& rows) {
    const std::string_view writer = review::kWriter.Of(record);
    // Only a code that Insert reports as new goes into found_. Each code is collected once per
    // display, however many records carry it.
    if (knownKeys_.Insert(writer)) found_.emplace_back(writer);
    AddRecordRow(rows, record);
}

void fTransReview::WriteRow(std::string_view record, std::string& out) const {
    review::AppendRow(out, record);
}

// fRunna is a sorted list, filled once per display: each new code goes to its place, so
// "*ALL" stays first and the choice stands.
void fTransReview::RowsShown() {
    if (!found_.empty()) {
        std::vector<std::string> items = RunnaItems();
        for (const std::string& code : found_) {
            // items is updated along with fRunna, so each position takes into account the codes
            // inserted before it.
            const int at = SortedPosition(items, code);
            items.insert(items.begin() + at, code);
            fRunna->insertItem(at, ToQ(code));
        }
        found_.clear();
    }
    // The filter is re-applied after each display so the new rows follow the writer already
    // chosen.
    FilterTransactions();
}

void fTransReview::FilterTransactions() {
    const std::string chosen = ToStd(fRunna->currentText());
    if (chosen == kAll) {
        List1->ShowAll();
        return;
    }
    // A row passes only when its first four characters equal the chosen code exactly.
    List1->Filter([&chosen](std::string_view row) { return row.substr(0, 4) == chosen; });
}

void fTransReview::RowClicked(int index) {
    if (index < 0 || index >= List1->ListCount()) return;
    const std::string row = List1->List(index);
    // A row whose first eight characters, trimmed, are fewer than eight opens nothing. Other rows
    // pass the writer and ticket number read from their fixed columns.
    if (vbUDF::Trim(record::Mid(row, 1, 8)).size() < 8) return;
    OpenRekall(this, review::kRowWriter.Of(row), review::kRowTransNo.Of(row));
}
