// Houses with their rates and play days, and the betting limits (System menu).
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "Actions.h"
#include "Audit.h"
#include "Checks.h"
#include "Dispatch.h"
#include "SetupRecords.h"
#include "vbUDF.h"

namespace kazserver::setup {

namespace {

using vbUDF::Money;
using vbUDF::PadLeft;
using vbUDF::PadRight;
using vbUDF::Trim;

// The rate fields in record order, with their columns: writer rates, then the online ones.
constexpr std::array<std::string_view, 7> kWriterRates = {"Pay2", "Pay3", "Pay4", "Bor1",
                                                          "Bor2", "Bor3", "Mar1"};
constexpr std::array<std::string_view, 3> kOnlineRates = {"Web2", "Web3", "Web4"};
constexpr std::array<std::string_view, 5> kPlayDays = {"Play2", "Play3", "Play4", "PlayB", "PlayM"};
constexpr std::size_t kRateWidth = 6;
constexpr std::size_t kPlayDaysWidth = 7;

// A rate in its 6-character field. Whole rates below 100,000 take the program's own form
// (" 5,000"); any other rate is written exactly, so that the program reads back the very rate
// stored. PutHouses3 only stores rates whose exact text fits.
std::string ExactRate(Money rate) { return Trim(vbUDF::NumberText(rate)); }

std::string RateField(Money rate) {
    const std::string grouped = Trim(vbUDF::FormatCount(rate, 20));
    if (rate.Ticks() % Money::kScale == 0 && grouped.size() <= kRateWidth) {
        return PadLeft(grouped, kRateWidth);
    }
    return PadLeft(ExactRate(rate), kRateWidth);
}

Money RequireRate(const Context& ctx, std::string_view name) {
    const std::string text = Trim(ctx.Require(name, 40));
    Money rate;
    if (!Money::FromExactDecimal(text, rate)) throw Refusal("Invalid rate: " + std::string(name));
    if (rate < Money()) throw Refusal("Rate cannot be negative: " + std::string(name));
    if (ExactRate(rate).size() > kRateWidth) {
        throw Refusal("Rate does not fit 6 characters: " + std::string(name));
    }
    return rate;
}

// "hhnn" on the 24-hour clock.
std::string RequireCutOff(const Context& ctx) {
    const std::string_view text = ctx.Require("CutOff");
    if (text.size() != 4 || !AllDigits(text)) throw Refusal("Invalid cut-off time");
    const int hours = (text[0] - '0') * 10 + (text[1] - '0');
    const int minutes = (text[2] - '0') * 10 + (text[3] - '0');
    if (hours > 23 || minutes > 59) throw Refusal("Invalid cut-off time");
    return std::string(text);
}

// One "Y" (played) or "N" per weekday, Sunday first.
std::string RequirePlayDays(const Context& ctx, std::string_view name) {
    const std::string_view days = ctx.Require(name, kPlayDaysWidth);
    if (days.size() != kPlayDaysWidth || days.find_first_not_of("YN") != std::string_view::npos) {
        throw Refusal("Invalid play days: " + std::string(name) + " (7 of Y or N)");
    }
    return std::string(days);
}

std::string RequireCode(const Context& ctx, std::string_view name, std::size_t width) {
    const std::string code = CodeOf(ctx.Require(name, width));
    if (code.empty()) throw Refusal("Missing value: " + std::string(name));
    RequirePrintableCode(code, name);
    return code;
}

// The game type letters of the limits.
std::string RequireGameType(const Context& ctx) {
    const std::string_view type = ctx.Require("Type");
    if (type.size() != 1 || std::string_view("234BM").find(type[0]) == std::string_view::npos) {
        throw Refusal("Unknown game type: " + Printable(type));
    }
    return std::string(type);
}

struct LimitKey {
    std::string type;
    std::string writer;
    std::string house;
    std::string number;
};

constexpr std::string_view kLimitRow =
    "SELECT * FROM limits WHERE game_type = ?1 AND writer = ?2 AND house = ?3 AND number = ?4";

std::vector<std::string> KeyParts(const LimitKey& key) {
    return {key.type, key.writer, key.house, key.number};
}

std::string KeyText(const LimitKey& key) {
    return key.type + "/" + key.writer + "/" + key.house + "/" + key.number;
}

// The four-part key as the program posts it: writer and house padded to 8, number to 4.
LimitKey RequireLimitKey(const Context& ctx) {
    LimitKey key;
    key.writer = RequireCode(ctx, "Code", 8);
    key.house = RequireCode(ctx, "House", 8);
    key.type = RequireGameType(ctx);
    key.number = RequireCode(ctx, "Number", 4);
    return key;
}

// The digits of a number played in each game: a marriage joins two 2-digit lots.
std::size_t NumberLength(const std::string& type) {
    if (type == "3") return 3;
    if (type == "4" || type == "M") return 4;
    return 2;
}

// Only keys that can apply to a sale are stored: a known writer or one of the three groups,
// a known house or all of them, every number or one of the game's length.
void CheckLimitKey(Database& db, const LimitKey& key) {
    if (key.writer != "*SYSTEM*" && key.writer != "*WRITER*" && key.writer != "*OFFLINE" &&
        !Exists(db, "SELECT 1 FROM writers WHERE code = ?1", key.writer)) {
        throw Refusal("Unknown writer: " + Printable(key.writer));
    }
    if (key.house != "*ALL" && !Exists(db, "SELECT 1 FROM houses WHERE code = ?1", key.house)) {
        throw Refusal("Unknown house: " + Printable(key.house));
    }
    if (key.number != "*ALL" &&
        (key.number.size() != NumberLength(key.type) || !AllDigits(key.number))) {
        throw Refusal("Invalid number: " + Printable(key.number) + " (" +
                      std::to_string(NumberLength(key.type)) + " digits for this game)");
    }
}

}  // namespace

// House record, 148 characters: code (8), name (40), cut-off "hhnn" (4), the seven writer
// rates (6 each), the five play-day strings (7 each), disabled "1"/"0", the three online
// rates (6 each).
std::string ListHouses3(Context& ctx) {
    auto houses = ctx.db.Prepare(
        "SELECT code, name, cutoff, pay2, pay3, pay4, bor1, bor2, bor3, mar1, play2, play3, "
        "play4, playb, playm, disabled, web2, web3, web4 FROM houses ORDER BY code");
    namespace house = ::setup::houses;
    // The rate columns of the query in the order of house::Rates.
    constexpr std::array<int, house::kRates> kRateColumns = {3, 4, 5, 6, 7, 8, 9, 16, 17, 18};
    std::string reply = "ACK";
    while (houses.Step()) {
        layout::RecordWriter record(house::Record());
        record.Set(house::kCode, houses.Text(0))
            .Set(house::kName, houses.Text(1))
            .Set(house::kCutOff, houses.Text(2));
        for (std::size_t i = 0; i < house::kRates; ++i) {
            record.Set(*house::kRateFields[i],
                       RateField(Money::FromTicks(houses.Int(kRateColumns[i]))));
        }
        for (std::size_t i = 0; i < house::kGames; ++i) {
            record.Set(*house::kPlayDayFields[i], houses.Text(10 + static_cast<int>(i)));
        }
        record.Set(house::kDisabled, houses.Int(15) != 0 ? "1" : "0");
        record.AppendTo(reply);
    }
    return reply;
}

// Inserts or updates the house by its code.
std::string PutHouses3(Context& ctx) {
    const std::string code = RequireCode(ctx, "Code", 8);
    const std::string name = Trim(ctx.Require("Name", 40));
    const std::string cutoff = RequireCutOff(ctx);
    std::array<Money, 7> rates;
    for (std::size_t i = 0; i < kWriterRates.size(); ++i)
        rates[i] = RequireRate(ctx, kWriterRates[i]);
    std::array<Money, 3> online;
    for (std::size_t i = 0; i < kOnlineRates.size(); ++i)
        online[i] = RequireRate(ctx, kOnlineRates[i]);
    std::array<std::string, 5> days;
    for (std::size_t i = 0; i < kPlayDays.size(); ++i) days[i] = RequirePlayDays(ctx, kPlayDays[i]);
    const std::string_view disable = ctx.Require("Disable");
    if (disable != "0" && disable != "1") throw Refusal("Invalid value: Disable");

    WriteTransaction transaction(ctx.db);
    constexpr std::string_view kRow = "SELECT * FROM houses WHERE code = ?1";
    const RowImage before = ReadRow(ctx.db, kRow, {code});
    auto put = ctx.db.Prepare(
        "INSERT INTO houses (code, name, cutoff, pay2, pay3, pay4, bor1, bor2, bor3, mar1, web2, "
        "web3, web4, play2, play3, play4, playb, playm, disabled) VALUES (?1, ?2, ?3, ?4, ?5, ?6, "
        "?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19) "
        "ON CONFLICT (code) DO UPDATE SET name = excluded.name, cutoff = excluded.cutoff, "
        "pay2 = excluded.pay2, pay3 = excluded.pay3, pay4 = excluded.pay4, "
        "bor1 = excluded.bor1, bor2 = excluded.bor2, bor3 = excluded.bor3, "
        "mar1 = excluded.mar1, web2 = excluded.web2, web3 = excluded.web3, "
        "web4 = excluded.web4, play2 = excluded.play2, play3 = excluded.play3, "
        "play4 = excluded.play4, playb = excluded.playb, playm = excluded.playm, "
        "disabled = excluded.disabled");
    put.Bind(1, code).Bind(2, name).Bind(3, cutoff);
    for (std::size_t i = 0; i < rates.size(); ++i)
        put.Bind(static_cast<int>(4 + i), rates[i].Ticks());
    for (std::size_t i = 0; i < online.size(); ++i)
        put.Bind(static_cast<int>(11 + i), online[i].Ticks());
    for (std::size_t i = 0; i < days.size(); ++i) put.Bind(static_cast<int>(14 + i), days[i]);
    put.Bind(19, disable == "1" ? 1 : 0).Run();
    Audit(ctx, code, Changes(before, ReadRow(ctx.db, kRow, {code})));
    transaction.Commit();
    return "ACK";
}

// Limit record, 26 characters: writer (8), house (8), number (4), whole amount (6).
std::string ListLimits(Context& ctx) {
    const std::string type = RequireGameType(ctx);
    auto limits = ctx.db.Prepare(
        "SELECT writer, house, number, amount FROM limits WHERE game_type = ?1 "
        "ORDER BY writer, house, number");
    limits.Bind(1, type);
    namespace limit = ::setup::limits;
    std::string reply = "ACK";
    while (limits.Step()) {
        layout::RecordWriter(limit::Record())
            .Set(limit::kWriter, limits.Text(0))
            .Set(limit::kHouse, limits.Text(1))
            .Set(limit::kNumber, limits.Text(2))
            .Set(limit::kAmount, Money::FromTicks(limits.Int(3)).RoundedUnits())
            .AppendTo(reply);
    }
    return reply;
}

// Inserts or updates the limit by its four-part key. Limits are whole amounts.
std::string PutLimits(Context& ctx) {
    const LimitKey key = RequireLimitKey(ctx);
    Money amount;
    if (!Money::FromExactDecimal(Trim(ctx.Require("Amount", 40)), amount)) {
        throw Refusal("Invalid amount");
    }
    const std::int64_t whole = amount.RoundedUnits();
    if (whole < 0) throw Refusal("Amount cannot be negative");
    if (whole > 999999) throw Refusal("Amount too large");
    // Listed in whole units: a fraction would be stored as a limit nobody set.
    if (Money::FromWhole(whole) != amount) throw Refusal("Amount must be in whole units: Amount");

    WriteTransaction transaction(ctx.db);
    CheckLimitKey(ctx.db, key);
    const RowImage before = ReadRow(ctx.db, kLimitRow, KeyParts(key));
    auto put = ctx.db.Prepare(
        "INSERT INTO limits (game_type, writer, house, number, amount) VALUES (?1, ?2, ?3, ?4, ?5) "
        "ON CONFLICT (game_type, writer, house, number) DO UPDATE SET amount = excluded.amount");
    put.Bind(1, key.type).Bind(2, key.writer).Bind(3, key.house).Bind(4, key.number);
    put.Bind(5, Money::FromWhole(whole).Ticks()).Run();
    Audit(ctx, KeyText(key), Changes(before, ReadRow(ctx.db, kLimitRow, KeyParts(key))));
    transaction.Commit();
    return "ACK";
}

std::string DeleteLimits(Context& ctx) {
    const LimitKey key = RequireLimitKey(ctx);
    WriteTransaction transaction(ctx.db);
    auto found = ctx.db.Prepare(
        "SELECT 1 FROM limits WHERE game_type = ?1 AND writer = ?2 AND house = ?3 AND number = ?4");
    found.Bind(1, key.type).Bind(2, key.writer).Bind(3, key.house).Bind(4, key.number);
    const bool removed = found.Step();
    found.Reset();
    if (removed) {
        auto remove = ctx.db.Prepare(
            "DELETE FROM limits WHERE game_type = ?1 AND writer = ?2 AND house = ?3 AND "
            "number = ?4");
        remove.Bind(1, key.type).Bind(2, key.writer).Bind(3, key.house).Bind(4, key.number).Run();
        Audit(ctx, KeyText(key), "deleted");
    }
    if (!removed) throw Refusal("Limit not found");
    transaction.Commit();
    return "ACK";
}

}  // namespace kazserver::setup
