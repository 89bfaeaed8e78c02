#include "ReportWindow.h"

#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <new>
#include <numeric>
#include <system_error>
#include <thread>
#include <utility>

#include "BusyWhile.h"
#include "Clock.h"
#include "CommandLabel.h"
#include "Exchange.h"
#include "Fonts.h"
#include "Forms.h"
#include "HttpResponseParser.h"
#include "ListExport.h"
#include "Messages.h"
#include "QtText.h"
#include "ServerRequest.h"
#include "Settings.h"
#include "vbUDF.h"

namespace {
// After the window's first paint: the memory is made ready beside the user, not before the
// window shows.
constexpr int kPrepareAfterMs = 250;

// The first place from `from` to `to` where `reached` holds, for a test that holds from some place
// on (to when none).
template <class Test>
std::size_t FirstWhere(std::size_t from, std::size_t to, const Test& reached) {
    while (from < to) {
        const std::size_t middle = from + (to - from) / 2;
        if (reached(middle)) {
            to = middle;
        } else {
            from = middle + 1;
        }
    }
    return from;
}

}  // namespace

ReportWindow::ReportWindow(ReportSetup setup, QWidget* parent)
    : ChildWindow(setup.objectName, setup.caption, parent),
      setup_(std::move(setup)),
      recordLength_(setup_.record ? setup_.record->Length() : 0) {
    List1 = forms::List(this, "List1", setup_.listFontSize);
    bDisplay = forms::Command(this, "bDisplay", QStringLiteral("Display"));
    if (setup_.print) bPrint = forms::Command(this, "bPrint", QStringLiteral("Print"));
    if (setup_.close) bClose = forms::Command(this, "bClose", QStringLiteral("Close"));
    if (setup_.exit) bExit = forms::Command(this, "bExit", QStringLiteral("Exit"));
    grid_ = new QGridLayout(this);

    connect(bDisplay, &CommandLabel::Click, this, [this] { Display(); });
    if (bPrint) connect(bPrint, &CommandLabel::Click, this, &ReportWindow::Print);
    if (bClose) connect(bClose, &CommandLabel::Click, this, &ReportWindow::CloseWindow);
    if (bExit) connect(bExit, &CommandLabel::Click, this, &ReportWindow::CloseWindow);
    List1->Model().SetRowWriter([this](std::uint64_t key, std::string& out) {
        if (!WriteClosingRow(key, out)) WriteKeyedRow(key, out);
    });
    List1->Model().SetWrittenWidth(setup_.rowLength ? setup_.rowLength : recordLength_);
    if (setup_.record) {
        listExport::AddMenuCommand(List1, this, ToStd(setup_.caption),
                                   [this](const QString& path) { return ExportCsv(path); });
    }
    // Fresh memory costs a fault a page on first touch, tens of milliseconds for a large reply
    // on a virtual machine: while the user sets the criteria, room for a reply as large as this
    // report's last is made ready, once the window is painted.
    QTimer::singleShot(kPrepareAfterMs, this, [this] {
        HttpResponseParser::PrepareSpare(settings::LastReplyBytes(setup_.action));
    });
}

// The list outlives this part of the window (it goes with the widget's children): from here
// on its rows have nothing to be written from.
ReportWindow::~ReportWindow() {
    List1->Model().SetRowWriter({});
    List1->Model().SetRowPartWriter({}, 0, {});
}

void ReportWindow::AddCriterion(const QString& caption, QWidget* control) {
    forms::AddRow(grid_, nextRow_++, caption, control);
}

void ReportWindow::FinishLayout() {
    std::vector<CommandLabel*> commands = {bDisplay};
    if (bPrint) commands.push_back(bPrint);
    commands.insert(commands.end(), extraCommands_.begin(), extraCommands_.end());
    for (CommandLabel* command : {bClose, bExit}) {
        if (command) commands.push_back(command);
    }
    forms::AddCommandsAndList(grid_, nextRow_, 2, commands, List1, setup_.listCharacters,
                              setup_.listHeight);
    // A report may be enlarged to see more rows: the list takes the room.
    grid_->setRowStretch(nextRow_ + 1, 1);
    grid_->setColumnStretch(1, 1);
}

namespace {
// Room for the heading and totals rows of a report beside a row per record.
constexpr std::size_t kExtraRows = 64;
}  // namespace

bool ReportWindow::ReadyToSend() const { return true; }
void ReportWindow::AddCriteria(ServerRequest&) {}
void ReportWindow::BeginRows(RowList::Filler&) {}
void ReportWindow::EndRows(RowList::Filler&) {}
std::vector<std::string> ReportWindow::MakeClosingRows() const { return {}; }

vbUDF::Money ReportWindow::SumOfKept(const layout::Field& amount) const {
    vbUDF::Money sum;
    for (std::size_t i = 0; i < keptCount_; ++i) sum += amount.Amount(Kept(i));
    return sum;
}

void ReportWindow::AddClosingRows(RowList::Filler& rows, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) rows.AddOnDemand(kClosingKeys + i);
}

bool ReportWindow::WriteClosingRow(std::uint64_t key, std::string& out) const {
    if (key < kClosingKeys) return false;
    const std::lock_guard<std::mutex> lock(closingMutex_);
    if (!closing_) closing_ = MakeClosingRows();
    const std::uint64_t index = key - kClosingKeys;
    if (index < closing_->size()) out += (*closing_)[index];
    return true;
}
void ReportWindow::RowsShown() {}
void ReportWindow::WriteRow(std::string_view record, std::string& out) const { out.append(record); }

void ReportWindow::WriteRowStart(std::string_view record, std::size_t, std::string& out) const {
    WriteRow(record, out);
}

void ReportWindow::UseRowStarts(std::size_t amountsFrom) {
    const std::size_t width = setup_.rowLength ? setup_.rowLength : recordLength_;
    List1->Model().SetRowPartWriter(
        [this](std::uint64_t key, std::size_t upTo, std::string& out) {
            // A closing row is written whole: its words may lie where records hold amounts.
            if (!WriteClosingRow(key, out)) WriteKeyedRowStart(key, upTo, out);
        },
        std::min(amountsFrom, width),
        amountsFrom < width ? vbUDF::kAmountCharacters : std::string_view());
}

void ReportWindow::WriteKeyedRowStart(std::uint64_t offset, std::size_t upTo,
                                      std::string& out) const {
    if (offset < keptData_.size())
        WriteRowStart(keptData_.substr(offset, recordLength_), upTo, out);
}

void ReportWindow::WriteKeyedRow(std::uint64_t offset, std::string& out) const {
    // Rows are written from the reply they were listed from (KeepRecords sees to it); nothing
    // reads past its end.
    if (offset < keptData_.size()) WriteRow(keptData_.substr(offset, recordLength_), out);
}

bool ReportWindow::KeptOffset(std::string_view record, std::uint64_t& offset) const {
    const std::less<const char*> before;
    const char* first = keptData_.data();
    const bool kept = !keptData_.empty() && !record.empty() && !before(record.data(), first) &&
                      before(record.data(), first + keptData_.size());
    if (kept) offset = static_cast<std::uint64_t>(record.data() - first);
    return kept;
}

void ReportWindow::AddRecordRow(RowList::Filler& rows, std::string_view record) {
    std::uint64_t offset = 0;
    if (KeptOffset(record, offset)) {
        rows.AddOnDemand(offset);
    } else {
        rows.Build([&](std::string& out) { WriteRow(record, out); });
    }
}

bool ReportWindow::Display() {
    // Events run during a long walk: a second Display meanwhile would clear the rows being
    // written.
    if (busy_) return false;
    const QPointer<ReportWindow> self(this);
    bool listed = false;
    {
        const BusyWhile busy(this, busy_);
        listed = RequestAndList();
    }
    // Once the walk is over, a report may list its kept records again (a choice it fills).
    if (!listed || !self) return false;
    RowsShown();
    return true;
}

bool ReportWindow::RequestAndList() {
    if (!ReadyToSend()) return false;
    ServerRequest request(setup_.action);
    AddCriteria(request);
    if (settings::LastReplyBytes(setup_.action) >= HttpResponseParser::kLongBody)
        request.ExpectLongReply();
    AskedDates asked;
    for (const QDateEdit* picker : findChildren<QDateEdit*>()) {
        asked.emplace_back(picker, PickerDate(picker));
    }
    arriving_.reset();
    if (setup_.listWhileArriving && setup_.listOnDisplay && recordLength_ > 0) {
        arriving_ = std::make_unique<Arriving>();
        arriving_->asked = asked;
        const QPointer<ReportWindow> self(this);
        request.WatchBody([self](std::string_view body) {
            if (self) self->ListArriving(body);
        });
    }
    std::optional<std::string> reply = exchange::Send(this, request);
    if (!reply) return false;
    if (!record::IsAck(*reply)) {
        if (arriving_ && arriving_->rows) {
            // The transfer failed after the records had begun: the earlier reply is listed
            // again, as it was (an empty list where there was none).
            AbandonArriving(*arriving_);
            if (!kept_.empty()) {
                ListRecords();
                RowsShown();
            }
        }
        arriving_.reset();
        switch (setup_.failure) {
            case ReportSetup::Failure::Silent:
                break;
            case ReportSetup::Failure::ErrorMessage:
                Messages::Information(this, "Error:\n" + *reply);
                break;
            case ReportSetup::Failure::ContactWarning:
                Messages::Warning(this, "Error Contacting Server\n" + *reply);
                break;
        }
        return false;
    }
    // The reply stays with the window: a filter or a choice lists it again without a request,
    // an export names the record behind each row, and rows are written from it when read.
    if (FinishArriving(*reply)) return true;
    fetchedDates_ = std::move(asked);
    KeepRecords(std::move(*reply));
    if (setup_.listOnDisplay) {
        listingNewReply_ = true;
        ListRecords();
        listingNewReply_ = false;
    }
    return true;
}

namespace {

// Upper case of every byte, looked up: a million records sort without a call per character.
struct Folding {
    unsigned char upper[256];
    Folding() {
        for (int c = 0; c < 256; ++c) upper[c] = static_cast<unsigned char>(std::toupper(c));
    }
};
const Folding kFolding;

bool LessIgnoringCase(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    // Neighbouring records of a sorted reply share most of their bytes: those are passed over
    // without folding.
    std::size_t same = 0;
    for (; same + 8 <= common; same += 8) {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        std::memcpy(&x, a.data() + same, 8);
        std::memcpy(&y, b.data() + same, 8);
        if (x != y) break;
    }
    for (std::size_t i = same; i < common; ++i) {
        const unsigned char x = kFolding.upper[static_cast<unsigned char>(a[i])];
        const unsigned char y = kFolding.upper[static_cast<unsigned char>(b[i])];
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

// The first eight characters folded to upper case, as one number that orders as they do (a
// shorter text pads with zeros, ordering before any character as the shorter text does).
std::uint64_t SortKey(std::string_view text) {
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        const unsigned char c =
            i < text.size() ? kFolding.upper[static_cast<unsigned char>(text[i])] : 0;
        key = key << 8 | c;
    }
    return key;
}

}  // namespace

// The reply replaced keeps its pages for the next large reply to be read into, and this one's
// size is remembered for the window's next run.
void ReportWindow::TakeReply(std::string reply) {
    settings::RememberReplyBytes(setup_.action, reply.size());
    HttpResponseParser::KeepForNextReply(std::exchange(kept_, std::move(reply)));
    keptData_ = record::ReplyData(kept_);
}

void ReportWindow::KeepRecords(std::string reply) {
    // Rows written from the reply being replaced would read the new one: a report listing
    // the new reply at once clears them, one that keeps its rows until a choice stores them.
    if (List1->Model().AnyOnDemand()) {
        if (setup_.listOnDisplay) {
            List1->Clear();
        } else {
            List1->Model().StoreOnDemandRows();
        }
    }
    TakeReply(std::move(reply));
    IndexKept();
}

void ReportWindow::CountKept() {
    keptOrder_.clear();
    keptOrder_.shrink_to_fit();
    keptCount_ = 0;
    const std::size_t length = recordLength_;
    if (length == 0) return;
    std::size_t count = keptData_.size() / length;
    if (keptData_.size() % length != 0 && setup_.stop == record::StopRule::WhileAnyLeft) ++count;
    keptCount_ = count;
}

void ReportWindow::IndexKept() {
    CountKept();
    // Listed as received: no order to keep.
    if (!setup_.sortRecords || keptCount_ == 0) return;
    const std::size_t count = keptCount_;
    // Servers mostly send their records in order already: then there is nothing to sort.
    if (InListingOrder(0, count)) return;
    keptOrder_.resize(count);
    std::iota(keptOrder_.begin(), keptOrder_.end(), 0u);
    const auto less = [this](std::uint32_t a, std::uint32_t b) {
        return LessIgnoringCase(KeptRecord(a), KeptRecord(b));
    };
    // Or newest first: then the order reversed, with equal records back in arrival order.
    if (std::is_sorted(keptOrder_.rbegin(), keptOrder_.rend(), less)) {
        std::reverse(keptOrder_.begin(), keptOrder_.end());
        for (auto run = keptOrder_.begin(); run != keptOrder_.end();) {
            auto end = run + 1;
            while (end != keptOrder_.end() && !less(*run, *end)) ++end;
            std::reverse(run, end);
            run = end;
        }
        return;
    }
    // By the leading characters as one number, the whole texts only where those tie, and the
    // order received where the texts tie too: the order of a sorted list.
    // Two numbers: records that share a day or a code in front still rarely tie on sixteen.
    struct Keyed {
        std::uint64_t key;
        std::uint64_t next;
        std::uint32_t number;
    };
    std::vector<Keyed> keyed(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string_view text = KeptRecord(i);
        keyed[i] = {SortKey(text), SortKey(text.size() > 8 ? text.substr(8) : std::string_view()),
                    i};
    }
    std::sort(keyed.begin(), keyed.end(), [this](const Keyed& a, const Keyed& b) {
        if (a.key != b.key) return a.key < b.key;
        if (a.next != b.next) return a.next < b.next;
        const std::string_view x = KeptRecord(a.number);
        const std::string_view y = KeptRecord(b.number);
        if (LessIgnoringCase(x, y)) return true;
        if (LessIgnoringCase(y, x)) return false;
        return a.number < b.number;
    });
    for (std::uint32_t i = 0; i < count; ++i) keptOrder_[i] = keyed[i].number;
}

vbUDF::CivilDate ReportWindow::FetchedDate(const QDateEdit* picker) const {
    for (const auto& [asked, date] : fetchedDates_) {
        if (asked == picker) return date;
    }
    return PickerDate(picker);
}

bool ReportWindow::StepsValid() const {
    return setup_.record && !kept_.empty() && listedRows_ == List1->Model().FullCount();
}

std::optional<std::size_t> ReportWindow::StepOfRow(std::size_t full) const {
    if (full >= stepsEndRow_ || full < firstStepRow_ || steps_ == 0) return std::nullopt;
    switch (stepMarks_) {
        case StepMarks::SameRowsEach:
            return std::min((full - firstStepRow_) / rowsPerStep_, steps_ - 1);
        case StepMarks::StepPerRow:
            return marks_[full - firstStepRow_];
        case StepMarks::FirstRowPerStep:
            break;
    }
    // The last step starting at or before the row: a step that added no rows shares its start
    // with the next, and the later one holds the row.
    const std::size_t after =
        FirstWhere(0, marks_.size(), [&](std::size_t i) { return marks_[i] > full; });
    if (after == 0) return std::nullopt;
    return after - 1;
}

bool ReportWindow::IsFirstRowOfStep(std::size_t full, std::size_t step) const {
    switch (stepMarks_) {
        case StepMarks::SameRowsEach:
            return full == firstStepRow_ + step * rowsPerStep_;
        case StepMarks::StepPerRow:
            return full == firstStepRow_ || marks_[full - firstStepRow_ - 1] != step;
        case StepMarks::FirstRowPerStep:
            break;
    }
    return marks_[step] == full;
}

std::vector<std::string_view> ReportWindow::ShownRecords() const {
    std::vector<std::string_view> records;
    const RowModel& rows = List1->Model();
    if (!StepsValid()) return records;
    // A record is shown when any row its step of the walk added is shown (a house's name and
    // headings come with its first record).
    std::optional<std::size_t> last;
    for (std::size_t shown = 0; shown < rows.Count(); ++shown) {
        const std::optional<std::size_t> step = StepOfRow(rows.FullIndex(shown));
        if (step && step != last) records.push_back(KeptRecord(Listed(*step)));
        last = step;
    }
    return records;
}

std::string_view ReportWindow::Kept(std::size_t index) const {
    return index < keptCount_ ? KeptRecord(Listed(index)) : std::string_view();
}

std::pair<std::size_t, std::size_t> ReportWindow::KeptBeginningWith(std::string_view prefix) const {
    if (!setup_.sortRecords) return {0, keptCount_};
    const auto start = [&](std::size_t i) { return Kept(i).substr(0, prefix.size()); };
    const std::size_t first = FirstWhere(
        0, keptCount_, [&](std::size_t i) { return !LessIgnoringCase(start(i), prefix); });
    const std::size_t last = FirstWhere(
        first, keptCount_, [&](std::size_t i) { return LessIgnoringCase(prefix, start(i)); });
    return {first, last};
}

void ReportWindow::ListKept() {
    if (busy_) return;
    const BusyWhile busy(this, busy_);
    ListRecords();
}

// The rows from those marked so far to endRow were added by the step.
void ReportWindow::FillStepPerRow(std::size_t endRow, std::size_t step) {
    marks_.resize(endRow - firstStepRow_, static_cast<std::uint32_t>(step));
}

void ReportWindow::MarkStep(std::size_t step) {
    const std::size_t row = List1->Model().FullCount();
    if (step == 0) {
        firstStepRow_ = row;
        rowsPerStep_ = 1;
        return;
    }
    switch (stepMarks_) {
        case StepMarks::SameRowsEach: {
            // The first step sets the pace, unless it added no row.
            if (step == 1 && row > firstStepRow_) rowsPerStep_ = row - firstStepRow_;
            const std::size_t expected = firstStepRow_ + step * rowsPerStep_;
            if (row == expected) return;
            // The steps before the last one each added rowsPerStep_ rows.
            const bool fewer = rowsPerStep_ == 1 && row < expected;
            stepMarks_ = fewer ? StepMarks::StepPerRow : StepMarks::FirstRowPerStep;
            if (fewer) {
                for (std::size_t earlier = 0; earlier + 1 < step; ++earlier)
                    marks_.push_back(static_cast<std::uint32_t>(earlier));
                FillStepPerRow(row, step - 1);
            } else {
                for (std::size_t earlier = 0; earlier < step; ++earlier)
                    marks_.push_back(
                        static_cast<std::uint32_t>(firstStepRow_ + earlier * rowsPerStep_));
                marks_.push_back(static_cast<std::uint32_t>(row));
            }
            return;
        }
        case StepMarks::StepPerRow:
            FillStepPerRow(row, step - 1);
            return;
        case StepMarks::FirstRowPerStep:
            marks_.push_back(static_cast<std::uint32_t>(row));
            return;
    }
}

void ReportWindow::ListRecords() {
    RowList::Filler rows(*List1);
    BeginListing(rows);
    const auto stretch = ListedStretch();
    const std::size_t last = std::min(stretch.second, keptCount_);
    const std::size_t first = std::min(stretch.first, last);
    SkipSteps(0, first);
    ListSteps(first, last, rows);
    SkipSteps(last, keptCount_);
    EndListing(rows);
}

// Steps that add no row: marked only as far as the marks need them.
void ReportWindow::SkipSteps(std::size_t from, std::size_t to) {
    if (setup_.record == nullptr) return;
    for (std::size_t i = from; i < to; ++i) {
        MarkStep(i);
        // Marked row by row: the step before has its rows, and a step without rows adds none.
        if (stepMarks_ == StepMarks::StepPerRow) return;
    }
}

void ReportWindow::BeginListing(RowList::Filler& rows) {
    List1->Clear();
    {
        const std::lock_guard<std::mutex> lock(closingMutex_);
        closing_.reset();
    }
    marks_.clear();
    stepMarks_ = StepMarks::SameRowsEach;
    rowsPerStep_ = 1;
    stepsEndRow_ = listedRows_ = firstStepRow_ = steps_ = 0;
    if (setup_.rowPerRecord) {
        const std::size_t count = keptCount_ + 1 + kExtraRows;
        const std::size_t rowLength = setup_.rowLength ? setup_.rowLength : recordLength_;
        rows.Reserve(count,
                     setup_.rowsOnDemand ? kExtraRows * rowLength : count * rowLength + 4096);
    }
    BeginRows(rows);
}

void ReportWindow::ListSteps(std::size_t from, std::size_t to, RowList::Filler& rows) {
    // Each step's first row points back at its record (what an export writes).
    const bool mark = setup_.record != nullptr;
    // A sorted walk jumps about the reply: the records a few steps ahead are fetched meanwhile.
    constexpr std::size_t kAhead = 8;
    for (std::size_t i = from; i < to; ++i) {
        if (!keptOrder_.empty() && i + kAhead < to) {
            const std::string_view ahead = KeptRecord(keptOrder_[i + kAhead]);
            __builtin_prefetch(ahead.data());
            __builtin_prefetch(ahead.data() + ahead.size() - 1);
        }
        if (mark) MarkStep(i);
        listedIndex_ = i;
        AddRecord(KeptRecord(Listed(i)), rows);
    }
}

void ReportWindow::EndListing(RowList::Filler& rows) {
    const bool mark = setup_.record != nullptr;
    steps_ = mark ? keptCount_ : 0;
    stepsEndRow_ = List1->Model().FullCount();
    if (steps_ > 0 && stepMarks_ == StepMarks::StepPerRow) FillStepPerRow(stepsEndRow_, steps_ - 1);
    EndRows(rows);
    listedRows_ = List1->Model().FullCount();
}

bool ReportWindow::InListingOrder(std::size_t from, std::size_t to) const {
    // A long reply's check is halved between two cores: it stands between the last byte and
    // the rows.
    constexpr std::size_t kHalvedFrom = std::size_t{1} << 18;
    if (to > from && to - from >= kHalvedFrom) {
        const std::size_t middle = from + (to - from) / 2;
        bool laterInOrder = true;
        std::thread later;
        try {
            later = std::thread([&] { laterInOrder = InOrderBetween(middle, to); });
        } catch (const std::system_error&) {
            return InOrderBetween(from, to);
        }
        const bool earlierInOrder = InOrderBetween(from, middle);
        later.join();
        return earlierInOrder && laterInOrder;
    }
    return InOrderBetween(from, to);
}

// Each record from `from` on against the one before it.
bool ReportWindow::InOrderBetween(std::size_t from, std::size_t to) const {
    for (std::size_t i = std::max<std::size_t>(from, 1); i < to; ++i) {
        if (LessIgnoringCase(KeptRecord(static_cast<std::uint32_t>(i)),
                             KeptRecord(static_cast<std::uint32_t>(i - 1))))
            return false;
    }
    return true;
}

void ReportWindow::ListArriving(std::string_view body) {
    if (!arriving_) return;
    Arriving& arriving = *arriving_;
    if (arriving.off) return;
    if (!arriving.rows) {
        if (body.size() < 3) return;
        if (!record::IsAck(body)) {
            arriving.off = true;
            return;
        }
        // The rows of the reply kept so far go; it is listed again should this one fail.
        arriving.data = body.data();
        arriving.before = std::exchange(fetchedDates_, arriving.asked);
        keptOrder_ = {};
        keptCount_ = 0;
        arriving.rows = std::make_unique<RowList::Filler>(*List1, RowList::Filler::Pumping::No);
        listingNewReply_ = true;
        BeginListing(*arriving.rows);
        listingNewReply_ = false;
        // The count is not known yet: room for a row for each record the largest reply could
        // hold, as address space whose pages are taken only as rows come. A row index grown
        // by copying would hold two copies at its peak.
        try {
            arriving.rows->Reserve(HttpResponseParser::kMaxBody / recordLength_, 0);
        } catch (const std::bad_alloc&) {
        }
    } else if (body.data() != arriving.data) {
        // The body moved as it grew (a small reply): it is listed once whole.
        AbandonArriving(arriving);
        return;
    }
    keptData_ = record::ReplyData(body);
    // Only records that end before the last two characters: the reply's closing line ends
    // are not part of its records.
    const std::size_t usable = keptData_.size() >= 2 ? keptData_.size() - 2 : 0;
    const std::size_t ready = usable / recordLength_;
    if (ready <= arriving.walked) return;
    if (setup_.sortRecords && !InListingOrder(arriving.walked, ready)) {
        AbandonArriving(arriving);
        return;
    }
    keptCount_ = ready;
    ListSteps(arriving.walked, ready, *arriving.rows);
    arriving.walked = ready;
}

void ReportWindow::AbandonArriving(Arriving& arriving) {
    arriving.off = true;
    if (!arriving.rows) return;
    // No row staged from the body may be shown: it is not kept.
    List1->Clear();
    arriving.rows.reset();
    fetchedDates_ = std::move(arriving.before);
    keptData_ = record::ReplyData(kept_);
    IndexKept();
}

bool ReportWindow::FinishArriving(std::string& reply) {
    if (!arriving_) return false;
    const std::unique_ptr<Arriving> arriving = std::move(arriving_);
    if (!arriving->rows) return false;
    // Listed where the whole reply lies (the body was not moved), and in order to the end.
    bool whole = reply.data() == arriving->data;
    if (whole) {
        keptData_ = record::ReplyData(reply);
        CountKept();
        whole = !setup_.sortRecords || InListingOrder(arriving->walked, keptCount_);
    }
    if (!whole) {
        AbandonArriving(*arriving);
        return false;
    }
    TakeReply(std::move(reply));
    ListSteps(arriving->walked, keptCount_, *arriving->rows);
    EndListing(*arriving->rows);
    return true;
}

void ReportWindow::Print() {
    if (!bPrint || List1->ListCount() == 0) return;
    const RowList* list = List1;
    PrintReport(
        this, ToStd(windowTitle()), static_cast<std::size_t>(list->ListCount()),
        [list](std::size_t i) { return list->List(static_cast<int>(i)); }, setup_.pageHeader,
        setup_.printFontSize, setup_.rowsPerPage);
}

bool ReportWindow::ExportCsv(const QString& path) {
    if (!StepsValid()) {
        listExport::SayNothingToExport(this);
        return false;
    }
    // A Display while events run would replace the reply being read.
    if (busy_) return false;
    const BusyWhile busy(this, busy_);
    return listExport::WriteCsv(
        this, path, *setup_.record, List1->Model(),
        [this](std::size_t fullIndex) {
            // A record's first row stands for it.
            const std::optional<std::size_t> step = StepOfRow(fullIndex);
            return step && IsFirstRowOfStep(fullIndex, *step) ? KeptRecord(Listed(*step))
                                                              : std::string_view();
        },
        listExport::Reading::AnyThread);
}

QDateEdit* ReportDatePicker(QWidget* parent, const char* objectName) {
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(QString::fromLatin1(objectName));
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("dd-MMM-yyyy"));
    picker->setFont(fonts::FieldFont(forms::kFieldSize));
    const vbUDF::CivilDate today = Clock::Today();
    picker->setDate(QDate(today.year, today.month, today.day));
    return picker;
}

vbUDF::CivilDate PickerDate(const QDateEdit* picker) {
    const QDate date = picker->date();
    return {date.year(), date.month(), date.day()};
}

std::string PickerYmd(const QDateEdit* picker) { return PickerDate(picker).Ymd(); }
