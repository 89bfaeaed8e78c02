// Winnings reports, game summary, cashier sales and accountant reports, top-ups and cashier
// times. Every figure is read from the stored tickets, bets, payments, ledger, top-ups and
// clockings, and every reply is a stream: one statement read row by row while it is sent, so a
// range of a million tickets costs no more memory than a day (the game summary, a few dozen
// records, is added up in one pass before it is sent).
//
// The rules shared by the reports (README, "Reports"):
// - a ticket belongs to the day it was sold; voided tickets sell, win and earn nothing;
// - payments of a ticket are set against its winning bets in line order (as CheckTicket does);
// - a bet's commission is its stake (writer paid on gross) or its stake less its winnings
//   (on net) times the writer's rate in percent, rounded to the ten-thousandth half away from
//   zero, so the sums per house and game and per writer and day are sums of the same numbers.
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

#include "Actions.h"
#include "Checks.h"
#include "Dispatch.h"
#include "ReportsRecords.h"
#include "vbUDF.h"

namespace kazserver::reports {

namespace {

using vbUDF::CivilDate;
using vbUDF::Money;

// Longest writer code worth looking at; codes are four characters.
constexpr std::size_t kMaxCodeLength = 16;

// One bet's commission in ten-thousandths (see above); b is bets, w the ticket's writer.
// The rate is a percent in ten-thousandths, so stake ticks times rate ticks is 10^6 too big.
#define KAZ_BET_COMMISSION                                                           \
    "(CASE WHEN w.commission_type = '0' THEN b.amount ELSE b.amount - b.won END) * " \
    "w.commission_rate"
constexpr const char* kBetCommission =
    "CASE WHEN " KAZ_BET_COMMISSION " >= 0 THEN (" KAZ_BET_COMMISSION
    " + 500000) / 1000000 "
    "ELSE (" KAZ_BET_COMMISSION " - 500000) / 1000000 END";
#undef KAZ_BET_COMMISSION

std::string Sql(std::initializer_list<const char*> parts) {
    std::string sql;
    for (const char* part : parts) sql += part;
    return sql;
}

// A stored amount; in a record it is exact to the cent while it fits with separators, then
// without them, then in whole units (FitMoney): a figure is never cut.
Money Stored(std::int64_t ticks) { return Money::FromTicks(ticks); }

struct Range {
    std::string from;
    std::string to;
};

Range RequireRange(const Context& ctx, std::string_view fromField, std::string_view toField) {
    const CivilDate from = RequireDate(ctx, fromField);
    const CivilDate to = RequireDate(ctx, toField);
    return {from.Ymd(), to.Ymd()};
}

// The writer named by the field, as stored; refuses a code no writer has.
std::string RequireWriter(const Context& ctx, std::string_view field) {
    const std::string code = CodeOf(ctx.Require(field, kMaxCodeLength));
    if (code.empty() || !Exists(ctx.db, "SELECT 1 FROM writers WHERE code = ?1", code)) {
        throw Refusal("Unknown writer: " + Printable(code));
    }
    return code;
}

// A reply made whole before it is sent (a short one).
class TextStream : public ReplyStream {
  public:
    explicit TextStream(std::string text) : text_(std::move(text)) {}
    bool More(std::string& out, std::size_t) override {
        out += text_;
        text_.clear();
        return false;
    }

  private:
    std::string text_;
};

std::unique_ptr<ReplyStream> Rows(Statement statement, StatementStream::Row row) {
    return std::make_unique<StatementStream>(std::move(statement), std::move(row));
}

}  // namespace

// One record per winning bet of the tickets sold in the range (a ticket that won on several
// bets gives one record for each), in sale order. Paid is what the ticket's payments cover of
// that bet; "By" is who made the ticket's last payment, blank while nothing is paid.
std::unique_ptr<ReplyStream> DetailedWinnings3(Context& ctx) {
    const Range range = RequireRange(ctx, "From", "To");
    auto bets = ctx.db.Prepare(
        "SELECT t.trans_no, b.house, b.game_type, b.number, t.sale_date, b.won, t.writer, "
        " COALESCE((SELECT SUM(p.amount) FROM ticket_payments p WHERE p.trans_no = t.trans_no), "
        "  0), "
        " COALESCE((SELECT p.paid_by FROM ticket_payments p WHERE p.trans_no = t.trans_no "
        "  ORDER BY p.paid_at DESC, p.id DESC LIMIT 1), '') "
        "FROM tickets t JOIN bets b ON b.trans_no = t.trans_no "
        "WHERE t.sale_date BETWEEN ?1 AND ?2 AND t.voided = 0 AND b.won > 0 "
        "ORDER BY t.sale_date, t.sale_time, t.trans_no, b.line_no");
    bets.Bind(1, range.from).Bind(2, range.to);
    // What the current ticket's payments have not yet covered of its earlier winning bets.
    struct Unallocated {
        std::string transNo;
        Money left;
    };
    auto unallocated = std::make_shared<Unallocated>();
    return Rows(std::move(bets), [unallocated](const Statement& bet, std::string& reply) {
        namespace winnings = ::reports::winnings;
        const std::string_view transNo = bet.View(0);
        if (transNo != unallocated->transNo) {
            unallocated->transNo = transNo;
            unallocated->left = Money::FromTicks(bet.Int(7));
        }
        const Money won = Money::FromTicks(bet.Int(5));
        const Money paid = unallocated->left < won ? unallocated->left : won;
        unallocated->left -= paid;
        RecordInPlace(reply, winnings::Record())
            .Set(winnings::kTransNo, transNo)
            .Set(winnings::kHouse, bet.View(1))
            .Set(winnings::kGame, bet.View(2))
            .Set(winnings::kNumber, bet.View(3))
            .Set(winnings::kDate, bet.View(4))
            .Set(winnings::kWon, won)
            .Set(winnings::kPaid, paid)
            .Set(winnings::kWriter, bet.View(6))
            .Set(winnings::kBy, paid > Money() ? bet.View(8) : std::string_view());
    });
}

// A losing bet of a ticket sold in the range, whose draw is in, wins a second chance when the
// last two digits of its number are the last two digits of the draw's 4 ball number; it pays
// its stake times the system record's second-chance rate. Nothing of it is paid through the
// payout window, so Paid is zero and "By" blank.
std::unique_ptr<ReplyStream> SecondChance3(Context& ctx) {
    const Range range = RequireRange(ctx, "From", "To");
    Money rate;
    {
        auto settings =
            ctx.db.Prepare("SELECT second_chance_rate FROM system_settings WHERE id = 1");
        if (settings.Step()) rate = Money::FromTicks(settings.Int(0));
    }
    auto bets = ctx.db.Prepare(
        "SELECT t.trans_no, b.house, b.game_type, b.number, t.sale_date, b.amount, t.writer "
        "FROM tickets t JOIN bets b ON b.trans_no = t.trans_no "
        "JOIN winning_numbers n ON n.house = b.house AND n.draw_date = b.draw_date "
        "WHERE t.sale_date BETWEEN ?1 AND ?2 AND t.voided = 0 AND b.won = 0 AND ?3 > 0 "
        " AND b.game_type IN ('2', '3', '4', 'B', 'M') "
        " AND length(b.number) >= 2 AND length(n.ball4) >= 2 "
        " AND substr(b.number, length(b.number) - 1) = substr(n.ball4, length(n.ball4) - 1) "
        "ORDER BY t.sale_date, t.sale_time, t.trans_no, b.line_no");
    bets.Bind(1, range.from).Bind(2, range.to).Bind(3, rate.Ticks());
    return Rows(std::move(bets), [rate](const Statement& bet, std::string& reply) {
        namespace winnings = ::reports::winnings;
        RecordInPlace(reply, winnings::Record())
            .Set(winnings::kTransNo, bet.View(0))
            .Set(winnings::kHouse, bet.View(1))
            .Set(winnings::kGame, bet.View(2))
            .Set(winnings::kNumber, bet.View(3))
            .Set(winnings::kDate, bet.View(4))
            .Set(winnings::kWon, Stored(bet.Int(5)).Times(rate))
            .Set(winnings::kPaid, Money())
            .Set(winnings::kWriter, bet.View(6));
    });
}

// One record per house and game type played on the tickets sold in the range, in house and
// game order: the stakes, the commissions, the winnings and what the payments cover of them
// (claimed). The store keeps no recoveries: net recovery is zero. The bets are read once in the
// store's order and added up here, per house and game (a few dozen), so a range of a million
// bets needs no sort; the winners are then read from their own index.
std::unique_ptr<ReplyStream> GameSummary(Context& ctx) {
    const Range range = RequireRange(ctx, "From", "To");
    struct Figures {
        Money sales, commission, won, claimed;
    };
    std::map<std::pair<std::string, std::string>, Figures> games;
    const auto figures = [&games](std::string_view house, std::string_view game) -> Figures& {
        return games[{std::string(house), std::string(game)}];
    };
    {
        auto bets =
            ctx.db.Prepare(Sql({"SELECT b.house, b.game_type, b.amount, b.won, ", kBetCommission,
                                " FROM tickets t JOIN bets b ON b.trans_no = t.trans_no "
                                "JOIN writers w ON w.code = t.writer "
                                "WHERE t.sale_date BETWEEN ?1 AND ?2 AND t.voided = 0"}));
        bets.Bind(1, range.from).Bind(2, range.to);
        // Every bet of the range passes through here: a few at a time, not all at once.
        bets.ReadInBatches();
        while (bets.Step()) {
            Figures& f = figures(bets.View(0), bets.View(1));
            f.sales += Stored(bets.Int(2));
            f.won += Stored(bets.Int(3));
            f.commission += Stored(bets.Int(4));
        }
    }
    {
        // The ticket's payments against its winning bets in line order, as the winnings report.
        auto winners = ctx.db.Prepare(
            "SELECT t.trans_no, b.house, b.game_type, b.won, "
            " COALESCE((SELECT SUM(p.amount) FROM ticket_payments p WHERE p.trans_no = "
            "  t.trans_no), 0) "
            "FROM tickets t JOIN bets b ON b.trans_no = t.trans_no "
            "WHERE t.sale_date BETWEEN ?1 AND ?2 AND t.voided = 0 AND b.won > 0 "
            "ORDER BY t.sale_date, t.sale_time, t.trans_no, b.line_no");
        winners.Bind(1, range.from).Bind(2, range.to);
        winners.ReadInBatches();
        std::string ticket;
        Money left;
        while (winners.Step()) {
            if (winners.View(0) != ticket) {
                ticket = winners.View(0);
                left = Stored(winners.Int(4));
            }
            const Money won = Stored(winners.Int(3));
            const Money paid = left < won ? left : won;
            left -= paid;
            figures(winners.View(1), winners.View(2)).claimed += paid;
        }
    }
    std::string reply = "ACK";
    for (const auto& [key, f] : games) {
        namespace summary = ::reports::summary;
        RecordInPlace(reply, summary::Record())
            .Set(summary::kHouse, key.first)
            .Set(summary::kGame, key.second)
            .Set(summary::kSales, f.sales)
            .Set(summary::kCommission, f.commission)
            .Set(summary::kWinnings, f.won)
            .Set(summary::kRecovery, Money())
            .Set(summary::kClaimed, f.claimed);
    }
    return std::make_unique<TextStream>(std::move(reply));
}

// One writer's money per day and kind, as cash into the writer's drawer: 1 sales (with the
// commission, negative, beside them), 2 cash drop-offs, 3 add-ons, 4 payouts on the writer's
// tickets, 5 withdrawals, 6 deposits to the operation; the last three negative. Ordered by
// day and kind; a day and kind without money gives no record.
std::unique_ptr<ReplyStream> CashierSalesReport2(Context& ctx) {
    const std::string writer = RequireWriter(ctx, "TrxUser");
    const Range range = RequireRange(ctx, "From", "To");
    auto days = ctx.db.Prepare(
        Sql({"SELECT t.sale_date AS day, '1' AS kind, SUM(b.amount), -SUM(", kBetCommission,
             ") FROM tickets t JOIN bets b ON b.trans_no = t.trans_no "
             " JOIN writers w ON w.code = t.writer "
             " WHERE t.writer = ?1 AND t.sale_date BETWEEN ?2 AND ?3 AND t.voided = 0 "
             " GROUP BY t.sale_date "
             "UNION ALL "
             "SELECT trans_date, CASE type WHEN 'C' THEN '2' WHEN 'P' THEN '3' WHEN 'W' THEN '5' "
             "  ELSE '6' END, "
             " SUM(CASE WHEN type IN ('C', 'P') THEN amount ELSE -amount END), 0 "
             " FROM account_transactions "
             " WHERE writer = ?1 AND trans_date BETWEEN ?2 AND ?3 AND type IN ('C', 'P', 'W', 'D') "
             " GROUP BY trans_date, type "
             "UNION ALL "
             "SELECT substr(p.paid_at, 1, 8), '4', -SUM(p.amount), 0 "
             " FROM ticket_payments p JOIN tickets t ON t.trans_no = p.trans_no "
             " WHERE t.writer = ?1 AND p.paid_at BETWEEN ?2 || '000000' AND ?3 || '999999' "
             " GROUP BY substr(p.paid_at, 1, 8) "
             "ORDER BY 1, 2"}));
    days.Bind(1, writer).Bind(2, range.from).Bind(3, range.to);
    return Rows(std::move(days), [](const Statement& day, std::string& reply) {
        namespace cashier = ::reports::cashier;
        RecordInPlace(reply, cashier::Record())
            .Set(cashier::kDay, day.View(0))
            .Set(cashier::kType, day.View(1))
            .Set(cashier::kSales, Stored(day.Int(2)))
            .Set(cashier::kCommission, Stored(day.Int(3)));
    });
}

// One writer's ticket sales per day (the kind 1 records of the cashier sales report), with
// the day's commission, negative, in the ten characters the accountant report does not read.
std::unique_ptr<ReplyStream> CashierSalesReport(Context& ctx) {
    const std::string writer = RequireWriter(ctx, "TrxUser");
    const Range range = RequireRange(ctx, "From", "To");
    auto days = ctx.db.Prepare(
        Sql({"SELECT t.sale_date, SUM(b.amount), -SUM(", kBetCommission,
             ") FROM tickets t JOIN bets b ON b.trans_no = t.trans_no "
             " JOIN writers w ON w.code = t.writer "
             " WHERE t.writer = ?1 AND t.sale_date BETWEEN ?2 AND ?3 AND t.voided = 0 "
             " GROUP BY t.sale_date ORDER BY t.sale_date"}));
    days.Bind(1, writer).Bind(2, range.from).Bind(3, range.to);
    return Rows(std::move(days), [](const Statement& day, std::string& reply) {
        namespace accountant = ::reports::accountant;
        RecordInPlace(reply, accountant::Record())
            .Set(accountant::kDay, day.View(0))
            .Set(accountant::kSales, Stored(day.Int(1)))
            .Set(accountant::kFurther, Stored(day.Int(2)));
    });
}

// Top-ups that went through ("ok") from the first day to the last, for all writers ("Filta"
// "N") or for the writer "Usr" ("Y"), by transaction number. The phone is its digits,
// zero-filled on the left to twelve.
std::unique_ptr<ReplyStream> TopUpReport2(Context& ctx) {
    const Range range = RequireRange(ctx, "DateS", "DateT");
    const std::string filter = vbUDF::Trim(ctx.Require("Filta", 8));
    if (filter != "Y" && filter != "N") throw Refusal("Invalid value: Filta");
    std::string writer;
    if (filter == "Y") writer = RequireWriter(ctx, "Usr");
    auto topups = ctx.db.Prepare(
        "SELECT trans_no, writer, phone, topup_at, amount FROM topups "
        "WHERE topup_at BETWEEN ?1 || '000000' AND ?2 || '999999' AND status = 'ok' "
        " AND (?3 = '' OR writer = ?3) "
        "ORDER BY trans_no");
    topups.Bind(1, range.from).Bind(2, range.to).Bind(3, writer);
    return Rows(std::move(topups), [](const Statement& topup, std::string& reply) {
        namespace record = ::reports::topup;
        std::string phone = vbUDF::DigitsOnly(topup.View(2));
        if (phone.size() < record::kPhone.width) {
            phone.insert(0, record::kPhone.width - phone.size(), '0');
        }
        RecordInPlace(reply, record::Record())
            .Set(record::kTransNo, topup.View(0))
            .Set(record::kWriter, topup.View(1))
            .Set(record::kPhone, phone)
            .Set(record::kStamp, topup.View(3))
            .Set(record::kAmount, Stored(topup.Int(4)));
    });
}

// Every cashier's clockings of the range, by cashier, day and time.
std::unique_ptr<ReplyStream> ListTimes(Context& ctx) {
    const Range range = RequireRange(ctx, "From", "To");
    auto times = ctx.db.Prepare(
        "SELECT writer, work_date, work_time FROM cashier_times "
        "WHERE work_date BETWEEN ?1 AND ?2 ORDER BY writer, work_date, work_time, id");
    times.Bind(1, range.from).Bind(2, range.to);
    return Rows(std::move(times), [](const Statement& time, std::string& reply) {
        namespace record = ::reports::times;
        RecordInPlace(reply, record::Record())
            .Set(record::kWriter, time.View(0))
            .Set(record::kDay, time.View(1))
            .Set(record::kTime, time.View(2));
    });
}

}  // namespace kazserver::reports
