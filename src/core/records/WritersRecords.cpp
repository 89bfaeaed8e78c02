#include "WritersRecords.h"

#include <algorithm>

#include "Record.h"
#include "vbUDF.h"

namespace writers::review {

const layout::Layout& Record() {
    static const layout::Layout record("TransactionReview", 35,
                                       {&kWriter, &kTransNo, &kDate, &kTime, &kDetail, &kStatus});
    return record;
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Each column keeps its width even in a short trailing record, so a click reads the writer
// and the number from their own places.
void Place(char* row, std::size_t at, std::string_view text, std::size_t width) {
    std::copy_n(text.data(), std::min(text.size(), width), row + at);
}

// Eight characters at out: "hh:nn:ss", or blanks when the text is not a number of at most six
// digits.
void WriteTime(std::string_view text, char* out) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    bool number = !text.empty() && text.size() <= 6;
    for (const char c : text) number = number && IsDigit(c);
    if (!number) {
        std::fill(out, out + 8, ' ');
        return;
    }
    char digits[6];
    const std::size_t zeros = 6 - text.size();
    for (std::size_t i = 0; i < 6; ++i) digits[i] = i < zeros ? '0' : text[i - zeros];
    const char masked[8] = {digits[0], digits[1], ':',       digits[2],
                            digits[3], ':',       digits[4], digits[5]};
    std::copy(masked, masked + 8, out);
}

}  // namespace

// Written into one fixed buffer and appended once: a million rows build without allocating.
void AppendRow(std::string& out, std::string_view record) {
    char row[kRowLength];
    std::fill(row, row + kRowLength, ' ');
    Place(row, 0, kWriter.Of(record), 4);
    Place(row, 5, kTransNo.Of(record), 8);
    // A report's tickets share a few days: the last whole date read is reused while it
    // repeats. A cut date is written on its own and leaves the pair alone, so a row's text
    // depends on its own record only.
    thread_local char lastDate[8] = {};
    thread_local char lastShown[11] = {' ', ' ', ' ', ' ', ' ', ' ',
                                       ' ', ' ', ' ', ' ', ' '};  // of 8 NULs
    const std::string_view date = kDate.Of(record);
    if (date.size() != 8) {
        vbUDF::WriteShortDate(vbUDF::ParseYmdDate(date), row + 14);
    } else {
        if (!std::equal(date.begin(), date.end(), lastDate)) {
            vbUDF::WriteShortDate(vbUDF::ParseYmdDate(date), lastShown);
            std::copy(date.begin(), date.end(), lastDate);
        }
        std::copy(lastShown, lastShown + 11, row + 14);
    }
    WriteTime(kTime.Of(record), row + 26);
    Place(row, 35, kDetail.Of(record), 8);
    const bool voided = kStatus.Of(record) == "V";
    if (voided) Place(row, 44, "*** Voided", 10);
    out.append(row, voided ? kRowLength : kRowLength - 10);
}

std::string Row(std::string_view record) {
    std::string row;
    AppendRow(row, record);
    return row;
}

std::string TimeText(std::string_view sixDigits) {
    char text[8];
    WriteTime(sixDigits, text);
    return std::string(text, sizeof text);
}

}  // namespace writers::review

namespace writers::writer {

const layout::Layout& Record() {
    static const layout::Layout record("ListWritersV4", 86,
                                       {&kCode, &kName, &kPassword, &kDisable, &kRate, &kType,
                                        &kBalance, &kSpin, &kReserved, &kTopUp});
    return record;
}

namespace {

void AppendPadded(std::string& out, std::string_view text, std::size_t width) {
    const std::size_t kept = std::min(text.size(), width);
    out.append(text.data(), kept);
    out.append(width - kept, ' ');
}

}  // namespace

void AppendRow(std::string& out, std::string_view record) {
    AppendPadded(out, kCode.Of(record), kCode.width);
    out += ' ';
    AppendPadded(out, kName.Of(record), kName.width);
    out += " ****";
    AppendPadded(out, kDisable.Of(record), kDisable.width);
    AppendPadded(out, kRate.Of(record), kRate.width);
    out += kType.Of(record) == "0" ? "Gross" : "Net  ";
    // Balance, spin %, reserved and the top-up flag go across unchanged.
    AppendPadded(out, record::Mid(record, kBalance.pos, kTopUp.End() - kBalance.pos + 1),
                 kTopUp.End() - kBalance.pos + 1);
}

std::string Row(std::string_view record) {
    std::string row;
    row.reserve(kRowLength);
    AppendRow(row, record);
    return row;
}

Fields FromRow(std::string_view row, std::string_view record) {
    Fields fields;
    fields.code = kRowCode.Of(row);
    fields.name = kRowName.Trimmed(row);
    fields.password = kPassword.Of(record);
    const std::string_view disabled = kRowDisable.Of(row);
    if (disabled == "1") fields.disabled = true;
    if (disabled == "0") fields.disabled = false;
    fields.rate = kRowRate.Trimmed(row);
    fields.type = kRowType.Trimmed(row);
    fields.balance = kRowBalance.Trimmed(row);
    fields.spin = kRowSpin.Trimmed(row);
    fields.reserved = kRowReserved.Trimmed(row);
    fields.topUp = vbUDF::IsFlagSet(kRowTopUp.Of(row));
    return fields;
}

}  // namespace writers::writer

namespace writers::check {

const layout::Layout& Record() {
    static const layout::Layout record("CheckTicket", 20, {&kWon, &kPaid});
    return record;
}

vbUDF::Money Winnings(std::string_view replyData, const std::function<void()>& eachRecord) {
    vbUDF::Money winnings;
    record::WalkRecords(replyData, Record().Length(), record::StopRule::WhileAnyLeft,
                        [&](std::string_view one) {
                            if (eachRecord) eachRecord();
                            winnings += kWon.Amount(one);
                            winnings -= kPaid.Amount(one);
                        });
    return winnings;
}

std::string WinningsText(vbUDF::Money winnings) {
    if (winnings <= vbUDF::Money()) return "0.00";
    // Wide enough for any amount: a narrow field would drop the leading digits of a large prize.
    return vbUDF::Trim(vbUDF::FormatMoney(winnings, 32));
}

}  // namespace writers::check

namespace writers::recall {

const layout::Layout& Record() {
    static const layout::Layout record("Rekall", 30, {&kLine});
    return record;
}

std::vector<std::string> Lines(std::string_view replyData) {
    std::vector<std::string> lines;
    record::WalkRecords(replyData, Record().Length(), record::StopRule::WhileAnyLeft,
                        [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

}  // namespace writers::recall
