// The game summary's chart: drawn from the rows already listed (no second request), its values
// those of the report's subtotals and total, saved as PNG or PDF whole or not at all.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QFile>

#include "ChartWindow.h"
#include "Clock.h"
#include "ReportTesting.h"
#include "ReportsRecords.h"
#include "ScriptedPeer.h"
#include "fGameSummary.h"
#include "vbUDF.h"

namespace {

using namespace reports_testing;
using vbUDF::Money;
namespace s = reports::summary;

// Builds one house-list record pairing a code with the name the report and the chart show.
std::string House(const std::string& code, const std::string& name) {
    return layout::RecordWriter(lookup::house::Record())
        .Set(lookup::house::kCode, code)
        .Set(lookup::house::kName, name)
        .Text();
}

// Amounts are parsed from decimal text so cents stay exact; commission is always 1.10, and any
// text that fails to parse fails the test where it was used.
std::string Game(const std::string& house, const std::string& game, const char* sales,
                 const char* winnings, const char* recovery = "0") {
    const auto amount = [](const char* text) {
        Money money;
        EXPECT_TRUE(Money::FromDecimal(text, money)) << text;
        return money;
    };
    return layout::RecordWriter(s::Record())
        .Set(s::kHouse, house)
        .Set(s::kGame, game)
        .Set(s::kSales, amount(sales))
        .Set(s::kCommission, amount("1.10"))
        .Set(s::kWinnings, amount(winnings))
        .Set(s::kRecovery, amount(recovery))
        .Set(s::kClaimed, Money())
        .Text();
}

// Sales, winnings and net as a subtotal or total row shows them (columns 1, 3 and 6).
std::vector<double> ShownFigures(const std::string& row) {
    // After a 9-character label each column is 14 wide with 13 characters of figure, so columns 0,
    // 2 and 5 start at 9, 37 and 79; commas are removed before parsing and ticks are divided by
    // 10000 to give units.
    std::vector<double> figures;
    for (const std::size_t column : {0u, 2u, 5u}) {
        const std::string text = vbUDF::Trim(row.substr(9 + column * 14, 13));
        std::string plain;
        for (const char c : text) {
            if (c != ',') plain += c;
        }
        Money money;
        EXPECT_TRUE(Money::FromDecimal(plain, money)) << row;
        figures.push_back(static_cast<double>(money.Ticks()) / 10000.0);
    }
    return figures;
}

// The fixed clock makes the default day, and so the chart title, 15 Mar 2024; the house list is
// queued first because loading the window takes the first reply.
class GameSummaryChart : public ::testing::Test {
  protected:
    void SetUp() override {
        Clock::SetFixed(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
        UsePeer(peer);
        peer.Queue("ACK" + House("HOUSE01", "North Hall") + House("HOUSE02", "South Hall"));
        window = ShowLoaded<fGameSummary>();
        ASSERT_TRUE(window);
    }
    void TearDown() override {
        // The chart is deleted before the window; the check covers a window that never loaded or
        // is already gone, since the QPointer then reads null.
        if (window) delete window->Chart.data();
        delete window.data();
        Clock::SetFixed(std::nullopt);
    }

    ScriptedPeer peer;
    MessageRecorder messages;
    QPointer<fGameSummary> window;
};

TEST_F(GameSummaryChart, PlottedValuesAreTheReportsSubtotalsAndTotal) {
    peer.Queue("ACK" + Game("HOUSE01", "2", "1000.25", "500.10", "-50") +
               Game("HOUSE01", "B", "200.05", "0") + Game("HOUSE02", "3", "333.33", "1234.56"));
    Click(window->bDisplay);
    // The count of posts before the click shows whether the chart made any request of its own.
    const std::size_t posted = peer.Posted().size();
    Click(window->bChart);
    EXPECT_EQ(peer.Posted().size(), posted) << "the chart asks nothing of the server";
    ASSERT_TRUE(window->Chart);
    EXPECT_EQ(window->Chart->windowTitle(), "Reports:Game Summary Chart");
    EXPECT_EQ(window->Chart->Figures().title, "Game Summary for Fri 15-Mar-2024");
    EXPECT_EQ(window->Chart->Figures().categories,
              (std::vector<std::string>{"Sales", "Winnings", "Net"}));

    // The rows the report shows: each house's subtotal under its rule, the total last.
    const std::vector<std::string> rows = Rows(window->List1);
    std::vector<std::vector<double>> shown;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        // A subtotal row follows a rule and starts with nine spaces where a game row has its
        // label; the last row, the total, is added after the loop.
        if (rows[i - 1] == s::kRule && rows[i].rfind("         ", 0) == 0) {
            shown.push_back(ShownFigures(rows[i]));
        }
    }
    shown.push_back(ShownFigures(rows.back()));
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(window->Chart->PlottedValues(), shown);
    std::vector<std::string> names;
    for (const charts::Series& series : window->Chart->Figures().series) {
        names.push_back(series.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"North Hall", "South Hall", "All houses"}));
    // Exact to the cent: 1000.25 + 200.05 sold, 500.10 won, net 1200.30 - 2.20 - 500.10 + 50.
    EXPECT_EQ(shown[0], (std::vector<double>{1200.30, 500.10, 748.00}));
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(GameSummaryChart, NothingListedNothingToChart) {
    Click(window->bChart);
    // With no rows listed no chart window is made, and the user gets one message instead.
    EXPECT_FALSE(window->Chart);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"There is nothing to chart: display the report first."});
}

TEST_F(GameSummaryChart, FollowsTheListsFilter) {
    peer.Queue("ACK" + Game("HOUSE01", "2", "10", "1") + Game("HOUSE02", "3", "20", "2"));
    Click(window->bDisplay);
    // Only South Hall's game row shown.
    const std::string south = s::Row(Game("HOUSE02", "3", "20", "2"));
    // Only South Hall's game row stays shown, so the chart has its series and an all-houses series
    // of the same values: 20 sold, 2 won, net 20 - 1.10 - 2 = 16.90.
    window->List1->Filter([&south](std::string_view row) { return row == south; });
    ASSERT_EQ(Rows(window->List1), std::vector<std::string>{south});
    Click(window->bChart);
    EXPECT_TRUE(messages.entries.empty());
    ASSERT_TRUE(window->Chart);
    ASSERT_EQ(window->Chart->Figures().series.size(), 2u);
    EXPECT_EQ(window->Chart->Figures().series[0].name, "South Hall");
    EXPECT_EQ(window->Chart->PlottedValues()[1], (std::vector<double>{20, 2, 16.9}));
}

TEST_F(GameSummaryChart, SavesAsPngOrPdfWholeOrNotAtAll) {
    peer.Queue("ACK" + Game("HOUSE01", "2", "10", "1"));
    Click(window->bDisplay);
    Click(window->bChart);
    ASSERT_TRUE(window->Chart);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Each case pairs a file name, the save method to call through a member pointer, and the
    // leading bytes of that format.
    struct Case {
        const char* file;
        bool (ChartWindow::*save)(const QString&);
        QByteArray magic;
    };
    const Case cases[] = {{"chart.png", &ChartWindow::SavePng, "\x89PNG"},
                          {"chart.pdf", &ChartWindow::SavePdf, "%PDF"}};
    for (const Case& c : cases) {
        const QString path = QDir(folder.path()).filePath(c.file);
        ASSERT_TRUE((window->Chart->*c.save)(path)) << c.file;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.file;
        EXPECT_TRUE(file.readAll().startsWith(c.magic)) << c.file;
        // A folder that is not there: nothing written, and the user told so.
        const QString nowhere = QDir(folder.path()).filePath(QStringLiteral("gone/") + c.file);
        // Messages from the good save are cleared, so the failed save's message is counted alone.
        messages.entries.clear();
        EXPECT_FALSE((window->Chart->*c.save)(nowhere)) << c.file;
        EXPECT_FALSE(QFile::exists(nowhere));
        ASSERT_EQ(messages.entries.size(), 1u) << c.file;
        // rfind at position 0 tests only that the message starts with this text; the path follows
        // it.
        EXPECT_EQ(messages.entries[0].text.rfind("The chart could not be saved to ", 0), 0u);
    }
}

}  // namespace
