// The prize of one bet once its draw is in: the one rule the demo data, the winning-numbers
// entry and the payout checks share.
#pragma once

#include <string_view>

#include "vbUDF.h"

namespace kazserver {
class Database;
}

namespace kazserver {

// Pay rates of a house, each a multiplier of the stake.
struct HouseRates {
    vbUDF::Money pay2, pay3, pay4;  // sales through writers
    vbUDF::Money bor1, bor2, bor3;  // borlette, by the lot matched
    vbUDF::Money mar1;              // marriage
    vbUDF::Money web2, web3, web4;  // online sales
};

// ball3 is the 3 ball number (its last two digits are the 2 ball number and the first
// borlette lot); ball4's first and last two digits are the second and third lots.
struct DrawResult {
    std::string_view ball3;
    std::string_view ball4;
};

// Games: "2", "3", "4" exact match; "B" borlette, a 2-digit number paid by the best lot it
// matches; "M" marriage, a 4-digit number whose two halves are both among the lots (in any
// order). Other game types pay nothing here. online picks the web rates for 2, 3 and 4 ball.
vbUDF::Money BetPrize(std::string_view gameType, std::string_view number, vbUDF::Money amount,
                      const DrawResult& draw, const HouseRates& rates, bool online);

// One bet as sold: voided tickets win nothing, online tickets are paid at the web rates.
struct SoldBet {
    std::string_view gameType;
    std::string_view number;
    vbUDF::Money amount;
    bool online = false;
    bool voided = false;
};

// What a sold bet has won; nothing while its draw is not in (draw == nullptr).
vbUDF::Money SettledPrize(const SoldBet& bet, const DrawResult* draw, const HouseRates& rates);

// The stored rates of a house; false when the house does not exist.
bool LoadHouseRates(Database& db, std::string_view house, HouseRates& rates);

// Settles bets.won of every bet of the house and draw date with the stored result and the
// house's stored rates (all zero while no result is stored). Bets of games the prize rule does
// not know keep what they hold. Runs inside the caller's write transaction.
void RecomputeWinnings(Database& db, std::string_view house, std::string_view ymd);

}  // namespace kazserver
