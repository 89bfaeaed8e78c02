// Sales activity and watch list, commissions, bet listing, the system record, cash back and
// casino statistics. Every figure comes from the stored tickets, bets, payments, top-ups,
// casino money, deposits and settlements.
#include "Sales.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "Actions.h"
#include "Audit.h"
#include "Checks.h"
#include "SalesRecords.h"
#include "vbUDF.h"

namespace kazserver::sales {

namespace {

using vbUDF::CivilDate;
using vbUDF::Money;
using vbUDF::Trim;

// The online channel's writer code: it is listed with the writers and counted in the sales
// activity, but ForwardBalances2 leaves it out and dCommissions refuses to settle it.
constexpr std::string_view kOnlineChannel = "ZNET";
// The widest balances whose exact text fits ten characters ("-999999.99", "9999999.99").
const Money kLargestNegativeBalance = Money::FromTicks(9'999'999'900);
// The negative limit has one digit fewer because its minus sign takes one of the ten characters;
// dCommissions takes the new balance only between the negated negative limit and this one.
const Money kLargestPositiveBalance = Money::FromTicks(99'999'999'900);
// Longest summary a settlement keeps: a screenful of lines many times over.
constexpr std::size_t kMaxSummary = 16000;

// The games the sales lines and the watch list know, in the order they are listed.
constexpr std::array<std::string_view, 5> kGames = {"2", "3", "4", "B", "M"};
// A bare SQL expression appended after ORDER BY, so that the games sort in kGames order with any
// other code last; it names the bets table as b, so a query that uses it must alias bets that way.
constexpr const char* kGameOrder =
    "CASE b.game_type WHEN '2' THEN 1 WHEN '3' THEN 2 WHEN '4' THEN 3 WHEN 'B' THEN 4 "
    "WHEN 'M' THEN 5 ELSE 6 END";

// The display label of a game code, as used on both sales activity lines.
std::string SalesLabel(const std::string& game) { return vbUDF::GameTypeName(game); }

// One commissions row read back: the day settled, the new_balance saved then (in ticks) and the
// cellular number saved with it.
struct Settlement {
    CivilDate day;
    Money balance;
    std::string cellular;
};

// The writer's last settlement of a day before the given one.
std::optional<Settlement> LastSettlementBefore(Database& db, const std::string& writer,
                                               const CivilDate& day) {
    // Strictly before the day, and the latest such row by settle_date, which compares as day text;
    // a settlement of the day itself is not taken.
    auto query = db.Prepare(
        "SELECT settle_date, new_balance, cellular FROM commissions "
        "WHERE writer = ?1 AND settle_date < ?2 ORDER BY settle_date DESC LIMIT 1");
    query.Bind(1, writer).Bind(2, day.Ymd());
    // With no earlier settlement, ForwardBalances2 starts at a zero balance and counts movements
    // from "00000000", which is the whole history.
    if (!query.Step()) return std::nullopt;
    return Settlement{vbUDF::ParseYmdDate(query.Text(0)), Money::FromTicks(query.Int(1)),
                      query.Text(2)};
}

}  // namespace

// Sums one writer's movements over the days lo to hi, both included, with five independent
// aggregate queries; an aggregate without GROUP BY always gives one row, and COALESCE turns an
// empty sum into zero.
Movements MovementsOf(Database& db, const std::string& writer, const std::string& lo,
                      const std::string& hi) {
    Movements m;
    // An empty range gives all-zero movements. This happens when the last settlement was the day
    // before the one asked for: from is then the day and hi is the day before.
    if (hi < lo) return m;
    auto sales = db.Prepare(
        "SELECT COALESCE(SUM(total), 0), COUNT(*) FROM tickets "
        "WHERE writer = ?1 AND sale_date BETWEEN ?2 AND ?3 AND voided = 0");
    sales.Bind(1, writer).Bind(2, lo).Bind(3, hi);
    if (sales.Step()) {
        m.lottoSales = Money::FromTicks(sales.Int(0));
        m.tickets = sales.Int(1);
    }
    // paid_at is a timestamp, so the bare day lo sorts before every time of that day, and hi
    // followed by '999999' sorts after every time of the last day. Payouts count on the day they
    // were paid, against the writer of the ticket.
    auto payouts = db.Prepare(
        "SELECT COALESCE(SUM(p.amount), 0) FROM ticket_payments p JOIN tickets t USING (trans_no) "
        "WHERE t.writer = ?1 AND p.paid_at BETWEEN ?2 AND ?3 || '999999'");
    payouts.Bind(1, writer).Bind(2, lo).Bind(3, hi);
    if (payouts.Step()) m.lottoPayouts = Money::FromTicks(payouts.Int(0));
    // Only top-ups with status 'ok' count, by their timestamp, with the same day bounds as the
    // payouts.
    auto topUps = db.Prepare(
        "SELECT COALESCE(SUM(amount), 0), COUNT(*) FROM topups "
        "WHERE writer = ?1 AND status = 'ok' AND topup_at BETWEEN ?2 AND ?3 || '999999'");
    topUps.Bind(1, writer).Bind(2, lo).Bind(3, hi);
    if (topUps.Step()) {
        m.topUpSales = Money::FromTicks(topUps.Int(0));
        m.topUps = topUps.Int(1);
    }
    // One pass over casino_cash: kind 'P' rows give the payment sum and count (COUNT skips the
    // NULL a non-matching CASE yields), kind 'C' rows give the cash-outs; any other kind adds
    // nothing.
    auto casino = db.Prepare(
        "SELECT COALESCE(SUM(CASE kind WHEN 'P' THEN amount ELSE 0 END), 0), "
        "COUNT(CASE kind WHEN 'P' THEN 1 END), "
        "COALESCE(SUM(CASE kind WHEN 'C' THEN amount ELSE 0 END), 0) FROM casino_cash "
        "WHERE writer = ?1 AND cash_date BETWEEN ?2 AND ?3");
    casino.Bind(1, writer).Bind(2, lo).Bind(3, hi);
    if (casino.Step()) {
        m.casinoPayments = Money::FromTicks(casino.Int(0));
        m.casinoPaymentCount = casino.Int(1);
        m.casinoCashOuts = Money::FromTicks(casino.Int(2));
    }
    // Deposits also go by timestamp, bounded as the payouts are.
    auto deposits = db.Prepare(
        "SELECT COALESCE(SUM(amount), 0) FROM writer_deposits "
        "WHERE writer = ?1 AND deposited_at BETWEEN ?2 AND ?3 || '999999'");
    deposits.Bind(1, writer).Bind(2, lo).Bind(3, hi);
    if (deposits.Step()) m.deposits = Money::FromTicks(deposits.Int(0));
    return m;
}

// Every writer, the online channel included, in code order.
std::string ListWritersV2(Context& ctx) {
    namespace list = ::sales::writerList;
    // The balance is written by ExactAmount at the field's width, and the disabled flag as "1" or
    // "0".
    auto writers =
        ctx.db.Prepare("SELECT code, name, balance, cellular, disabled FROM writers ORDER BY code");
    std::string reply = "ACK";
    while (writers.Step()) {
        layout::RecordWriter(list::Record())
            .Set(list::kCode, writers.Text(0))
            .Set(list::kName, writers.Text(1))
            .Set(list::kBalance,
                 ::sales::ExactAmount(Money::FromTicks(writers.Int(2)), list::kBalance.width))
            .Set(list::kCellular, writers.Text(3))
            .Set(list::kDisabled, writers.Int(4) != 0 ? "1" : "0")
            .AppendTo(reply);
    }
    return reply;
}

// Per writer (online channel included) and game, the stakes of the day's tickets not voided.
std::string SalesActivityUsers(Context& ctx) {
    namespace line = ::sales::userSales;
    const CivilDate day = RequireDate(ctx, "Date");
    // Stakes are summed per writer and game over bets whose ticket was sold that day and not
    // voided; kGameOrder, appended after the writer, orders the games within each writer.
    auto query = ctx.db.Prepare(
        std::string("SELECT t.writer, b.game_type, SUM(b.amount) FROM bets b "
                    "JOIN tickets t USING (trans_no) WHERE t.sale_date = ?1 AND t.voided = 0 "
                    "GROUP BY t.writer, b.game_type ORDER BY t.writer, ") +
        kGameOrder);
    query.Bind(1, day.Ymd());
    std::string reply = "ACK";
    while (query.Step()) {
        layout::RecordWriter(line::Record())
            .Set(line::kWriter, query.Text(0))
            .Set(line::kLabel, SalesLabel(query.Text(1)))
            .Set(line::kAmount, Money::FromTicks(query.Int(2)))
            .AppendTo(reply);
    }
    return reply;
}

// Per game, the stakes of all the day's tickets not voided.
std::string SalesActivityTotal(Context& ctx) {
    namespace line = ::sales::totalSales;
    const CivilDate day = RequireDate(ctx, "Date");
    // The same sum over every writer, the online channel included, grouped only by game.
    auto query = ctx.db.Prepare(
        std::string("SELECT b.game_type, SUM(b.amount) FROM bets b JOIN tickets t USING "
                    "(trans_no) WHERE t.sale_date = ?1 AND t.voided = 0 GROUP BY b.game_type "
                    "ORDER BY ") +
        kGameOrder);
    query.Bind(1, day.Ymd());
    std::string reply = "ACK";
    while (query.Step()) {
        layout::RecordWriter(line::Record())
            .Set(line::kLabel, SalesLabel(query.Text(0)))
            .Set(line::kAmount, Money::FromTicks(query.Int(1)))
            .AppendTo(reply);
    }
    return reply;
}

// Per house, the numbers of each game whose stakes that day (tickets not voided) exceed the
// game's threshold.
std::string WatchList(Context& ctx) {
    namespace watch = ::sales::watch;
    const CivilDate day = RequireDate(ctx, "Date");
    struct Threshold {
        std::string_view field;
        std::string_view game;
    };
    // The request field that carries each game's threshold; every one is required.
    constexpr std::array<Threshold, 5> kThresholds = {
        {{"x2", "2"}, {"x3", "3"}, {"x4", "4"}, {"xb", "B"}, {"xm", "M"}}};
    // Keyed by game code; the transparent comparator lets find take the query's game text
    // directly.
    std::map<std::string, Money, std::less<>> limits;
    for (const Threshold& t : kThresholds) {
        const std::string text = Trim(ctx.Require(t.field, 32));
        Money limit;
        // A blank or inexact threshold refuses the whole request, naming the game by its trimmed
        // label, so no partial list is ever sent.
        if (text.empty() || !Money::FromExactDecimal(text, limit)) {
            throw Refusal("Watch list threshold for " + Trim(vbUDF::GameTypeName(t.game)) +
                          " is not a number");
        }
        limits.emplace(t.game, limit);
    }
    // Only the five games with thresholds are grouped, per house, game and number, ordered by
    // house, then kGameOrder, then number.
    auto query = ctx.db.Prepare(
        std::string("SELECT b.house, b.game_type, b.number, SUM(b.amount), COUNT(*) FROM bets b "
                    "JOIN tickets t USING (trans_no) WHERE t.sale_date = ?1 AND t.voided = 0 "
                    "AND b.game_type IN ('2', '3', '4', 'B', 'M') "
                    "GROUP BY b.house, b.game_type, b.number ORDER BY b.house, ") +
        kGameOrder + ", b.number");
    query.Bind(1, day.Ymd());
    std::string reply = "ACK";
    while (query.Step()) {
        const std::string game = query.Text(1);
        const Money played = Money::FromTicks(query.Int(3));
        const auto limit = limits.find(game);
        // Strictly above the threshold: with a threshold of 100.00, a number staked 100.00 in
        // total is left out and one staked 100.01 is listed.
        if (limit == limits.end() || !(played > limit->second)) continue;
        layout::RecordWriter(watch::Record())
            .Set(watch::kGroup, query.Text(0))
            .Set(watch::kGame, game)
            .Set(watch::kNumber, query.Text(2))
            .Set(watch::kPlayed, played)
            .Set(watch::kBets, query.Int(4))
            .AppendTo(reply);
    }
    return reply;
}

// The writers not yet settled for the day, with the day's figures and the balance forward:
// the balance saved by the writer's last settlement before the day plus everything that moved
// on the days between. Payouts and cash-outs go out negative: the program adds every figure.
std::string ForwardBalances2(Context& ctx) {
    namespace record = ::sales::forward;
    const CivilDate day = RequireDate(ctx, "Date");
    // Every writer except the online channel that has no commissions row for this very day; a
    // writer is listed again only after no settlement exists for the day.
    auto writers = ctx.db.Prepare(
        "SELECT code, name, cellular FROM writers w WHERE code <> ?1 AND NOT EXISTS "
        "(SELECT 1 FROM commissions c WHERE c.writer = w.code AND c.settle_date = ?2) "
        "ORDER BY code");
    writers.Bind(1, kOnlineChannel).Bind(2, day.Ymd());
    std::string reply = "ACK";
    // Amounts go out as exact ten-character texts and counts right-aligned in ten characters.
    const auto amount = [](Money value) { return ::sales::ExactAmount(value, 10); };
    const auto count = [](std::int64_t n) { return vbUDF::PadLeft(std::to_string(n), 10); };
    while (writers.Step()) {
        const std::string code = writers.Text(0);
        // Worked case: with the last settlement five days back at balance B, from is four days
        // back, since covers the four days up to yesterday, and forward is B plus their net. With
        // a settlement yesterday, since is empty and forward is B.
        const std::optional<Settlement> last = LastSettlementBefore(ctx.db, code, day);
        const std::string from = last ? last->day.AddDays(1).Ymd() : std::string("00000000");
        const Movements since = MovementsOf(ctx.db, code, from, day.AddDays(-1).Ymd());
        // The day's own figures come from a one-day range and are not part of the balance forward.
        const Movements today = MovementsOf(ctx.db, code, day.Ymd(), day.Ymd());
        const Money forward = (last ? last->balance : Money()) + since.Net();
        // The cellular number saved at the last settlement is preferred when it is not blank;
        // otherwise the writer's stored number is used.
        const std::string cellular =
            last && !Trim(last->cellular).empty() ? last->cellular : writers.Text(2);
        layout::RecordWriter(record::Record())
            .Set(record::kCode, code)
            .Set(record::kText, writers.Text(1))
            .Set(record::kLottoSales, amount(today.lottoSales))
            .Set(record::kLottoCount, count(today.tickets))
            .Set(record::kTopUpSales, amount(today.topUpSales))
            .Set(record::kTopUpCount, count(today.topUps))
            .Set(record::kCasinoPayments, amount(today.casinoPayments))
            .Set(record::kCasinoCount, count(today.casinoPaymentCount))
            .Set(record::kLottoPayouts, amount(-today.lottoPayouts))
            .Set(record::kCasinoCashOuts, amount(-today.casinoCashOuts))
            .Set(record::kCellular, cellular)
            .Set(record::kBalanceForward, amount(forward))
            .AppendTo(reply);
    }
    return reply;
}

// Settles a writer's day: the summary, the new balance and the cellular number, once per
// writer and day.
std::string dCommissions(Context& ctx) {
    const CivilDate day = RequireDate(ctx, "Date");
    // The summary is stored as sent, untrimmed, up to kMaxSummary characters.
    const std::string_view summary = ctx.Require("Data", kMaxSummary);
    const std::string writer = CodeOf(ctx.Require("Writer", 16));
    // The balance comes back as the next day's balance forward, an exact text of ten characters.
    const Money balance =
        RequireMoney(ctx, "NewBal", -kLargestNegativeBalance, kLargestPositiveBalance);
    const std::string cellular = Trim(ctx.Require("Cellular", 64));
    // The cellular number comes back in the forward record's cellular field, so it must fit that
    // field's width.
    if (cellular.size() > ::sales::forward::kCellular.width) {
        throw Refusal("Field too long: Cellular");
    }

    // The writer and already-settled checks run inside the write transaction, together with the
    // insert, so two requests for the same writer and day cannot both pass the check.
    WriteTransaction transaction(ctx.db);
    // The online channel is never settled, matching its absence from ForwardBalances2.
    if (writer.empty() || writer == kOnlineChannel ||
        !Exists(ctx.db, "SELECT 1 FROM writers WHERE code = ?1", writer)) {
        throw Refusal("Unknown writer");
    }
    auto settled =
        ctx.db.Prepare("SELECT 1 FROM commissions WHERE writer = ?1 AND settle_date = ?2");
    settled.Bind(1, writer).Bind(2, day.Ymd());
    // A second settlement of the same writer and day is refused, with the day in its short format.
    if (settled.Step()) {
        throw Refusal("Writer " + writer + " is already settled for " +
                      Trim(vbUDF::FormatShortDate(day)));
    }
    // The balance is stored in ticks, along with the user who settled it and when.
    ctx.db
        .Prepare(
            "INSERT INTO commissions (writer, settle_date, summary, new_balance, cellular, "
            "processed_by, processed_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")
        .Bind(1, writer)
        .Bind(2, day.Ymd())
        .Bind(3, summary)
        .Bind(4, balance.Ticks())
        .Bind(5, cellular)
        .Bind(6, ctx.user.code)
        .Bind(7, ctx.now.Timestamp())
        .Run();
    // The audit key is the writer and the day, and the audit entry is written in the same
    // transaction as the insert.
    Audit(ctx, writer + "/" + day.Ymd(),
          "new_balance=" + std::to_string(balance.Ticks()) + "; cellular=" + cellular);
    transaction.Commit();
    return "ACK";
}

namespace {

// The stake at the end of a bet line: exact when it fits the line's 28 characters, else by the
// fitting rule (no separators, then no cents, then stars), never cut to another figure.
std::string StakeText(Money stake, std::size_t leadLength) {
    const std::size_t width = ::sales::bets::kLine.width;
    // Room left after the lead: for a 13-character lead and a 28-character line, room is 15. A
    // lead of 28 or more leaves 0.
    const std::size_t room = leadLength < width ? width - leadLength : 0;
    std::string exact = stake.DecimalText();
    // Most stakes fit exactly and are returned unchanged.
    if (exact.size() <= room) return exact;
    std::string fitted;
    // FitMoney is asked for at least one character. Its padding spaces and any separators are
    // dropped, so the stake stays a single comma-separated field.
    for (const char c : vbUDF::FitMoney(stake, room == 0 ? 1 : room)) {
        if (c != ' ' && c != ',') fitted += c;  // a comma would split the field
    }
    return fitted;
}

}  // namespace

// The bets of a house's draw on a day, tickets not voided, one comma-separated line each:
// ticket, writer, game, number, stake.
std::string ListBets(Context& ctx) {
    const std::string house = CodeOf(ctx.Require("House", 40));
    const CivilDate day = RequireDate(ctx, "Date");
    auto query = ctx.db.Prepare(
        "SELECT t.trans_no, t.writer, b.game_type, b.number, b.amount FROM bets b "
        "JOIN tickets t USING (trans_no) WHERE b.house = ?1 AND b.draw_date = ?2 AND t.voided = 0 "
        "ORDER BY t.trans_no, b.line_no");
    query.Bind(1, house).Bind(2, day.Ymd());
    std::string reply = "ACK";
    while (query.Step()) {
        // Ticket, writer, game and number, each followed by a comma, so the stake closes the line.
        const std::string lead =
            query.Text(0) + "," + query.Text(1) + "," + query.Text(2) + "," + query.Text(3) + ",";
        const std::string line = lead + StakeText(Money::FromTicks(query.Int(4)), lead.size());
        layout::RecordWriter(::sales::bets::Record())
            .Set(::sales::bets::kLine, line)
            .AppendTo(reply);
    }
    return reply;
}

namespace {

namespace sys = ::sales::sysRecord;

// A text column of the system record and the record field that shows it.
struct TextSetting {
    const layout::Field* field;
    const char* column;
};
// This order matches the first eleven columns of kSystemRow and the parameters ?1 to ?11 of
// PutSys's UPDATE; reordering one without the others would put a value in the wrong column.
constexpr std::array<TextSetting, 11> kTexts = {{{&sys::kName, "name"},
                                                 {&sys::kH1, "header1"},
                                                 {&sys::kH2, "header2"},
                                                 {&sys::kH3, "header3"},
                                                 {&sys::kH4, "header4"},
                                                 {&sys::kH5, "header5"},
                                                 {&sys::kF1, "footer1"},
                                                 {&sys::kF2, "footer2"},
                                                 {&sys::kF3, "footer3"},
                                                 {&sys::kF4, "footer4"},
                                                 {&sys::kF5, "footer5"}}};
// A numeric column of the system record and the record field that shows it; percent caps it at 100
// in PutSys.
struct NumberSetting {
    const layout::Field* field;
    const char* column;
    bool percent;
    bool cents;  // shown with two decimals; the second-chance rate is a multiplier of 4
};
// Matches columns 11 to 15 of kSystemRow and parameters ?12 to ?16 of the UPDATE, in this order.
constexpr std::array<NumberSetting, 5> kNumbers = {
    {{&sys::kScRate, "second_chance_rate", false, false},
     {&sys::kWriterMinimum, "cashback_writer_minimum", false, true},
     {&sys::kWriterRate, "cashback_writer_rate", true, true},
     {&sys::kWebMinimum, "cashback_web_minimum", false, true},
     {&sys::kWebRate, "cashback_web_rate", true, true}}};

// The one read of the system row, shared by GetSys and by PutSys for the audit images before and
// after the update.
constexpr std::string_view kSystemRow =
    "SELECT name, header1, header2, header3, header4, header5, footer1, footer2, footer3, "
    "footer4, footer5, second_chance_rate, cashback_writer_minimum, cashback_writer_rate, "
    "cashback_web_minimum, cashback_web_rate FROM system_settings WHERE id = 1";

}  // namespace

std::string GetSys(Context& ctx) {
    auto row = ctx.db.Prepare(kSystemRow);
    // Only the row with id 1 is ever read or updated; without it, the request is refused.
    if (!row.Step()) throw Refusal("The system record is missing");
    layout::RecordWriter record(sys::Record());
    // One column counter runs across both loops: texts take columns 0 to 10 and numbers 11 to 15.
    int column = 0;
    for (const TextSetting& text : kTexts) record.Set(*text.field, row.Text(column++));
    // Each number is rendered by sys::NumberField at its field's width from its stored ticks.
    for (const NumberSetting& number : kNumbers) {
        record.Set(*number.field,
                   sys::NumberField(Money::FromTicks(row.Int(column++)), number.field->width));
    }
    return "ACK" + record.Text();
}

// Every field must fit its place in the record: texts of 40 characters, numbers whose text
// fits their width, not negative; a rate is a percentage.
std::string PutSys(Context& ctx) {
    // Every field is checked before the transaction opens, so a refusal changes nothing.
    std::array<std::string, kTexts.size()> texts;
    for (std::size_t i = 0; i < kTexts.size(); ++i) {
        const std::string_view name = kTexts[i].field->name;
        // Texts are read trimmed, up to 1000 characters, then held to the record field's width.
        texts[i] = Trim(ctx.Require(name, 1000));
        if (texts[i].size() > kTexts[i].field->width) {
            throw Refusal("Field too long: " + std::string(name));
        }
    }
    std::array<Money, kNumbers.size()> numbers;
    for (std::size_t i = 0; i < kNumbers.size(); ++i) {
        const NumberSetting& setting = kNumbers[i];
        const std::string_view name = setting.field->name;
        // A blank number is taken as zero.
        const std::string text = Trim(ctx.Require(name, 64));
        Money number;
        // Refused when it is not an exact decimal, is negative, or is a rate above 100.
        if (!text.empty() && (!Money::FromExactDecimal(text, number) || number < Money() ||
                              (setting.percent && number > Money::FromWhole(100)))) {
            throw Refusal("Invalid value: " + std::string(name));
        }
        // An empty rendering from sys::NumberField means the figure does not fit its field's
        // width.
        if (sys::NumberField(number, setting.field->width).empty()) {
            throw Refusal("Field too long: " + std::string(name));
        }
        // Shown with two decimals, a finer figure would be stored as one never shown.
        if (setting.cents && number.Ticks() % (Money::kScale / 100) != 0) {
            throw Refusal("Amount must be in whole cents: " + std::string(name));
        }
        numbers[i] = number;
    }

    WriteTransaction transaction(ctx.db);
    // The before image is read inside the transaction, so the audit compares exactly what this
    // update replaced.
    const RowImage before = ReadRow(ctx.db, kSystemRow, {});
    ctx.db
        .Prepare(
            "UPDATE system_settings SET name = ?1, header1 = ?2, header2 = ?3, header3 = ?4, "
            "header4 = ?5, header5 = ?6, footer1 = ?7, footer2 = ?8, footer3 = ?9, footer4 = ?10, "
            "footer5 = ?11, second_chance_rate = ?12, cashback_writer_minimum = ?13, "
            "cashback_writer_rate = ?14, cashback_web_minimum = ?15, cashback_web_rate = ?16 "
            "WHERE id = 1")
        .Bind(1, texts[0])
        .Bind(2, texts[1])
        .Bind(3, texts[2])
        .Bind(4, texts[3])
        .Bind(5, texts[4])
        .Bind(6, texts[5])
        .Bind(7, texts[6])
        .Bind(8, texts[7])
        .Bind(9, texts[8])
        .Bind(10, texts[9])
        .Bind(11, texts[10])
        .Bind(12, numbers[0].Ticks())
        .Bind(13, numbers[1].Ticks())
        .Bind(14, numbers[2].Ticks())
        .Bind(15, numbers[3].Ticks())
        .Bind(16, numbers[4].Ticks())
        .Run();
    // The audit records only the columns that differ between the images before and after the
    // update.
    Audit(ctx, "system", Changes(before, ReadRow(ctx.db, kSystemRow, {})));
    transaction.Commit();
    return "ACK";
}

// The tickets of the range with the cash back recorded on them at sale: a past day stays what
// it paid whatever the system record says today. Voiding takes a ticket's cash back away, so
// a voided ticket is not listed.
std::string CashBack(Context& ctx) {
    namespace record = ::sales::cashBack;
    const CivilDate from = RequireDate(ctx, "From");
    const CivilDate to = RequireDate(ctx, "To");
    // Tickets are chosen by cash_back > 0 over the sale days; the voided flag shows as "V" in the
    // status field, blank otherwise.
    auto tickets = ctx.db.Prepare(
        "SELECT writer, trans_no, sale_date, sale_time, total, cash_back, voided FROM tickets "
        "WHERE sale_date BETWEEN ?1 AND ?2 AND cash_back > 0 "
        "ORDER BY sale_date, sale_time, trans_no");
    tickets.Bind(1, from.Ymd()).Bind(2, to.Ymd());
    std::string reply = "ACK";
    while (tickets.Step()) {
        layout::RecordWriter(record::Record())
            .Set(record::kWriter, tickets.Text(0))
            .Set(record::kTransNo, tickets.Text(1))
            .Set(record::kDate, tickets.Text(2))
            .Set(record::kTime, tickets.Text(3))
            .Set(record::kAmount,
                 ::sales::ExactAmount(Money::FromTicks(tickets.Int(4)), record::kAmount.width))
            .Set(record::kCashBack,
                 ::sales::ExactAmount(Money::FromTicks(tickets.Int(5)), record::kCashBack.width))
            .Set(record::kStatus, tickets.Int(6) != 0 ? "V" : " ")
            .AppendTo(reply);
    }
    return reply;
}

// Per casino game over the period: wins, losses and pushes by value and number, the highest
// and lowest round, and the last day played.
std::string GameStats(Context& ctx) {
    namespace record = ::sales::gameStats;
    const CivilDate from = RequireDate(ctx, "DateFrom");
    const CivilDate to = RequireDate(ctx, "DateTo");
    // Per game: SUM over a CASE without ELSE is NULL when no round has that outcome, and COALESCE
    // makes it zero; each COUNT counts only its outcome. MAX and MIN of amount span all outcomes.
    auto query = ctx.db.Prepare(
        "SELECT game, MAX(play_date), "
        "COALESCE(SUM(CASE outcome WHEN 'W' THEN amount END), 0), COUNT(CASE outcome WHEN 'W' "
        "THEN 1 END), "
        "COALESCE(SUM(CASE outcome WHEN 'L' THEN amount END), 0), COUNT(CASE outcome WHEN 'L' "
        "THEN 1 END), "
        "COALESCE(SUM(CASE outcome WHEN 'P' THEN amount END), 0), COUNT(CASE outcome WHEN 'P' "
        "THEN 1 END), "
        "MAX(amount), MIN(amount) FROM casino_results WHERE play_date BETWEEN ?1 AND ?2 "
        "GROUP BY game ORDER BY game");
    query.Bind(1, from.Ymd()).Bind(2, to.Ymd());
    std::string reply = "ACK";
    // All five value fields are written at kWinValue's width.
    const auto value = [](std::int64_t ticks) {
        return ::sales::ExactAmount(Money::FromTicks(ticks), record::kWinValue.width);
    };
    while (query.Step()) {
        layout::RecordWriter(record::Record())
            .Set(record::kGame, query.Text(0))
            .Set(record::kDate, query.Text(1))
            .Set(record::kWinValue, value(query.Int(2)))
            .Set(record::kWins, query.Int(3))
            .Set(record::kLossValue, value(query.Int(4)))
            .Set(record::kLosses, query.Int(5))
            .Set(record::kPushValue, value(query.Int(6)))
            .Set(record::kPushes, query.Int(7))
            .Set(record::kHighest, value(query.Int(8)))
            .Set(record::kLowest, value(query.Int(9)))
            .AppendTo(reply);
    }
    return reply;
}

}  // namespace kazserver::sales
