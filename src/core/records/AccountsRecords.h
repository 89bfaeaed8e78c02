// Reply records of the accounts and cash windows, and the rows the windows make of them.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Layout.h"

namespace accounts {

// "ListAccounts2": one account with its balance and card.
namespace balance {
inline constexpr layout::Field kCode{"code", 1, 8};
inline constexpr layout::Field kName{"name", 9, 40};
inline constexpr layout::Field kFurther{"further", 49, 9};
inline constexpr layout::Field kBalance{"balance", 58, 10, layout::Kind::Money};
inline constexpr layout::Field kCard{"card", 68, 8};
inline constexpr layout::Field kTrailer{"trailer", 76, 4};
const layout::Layout& Record();

extern const char* const kHeading1;
extern const char* const kHeading2;
// Code, name, balance (in width 10) and card under the heading's columns.
std::string Row(std::string_view record);
void AppendRow(std::string& out, std::string_view record);
// 39 blanks, "*** Total: " and the total in width 10, ending under the balances.
std::string TotalLine(vbUDF::Money total);
}  // namespace balance

// "ListCredits": one writer with its balance; the record is its own row.
namespace credit {
inline constexpr layout::Field kCode{"code", 1, 4};
inline constexpr layout::Field kName{"name", 6, 40};
inline constexpr layout::Field kBalance{"balance", 47, 10, layout::Kind::Money};
const layout::Layout& Record();

extern const char* const kHeading1;
extern const char* const kHeading2;
// "Writer Balances as of " and the time of the listing, "ddd dd-mmm-yyyy @ hh:nn:ss ampm".
std::string TitleLine(const vbUDF::CivilDate& date, int hour, int minute, int second);
std::string TotalLine(vbUDF::Money total);
}  // namespace credit

}  // namespace accounts

namespace accounts {

// An amount as a plain exact number right-justified in a narrow text field ("  1250.5"): the
// whole decimal when it fits, else rounded to fewer decimals, never losing a leading digit or
// the sign; "*" fills the field only when not even the whole units fit.
std::string PlainAmount(vbUDF::Money amount, std::size_t width);

// "ListAccounts3": one account of the accounts editor. The server sends blanks for the password
// and the PIN (it keeps only their hashes).
namespace account {
inline constexpr layout::Field kCode{"code", 1, 8};
inline constexpr layout::Field kName{"name", 9, 40};
inline constexpr layout::Field kPassword{"password", 49, 8};
inline constexpr layout::Field kDisable{"disable", 57, 1};  // "1" disabled, "0" not
inline constexpr layout::Field kBalance{"balance", 58, 10, layout::Kind::Money};
inline constexpr layout::Field kCard{"card", 68, 8};
inline constexpr layout::Field kPin{"pin", 76, 4};
inline constexpr layout::Field kAddOn{"addOn", 80, 10, layout::Kind::Money};
inline constexpr layout::Field kWithdraw{"withdraw", 90, 10, layout::Kind::Money};
const layout::Layout& Record();

// Row columns (1-based): 1-8 code, 10-49 name, 51-58 password, 59 disable flag, 60-69
// balance, 70-77 card, 78-81 PIN, 82-91 add-on limit, 92-101 withdraw limit. Only the code and
// the name are on view; the password and the PIN columns stay blank, their typed values travel
// in the row data.
inline constexpr std::size_t kRowLength = 101;
inline constexpr std::size_t kShownLength = 49;
inline constexpr layout::Field kRowCode{"code", 1, 8};
inline constexpr layout::Field kRowName{"name", 10, 40};
inline constexpr layout::Field kRowDisable{"disable", 59, 1};
inline constexpr layout::Field kRowBalance{"balance", 60, 10};
inline constexpr layout::Field kRowCard{"card", 70, 8};
inline constexpr layout::Field kRowPin{"pin", 78, 4};
inline constexpr layout::Field kRowAddOn{"addOn", 82, 10};
inline constexpr layout::Field kRowWithdraw{"withdraw", 92, 10};

// What an account row stands for, exactly: the amounts of the record (a 10-character column
// cannot hold every amount) and the secrets typed for it (never in the row text).
struct RowData {
    std::string password;
    std::string pin;
    vbUDF::Money balance;
    vbUDF::Money addOn;
    vbUDF::Money withdraw;
};

// The editor's fields, as typed or restored.
struct Fields {
    std::string code;
    std::string name;
    std::string password;
    bool disabled = false;
    std::string balance;
    std::string card;
    std::string pin;
    std::string addOn;
    std::string withdraw;
};

// The row of a record and its exact data.
std::string Row(std::string_view record);
RowData DataOf(std::string_view record);
// The row Save places, and its data, from the fields.
std::string RowFromFields(const Fields& fields);
RowData DataFromFields(const Fields& fields);
// What a click on a row restores (code untrimmed, as listed); amounts exact from the data when
// the row has any.
Fields FromRow(std::string_view row, const RowData* data);
// An exact amount as an editor box shows it: "1,250.00", never cut.
std::string BoxAmount(vbUDF::Money amount);
// "PutAccounts3" fields in order.
std::vector<std::pair<std::string, std::string>> PostFields(const Fields& fields);
}  // namespace account

// "AccountHistory": one dated entry of an account's history.
namespace history {
inline constexpr layout::Field kWhen{"when", 1, 14};
inline constexpr layout::Field kFirst{"first", 15, 8};
inline constexpr layout::Field kSecond{"second", 23, 8};
inline constexpr layout::Field kThird{"third", 31, 40};
const layout::Layout& Record();
// FormatTimestamp of the time, then the three texts as sent, one blank between.
std::string Row(std::string_view record);
extern const char* const kPrintTitle;  // "Account History :Page " (the page number follows)
}  // namespace history

// "ListWritersV3": the writers an authorization can be given at.
namespace authWriter {
inline constexpr layout::Field kCode{"code", 1, 4};
inline constexpr layout::Field kName{"name", 5, 40};
inline constexpr layout::Field kDisable{"disable", 45, 1};
inline constexpr layout::Field kBalance{"balance", 46, 10, layout::Kind::Money};
inline constexpr layout::Field kFurther{"further", 56, 30};
const layout::Layout& Record();
// Code, one blank, the name trimmed.
std::string Entry(std::string_view record);
}  // namespace authWriter

// "ListAuth": one authorization.
namespace auth {
inline constexpr layout::Field kUser{"user", 1, 8};
inline constexpr layout::Field kWriter{"writer", 9, 4};
inline constexpr layout::Field kAccount{"account", 13, 8};
inline constexpr layout::Field kDate{"date", 21, 8, layout::Kind::Date};
inline constexpr layout::Field kAmount{"amount", 29, 6};
inline constexpr layout::Field kType{"type", 35, 1};      // "P" add-on, else withdrawal
inline constexpr layout::Field kCode{"code", 36, 4};      // approval number
inline constexpr layout::Field kStatus{"status", 40, 1};  // "0" open, "9" cancelled, else processed
inline constexpr layout::Field kRowId{"rowId", 41, 10};
const layout::Layout& Record();

// "AuthInfo": the writer and the account of one authorization.
inline constexpr layout::Field kInfoWriter{"writer", 1, 40};
inline constexpr layout::Field kInfoAccount{"account", 41, 40};
const layout::Layout& InfoRecord();

std::string AuthTypeText(std::string_view type);
std::string AuthStatusText(std::string_view status);

inline constexpr std::size_t kRowLength = 131;
// A data row is at least this long; heading and empty lines are shorter.
inline constexpr std::size_t kShortestDataRow = 100;
std::string Row(std::string_view record);
void AppendRow(std::string& out, std::string_view record);
// The RowID of a data row: its last 10 characters, trimmed.
std::string RowIdOf(std::string_view row);
extern const char* const kHeading1;
extern const char* const kHeading5;
extern const char* const kHeading6;
// The six heading lines of a report of that range.
std::vector<std::string> Heading(const vbUDF::CivilDate& from, const vbUDF::CivilDate& to);
// The cancellation question for the details of "AuthInfo".
std::string CancelQuestion(std::string_view infoData);
}  // namespace auth

// "ListAccounts": the accounts a payment can go to.
namespace payee {
inline constexpr layout::Field kCode{"code", 1, 8};
inline constexpr layout::Field kName{"name", 9, 40};
inline constexpr layout::Field kBalance{"balance", 49, 10, layout::Kind::Money};
inline constexpr layout::Field kCard{"card", 59, 8};
inline constexpr layout::Field kDisable{"disable", 67, 1};
const layout::Layout& Record();
}  // namespace payee

// The two posting windows: one behaviour, these differences.
namespace posting {
struct Kind {
    const char* objectName;
    const char* caption;
    const char* codeCaption;
    const char* listAction;
    std::size_t recordLength;
    layout::Field code;  // in the list record
    layout::Field name;
    const char* firstEntry;  // first entry of fType
    char letter;             // the first character that selects the first kind
    const char* firstDescription;
    bool firstNegative;  // the first kind always posts a negative amount
    const char* postAction;
    std::size_t trxUserWidth;  // leading characters of the chosen entry posted as "TrxUser"
};
extern const Kind kAccountPayments;
extern const Kind kWriterDeposits;

// Code, one blank, the name trimmed.
std::string Entry(const Kind& kind, std::string_view record);
// Whether the chosen kind text selects the first kind.
bool IsFirstKind(const Kind& kind, std::string_view kindText);
// The default description of the chosen kind.
std::string DefaultDescription(const Kind& kind, std::string_view kindText);
// The "Amount" posted for the typed amount and the chosen kind.
std::string AmountText(const Kind& kind, std::string_view kindText, vbUDF::Money typed);
// "TrxUser": the leading characters of the chosen entry.
std::string TrxUser(const Kind& kind, std::string_view entry);
// "Description": the first 30 characters, not trimmed.
std::string DescriptionText(std::string_view typed);
}  // namespace posting

// "ListRec": one writer deposit and its reconciliation.
namespace deposit {
inline constexpr layout::Field kDeposited{"deposited", 1, 14};
inline constexpr layout::Field kReconciled{"reconciled", 15, 14};
inline constexpr layout::Field kAmount{"amount", 29, 8};
inline constexpr layout::Field kWriter{"writer", 37, 4};
inline constexpr layout::Field kUser{"user", 41, 8};
inline constexpr layout::Field kReconciledBy{"reconciledBy", 49, 8};
inline constexpr layout::Field kRowId{"rowId", 57, 8};
const layout::Layout& Record();

inline constexpr std::size_t kRowLength = 115;
inline constexpr std::size_t kShortestDataRow = 100;
std::string Row(std::string_view record);
void AppendRow(std::string& out, std::string_view record);
// The RowID of a data row: its last 8 characters, trimmed.
std::string RowIdOf(std::string_view row);
std::vector<std::string> Heading(const vbUDF::CivilDate& from, const vbUDF::CivilDate& to);
// Twenty blanks, "*** Total" and the total in width 12, ending under the amounts.
std::string TotalLine(vbUDF::Money total);
}  // namespace deposit

// "ListTrans": one movement of the ledger.
namespace trans {
inline constexpr layout::Field kDate{"date", 1, 8, layout::Kind::Date};
inline constexpr layout::Field kTime{"time", 9, 6};
inline constexpr layout::Field kType{"type", 15, 1};
inline constexpr layout::Field kAccount{"account", 16, 8};
inline constexpr layout::Field kAmount{"amount", 24, 8};
inline constexpr layout::Field kWriter{"writer", 32, 4};
inline constexpr layout::Field kUser{"user", 36, 8};
const layout::Layout& Record();

// The type letter's 14-character text ("Error: X      " for a letter not in the table).
std::string TransKindText(std::string_view type);
// The amount signed by the type; zero for a letter not in the table.
vbUDF::Money SignedAmount(std::string_view type, vbUDF::Money amount);
// The entries of the type filter, "A - All" first.
const std::vector<std::string>& TypeEntries();

inline constexpr std::size_t kRowLength = 72;
std::string Row(std::string_view record);
void AppendRow(std::string& out, std::string_view record);
std::vector<std::string> Heading(const vbUDF::CivilDate& from, const vbUDF::CivilDate& to);
// 36 blanks, "*** Total", the total in width 12, " (", the count, " records)".
std::string TotalLine(vbUDF::Money total, std::int64_t count);
}  // namespace trans

}  // namespace accounts
