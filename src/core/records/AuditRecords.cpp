/*
 * Turns ListAudit records into the audit trail window's text: a heading block, one main row per
 * record under the column heading with indented detail rows after it, and a closing count. Rows
 * reads the record through the layout fields, formats the time stamp, and wraps the client address
 * and the "; "-separated changes into lines of kRowLength less the indent. FitChanges cuts a
 * changes text down to the field's 500 characters.
 */
#include "AuditRecords.h"

#include <algorithm>

#include "vbUDF.h"

namespace audit {

using vbUDF::PadRight;

const layout::Layout& Record() {
    static const layout::Layout record(
        "ListAudit", 629, {&kAt, &kUser, &kDevice, &kAddress, &kAction, &kKey, &kChanges});
    return record;
}

std::string FitChanges(std::string_view changes) {
    // A longer text keeps its first width-3 characters and "...": 600 characters become 497
    // characters and "...", exactly 500.
    if (changes.size() <= kChanges.width) return std::string(changes);
    std::string out(changes.substr(0, kChanges.width - 3));
    out += "...";
    return out;
}

const char* const kHeading = "Date        Time     User     Device   Action               Key";
const char* const kRule =
    "----------- -------- -------- -------- -------------------- "
    "---------------------------------------";

std::vector<std::string> Heading(const vbUDF::CivilDate& from, const vbUDF::CivilDate& to,
                                 std::string_view user, std::string_view action) {
    std::vector<std::string> rows = {"Audit Trail", vbUDF::FormatDayDate(from)};
    // The thru line appears only when the two days differ, and the user and action lines only when
    // given, so a one-day unfiltered heading is five rows.
    if (from.Ymd() != to.Ymd()) rows.push_back("thru " + vbUDF::FormatDayDate(to));
    if (!user.empty()) rows.push_back("User: " + std::string(user));
    if (!action.empty()) rows.push_back("Action: " + std::string(action));
    rows.push_back("");
    rows.push_back(kHeading);
    rows.push_back(kRule);
    return rows;
}

namespace {

// "dd-mmm-yyyy hh:nn:ss" of a time stamp; an unreadable one is shown as sent.
std::string When(std::string_view at) {
    const vbUDF::CivilDate date = vbUDF::ParseYmdDate(at.substr(0, 8));
    // The time is read only when the stamp has at least 14 characters; a shorter one leaves it
    // empty and falls back below.
    const std::string_view time = at.size() >= 14 ? at.substr(8, 6) : std::string_view();
    const bool digits =
        std::all_of(time.begin(), time.end(), [](char c) { return c >= '0' && c <= '9'; });
    // Falls back when the date is missing or invalid or the time is not six digits; the text as
    // sent, padded to 20, keeps the later columns in place. Hours, minutes and seconds are not
    // range-checked here.
    if (date.IsMissing() || !date.IsValid() || time.size() != 6 || !digits) {
        return PadRight(at, 20);
    }
    std::string out = vbUDF::FormatShortDate(date) + ' ';
    out.append(time.substr(0, 2)).append(":").append(time.substr(2, 2)).append(":");
    out.append(time.substr(4, 2));
    return out;
}

}  // namespace

std::vector<std::string> Rows(std::string_view record) {
    std::vector<std::string> rows;
    // The 20-character time and a blank fill the Date and Time columns, then user, device and
    // action padded to 8, 8 and 20, each with a blank; the key ends the row and trailing blanks
    // are trimmed.
    std::string row = When(kAt.Of(record));
    row += ' ';
    row += PadRight(kUser.Of(record), 8) + ' ';
    row += PadRight(kDevice.Of(record), 8) + ' ';
    row += PadRight(kAction.Of(record), 20) + ' ';
    row += kKey.Of(record);
    rows.push_back(vbUDF::TrimRight(row));

    // The detail: "from ADDRESS", then each changed field, as many as fit on a row.
    const std::size_t width = kRowLength - kDetailIndent;
    std::vector<std::string> items;
    const std::string address = kAddress.Trimmed(record);
    items.push_back("from " + (address.empty() ? std::string("(no address)") : address) + ":");
    const std::string changes = kChanges.Trimmed(record);
    // Splits at "; ", keeping a ';' on every item but the last: "a=1>2; b=3>4" gives "a=1>2;" and
    // "b=3>4". An empty changes field leaves only the address item.
    for (std::size_t at = 0; at < changes.size();) {
        std::size_t end = changes.find("; ", at);
        if (end == std::string::npos) end = changes.size();
        std::string item = changes.substr(at, end - at);
        if (end < changes.size()) item += ';';
        items.push_back(std::move(item));
        at = end + (end < changes.size() ? 2 : 0);
    }
    std::string line;
    const auto flush = [&] {
        if (!line.empty()) rows.push_back(std::string(kDetailIndent, ' ') + line);
        line.clear();
    };
    for (std::string& item : items) {
        // Items join with one blank while they fit in 96 characters (100 less the indent of 4); an
        // item that would not fit starts a new line.
        if (!line.empty() && line.size() + 1 + item.size() > width) flush();
        if (!line.empty()) line += ' ';
        // An item longer than a row goes on across rows.
        while (line.size() + item.size() > width) {
            const std::size_t room = width - line.size();
            line += item.substr(0, room);
            item.erase(0, room);
            flush();
        }
        line += item;
    }
    flush();
    return rows;
}

std::string ClosingRow(std::size_t records) {
    // "*** 1 change" for one record, else the plural, zero included ("*** 0 changes").
    return "*** " + std::to_string(records) + (records == 1 ? " change" : " changes");
}

}  // namespace audit
