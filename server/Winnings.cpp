/*
 * Computes what one bet has won from its game, number, stake and the draw's two ball numbers at a
 * house's rates, and rewrites the stored winnings of a house's bets for one draw date.
 * RecomputeWinnings loads the rates, reads the stored result if there is one, and passes each bet
 * through SettledPrize. SettledPrize turns voided tickets and draws not yet in into zero, then
 * calls BetPrize. Only the bets whose stored amount differs are written back, after the scan ends.
 */
#include "Winnings.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Database.h"

namespace kazserver {

using vbUDF::Money;

namespace {

// An empty view when the text is too short, so a short or missing ball number gives no lot instead
// of part of one: Last("123", 2) is "23", Last("7", 2) is "".
std::string_view Last(std::string_view text, std::size_t n) {
    return text.size() < n ? std::string_view() : text.substr(text.size() - n);
}

std::string_view First(std::string_view text, std::size_t n) {
    return text.size() < n ? std::string_view() : text.substr(0, n);
}

}  // namespace

Money BetPrize(std::string_view gameType, std::string_view number, Money amount,
               const DrawResult& draw, const HouseRates& rates, bool online) {
    // A zero or negative stake, or an empty number, never pays.
    if (amount <= Money() || number.empty()) return Money();
    // The lots in order, e.g. ball3 "123" and ball4 "4567" give "23", "45", "67".
    const std::array<std::string_view, 3> lots = {Last(draw.ball3, 2), First(draw.ball4, 2),
                                                  Last(draw.ball4, 2)};
    // Empty lots are never counted, so a result with a missing ball cannot match through them.
    auto lotCount = [&](std::string_view n) {
        int count = 0;
        for (const auto lot : lots) count += (!lot.empty() && lot == n) ? 1 : 0;
        return count;
    };
    // 2 ball matches only the first lot, the last two digits of ball3.
    if (gameType == "2") {
        return number == lots[0] && !number.empty() ? amount.Times(online ? rates.web2 : rates.pay2)
                                                    : Money();
    }
    if (gameType == "3") {
        // The size check keeps a malformed stored result from matching.
        return draw.ball3.size() == 3 && number == draw.ball3
                   ? amount.Times(online ? rates.web3 : rates.pay3)
                   : Money();
    }
    if (gameType == "4") {
        return draw.ball4.size() == 4 && number == draw.ball4
                   ? amount.Times(online ? rates.web4 : rates.pay4)
                   : Money();
    }
    if (gameType == "B") {
        if (number.size() != 2) return Money();
        // Lots are tried in order, so a number equal to more than one lot is paid at the rate of
        // the first one it equals.
        if (number == lots[0]) return amount.Times(rates.bor1);
        if (number == lots[1]) return amount.Times(rates.bor2);
        if (number == lots[2]) return amount.Times(rates.bor3);
        return Money();
    }
    if (gameType == "M") {
        if (number.size() != 4) return Money();
        const std::string_view a = number.substr(0, 2);
        const std::string_view b = number.substr(2, 2);
        // A pair of equal halves needs that number drawn twice.
        const bool married = a == b ? lotCount(a) >= 2 : lotCount(a) >= 1 && lotCount(b) >= 1;
        return married ? amount.Times(rates.mar1) : Money();
    }
    return Money();
}

Money SettledPrize(const SoldBet& bet, const DrawResult* draw, const HouseRates& rates) {
    if (bet.voided || draw == nullptr) return Money();
    return BetPrize(bet.gameType, bet.number, bet.amount, *draw, rates, bet.online);
}

bool LoadHouseRates(Database& db, std::string_view house, HouseRates& rates) {
    auto find = db.Prepare(
        "SELECT pay2, pay3, pay4, bor1, bor2, bor3, mar1, web2, web3, web4 FROM houses "
        "WHERE code = ?1");
    find.Bind(1, house);
    if (!find.Step()) return false;
    // The pointers follow the SELECT's column order, so column i fills fields[i]; adding a rate
    // means changing both.
    Money* const fields[] = {&rates.pay2, &rates.pay3, &rates.pay4, &rates.bor1, &rates.bor2,
                             &rates.bor3, &rates.mar1, &rates.web2, &rates.web3, &rates.web4};
    int column = 0;
    for (Money* field : fields) *field = Money::FromTicks(find.Int(column++));
    return true;
}

void RecomputeWinnings(Database& db, std::string_view house, std::string_view ymd) {
    HouseRates rates{};
    // With no such house nothing is settled and the stored amounts stay.
    if (!LoadHouseRates(db, house, rates)) return;
    std::string ball3;
    std::string ball4;
    bool drawn = false;
    {
        // The block ends this statement before the bets are scanned.
        auto result = db.Prepare(
            "SELECT ball3, ball4 FROM winning_numbers WHERE house = ?1 AND draw_date = ?2");
        result.Bind(1, house).Bind(2, ymd);
        if (result.Step()) {
            drawn = true;
            ball3 = result.Text(0);
            ball4 = result.Text(1);
        }
    }
    // The views point into ball3 and ball4, which live until the function returns.
    const DrawResult draw{ball3, ball4};
    // Games outside the prize rule (front/back picks) are settled elsewhere; leave them be.
    auto bets = db.Prepare(
        "SELECT b.id, b.game_type, b.number, b.amount, b.won, t.account IS NOT NULL, t.voided "
        "FROM bets b JOIN tickets t USING (trans_no) "
        "WHERE b.house = ?1 AND b.draw_date = ?2 AND b.game_type IN ('2', '3', '4', 'B', 'M')");
    bets.Bind(1, house).Bind(2, ymd);
    // Changes are gathered first: updating rows under a running scan is undefined in SQLite.
    std::vector<std::pair<std::int64_t, Money>> changed;
    while (bets.Step()) {
        const std::string game = bets.Text(1);
        const std::string number = bets.Text(2);
        // The views point into game and number, which live through this pass of the loop.
        const SoldBet bet{game, number, Money::FromTicks(bets.Int(3)), bets.Int(5) != 0,
                          bets.Int(6) != 0};
        const Money won = SettledPrize(bet, drawn ? &draw : nullptr, rates);
        // A rerun with an unchanged result queues nothing and writes nothing.
        if (won.Ticks() != bets.Int(4)) changed.emplace_back(bets.Int(0), won);
    }
    auto settle = db.Prepare("UPDATE bets SET won = ?1 WHERE id = ?2");
    for (const auto& [id, won] : changed) {
        // Reset lets the one prepared statement be run again for each changed bet.
        settle.Reset();
        settle.Bind(1, won.Ticks()).Bind(2, id).Run();
    }
}

}  // namespace kazserver
