// What the charts plot, from records alone: each house's and all houses' figures, and the
// day's sales per game.
#include <gtest/gtest.h>

#include "ChartFigures.h"
#include "ReportsRecords.h"
#include "SalesRecords.h"

namespace {

using vbUDF::Money;
namespace s = reports::summary;

// Builds one summary record for a house from whole amounts; the game is always "2" and nothing is
// claimed, so each record differs only by house and the four figures.
std::string Game(const std::string& house, std::int64_t sales, std::int64_t commission,
                 std::int64_t winnings, std::int64_t recovery) {
    return layout::RecordWriter(s::Record())
        .Set(s::kHouse, house)
        .Set(s::kGame, "2")
        .Set(s::kSales, Money::FromWhole(sales))
        .Set(s::kCommission, Money::FromWhole(commission))
        .Set(s::kWinnings, Money::FromWhole(winnings))
        .Set(s::kRecovery, Money::FromWhole(recovery))
        .Set(s::kClaimed, Money())
        .Text();
}

// Turns whole numbers into Money the way the records were built, so a series' values can be
// compared to them directly.
std::vector<Money> Whole(std::initializer_list<std::int64_t> units) {
    std::vector<Money> values;
    for (const std::int64_t unit : units) values.push_back(Money::FromWhole(unit));
    return values;
}

// Net is sales less commission less winnings plus the recovery's size: NORTH is 100-10-30+5 = 65
// and 20-2-0+1 = 19, so 84; SOUTH is 50-5-60+0 = -15; all houses 170, 90 and 84-15 = 69.
TEST(ChartFigures, EachHouseInTheOrderItComesThenAllHouses) {
    // A house's records need not be together; a recovery counts by its size.
    const std::string a1 = Game("NORTH", 100, 10, 30, -5);
    const std::string b1 = Game("SOUTH", 50, 5, 60, 0);
    const std::string a2 = Game("NORTH", 20, 2, 0, 1);
    // The name lookup gives "North Hall" with trailing spaces, which the series name drops, and an
    // empty name for SOUTH, so that series is named by its code.
    const charts::Figures figures = charts::GameSummary(
        {a1, b1, a2}, [](std::string_view code) { return code == "NORTH" ? "North Hall  " : ""; },
        "title");
    EXPECT_EQ(figures.title, "title");
    EXPECT_EQ(figures.categories, (std::vector<std::string>{"Sales", "Winnings", "Net"}));
    ASSERT_EQ(figures.series.size(), 3u);
    EXPECT_EQ(figures.series[0].name, "North Hall");
    EXPECT_EQ(figures.series[0].values, Whole({120, 30, 84}));
    EXPECT_EQ(figures.series[1].name, "SOUTH") << "a house without a name goes by its code";
    EXPECT_EQ(figures.series[1].values, Whole({50, 60, -15}));
    EXPECT_EQ(figures.series[2].name, "All houses");
    EXPECT_EQ(figures.series[2].values, Whole({170, 90, 69}));
    // No records with no lookup at all still gives figures, and they are empty.
    EXPECT_TRUE(charts::GameSummary({}, nullptr, "none").Empty());
}

TEST(ChartFigures, SalesPerGameAsListed) {
    namespace total = sales::totalSales;
    // Builds one total-sales record from a label and a whole amount, the record kind SalesByGame
    // reads.
    const auto line = [](const char* label, std::int64_t amount) {
        return layout::RecordWriter(total::Record())
            .Set(total::kLabel, label)
            .Set(total::kAmount, Money::FromWhole(amount))
            .Text();
    };
    const std::string a = line("2 Ball", 150);
    const std::string b = line("Borlette", 1200);
    // Each record's label becomes a category in the order given, with one "Sales" series holding
    // the amounts.
    const charts::Figures figures = charts::SalesByGame({a, b}, "day");
    EXPECT_EQ(figures.categories, (std::vector<std::string>{"2 Ball", "Borlette"}));
    ASSERT_EQ(figures.series.size(), 1u);
    EXPECT_EQ(figures.series[0].name, "Sales");
    EXPECT_EQ(figures.series[0].values, Whole({150, 1200}));
    EXPECT_TRUE(charts::SalesByGame({}, "none").Empty());
}

}  // namespace
