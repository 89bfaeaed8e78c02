#include "ReportsRecords.h"

namespace reports {

namespace winnings {
const layout::Layout& Record() {
    static const layout::Layout record(
        "DetailedWinnings3", 57,
        {&kTransNo, &kHouse, &kGame, &kNumber, &kDate, &kWon, &kPaid, &kWriter, &kBy});
    return record;
}
}  // namespace winnings

namespace summary {
const layout::Layout& Record() {
    static const layout::Layout record(
        "GameSummary", 59,
        {&kHouse, &kGame, &kSales, &kCommission, &kWinnings, &kRecovery, &kClaimed});
    return record;
}
}  // namespace summary

namespace cashier {
const layout::Layout& Record() {
    static const layout::Layout record("CashierSalesReport2", 29,
                                       {&kDay, &kType, &kSales, &kCommission});
    return record;
}
}  // namespace cashier

namespace accountant {
const layout::Layout& Record() {
    static const layout::Layout record("CashierSalesReport", 28, {&kDay, &kSales, &kFurther});
    return record;
}
}  // namespace accountant

namespace topup {
const layout::Layout& Record() {
    static const layout::Layout record("TopUpReport2", 45,
                                       {&kTransNo, &kWriter, &kPhone, &kStamp, &kAmount});
    return record;
}
}  // namespace topup

namespace times {
const layout::Layout& Record() {
    static const layout::Layout record("ListTimes", 18, {&kWriter, &kDay, &kTime});
    return record;
}
}  // namespace times

}  // namespace reports
