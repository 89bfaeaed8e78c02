// Reports whose rows are written when read, searched by writing only the rows' starts (or the
// part before their amounts) where the text can lie nowhere else: every search finds the row a
// plain reading of every whole row finds.
#include <gtest/gtest.h>

#include <QComboBox>
#include <algorithm>
#include <functional>

#include "Clock.h"
#include "ReportTesting.h"
#include "ReportsRecords.h"
#include "ScriptedPeer.h"
#include "fAccountingReport.h"
#include "fCashierSalesReport.h"
#include "fTopUpReport.h"
#include "fWinnings.h"
#include "vbUDF.h"

namespace {

using namespace reports_testing;
using vbUDF::CivilDate;
using vbUDF::Money;

// More rows than one search block, so that several threads search.
constexpr int kRecords = 24000;

// Ticks are i × 7919 reduced modulo 99,999,999 and computed in 64 bits, so amounts vary from row
// to row and stay below that bound. For example, i = 2 gives 15,838 ticks, and i = 0 gives zero.
Money Amount(int i) { return Money::FromTicks(static_cast<std::int64_t>(i) * 7919 % 99'999'999); }

// Forty consecutive records share a day. Records 0 to 39 fall on 1 January 2024 and record 40 on 2
// January, so the 24,000 records span 600 days.
std::string Day(int i) { return CivilDate{2024, 1, 1}.AddDays(i / 40).Ymd(); }

std::string WinningsReply() {
    namespace w = reports::winnings;
    // A reply is "ACK" followed by the fixed-width records appended back to back with no
    // separators.
    std::string reply = "ACK";
    for (int i = 0; i < kRecords; ++i) {
        // Each field cycles with its own period: the game through five letters, paid zero on every
        // third record, the writer alternating, and "CASH" on every fourth. This gives
        // neighbouring rows differing texts.
        layout::RecordWriter(w::Record())
            .Set(w::kTransNo, std::to_string(10000000 + i * 13))
            .Set(w::kHouse, "HOUSE" + std::to_string(i % 7))
            .Set(w::kGame, std::string(1, "234BM"[i % 5]))
            .Set(w::kNumber, std::to_string(1000 + i % 9000))
            .Set(w::kDate, Day(i))
            .Set(w::kWon, Amount(i))
            .Set(w::kPaid, i % 3 == 0 ? Money() : Amount(i))
            .Set(w::kWriter, i % 2 == 0 ? "1001" : "1002")
            .Set(w::kBy, i % 4 == 0 ? "CASH" : "")
            .AppendTo(reply);
    }
    return reply;
}

std::string CashierReply() {
    namespace c = reports::cashier;
    // Same reply shape as the winnings reply, in the cashier record layout.
    std::string reply = "ACK";
    for (int i = 0; i < kRecords; ++i) {
        // The commission is the negated amount of i / 10, so ten consecutive records share it and
        // most rows carry a minus sign. The first ten negate zero.
        layout::RecordWriter(c::Record())
            .Set(c::kDay, Day(i))
            .Set(c::kType, std::to_string(1 + i % 6))
            .Set(c::kSales, Amount(i))
            .Set(c::kCommission, -Amount(i / 10))
            .AppendTo(reply);
    }
    return reply;
}

std::string AccountantReply() {
    namespace a = reports::accountant;
    std::string reply = "ACK";
    for (int i = 0; i < kRecords; ++i) {
        // Every eleventh record has negative sales, record 0 included (negated zero). The further
        // amount is always 99 whole units.
        layout::RecordWriter(a::Record())
            .Set(a::kDay, Day(i))
            .Set(a::kSales, i % 11 == 0 ? -Amount(i) : Amount(i))
            .Set(a::kFurther, Money::FromWhole(99))
            .AppendTo(reply);
    }
    return reply;
}

std::string TopUpReply() {
    namespace t = reports::topup;
    std::string reply = "ACK";
    for (int i = 0; i < kRecords; ++i) {
        // Every ninth phone is the letters "CALL ME" instead of digits. The stamp appends one
        // fixed time of day to the record's day.
        layout::RecordWriter(t::Record())
            .Set(t::kTransNo, std::to_string(20000000 + i))
            .Set(t::kWriter, i % 2 == 0 ? "1001" : "1002")
            .Set(t::kPhone, i % 9 == 0 ? "CALL ME" : "00509" + std::to_string(5550000 + i))
            .Set(t::kStamp, Day(i) + "143005")
            .Set(t::kAmount, Amount(i))
            .AppendTo(reply);
    }
    return reply;
}

class RowStarts : public ::testing::Test {
  protected:
    // Fixing the clock fixes the default dates, and so the heading rows the windows build. Every
    // exchange goes to the scripted peer.
    void SetUp() override {
        Clock::SetFixed(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
        UsePeer(peer);
    }
    // Releases the fixed clock so later tests see the real time again.
    void TearDown() override { Clock::SetFixed(std::nullopt); }

    ScriptedPeer peer;
    MessageRecorder messages;
};

template <class Window>
ReportWindow* Loaded(ScriptedPeer& peer, bool writers) {
    // Windows that ask for the writers at their first activation need that reply queued before
    // they are shown. The second chance window asks for nothing, so it passes false.
    if (writers) peer.Queue(kWriters);
    // The returned raw pointer leaves the window to the caller, which deletes it at the end of
    // each loop pass.
    return ShowLoaded<Window>().data();
}

TEST_F(RowStarts, FindAndTypeAheadFindWhatReadingEveryWholeRowFinds) {
    struct Window {
        const char* name;
        // Each window's opener, its preparation before Display, and the generator of its reply.
        // The generator is called afresh for each window.
        std::function<ReportWindow*()> open;
        std::function<void(ReportWindow*)> choose;  // the writer, where Display needs one
        std::string (*reply)();
    };
    // For windows whose default selection is enough to display.
    const auto none = [](ReportWindow*) {};
    const std::vector<Window> windows = {
        {"detailed winnings", [&] { return Loaded<fDetailedWinnings>(peer, true); }, none,
         WinningsReply},
        {"second chance", [&] { return Loaded<fSecondChance>(peer, false); }, none, WinningsReply},
        {"cashier sales", [&] { return Loaded<fCashierSalesReport>(peer, true); },
         [](ReportWindow* w) { static_cast<fCashierSalesReport*>(w)->fCode->setCurrentIndex(0); },
         CashierReply},
        {"accountant", [&] { return Loaded<fAccountingReport>(peer, true); },
         [](ReportWindow* w) { static_cast<fAccountingReport*>(w)->fCode->setEditText("1001"); },
         AccountantReply},
        {"top up", [&] { return Loaded<fTopUpReport>(peer, true); }, none, TopUpReply},
    };
    for (const Window& w : windows) {
        SCOPED_TRACE(w.name);
        ReportWindow* window = w.open();
        ASSERT_TRUE(window);
        w.choose(window);
        // Display posts a request and takes the next queued reply, so the reply must be queued
        // before the click.
        peer.Queue(w.reply());
        Click(window->bDisplay);
        const RowList& list = *window->List1;
        // The list holds every record plus heading and closing rows, hence more than kRecords
        // rows.
        ASSERT_GT(list.ListCount(), kRecords);
        // Two thirds of the way down is well inside the record rows, away from the heading and the
        // totals. With 24,000 records that is about row 16,000.
        const std::string row = list.List(list.ListCount() * 2 / 3);
        // The row must be long enough that the slices at offsets 5 to 20 are not empty.
        ASSERT_GT(row.size(), 20u) << row;
        // The start is clamped to the row's length so substr never throws. A start past the end
        // gives an empty text; for a 25-character row, part(30, 10) is "".
        const auto part = [&row](std::size_t at, std::size_t length) {
            return row.substr(std::min(at, row.size()), length);
        };
        struct Case {
            std::string text;
            // True compares only against a row's beginning, as type-ahead does; false matches
            // anywhere in the row, as Find does.
            bool atStart;
        };
        // Row starts, texts across the place where amounts begin, amounts alone, letters that
        // only a heading or a day holds, and texts no row holds.
        std::vector<Case> cases = {
            {part(0, 3), true},
            {part(0, 9), true},
            {part(0, 3), false},
            {part(5, 12), false},
            {part(12, 20), false},
            {part(20, 14), false},
            {part(30, 10), false},
            {row.substr(row.size() - 8), false},
            {"Total", false},
            {"*** t", false},
            {"-", false},
            {"1", true},
            {" ", true},
            {"mar", false},
            {"no row holds this", false},
            {"98765432109", false},
            {".00 x", false},
        };
        // Each text is searched from the first row, the middle row and the third row from the end,
        // so searches starting near the last rows are compared too.
        for (const Case& c : cases) {
            for (const std::size_t start :
                 {std::size_t{0}, static_cast<std::size_t>(list.ListCount() / 2),
                  static_cast<std::size_t>(list.ListCount() - 3)}) {
                // The model's search must return the same row as PlainFind, which reads every
                // whole row, including the same result when nothing matches.
                EXPECT_EQ(list.Model().Find(start, c.text, c.atStart),
                          PlainFind(list, start, c.text, c.atStart))
                    << "\"" << c.text << "\" from " << start << (c.atStart ? " at the start" : "");
            }
        }
        // Each window is deleted before the next one opens, since Loaded hands ownership to the
        // test.
        delete window;
    }
}

}  // namespace
