// The game summary on the scripted peer: house blocks with names, subtotals and the grand total
// from exact amounts, failures and the printed pages with their built header.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QDir>
#include <QTemporaryDir>
#include <cctype>
#include <cstdio>
#include <optional>

#include "Clock.h"
#include "ExportChecks.h"
#include "ReportTesting.h"
#include "ReportsRecords.h"
#include "ScriptedPeer.h"
#include "fGameSummary.h"
#include "vbUDF.h"

namespace {

using namespace reports_testing;
using vbUDF::Money;
using vbUDF::PadRight;
namespace s = reports::summary;

std::string House(const std::string& code, const std::string& name) {
    return layout::RecordWriter(lookup::house::Record())
        .Set(lookup::house::kCode, code)
        .Set(lookup::house::kName, name)
        .Text();
}

std::string Game(const std::string& house, const std::string& game, std::int64_t sales,
                 std::int64_t commission = 0, std::int64_t winnings = 0, std::int64_t recovery = 0,
                 std::int64_t claimed = 0) {
    return layout::RecordWriter(s::Record())
        .Set(s::kHouse, house)
        .Set(s::kGame, game)
        .Set(s::kSales, Money::FromWhole(sales))
        .Set(s::kCommission, Money::FromWhole(commission))
        .Set(s::kWinnings, Money::FromWhole(winnings))
        .Set(s::kRecovery, Money::FromWhole(recovery))
        .Set(s::kClaimed, Money::FromWhole(claimed))
        .Text();
}

s::Figures Sum(std::initializer_list<std::string> records) {
    s::Figures sum;
    for (const std::string& record : records) sum += s::Read(record);
    return sum;
}

class GameSummary : public ::testing::Test {
  protected:
    void SetUp() override {
        Clock::SetFixed(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
        UsePeer(peer);
    }
    void TearDown() override { Clock::SetFixed(std::nullopt); }

    QPointer<fGameSummary> Open(const std::string& houses) {
        peer.Queue(houses);
        return ShowLoaded<fGameSummary>();
    }

    ScriptedPeer peer;
    MessageRecorder messages;
};

TEST_F(GameSummary, HouseBlocksWithNamesSubtotalsAndGrandTotal) {
    QPointer<fGameSummary> window =
        Open("ACK" + House("HOUSE01", "North Hall") + House("HOUSE02", "South Hall") +
             House("HOUSE01", "Not the first"));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "Reports:Game Summary");
    EXPECT_EQ(PostedField(peer.LastPosted(), "akShun"), "ListHouses");
    EXPECT_FALSE(window->fHouse->isVisible());
    EXPECT_EQ(window->fFrom->date(), QDate(2024, 3, 15));

    const std::string a1 = Game("HOUSE01", "2", 1000, 100, 500, -50, 300);
    const std::string a2 = Game("HOUSE01", "B", 200, 20, 0, 10, 0);
    const std::string b1 = Game("HOUSE02", "3", 300, 30, 100, 0, 100);
    const std::string c1 = Game("HOUSE09", "2", 5);  // not in the house list
    const std::string a3 = Game("HOUSE01", "M", 7);  // a second run of the first house
    peer.Queue("ACK" + a1 + a2 + b1 + c1 + a3);
    window->fFrom->setDate(QDate(2024, 3, 1));
    Click(window->bDisplay);
    const form::Fields posted = peer.LastPosted();
    ASSERT_EQ(posted.size(), 6u);
    EXPECT_EQ(posted[0], (form::Field{"akShun", "GameSummary"}));
    EXPECT_EQ(posted[4], (form::Field{"From", "20240301"}));
    EXPECT_EQ(posted[5], (form::Field{"To", "20240315"}));

    const std::vector<std::string> expected = {PadRight("North Hall", 40),
                                               "",
                                               s::kHeading,
                                               s::kRule,
                                               s::Row(a1),
                                               s::Row(a2),
                                               s::kRule,
                                               s::SubtotalRow(Sum({a1, a2})),
                                               "",
                                               PadRight("South Hall", 40),
                                               "",
                                               s::kHeading,
                                               s::kRule,
                                               s::Row(b1),
                                               s::kRule,
                                               s::SubtotalRow(Sum({b1})),
                                               "",
                                               "",
                                               s::kHeading,
                                               s::kRule,
                                               s::Row(c1),
                                               s::kRule,
                                               s::SubtotalRow(Sum({c1})),
                                               "",
                                               PadRight("North Hall", 40),
                                               "",
                                               s::kHeading,
                                               s::kRule,
                                               s::Row(a3),
                                               s::kRule,
                                               s::SubtotalRow(Sum({a3})),
                                               s::kRule,
                                               "",
                                               s::TotalRow(Sum({a1, a2, b1, c1, a3}))};
    EXPECT_EQ(Rows(window->List1), expected);
    // 1,512 sales - 150 commission - 600 winnings; recovery 50 + 10; unclaimed 200 + 0 + 0.
    EXPECT_EQ(window->List1->List(window->List1->ListCount() - 1),
              "*** Total     1,512.00        150.00        600.00        762.00         60.00  "
              "      822.00        200.00 ");
    EXPECT_TRUE(messages.entries.empty());
    delete window.data();
}

// A record makes several rows here (a new house's name, headings and the previous house's
// subtotal come with its step): the export names each record once, at the first row of its
// step, and the chart reads every record behind a shown row.
TEST_F(GameSummary, ExportAndChartNameEachRecordOnceWhateverRowsItMade) {
    QPointer<fGameSummary> window =
        Open("ACK" + House("HOUSE01", "North Hall") + House("HOUSE02", "South Hall"));
    ASSERT_TRUE(window);
    const std::string a = Game("HOUSE01", "B", 100, 10, 20);
    const std::string b = Game("HOUSE01", "2", 50);
    const std::string c = Game("HOUSE02", "B", 7, 0, 0, -3, 1);
    peer.Queue("ACK" + a + b + c);
    Click(window->bDisplay);
    ASSERT_GT(window->List1->ListCount(), 12);
    EXPECT_EQ(window->ShownRecords(), (std::vector<std::string_view>{a, b, c}));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = QDir(folder.path()).filePath("summary.csv");
    ASSERT_TRUE(window->ExportCsv(path));
    EXPECT_EQ(ReadFile(path),
              "house,game,sales,commission,winnings,recovery,claimed\r\n"
              "HOUSE01,B,100.00,10.00,20.00,0.00,0.00\r\n"
              "HOUSE01,2,50.00,0.00,0.00,0.00,0.00\r\n"
              "HOUSE02,B,7.00,0.00,0.00,-3.00,1.00\r\n");
    delete window.data();
}

// A house of many records keeps its sums from the walk, one of a few is summed again when its
// row is read: both subtotals are the sums of their records.
TEST_F(GameSummary, SubtotalsOfBigAndSmallHousesAreTheirRecordsSums) {
    QPointer<fGameSummary> window = Open("ACK" + House("HOUSE01", "North Hall"));
    ASSERT_TRUE(window);
    std::string reply = "ACK";
    s::Figures big;
    for (int i = 0; i < 40; ++i) {
        const std::string record =
            Game("HOUSE01", std::string(1, "234BM"[i % 5]), 1000 + i, i, i * 3, -(i % 7), i % 2);
        big += s::Read(record);
        reply += record;
    }
    const std::string small1 = Game("HOUSE02", "B", 70, 7, 5, -1, 2);
    const std::string small2 = Game("HOUSE02", "2", 30, 3, 1, 0, 1);
    reply += small1 + small2;
    peer.Queue(reply);
    Click(window->bDisplay);
    const std::vector<std::string> rows = Rows(window->List1);
    std::vector<std::string> subtotals;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (rows[i - 1] == s::kRule && rows[i].rfind("         ", 0) == 0 && rows[i] != s::kRule)
            subtotals.push_back(rows[i]);
    }
    EXPECT_EQ(subtotals, (std::vector<std::string>{s::SubtotalRow(big),
                                                   s::SubtotalRow(Sum({small1, small2}))}));
    delete window.data();
}

// A reply listed while it arrives, its houses cut anywhere between two reads: every subtotal
// and the total are still its records' sums, whether a house keeps its sums from the walk or
// is summed again when read.
TEST_F(GameSummary, SubtotalsAreTheirRecordsSumsHoweverTheReplyArrives) {
    QPointer<fGameSummary> window = Open("ACK" + House("HOUSE01", "North Hall"));
    ASSERT_TRUE(window);
    std::string reply = "ACK";
    std::vector<std::string> expected;
    s::Figures all;
    std::string firstHalf = "ACK";
    s::Figures firstHalfSums;
    for (int house = 0; house < 1200; ++house) {
        char code[16];
        std::snprintf(code, sizeof code, "H%06d", house);
        s::Figures sums;
        for (int i = 0; i < (house % 2 ? 3 : 30); ++i) {
            const std::string record = Game(code, std::string(1, "234BM"[i % 5]), 1000 + house + i,
                                            i, i * 3, -(i % 7), house % 3);
            sums += s::Read(record);
            reply += record;
            if (house < 600) firstHalf += record;
        }
        if (house < 600) firstHalfSums += sums;
        all += sums;
        expected.push_back(s::SubtotalRow(sums));
    }
    reply += "\r\n";
    ASSERT_GT(reply.size(), std::size_t{1} << 20) << "past the size listed as it arrives";
    for (const bool chunked : {false, true}) {
        SCOPED_TRACE(chunked ? "chunked" : "declared length");
        if (chunked) {
            peer.QueueChunked(reply, 4093, 50);
        } else {
            peer.Queue(reply);
        }
        Click(window->bDisplay);
        const std::vector<std::string> rows = Rows(window->List1);
        std::vector<std::string> subtotals;
        for (std::size_t i = 1; i < rows.size(); ++i) {
            if (rows[i - 1] == s::kRule && rows[i].rfind("         ", 0) == 0 &&
                rows[i] != s::kRule)
                subtotals.push_back(rows[i]);
        }
        EXPECT_TRUE(subtotals == expected) << subtotals.size() << " subtotals";
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.back(), s::TotalRow(all));
    }
    // Another reply's total is its own, the first to read it a search through every row.
    peer.QueueChunked(firstHalf + "\r\n", 65536);
    Click(window->bDisplay);
    ASSERT_TRUE(window->List1->FindNext("*** Total"));
    EXPECT_EQ(window->List1->ListIndex(), window->List1->ListCount() - 1);
    EXPECT_EQ(Rows(window->List1).back(), s::TotalRow(firstHalfSums));
    EXPECT_TRUE(messages.entries.empty());
    delete window.data();
}

TEST_F(GameSummary, EmptyReplyFailuresAndNoHouseList) {
    QPointer<fGameSummary> window = Open("Not allowed for your level: ListHouses");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->fHouse->count(), 0);

    peer.Queue("ACK");
    Click(window->bDisplay);
    const std::string zeros = s::SubtotalRow(s::Figures());
    EXPECT_EQ(Rows(window->List1),
              (std::vector<std::string>{s::kRule, zeros, s::kRule, "", s::TotalRow(s::Figures())}));
    EXPECT_EQ(zeros.substr(9, 14), "         0.00 ");

    // Without the house list a block starts without a name row.
    const std::string a1 = Game("HOUSE01", "2", 1);
    peer.Queue("ACK" + a1);
    Click(window->bDisplay);
    EXPECT_EQ(Rows(window->List1)[0], "");
    EXPECT_EQ(Rows(window->List1)[1], s::kHeading);

    // A failed request leaves the rows as they were, each still written from its record.
    const std::vector<std::string> shown = Rows(window->List1);
    EXPECT_EQ(shown[3], s::Row(a1));
    peer.Queue("NAKError Connecting.....timed out");
    Click(window->bDisplay);
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].kind, "information");
    EXPECT_EQ(messages.entries[0].text, "Error:\nNAKError Connecting.....timed out");
    EXPECT_EQ(Rows(window->List1), shown);

    // The next reply's rows are its own, not the last reply's read at the same places.
    const std::string b1 = Game("HOUSE02", "3", 5, 1);
    peer.Queue("ACK" + b1 + Game("HOUSE02", "4", 7));
    Click(window->bDisplay);
    EXPECT_EQ(Rows(window->List1)[3], s::Row(b1));
    delete window.data();
}

TEST_F(GameSummary, PrintsFortyRowsAPageUnderTheTitleAndPageNumber) {
    QPointer<fGameSummary> window = Open("ACK" + House("HOUSE01", "North Hall"));
    ASSERT_TRUE(window);
    PrintRecorder printer;
    Click(window->bPrint);
    EXPECT_TRUE(printer.jobs.empty());

    // 75 games of one house: name, empty, heading, rule, 75 games, then 5 closing rows = 84;
    // one record of a second, unknown house adds its block.
    std::string reply = "ACK";
    for (int i = 0; i < 74; ++i) reply += Game("HOUSE01", "2", i);
    peer.Queue(reply);
    Click(window->bDisplay);
    ASSERT_EQ(window->List1->ListCount(), 4 + 74 + 5);
    // Two more rows: 85 in all.
    reply += Game("HOUSE01", "3", 1) + Game("HOUSE01", "4", 1);

    struct Case {
        QDate to;
        std::vector<std::string> header;  // before "Page n" and an empty line
    };
    const std::vector<Case> cases = {
        {QDate(2024, 3, 15), {"Game Summary for Fri 15-Mar-2024", ""}},
        {QDate(2024, 3, 16),
         {"Game Summary for Fri 15-Mar-2024", "            thru Sat 16-Mar-2024", ""}},
    };
    for (const Case& c : cases) {
        // The header names the days the rows were fetched for, not what the pickers show
        // when printing.
        window->fFrom->setDate(QDate(2024, 3, 15));
        window->fTo->setDate(c.to);
        peer.Queue(reply);
        Click(window->bDisplay);
        ASSERT_EQ(window->List1->ListCount(), 85);
        const std::vector<std::string> rows = Rows(window->List1);
        window->fFrom->setDate(QDate(2024, 2, 1));
        window->fTo->setDate(QDate(2024, 2, 29));
        Click(window->bPrint);
        const PrintRecorder::Job& job = printer.jobs.back();
        EXPECT_EQ(job.fontName, "Courier New");
        EXPECT_EQ(job.fontSize, 12);
        ASSERT_EQ(job.pages.size(), 3u);
        const std::size_t headerLines = c.header.size() + 2;
        std::vector<std::string> printed;
        for (std::size_t page = 0; page < 3; ++page) {
            std::vector<std::string> header = c.header;
            header.insert(header.end(), {"Page " + std::to_string(page + 1), ""});
            const std::vector<std::string>& lines = job.pages[page];
            ASSERT_GE(lines.size(), headerLines);
            EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + headerLines), header);
            printed.insert(printed.end(), lines.begin() + headerLines, lines.end());
        }
        EXPECT_EQ(job.pages[0].size(), headerLines + 40);
        EXPECT_EQ(job.pages[1].size(), headerLines + 40);
        EXPECT_EQ(job.pages[2].size(), headerLines + 5);
        EXPECT_EQ(printed, rows);
        EXPECT_TRUE(job.ended);
    }
    delete window.data();
}

}  // namespace

namespace {

// A search reads only the games' names where the text could be nowhere else (a letter in it,
// or type-ahead): it finds the rows a full reading of every row finds, names and amounts alike.
TEST_F(GameSummary, FindReadsTheNamesAloneWhereTheTextCanBeNowhereElse) {
    QPointer<fGameSummary> window = Open("ACK" + House("HOUSE01", "North Hall"));
    ASSERT_TRUE(window);
    std::string reply = "ACK";
    const char* games = "234BM";
    for (int i = 0; i < 30000; ++i) {
        reply += Game("HOUSE" + std::to_string(i / 6), std::string(1, games[i % 5]), 1000 + i * 7,
                      i % 300, i * 3 % 9000, -(i % 77), i % 5 == 0 ? 12345 : 0);
    }
    peer.Queue(reply);
    Click(window->bDisplay);
    const RowList& list = *window->List1;
    ASSERT_GT(list.ListCount(), 30000);
    const std::string row = list.List(20000);
    ASSERT_GT(row.size(), 30u);
    struct Case {
        std::string text;
        bool atStart;
    };
    const std::vector<Case> cases = {
        {row.substr(0, 3), false},
        {row.substr(0, 3), true},
        {row.substr(2, 12), false},
        {row.substr(5, 20), false},
        {row.substr(12, 9), false},
        {"12,345.00", false},
        {"TOTAL", false},
        {"*** t", true},
        {"no row holds this", false},
        {"North", true},
        {"  1", true},
        {"00 x", false},
        {row.substr(0, 9), true},
        {"-", false},
        {"e ", false},
    };
    for (const Case& c : cases) {
        for (const std::size_t start : {std::size_t{0}, std::size_t{20001}, std::size_t{33000}}) {
            EXPECT_EQ(list.Model().Find(start, c.text, c.atStart),
                      PlainFind(list, start, c.text, c.atStart))
                << "\"" << c.text << "\" from " << start << (c.atStart ? " at the start" : "");
        }
    }
    delete window.data();
}

}  // namespace
