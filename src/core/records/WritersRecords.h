// Reply records of the writers and tickets windows, and the rows the windows make of them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Layout.h"

namespace writers {

// "TransactionReview": one ticket sold.
namespace review {
inline constexpr layout::Field kWriter{"writer", 1, 4};
inline constexpr layout::Field kTransNo{"transNo", 5, 8};
inline constexpr layout::Field kDate{"date", 13, 8, layout::Kind::Date};
inline constexpr layout::Field kTime{"time", 21, 6};
inline constexpr layout::Field kDetail{"detail", 27, 8};
inline constexpr layout::Field kStatus{"status", 35, 1};
const layout::Layout& Record();

// Row columns (1-based): 1-4 writer, 6-13 number, 15-25 date, 27-34 time, 36-43 detail,
// 45-54 "*** Voided".
inline constexpr layout::Field kRowWriter{"writer", 1, 4};
inline constexpr layout::Field kRowTransNo{"transNo", 6, 8};
inline constexpr std::size_t kRowLength = 54;  // a voided ticket's row; others end at 44

// Appends the row of one record to out, in place: a million rows build without allocating.
void AppendRow(std::string& out, std::string_view record);
std::string Row(std::string_view record);
// The sale time "hhnnss" through the mask "00:00:00" (a shorter number gains leading zeros);
// eight blanks when the text is not a number of at most six digits.
std::string TimeText(std::string_view sixDigits);
}  // namespace review

// "ListWritersV4": one writer of the writers editor.
namespace writer {
inline constexpr layout::Field kCode{"code", 1, 4};
inline constexpr layout::Field kName{"name", 5, 40};
inline constexpr layout::Field kPassword{"password", 45, 4};
inline constexpr layout::Field kDisable{"disable", 49, 1};  // "1" disabled, "0" not
inline constexpr layout::Field kRate{"rate", 50, 5, layout::Kind::Money};
inline constexpr layout::Field kType{"type", 55, 1};  // "0" gross, anything else net
inline constexpr layout::Field kBalance{"balance", 56, 10, layout::Kind::Money};
inline constexpr layout::Field kSpin{"spin", 66, 10, layout::Kind::Money};
inline constexpr layout::Field kReserved{"reserved", 76, 10, layout::Kind::Money};
inline constexpr layout::Field kTopUp{"topUp", 86, 1};  // "N" when top-ups are not allowed
const layout::Layout& Record();

// Row columns: the password masked, the basis as a word, the rest as the record has it.
inline constexpr std::size_t kRowLength = 92;
inline constexpr layout::Field kRowCode{"code", 1, 4};
inline constexpr layout::Field kRowName{"name", 6, 40};
inline constexpr layout::Field kRowPassword{"password", 47, 4};
inline constexpr layout::Field kRowDisable{"disable", 51, 1};
inline constexpr layout::Field kRowRate{"rate", 52, 5};
inline constexpr layout::Field kRowType{"type", 57, 5};
inline constexpr layout::Field kRowBalance{"balance", 62, 10};
inline constexpr layout::Field kRowSpin{"spin", 72, 10};
inline constexpr layout::Field kRowReserved{"reserved", 82, 10};
inline constexpr layout::Field kRowTopUp{"topUp", 92, 1};

void AppendRow(std::string& out, std::string_view record);
std::string Row(std::string_view record);

// What a click on a row puts in the editor's boxes.
struct Fields {
    std::string code;  // as listed, untrimmed
    std::string name;
    std::string password;          // from the record: the row only masks it
    std::optional<bool> disabled;  // absent when the row holds neither "1" nor "0"
    std::string rate;
    std::string type;
    std::string balance;
    std::string spin;
    std::string reserved;
    bool topUp = true;
};
Fields FromRow(std::string_view row, std::string_view record);
}  // namespace writer

// "CheckTicket": one winning bet, what it won and what was paid against it.
namespace check {
inline constexpr layout::Field kWon{"won", 1, 10, layout::Kind::Number};
inline constexpr layout::Field kPaid{"paid", 11, 10, layout::Kind::Number};
const layout::Layout& Record();

// What the records of a reply's data still pay: won less paid, summed; a short last record is
// read as far as it goes. eachRecord runs before each record.
vbUDF::Money Winnings(std::string_view replyData, const std::function<void()>& eachRecord = {});
// The winnings as the payout shows them: "0.00" when nothing is owed.
std::string WinningsText(vbUDF::Money winnings);
}  // namespace check

// "Rekall": the ticket as the server renders it, one line per record.
namespace recall {
inline constexpr layout::Field kLine{"line", 1, 30};
const layout::Layout& Record();

// The lines of a reply's data: whole lines, then whatever is left as a shorter one.
std::vector<std::string> Lines(std::string_view replyData);
}  // namespace recall

}  // namespace writers
