// Reply records of the setup windows (houses, limits, winning numbers, users, devices), the
// rows the windows make of them and the fields a row gives back.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "FormCodec.h"
#include "Layout.h"
#include "vbUDF.h"

namespace setup {

// True when the text wholly holds the field: a field cut short would read as another value.
bool Holds(std::string_view text, const layout::Field& field);

// "ListHouses3": one house; the record is its own row.
namespace houses {
inline constexpr layout::Field kCode{"code", 1, 8};
inline constexpr layout::Field kName{"name", 9, 40};
inline constexpr layout::Field kCutOff{"cutOff", 49, 4};  // "hhnn"
// Rates are whole with separators when that fits, else written exactly (the server's choice).
inline constexpr layout::Field kPay2{"pay2", 53, 6};
inline constexpr layout::Field kPay3{"pay3", 59, 6};
inline constexpr layout::Field kPay4{"pay4", 65, 6};
inline constexpr layout::Field kBor1{"bor1", 71, 6};
inline constexpr layout::Field kBor2{"bor2", 77, 6};
inline constexpr layout::Field kBor3{"bor3", 83, 6};
inline constexpr layout::Field kMar1{"mar1", 89, 6};
inline constexpr layout::Field kPlay2{"play2", 95, 7};
inline constexpr layout::Field kPlay3{"play3", 102, 7};
inline constexpr layout::Field kPlay4{"play4", 109, 7};
inline constexpr layout::Field kPlayB{"playB", 116, 7};
inline constexpr layout::Field kPlayM{"playM", 123, 7};
inline constexpr layout::Field kDisabled{"disabled", 130, 1};  // "1" or "0"
inline constexpr layout::Field kWeb2{"web2", 131, 6};
inline constexpr layout::Field kWeb3{"web3", 137, 6};
inline constexpr layout::Field kWeb4{"web4", 143, 6};
const layout::Layout& Record();

// Rates in this order everywhere: Pay2, Pay3, Pay4, Bor1, Bor2, Bor3, Mar1, Web2, Web3, Web4.
inline constexpr std::size_t kRates = 10;
inline constexpr std::size_t kGames = 5;  // play days of 2, 3, 4 ball, borlette, marriage
using Rates = std::array<vbUDF::Money, kRates>;
inline constexpr std::array<const layout::Field*, kRates> kRateFields = {
    &kPay2, &kPay3, &kPay4, &kBor1, &kBor2, &kBor3, &kMar1, &kWeb2, &kWeb3, &kWeb4};
inline constexpr std::array<const layout::Field*, kGames> kPlayDayFields = {
    &kPlay2, &kPlay3, &kPlay4, &kPlayB, &kPlayM};

struct House {
    std::string code;
    std::string name;
    std::string cutOff;  // "hhnn"
    Rates rates{};
    std::array<std::string, kGames> playDays;
    bool disabled = false;
};

// A house as a row; rates show their whole part only.
std::string Row(const House& house);
// The rates a row or record holds, read as amounts.
Rates RatesOf(std::string_view row);
// The fields of "PutHouses3" after the standard ones, in order.
form::Fields PostFields(const House& house);

// What a row shows, field by field as the boxes show it; a field the row does not wholly hold
// is absent.
struct Listed {
    std::optional<std::string> name;
    std::optional<std::string> cutOff;
    std::array<std::optional<std::string>, kRates> rates;
    std::array<std::optional<std::string>, kGames> playDays;
    std::optional<bool> disabled;
};
Listed FromRow(std::string_view row);
}  // namespace houses

// "ListLimits": one limit of the game type asked for.
namespace limits {
inline constexpr layout::Field kWriter{"writer", 1, 8};
inline constexpr layout::Field kHouse{"house", 9, 8};
inline constexpr layout::Field kNumber{"number", 17, 4};
inline constexpr layout::Field kAmount{"amount", 21, 6, layout::Kind::Number};  // whole units
const layout::Layout& Record();

// Row columns: type letter, writer, house, number, each followed by a blank, then the amount.
inline constexpr layout::Field kRowType{"type", 1, 1};
inline constexpr layout::Field kRowWriter{"writer", 3, 8};
inline constexpr layout::Field kRowHouse{"house", 12, 8};
inline constexpr layout::Field kRowNumber{"number", 21, 4};
inline constexpr layout::Field kRowAmount{"amount", 26, 6};
inline constexpr std::size_t kKeyLength = 24;  // type, writer, house and number of a row

std::string Row(std::string_view type, std::string_view writer, std::string_view house,
                std::string_view number, vbUDF::Money amount);
std::string RowFromRecord(std::string_view type, std::string_view record);
// The key fields of "PutLimits" and "DeleteLimits": writer, house and number padded.
form::Fields KeyFields(std::string_view writer, std::string_view house, std::string_view type,
                       std::string_view number);
// The amount as posted: whole units with the sign's blank (" 12501").
std::string PostedAmount(vbUDF::Money amount);
// The amount as its box shows it once left: whole units with separators.
std::string ShownAmount(std::string_view typed);
}  // namespace limits

// "GetWinningNumbers": the draw's numbers after "ACK"; no record while the draw has none.
namespace numbers {
inline constexpr layout::Field kBall3{"ball3", 1, 3};
inline constexpr layout::Field kBall4{"ball4", 4, 4};
const layout::Layout& Record();

// The 2 ball number is the last two characters of the 3 ball field.
inline constexpr layout::Field kBall2{"ball2", 2, 2};
struct Shown {
    std::string ball2, ball3, ball4;
};
Shown NumbersOf(std::string_view record);
}  // namespace numbers

// "ListUsers2": one user; the password is never sent.
namespace users {
inline constexpr layout::Field kCode{"code", 1, 8};
inline constexpr layout::Field kName{"name", 9, 40};
inline constexpr layout::Field kPassword{"password", 49, 8};
inline constexpr layout::Field kLevel{"level", 57, 1};  // "A", "M" or "S"
inline constexpr layout::Field kDisabled{"disabled", 58, 1};
inline constexpr layout::Field kAddOn{"addOn", 59, 10, layout::Kind::Money};
inline constexpr layout::Field kWithdraw{"withdraw", 69, 10, layout::Kind::Money};
const layout::Layout& Record();
inline constexpr std::size_t kShortestRecord = 58;  // up to the disabled flag

// Row columns: code, name, masked password, level name, disabled flag and the two limits.
inline constexpr layout::Field kRowCode{"code", 1, 8};
inline constexpr layout::Field kRowName{"name", 10, 40};
inline constexpr layout::Field kRowLevel{"level", 60, 8};
inline constexpr layout::Field kRowDisabled{"disabled", 69, 1};
inline constexpr layout::Field kRowAddOn{"addOn", 70, 10};
inline constexpr layout::Field kRowWithdraw{"withdraw", 80, 10};

struct User {
    std::string code;
    std::string name;
    std::string password;
    std::string level;
    bool disabled = false;
    std::string addOn;  // limits as typed
    std::string withdraw;
};

// The first level whose first letter is the letter; empty for an unknown letter.
std::string LevelName(std::string_view letter);
const std::array<const char*, 3>& Levels();
std::string RowFromRecord(std::string_view record);
std::string Row(const User& user);
// A limit box's text as posted: read as an amount (empty or unreadable is 0), plain digits.
std::string PostedLimit(std::string_view text);
// The fields of "PutUsers" after the standard ones.
form::Fields PostFields(const User& user);
// The user a row shows (the password is not in the row).
User FromRow(std::string_view row);
}  // namespace users

// "ListDev": one device with its identifiers.
namespace devices {
inline constexpr layout::Field kCode{"code", 1, 8};
inline constexpr layout::Field kName{"name", 9, 40};
inline constexpr layout::Field kImei{"imei", 49, 20};
inline constexpr layout::Field kSim{"sim", 69, 20};
inline constexpr layout::Field kMac{"mac", 89, 20};
const layout::Layout& Record();

// Row columns: code, a blank, then the record's name and identifiers.
inline constexpr layout::Field kRowName{"name", 10, 40};
inline constexpr layout::Field kRowImei{"imei", 50, 20};
inline constexpr layout::Field kRowSim{"sim", 70, 20};
inline constexpr layout::Field kRowMac{"mac", 90, 20};
inline constexpr layout::Field kRowIdentifiers{"identifiers", 50, 60};

std::string RowFromRecord(std::string_view record);
// A new device's row: it has no identifiers yet.
std::string NewRow(std::string_view code, std::string_view name);
// A renamed device's row: it keeps the identifiers listed.
std::string RenamedRow(std::string_view code, std::string_view name, std::string_view listedRow);
}  // namespace devices

}  // namespace setup
