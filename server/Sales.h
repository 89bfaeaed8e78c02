// What moves a writer's balance over a run of days, shared by the settlements and the demo.
#pragma once

#include <cstdint>
#include <string>

#include "Database.h"
#include "vbUDF.h"

namespace kazserver::sales {

struct Movements {
    vbUDF::Money lottoSales;  // tickets not voided
    std::int64_t tickets = 0;
    vbUDF::Money topUpSales;
    std::int64_t topUps = 0;
    vbUDF::Money casinoPayments;
    std::int64_t casinoPaymentCount = 0;
    vbUDF::Money lottoPayouts;
    vbUDF::Money casinoCashOuts;
    vbUDF::Money deposits;  // deposits and adjustments handed in

    // What the writer owes after them: money taken in less money paid out and handed in.
    vbUDF::Money Net() const {
        return lottoSales + topUpSales + casinoPayments - lottoPayouts - casinoCashOuts - deposits;
    }
};

// One writer's movements over the days lo..hi ("yyyymmdd", inclusive).
Movements MovementsOf(Database& db, const std::string& writer, const std::string& lo,
                      const std::string& hi);

}  // namespace kazserver::sales
