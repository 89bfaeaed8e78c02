// What a report's chart plots, taken from the records the report already keeps: exact amounts,
// one value per category in each series. The windows draw it; the tests compare it with the
// report's own totals.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "vbUDF.h"

namespace charts {

struct Series {
    std::string name;
    std::vector<vbUDF::Money> values;  // one per category
};

struct Figures {
    std::string title;
    std::vector<std::string> categories;
    std::vector<Series> series;
    bool Empty() const { return series.empty(); }
};

// Game summary records (one house and game each): the sales, winnings and net of each house
// as a series, in the order the houses come, then the total of all of them.
inline constexpr const char* kGameSummaryCategories[] = {"Sales", "Winnings", "Net"};
Figures GameSummary(const std::vector<std::string_view>& records,
                    const std::function<std::string(std::string_view houseCode)>& houseName,
                    std::string title);

// Sales activity total records (a label and an amount each): the day's sales per game.
Figures SalesByGame(const std::vector<std::string_view>& records, std::string title);

}  // namespace charts
