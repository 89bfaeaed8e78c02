#include "Winnings.h"

#include <array>

namespace kazserver {

using vbUDF::Money;

namespace {

std::string_view Last(std::string_view text, std::size_t n) {
    return text.size() < n ? std::string_view() : text.substr(text.size() - n);
}

std::string_view First(std::string_view text, std::size_t n) {
    return text.size() < n ? std::string_view() : text.substr(0, n);
}

}  // namespace

Money BetPrize(std::string_view game_type, std::string_view number, Money amount,
               const DrawResult& draw, const HouseRates& rates, bool online) {
    if (amount <= Money() || number.empty()) return Money();
    const std::array<std::string_view, 3> lots = {Last(draw.ball3, 2), First(draw.ball4, 2),
                                                  Last(draw.ball4, 2)};
    auto lot_count = [&](std::string_view n) {
        int count = 0;
        for (const auto lot : lots) count += (!lot.empty() && lot == n) ? 1 : 0;
        return count;
    };
    if (game_type == "2") {
        return number == lots[0] && !number.empty() ? amount.Times(online ? rates.web2 : rates.pay2)
                                                    : Money();
    }
    if (game_type == "3") {
        return draw.ball3.size() == 3 && number == draw.ball3
                   ? amount.Times(online ? rates.web3 : rates.pay3)
                   : Money();
    }
    if (game_type == "4") {
        return draw.ball4.size() == 4 && number == draw.ball4
                   ? amount.Times(online ? rates.web4 : rates.pay4)
                   : Money();
    }
    if (game_type == "B") {
        if (number.size() != 2) return Money();
        if (number == lots[0]) return amount.Times(rates.bor1);
        if (number == lots[1]) return amount.Times(rates.bor2);
        if (number == lots[2]) return amount.Times(rates.bor3);
        return Money();
    }
    if (game_type == "M") {
        if (number.size() != 4) return Money();
        const std::string_view a = number.substr(0, 2);
        const std::string_view b = number.substr(2, 2);
        // A pair of equal halves needs that number drawn twice.
        const bool married = a == b ? lot_count(a) >= 2 : lot_count(a) >= 1 && lot_count(b) >= 1;
        return married ? amount.Times(rates.mar1) : Money();
    }
    return Money();
}

}  // namespace kazserver
