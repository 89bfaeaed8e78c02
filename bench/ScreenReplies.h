// Million-record replies for the screen measure, built with the shared record layouts in the
// order the bundled server sends them.
#pragma once

#include <cstddef>
#include <string>

#include "Layout.h"

namespace screenReplies {

// Tickets in time order, the writers interleaved as sales come in.
std::string TransReview(std::size_t records, int writers);
std::string Winnings(std::size_t records);
std::string GameSummary(std::size_t records);
std::string CashierSales(std::size_t records);
std::string Accountant(std::size_t records);
std::string TopUp(std::size_t records);
std::string Times(std::size_t records);
// Any other layout: each field filled by its kind (dates, amounts, counts, writer codes).
std::string Generic(const layout::Layout& record, std::size_t records);
// The writer lookup the windows fill their choices from: writers 1001 to 1013.
std::string WriterList();

}  // namespace screenReplies
