#include "WritersRecords.h"

#include "vbUDF.h"

namespace writers::review {

const layout::Layout& Record() {
    static const layout::Layout record("TransactionReview", 35,
                                       {&kWriter, &kTransNo, &kDate, &kTime, &kDetail, &kStatus});
    return record;
}

namespace {

// Each column keeps its width even in a short trailing record, so a click reads the writer
// and the number from their own places.
void AppendPadded(std::string& out, std::string_view text, std::size_t width) {
    const std::size_t kept = std::min(text.size(), width);
    out.append(text.data(), kept);
    out.append(width - kept, ' ');
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void AppendTime(std::string& out, std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    bool number = !text.empty() && text.size() <= 6;
    for (const char c : text) number = number && IsDigit(c);
    if (!number) {
        out.append(8, ' ');
        return;
    }
    char digits[6];
    const std::size_t zeros = 6 - text.size();
    for (std::size_t i = 0; i < 6; ++i) digits[i] = i < zeros ? '0' : text[i - zeros];
    const char masked[8] = {digits[0], digits[1], ':', digits[2], digits[3], ':', digits[4], digits[5]};
    out.append(masked, 8);
}

}  // namespace

void AppendRow(std::string& out, std::string_view record) {
    AppendPadded(out, kWriter.Of(record), 4);
    out += ' ';
    AppendPadded(out, kTransNo.Of(record), 8);
    out += ' ';
    out += vbUDF::FormatShortDate(vbUDF::ParseYmdDate(kDate.Of(record)));
    out += ' ';
    AppendTime(out, kTime.Of(record));
    out += ' ';
    AppendPadded(out, kDetail.Of(record), 8);
    out += ' ';
    if (kStatus.Of(record) == "V") out += "*** Voided";
}

std::string Row(std::string_view record) {
    std::string row;
    AppendRow(row, record);
    return row;
}

std::string TimeText(std::string_view sixDigits) {
    std::string text;
    AppendTime(text, sixDigits);
    return text;
}

}  // namespace writers::review
