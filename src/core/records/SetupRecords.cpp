/*
 * Builds the fixed-column rows that the setup windows list for houses, limits, winning numbers,
 * users and devices, reads edited rows back, and gives the fields posted for each. Each Record()
 * returns a function-local static layout that names the reply and its record length. Rows are
 * built either from a reply record or from an edited struct, and FromRow reads a row back into
 * what its boxes show. PostFields and KeyFields give the server's field names in posting order.
 * House rates are kept in kRateFields order, while kPostedRates maps each posted name to its place
 * in that order.
 */
#include "SetupRecords.h"

#include "Record.h"

namespace setup {

using vbUDF::Money;
using vbUDF::PadRight;
using vbUDF::ParseAmount;
using vbUDF::Trim;

bool Holds(std::string_view text, const layout::Field& field) {
    return record::Has(text, field.pos, field.width);
}

namespace houses {

const layout::Layout& Record() {
    static const layout::Layout record(
        "ListHouses3", 148,
        {&kCode, &kName, &kCutOff, &kPay2, &kPay3, &kPay4, &kBor1, &kBor2, &kBor3, &kMar1, &kPlay2,
         &kPlay3, &kPlay4, &kPlayB, &kPlayM, &kDisabled, &kWeb2, &kWeb3, &kWeb4});
    return record;
}

namespace {

// "PutHouses3" names of the rates, by their place in Rates, in the order posted.
struct PostedRate {
    const char* name;
    std::size_t index;
};
// The posting order differs from the Rates order: Web2 to Web4 sit at indices 7 to 9 of Rates but
// are posted right after Pay4. The index field keeps each name tied to the right rate.
constexpr std::array<PostedRate, kRates> kPostedRates = {{{"Pay2", 0},
                                                          {"Pay3", 1},
                                                          {"Pay4", 2},
                                                          {"Web2", 7},
                                                          {"Web3", 8},
                                                          {"Web4", 9},
                                                          {"Bor1", 3},
                                                          {"Bor2", 4},
                                                          {"Bor3", 5},
                                                          {"Mar1", 6}}};
constexpr std::array<const char*, kGames> kPlayDayNames = {"Play2", "Play3", "Play4", "PlayB",
                                                           "PlayM"};

// The whole part of the rate with thousands commas, right-justified in the rate's width.
std::string RateText(Money rate) { return vbUDF::FormatMoney(rate, 9).substr(0, kPay2.width); }

}  // namespace

std::string Row(const House& house) {
    // Writing through the ListHouses3 layout puts each value in the record's own columns, so
    // RatesOf and FromRow read a row exactly as they read a record.
    layout::RecordWriter row(Record());
    row.Set(kCode, house.code).Set(kName, house.name).Set(kCutOff, house.cutOff);
    // Each rate keeps only the first 6 of the 9 characters FormatMoney gives, because 6 is the
    // width of every rate column.
    for (std::size_t i = 0; i < kRates; ++i) row.Set(*kRateFields[i], RateText(house.rates[i]));
    // Play days are listed as they stand; the padding only keeps the columns in place.
    for (std::size_t i = 0; i < kGames; ++i) row.Set(*kPlayDayFields[i], house.playDays[i]);
    // FromRow reads this flag back as true only when it parses as 1.
    row.Set(kDisabled, house.disabled ? "1" : "0");
    return row.Text();
}

Rates RatesOf(std::string_view row) {
    Rates rates{};
    // The rates are read in kRateFields order, so rates[i] lines up with House::rates[i].
    for (std::size_t i = 0; i < kRates; ++i) rates[i] = ParseAmount(kRateFields[i]->Trimmed(row));
    return rates;
}

form::Fields PostFields(const House& house) {
    form::Fields fields = {
        {"Code", Trim(house.code)}, {"Name", Trim(house.name)}, {"CutOff", house.cutOff}};
    for (const PostedRate& rate : kPostedRates) {
        // The rate is written as NumberText and trimmed, not cut to the row's six columns, so the
        // full amount is posted.
        fields.emplace_back(rate.name, Trim(vbUDF::NumberText(house.rates[rate.index])));
    }
    for (std::size_t i = 0; i < kGames; ++i)
        fields.emplace_back(kPlayDayNames[i], house.playDays[i]);
    fields.emplace_back("Disable", house.disabled ? "1" : "0");
    return fields;
}

Listed FromRow(std::string_view row) {
    Listed listed;
    // Each field is set only when the row wholly holds it, so a short row leaves later fields
    // empty (nullopt) rather than giving a cut value.
    if (Holds(row, kName)) listed.name = kName.Trimmed(row);
    // The cut-off time is kept untrimmed, since its four characters are the "hhnn" time itself.
    if (Holds(row, kCutOff)) listed.cutOff = std::string(kCutOff.Of(row));
    for (std::size_t i = 0; i < kRates; ++i) {
        if (Holds(row, *kRateFields[i])) listed.rates[i] = kRateFields[i]->Trimmed(row);
    }
    for (std::size_t i = 0; i < kGames; ++i) {
        if (Holds(row, *kPlayDayFields[i])) listed.playDays[i] = kPlayDayFields[i]->Trimmed(row);
    }
    if (Holds(row, kDisabled))
        listed.disabled = ParseAmount(kDisabled.Of(row)) == Money::FromWhole(1);
    return listed;
}

}  // namespace houses

namespace limits {

const layout::Layout& Record() {
    static const layout::Layout record("ListLimits", 26, {&kWriter, &kHouse, &kNumber, &kAmount});
    return record;
}

std::string Row(std::string_view type, std::string_view writer, std::string_view house,
                std::string_view number, Money amount) {
    // This matches the row columns: type at 1, writer at 3-10, house at 12-19, number at 21-24 and
    // the amount from 26. The key ends at 24 (kKeyLength). The type is not padded, so it must be
    // one character wide.
    return std::string(type) + " " + PadRight(writer, 8) + " " + PadRight(house, 8) + " " +
           PadRight(number, 4) + " " + vbUDF::FormatCount(amount, 6);
}

std::string RowFromRecord(std::string_view type, std::string_view record) {
    return Row(type, kWriter.Of(record), kHouse.Of(record), kNumber.Of(record),
               kAmount.Amount(record));
}

form::Fields KeyFields(std::string_view writer, std::string_view house, std::string_view type,
                       std::string_view number) {
    // The writer, house and number are padded to their record widths of 8, 8 and 4; the type goes
    // as given.
    return {{"Code", PadRight(writer, 8)},
            {"House", PadRight(house, 8)},
            {"Type", std::string(type)},
            {"Number", PadRight(number, 4)}};
}

std::string PostedAmount(Money amount) { return vbUDF::NumberText(amount); }

std::string ShownAmount(std::string_view typed) {
    // The typed text is parsed, formatted as a count in 10 columns, then trimmed, which drops the
    // leading blanks.
    return Trim(vbUDF::FormatCount(ParseAmount(typed), 10));
}

}  // namespace limits

namespace numbers {

const layout::Layout& Record() {
    // Only ball3 (columns 1-3) and ball4 (columns 4-7) make up the 7-character record; kBall2
    // reads columns 2-3, which lie inside ball3.
    static const layout::Layout record("GetWinningNumbers", 7, {&kBall3, &kBall4});
    return record;
}

Shown NumbersOf(std::string_view record) {
    return {kBall2.Trimmed(record), kBall3.Trimmed(record), kBall4.Trimmed(record)};
}

}  // namespace numbers

namespace users {

const layout::Layout& Record() {
    static const layout::Layout record(
        "ListUsers2", 78, {&kCode, &kName, &kPassword, &kLevel, &kDisabled, &kAddOn, &kWithdraw});
    return record;
}

namespace {

constexpr const char* kMaskedPassword = "********";

std::string LimitColumn(std::string_view text) {
    // The limit is reparsed and formatted as money in the 10-wide row column.
    return vbUDF::FormatMoney(ParseAmount(text), kRowAddOn.width);
}

}  // namespace

const std::array<const char*, 3>& Levels() {
    static const std::array<const char*, 3> levels = {"Admin", "Manager", "System"};
    return levels;
}

std::string LevelName(std::string_view letter) {
    for (const char* level : Levels()) {
        // Only the first character is compared, so "A" gives "Admin". An empty letter matches
        // nothing and gives an empty name.
        if (!letter.empty() && level[0] == letter.front()) return level;
    }
    return {};
}

// A record cut short after the disabled flag keeps what it has of the limits.
std::string RowFromRecord(std::string_view record) {
    // The row places the code in 1-8 and the name in 10-49, puts the mask where the password would
    // be (51-58), the level name in 60-67 and the flag at 69. The limits are copied raw from 70,
    // unlike Row, which reformats them.
    return std::string(kCode.Of(record)) + " " + PadRight(kName.Of(record), 40) + " " +
           kMaskedPassword + " " + PadRight(LevelName(kLevel.Of(record)), 8) + " " +
           std::string(kDisabled.Of(record)) + std::string(kAddOn.Of(record)) +
           std::string(kWithdraw.Of(record));
}

std::string Row(const User& user) {
    // Here the limits go through LimitColumn, so a typed limit is shown in the same money form as
    // in the column.
    return user.code + " " + PadRight(user.name, 40) + " " + kMaskedPassword + " " +
           PadRight(user.level, 8) + " " + (user.disabled ? "1" : "0") + LimitColumn(user.addOn) +
           LimitColumn(user.withdraw);
}

std::string PostedLimit(std::string_view text) {
    return Trim(vbUDF::NumberText(ParseAmount(text)));
}

form::Fields PostFields(const User& user) {
    return {{"Code", Trim(user.code)},
            {"Name", Trim(user.name)},
            {"UserPassWord", vbUDF::ToUpper(Trim(user.password))},
            {"Level", Trim(user.level)},
            {"Disable", user.disabled ? "1" : "0"},
            {"PLimit", PostedLimit(user.addOn)},
            {"CLimit", PostedLimit(user.withdraw)}};
}

User FromRow(std::string_view row) {
    User user;
    user.code = std::string(kRowCode.Of(row));
    user.name = kRowName.Trimmed(row);
    user.level = std::string(kRowLevel.Of(row));
    user.disabled = ParseAmount(kRowDisabled.Of(row)) == Money::FromWhole(1);
    // The limits are read from the row's columns and reformatted, then trimmed to their text.
    user.addOn = Trim(LimitColumn(kRowAddOn.Of(row)));
    user.withdraw = Trim(LimitColumn(kRowWithdraw.Of(row)));
    return user;
}

}  // namespace users

namespace devices {

const layout::Layout& Record() {
    static const layout::Layout record("ListDev", 108, {&kCode, &kName, &kImei, &kSim, &kMac});
    return record;
}

std::string RowFromRecord(std::string_view record) {
    // The 100 characters taken from the name's position cover the name (40) and the three
    // 20-character identifiers. Together with the code and a blank, this puts the name at 10 and
    // the identifiers at 50-109.
    return std::string(kCode.Of(record)) + " " + std::string(record::Mid(record, kName.pos, 100));
}

namespace {
std::string EditedStart(std::string_view code, std::string_view name) {
    return std::string(code) + " " + PadRight(name, kRowName.width);
}
}  // namespace

std::string NewRow(std::string_view code, std::string_view name) {
    // The 60 blanks fill the identifier columns so that a later RenamedRow can read them from
    // column 50.
    return EditedStart(code, name) + std::string(kRowIdentifiers.width, ' ');
}

std::string RenamedRow(std::string_view code, std::string_view name, std::string_view listedRow) {
    // The identifiers are copied from the listed row's columns 50-109, not from the record, so
    // only the name changes.
    return EditedStart(code, name) + std::string(kRowIdentifiers.Of(listedRow));
}

}  // namespace devices

}  // namespace setup
