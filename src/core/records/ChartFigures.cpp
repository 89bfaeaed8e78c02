/*
 * Builds the figures a chart plots from report records. GameSummary groups game summary records by
 * trimmed house code, summing each house's figures and a grand total, and gives each house a
 * series of sales, winnings and net. SalesByGame makes each sales total record one category with
 * its amount in a single "Sales" series.
 */
#include "ChartFigures.h"

#include "ReportsRecords.h"
#include "SalesRecords.h"

namespace charts {

namespace summary = reports::summary;

Figures GameSummary(const std::vector<std::string_view>& records,
                    const std::function<std::string(std::string_view houseCode)>& houseName,
                    std::string title) {
    Figures figures;
    figures.title = std::move(title);
    figures.categories.assign(std::begin(kGameSummaryCategories), std::end(kGameSummaryCategories));
    std::vector<std::string> codes;
    std::vector<summary::Figures> sums;
    summary::Figures total;
    for (const std::string_view record : records) {
        const std::string code = vbUDF::Trim(summary::kHouse.Of(record));
        std::size_t at = 0;
        while (at < codes.size() && codes[at] != code) ++at;
        if (at == codes.size()) {
            codes.push_back(code);
            sums.emplace_back();
        }
        const summary::Figures one = summary::Read(record);
        sums[at] += one;
        total += one;
    }
    // No records still leaves the three categories but no series, so Empty() is true.
    if (records.empty()) return figures;
    const auto values = [](const summary::Figures& f) {
        return std::vector<vbUDF::Money>{f.sales, f.winnings, f.Net()};
    };
    for (std::size_t i = 0; i < codes.size(); ++i) {
        // The name from houseName is trimmed; with no callback or an empty name the house code
        // stands in.
        std::string name = houseName ? vbUDF::Trim(houseName(codes[i])) : std::string();
        figures.series.push_back({name.empty() ? codes[i] : name, values(sums[i])});
    }
    figures.series.push_back({"All houses", values(total)});
    return figures;
}

Figures SalesByGame(const std::vector<std::string_view>& records, std::string title) {
    namespace total = sales::totalSales;
    Figures figures;
    figures.title = std::move(title);
    // No records gives neither categories nor series.
    if (records.empty()) return figures;
    Series sold{"Sales", {}};
    for (const std::string_view record : records) {
        // Each record is its own category in record order; equal labels are not merged.
        figures.categories.push_back(vbUDF::Trim(total::kLabel.Of(record)));
        sold.values.push_back(total::kAmount.Amount(record));
    }
    figures.series.push_back(std::move(sold));
    return figures;
}

}  // namespace charts
