/*
 * Turns the records of several server replies into the fixed-width rows, headings and total lines
 * of the account, authorization, deposit and transaction lists, each layout built once on first
 * use. Row writers read fields by position and pad each column, so columns keep their widths
 * whatever the record holds. Account editing goes both ways: Row and DataOf split a reply record
 * into the shown row and the hidden values, and FromRow turns the two back into form Fields.
 * RowFromFields, DataFromFields and PostFields turn edited Fields into a new row, its data and the
 * values posted.
 */
#include "AccountsRecords.h"

#include <algorithm>
#include <cstdio>

#include "Record.h"
#include "WritersRecords.h"
#include "vbUDF.h"

namespace accounts {

namespace balance {

const layout::Layout& Record() {
    static const layout::Layout record("ListAccounts2", 79,
                                       {&kCode, &kName, &kFurther, &kBalance, &kCard, &kTrailer});
    return record;
}

const char* const kHeading1 =
    "Account  Name                                     Balance    Card    ";
const char* const kHeading2 =
    "-------- ---------------------------------------- ---------- --------";

// Columns in the 69-byte buffer are code at 0-7, name at 9-48, balance at 50-59 and card at 61-68,
// with blanks between. put copies at most the column's width, so a short value leaves blanks and a
// long one is cut.
void AppendRow(std::string& out, std::string_view record) {
    // Written in place: a list of a million accounts writes its rows whenever it is searched.
    char row[69];
    std::fill(row, row + sizeof row, ' ');
    const auto put = [&row](std::size_t at, std::string_view text, std::size_t width) {
        std::copy_n(text.data(), std::min(text.size(), width), row + at);
    };
    put(0, kCode.Of(record), 8);
    put(9, kName.Of(record), 40);
    // The balance is written straight into the buffer's ten balance columns.
    vbUDF::WriteFitMoney(kBalance.Amount(record), 10, row + 50);
    put(61, kCard.Of(record), 8);
    // No line end is appended.
    out.append(row, sizeof row);
}

std::string Row(std::string_view record) {
    std::string row;
    AppendRow(row, record);
    return row;
}

std::string TotalLine(vbUDF::Money total) {
    // 39 blanks and the 11 characters of "*** Total: " put the amount in columns 50-59, under the
    // balance column.
    return std::string(39, ' ') + "*** Total: " + vbUDF::FitMoney(total, 10);
}

}  // namespace balance

namespace credit {

const layout::Layout& Record() {
    static const layout::Layout record("ListCredits", 56, {&kCode, &kName, &kBalance});
    return record;
}

const char* const kHeading1 = "ID   Name                                     Balance";
const char* const kHeading2 = "---- ---------------------------------------- ----------";

std::string TitleLine(const vbUDF::CivilDate& date, int hour, int minute, int second) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Twelve-hour clock: hour 0 gives 12 AM, 12 gives 12 PM and 13 gives 1 PM.
    const int clock = hour % 12 == 0 ? 12 : hour % 12;
    // A month outside 1-12 is shown as Jan rather than indexing past the table.
    const int month = date.month >= 1 && date.month <= 12 ? date.month : 1;
    // snprintf cuts a title longer than 63 characters.
    char text[64];
    std::snprintf(text, sizeof text, "Writer Balances as of %s %02d-%s-%04d @ %02d:%02d:%02d %s",
                  kDays[date.Weekday() % 7], date.day, kMonths[month - 1], date.year, clock, minute,
                  second, hour < 12 ? "AM" : "PM");
    return text;
}

std::string TotalLine(vbUDF::Money total) {
    // 35 blanks and the 11-character label put the amount at columns 46-55, under the Balance
    // heading, which follows the 4-wide ID and the 40-wide name.
    return std::string(35, ' ') + "*** Total: " + vbUDF::FitMoney(total, 10);
}

}  // namespace credit

}  // namespace accounts

namespace accounts {

using vbUDF::Money;
using vbUDF::PadRight;
using vbUDF::Trim;

namespace {

// The exact decimal text of the amount rounded half away from zero to the given number of
// decimals (0 to 4), without trailing zeros. Worked on the magnitude, unsigned: the largest
// amounts round to a unit more than an amount can hold, and the smallest has no positive twin.
std::string RoundedText(Money amount, int decimals) {
    // step is 10 to the power of 4 minus decimals: two decimals give 100, four give 1.
    std::uint64_t step = 1;
    for (int i = decimals; i < 4; ++i) step *= 10;
    const std::int64_t ticks = amount.Ticks();
    const std::uint64_t magnitude = ticks < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(ticks)
                                              : static_cast<std::uint64_t>(ticks);
    // At most 2^63 + 10^4: well inside the unsigned range.
    std::uint64_t rounded = magnitude / step * step;
    // Rounds half away from zero on the magnitude: with step 100, 12345 ticks become 12300 and
    // 12350 become 12400.
    if (step > 1 && magnitude % step >= step / 2) rounded += step;
    const std::uint64_t scale = static_cast<std::uint64_t>(Money::kScale);
    // A negative amount that rounds to zero prints "0", not "-0".
    std::string text = ticks < 0 && rounded != 0 ? "-" : "";
    text += std::to_string(rounded / scale);
    std::uint64_t fraction = rounded % scale;
    if (fraction != 0) {
        char decimalsText[5];
        // Four digits filled from the right, leading zeros kept, so a fraction of 50 becomes 0050.
        for (int i = 3; i >= 0; --i) {
            decimalsText[i] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        // Trailing zeros are dropped; the fraction is nonzero, so a nonzero digit stops the scan.
        std::size_t length = 4;
        while (decimalsText[length - 1] == '0') --length;
        text += '.';
        text.append(decimalsText, length);
    }
    return text;
}

std::string DayText(const vbUDF::CivilDate& date) { return vbUDF::FormatDayDate(date); }

// The third heading line: the last day when the range has more than one.
std::string ThruLine(std::size_t blanks, const vbUDF::CivilDate& from, const vbUDF::CivilDate& to) {
    // The same day by Ymd text gives an empty line, which still takes its place in the heading.
    if (from.Ymd() == to.Ymd()) return "";
    return std::string(blanks, ' ') + "thru " + DayText(to);
}

// The last `width` characters of a text, blank-filled on the right when it is shorter.
std::string LastChars(std::string_view text, std::size_t width) {
    return PadRight(text.size() > width ? text.substr(text.size() - width) : text, width);
}

}  // namespace

std::string PlainAmount(Money amount, std::size_t width) {
    // Tries four decimals down to none and keeps the first text that fits. With width 6 and
    // 123.4567 it tries "123.4567" (8), then "123.457" (7), then "123.46", which fits. It gives
    // width asterisks when even the whole number is too long.
    for (int decimals = 4; decimals >= 0; --decimals) {
        const std::string text = RoundedText(amount, decimals);
        if (text.size() <= width) return vbUDF::PadLeft(text, width);
    }
    return std::string(width, '*');
}

namespace account {

const layout::Layout& Record() {
    static const layout::Layout record(
        "ListAccounts3", 99,
        {&kCode, &kName, &kPassword, &kDisable, &kBalance, &kCard, &kPin, &kAddOn, &kWithdraw});
    return record;
}

// The row shows the reply's own text for the amounts, padded, not reformatted. The password and
// PIN columns are blanks, their values kept by DataOf. Total width is 101.
std::string Row(std::string_view record) {
    std::string row = PadRight(kCode.Of(record), 8);
    row += ' ';
    row += PadRight(kName.Of(record), 40);
    row += ' ';
    row += std::string(8, ' ');  // the password column: never shown, kept in the row data
    row += PadRight(kDisable.Of(record), 1);
    row += PadRight(kBalance.Of(record), 10);
    row += PadRight(kCard.Of(record), 8);
    row += std::string(4, ' ');  // the PIN column, likewise
    row += PadRight(kAddOn.Of(record), 10);
    row += PadRight(kWithdraw.Of(record), 10);
    return row;
}

// Password and PIN are kept untrimmed; the three amounts are parsed from their text.
RowData DataOf(std::string_view record) {
    RowData data;
    data.password = std::string(kPassword.Of(record));
    data.pin = std::string(kPin.Of(record));
    data.balance = kBalance.Amount(record);
    data.addOn = kAddOn.Amount(record);
    data.withdraw = kWithdraw.Amount(record);
    return data;
}

// The same columns as Row, but built from typed fields: amounts parsed and refitted to ten, the
// disabled flag as '1' or '0', and the card trimmed.
std::string RowFromFields(const Fields& fields) {
    std::string row = PadRight(fields.code, 8);
    row += ' ';
    row += PadRight(fields.name, 40);
    row += ' ';
    row += std::string(8, ' ');
    row += fields.disabled ? '1' : '0';
    row += vbUDF::FitMoney(vbUDF::ParseAmount(fields.balance), 10);
    row += PadRight(Trim(fields.card), 8);
    row += std::string(4, ' ');
    row += vbUDF::FitMoney(vbUDF::ParseAmount(fields.addOn), 10);
    row += vbUDF::FitMoney(vbUDF::ParseAmount(fields.withdraw), 10);
    return row;
}

RowData DataFromFields(const Fields& fields) {
    RowData data;
    data.password = fields.password;
    data.pin = fields.pin;
    data.balance = vbUDF::ParseAmount(fields.balance);
    data.addOn = vbUDF::ParseAmount(fields.addOn);
    data.withdraw = vbUDF::ParseAmount(fields.withdraw);
    return data;
}

std::string BoxAmount(Money amount) { return Trim(vbUDF::FormatMoney(amount, 40)); }

// With data, password, PIN and amounts come from it, the amounts as FormatMoney text in 40
// characters, trimmed. Without data they are read back from the row's text.
Fields FromRow(std::string_view row, const RowData* data) {
    Fields fields;
    fields.code = std::string(kRowCode.Of(row));
    fields.name = kRowName.Trimmed(row);
    // The blanks that fill the password's place are no part of it: an account without one
    // shows an empty box, not eight masked characters.
    fields.password = data ? vbUDF::TrimRight(data->password) : std::string();
    // Disabled only when the flag parses to exactly one, so a blank or '0' leaves it clear.
    fields.disabled = vbUDF::ParseAmount(kRowDisable.Of(row)) == Money::FromWhole(1);
    fields.balance = data ? BoxAmount(data->balance) : kRowBalance.Trimmed(row);
    fields.card = kRowCard.Trimmed(row);
    fields.pin = data ? Trim(data->pin) : kRowPin.Trimmed(row);
    fields.addOn = data ? BoxAmount(data->addOn) : kRowAddOn.Trimmed(row);
    fields.withdraw = data ? BoxAmount(data->withdraw) : kRowWithdraw.Trimmed(row);
    return fields;
}

// Eight pairs: code and password trimmed and upper-cased, card and PIN padded to 8 and 4, and the
// two limits parsed and rewritten as trimmed number text. The balance is not among them.
std::vector<std::pair<std::string, std::string>> PostFields(const Fields& fields) {
    const auto amount = [](const std::string& typed) {
        return Trim(vbUDF::NumberText(vbUDF::ParseAmount(typed)));
    };
    return {
        {"Code", vbUDF::ToUpper(Trim(fields.code))},
        {"Name", Trim(fields.name)},
        {"UserPassWord", vbUDF::ToUpper(Trim(fields.password))},
        {"Disable", fields.disabled ? "1" : "0"},
        {"CardNo", PadRight(fields.card, 8)},
        {"PIN", PadRight(fields.pin, 4)},
        {"PLimit", amount(fields.addOn)},
        {"CLimit", amount(fields.withdraw)},
    };
}

}  // namespace account

namespace history {

const layout::Layout& Record() {
    static const layout::Layout record("AccountHistory", 70, {&kWhen, &kFirst, &kSecond, &kThird});
    return record;
}

const char* const kPrintTitle = "Account History :Page ";

std::string Row(std::string_view record) {
    // The timestamp, then the first two fields padded to eight, then the third as it stands.
    return vbUDF::FormatTimestamp(kWhen.Of(record)) + ' ' + PadRight(kFirst.Of(record), 8) + ' ' +
           PadRight(kSecond.Of(record), 8) + ' ' + std::string(kThird.Of(record));
}

}  // namespace history

namespace authWriter {

const layout::Layout& Record() {
    static const layout::Layout record("ListWritersV3", 85,
                                       {&kCode, &kName, &kDisable, &kBalance, &kFurther});
    return record;
}

std::string Entry(std::string_view record) {
    // The code keeps its blanks; only the name is trimmed.
    return std::string(kCode.Of(record)) + ' ' + kName.Trimmed(record);
}

}  // namespace authWriter

namespace auth {

const layout::Layout& Record() {
    static const layout::Layout record(
        "ListAuth", 50,
        {&kUser, &kWriter, &kAccount, &kDate, &kAmount, &kType, &kCode, &kStatus, &kRowId});
    return record;
}

const layout::Layout& InfoRecord() {
    static const layout::Layout record("AuthInfo", 80, {&kInfoWriter, &kInfoAccount});
    return record;
}

// Any type but "P" shows as Cash Out; both texts are eight wide.
std::string AuthTypeText(std::string_view type) { return type == "P" ? "Payment " : "Cash Out"; }

// "0" is open and "9" cancelled; any other status, empty included, counts as processed. Each text
// is nine wide.
std::string AuthStatusText(std::string_view status) {
    if (status == "0") return "OPEN     ";
    if (status == "9") return "Cancelled";
    return "Processed";
}

const char* const kHeading1 = "Authorizations Report for: ";
const char* const kHeading5 = "User ID  Writer Account  Date            Amount Type     Code";
const char* const kHeading6 = "-------- ------ -------- --------------- ------ -------- ----";

void AppendRow(std::string& out, std::string_view record) {
    out.reserve(out.size() + kRowLength);
    out += PadRight(kUser.Of(record), 8);
    out += ' ';
    out += PadRight(kWriter.Of(record), 4);
    out += "   ";
    out += PadRight(kAccount.Of(record), 8);
    out += ' ';
    // The date arrives as yyyymmdd text and is shown in the day form.
    out += DayText(vbUDF::ParseYmdDate(kDate.Of(record)));
    out += ' ';
    out += PadRight(kAmount.Of(record), 6);
    out += ' ';
    out += AuthTypeText(kType.Of(record));
    out += ' ';
    out += PadRight(kCode.Of(record), 4);
    out += ' ';
    out += AuthStatusText(kStatus.Of(record));
    // Fifty blanks push the row id past the visible columns. It stays the last ten characters,
    // which is where RowIdOf reads it back.
    out.append(50, ' ');
    out += PadRight(kRowId.Of(record), 10);
}

std::string Row(std::string_view record) {
    std::string row;
    AppendRow(row, record);
    return row;
}

std::string RowIdOf(std::string_view row) { return Trim(LastChars(row, 10)); }

std::vector<std::string> Heading(const vbUDF::CivilDate& from, const vbUDF::CivilDate& to) {
    // Six lines: title, first day, an optional thru line, a blank, then the column headings.
    return {kHeading1, std::string(11, ' ') + DayText(from), ThruLine(6, from, to), "", kHeading5,
            kHeading6};
}

std::string CancelQuestion(std::string_view infoData) {
    // Writer and account go on separate lines, with CR LF breaks.
    return "Writer: " + kInfoWriter.Trimmed(infoData) +
           "\r\nAccount: " + kInfoAccount.Trimmed(infoData) + "\r\n\r\nCancel Authorization?";
}

}  // namespace auth

namespace payee {

const layout::Layout& Record() {
    static const layout::Layout record("ListAccounts", 67,
                                       {&kCode, &kName, &kBalance, &kCard, &kDisable});
    return record;
}

}  // namespace payee

namespace posting {

const Kind kAccountPayments = {"fPayments",
                               "Admin:Account Payments & Adjustments",
                               "Account:",
                               "ListAccounts",
                               67,
                               {"code", 1, 8},
                               {"name", 9, 40},
                               "Payment",
                               'P',
                               "Payment",
                               false,
                               "AccountPayment",
                               8};
const Kind kWriterDeposits = {"fAdjustments",
                              "Admin:Writer Deposits & Adjustments",
                              "Writer:",
                              "ListWritersV2",
                              65,
                              {"code", 1, 4},
                              {"name", 5, 40},
                              "Deposit",
                              'D',
                              "Deposit",
                              true,
                              "WriterDeposit",
                              4};

std::string Entry(const Kind& kind, std::string_view record) {
    // The code padded to its field's width, a blank, then the trimmed name.
    return PadRight(kind.code.Of(record), kind.code.width) + ' ' + kind.name.Trimmed(record);
}

bool IsFirstKind(const Kind& kind, std::string_view kindText) {
    // Only the first character is compared with the kind's letter; empty text is never the first
    // kind.
    return !kindText.empty() && kindText.front() == kind.letter;
}

std::string DefaultDescription(const Kind& kind, std::string_view kindText) {
    return IsFirstKind(kind, kindText) ? kind.firstDescription : "Adjustment";
}

std::string AmountText(const Kind& kind, std::string_view kindText, Money typed) {
    // An adjustment keeps the sign typed. The first kind uses the magnitude, written negative when
    // the kind says so: typed -50 or 50 both give "-" followed by the trimmed text of 50.
    if (!IsFirstKind(kind, kindText)) return vbUDF::NumberText(typed);
    const Money magnitude = typed < Money() ? -typed : typed;
    if (kind.firstNegative) return "-" + Trim(vbUDF::NumberText(magnitude));
    return vbUDF::NumberText(magnitude);
}

std::string TrxUser(const Kind& kind, std::string_view entry) {
    // At most trxUserWidth characters from the start of the entry.
    return std::string(entry.substr(0, std::min(entry.size(), kind.trxUserWidth)));
}

std::string DescriptionText(std::string_view typed) {
    // Descriptions are cut to 30 characters.
    return std::string(typed.substr(0, std::min<std::size_t>(typed.size(), 30)));
}

}  // namespace posting

namespace deposit {

const layout::Layout& Record() {
    static const layout::Layout record(
        "ListRec", 64,
        {&kDeposited, &kReconciled, &kAmount, &kWriter, &kUser, &kReconciledBy, &kRowId});
    return record;
}

// Both timestamps are 27 characters, all of them appended. The record's last eight characters
// follow 20 blanks as the row id, which RowIdOf reads back.
void AppendRow(std::string& out, std::string_view record) {
    out.reserve(out.size() + kRowLength);
    char stamp[27];
    vbUDF::WriteTimestamp(kDeposited.Of(record), stamp);
    out.append(stamp, sizeof stamp);
    out += ' ';
    out += PadRight(kWriter.Of(record), 4);
    out += ' ';
    out += vbUDF::FitMoney(kAmount.Amount(record), 8);
    out += ' ';
    out += PadRight(kUser.Of(record), 8);
    out += ' ';
    vbUDF::WriteTimestamp(kReconciled.Of(record), stamp);
    out.append(stamp, sizeof stamp);
    out += ' ';
    out += PadRight(kReconciledBy.Of(record), 8);
    out.append(20, ' ');
    out += LastChars(record, 8);
}

std::string Row(std::string_view record) {
    std::string row;
    AppendRow(row, record);
    return row;
}

std::string RowIdOf(std::string_view row) { return Trim(LastChars(row, 8)); }

std::vector<std::string> Heading(const vbUDF::CivilDate& from, const vbUDF::CivilDate& to) {
    return {"Reconciliation Report for: ",
            std::string(15, ' ') + DayText(from),
            ThruLine(10, from, to),
            "",
            "Date & Time of Deposit      Writ Amount   User     Recconciled Date & Time     User",
            "--------------------------- ---- -------- -------- --------------------------- "
            "--------"};
}

std::string TotalLine(Money total) {
    // Twenty blanks and the 9-character label put the 12-wide total at columns 29-40, ending where
    // the Amount column ends.
    return std::string(20, ' ') + "*** Total" + vbUDF::FitMoney(total, 12);
}

}  // namespace deposit

namespace trans {

const layout::Layout& Record() {
    static const layout::Layout record(
        "ListTrans", 43, {&kDate, &kTime, &kType, &kAccount, &kAmount, &kWriter, &kUser});
    return record;
}

namespace {

struct TypeOf {
    char letter;
    const char* text;
    int sign;
};
// Each entry holds a letter, a fourteen-wide text and the sign the amount takes in the list.
constexpr TypeOf kTypes[] = {
    {'C', "Cash Drop Off ", -1}, {'D', "Writer Deposit", 1},  {'P', "Add On        ", 1},
    {'S', "Sales         ", 1},  {'T', "Payout        ", -1}, {'W', "Withdraw      ", -1},
};

const TypeOf* Find(std::string_view type) {
    // Only a one-character type can match.
    if (type.size() != 1) return nullptr;
    for (const TypeOf& known : kTypes) {
        if (known.letter == type.front()) return &known;
    }
    return nullptr;
}

}  // namespace

std::string TransKindText(std::string_view type) {
    if (const TypeOf* known = Find(type)) return known->text;
    // Unknown letters show as "Error: " and the letter, padded to fourteen like the known texts.
    return PadRight("Error: " + std::string(type.substr(0, 1)) + "      ", 14);
}

Money SignedAmount(std::string_view type, Money amount) {
    const TypeOf* known = Find(type);
    // Unknown types give a zero amount.
    if (!known) return Money();
    return known->sign < 0 ? -amount : amount;
}

const std::vector<std::string>& TypeEntries() {
    static const std::vector<std::string> entries = {
        "A - All",   "C - Cash Drop Off", "D - Writer Deposit", "P - Add On",
        "S - Sales", "T - Pay Ticket",    "W - Withdraw"};
    return entries;
}

void AppendRow(std::string& out, std::string_view record) {
    out.reserve(out.size() + kRowLength);
    const std::string_view type = kType.Of(record);
    out += DayText(vbUDF::ParseYmdDate(kDate.Of(record)));
    out += ' ';
    out += ::writers::review::TimeText(kTime.Of(record));
    out += ' ';
    out += TransKindText(type);
    out += ' ';
    out += PadRight(kAccount.Of(record), 8);
    out += ' ';
    // The amount is signed, so drops, payouts and withdrawals show negative.
    out += vbUDF::FitCount(SignedAmount(type, kAmount.Amount(record)), 8);
    out += ' ';
    out += PadRight(kWriter.Of(record), 4);
    out += ' ';
    out += PadRight(kUser.Of(record), 8);
    out += ' ';
}

std::string Row(std::string_view record) {
    std::string row;
    AppendRow(row, record);
    return row;
}

std::vector<std::string> Heading(const vbUDF::CivilDate& from, const vbUDF::CivilDate& to) {
    return {"Transaction Report for: ",
            std::string(13, ' ') + DayText(from),
            ThruLine(8, from, to),
            "",
            "Date            Time     Type           Account  Amount   Writ User",
            "--------------- -------- -------------- -------- -------- ---- --------"};
}

std::string TotalLine(Money total, std::int64_t count) {
    // 36 blanks and the 9-character label end the 12-wide total at column 56, where the Amount
    // column ends; the count follows in whole units.
    return std::string(36, ' ') + "*** Total" + vbUDF::FitCount(total, 12) + " (" +
           Trim(vbUDF::FormatCount(Money::FromWhole(count), 32)) + " records)";
}

}  // namespace trans

}  // namespace accounts
