// One ticket at a time: what it still pays, paying it (in parts if need be), its printed text
// and voiding it. A ticket is named by writer and transaction number together; a pair that
// does not match is an unknown ticket, so a typo cannot reach someone else's ticket.
#include <optional>
#include <vector>

#include "AccountsRecords.h"
#include "Actions.h"
#include "Audit.h"
#include "Checks.h"
#include "Ledger.h"
#include "WritersRecords.h"
#include "vbUDF.h"

namespace kazserver::writers {

namespace {

using vbUDF::Money;
using vbUDF::PadRight;
using vbUDF::Trim;

// Longest request value worth looking at; ticket numbers and writer codes are far shorter.
constexpr std::size_t kMaxFieldLength = 40;
constexpr std::size_t kAmountWidth = ::writers::check::kWon.width;

constexpr const char* kUnknownTicket = "Unknown ticket";
const Money kLargestPayment = Money::FromWhole(9'999'999);

struct Ticket {
    std::string transNo;
    std::string writer;
    std::string account;  // empty for tickets sold by writers
    std::string saleDate;
    std::string saleTime;
    Money total;
    bool voided = false;
};

std::optional<Ticket> FindTicket(Database& db, std::string_view writer, std::string_view transNo) {
    const std::string code = CodeOf(writer);
    const std::string number = CodeOf(transNo);
    if (code.empty() || number.empty()) return std::nullopt;
    auto query = db.Prepare(
        "SELECT trans_no, writer, COALESCE(account, ''), sale_date, sale_time, total, voided "
        "FROM tickets WHERE trans_no = ?1 AND writer = ?2");
    query.Bind(1, number).Bind(2, code);
    if (!query.Step()) return std::nullopt;
    Ticket ticket;
    ticket.transNo = query.Text(0);
    ticket.writer = query.Text(1);
    ticket.account = query.Text(2);
    ticket.saleDate = query.Text(3);
    ticket.saleTime = query.Text(4);
    ticket.total = Money::FromTicks(query.Int(5));
    ticket.voided = query.Int(6) != 0;
    return ticket;
}

Money SumOf(Database& db, const char* sql, const std::string& transNo) {
    auto query = db.Prepare(sql);
    query.Bind(1, transNo);
    return query.Step() ? Money::FromTicks(query.Int(0)) : Money();
}

Money PaidOn(Database& db, const std::string& transNo) {
    return SumOf(db, "SELECT COALESCE(SUM(amount), 0) FROM ticket_payments WHERE trans_no = ?1",
                 transNo);
}

Money WonOn(Database& db, const std::string& transNo) {
    return SumOf(db, "SELECT COALESCE(SUM(won), 0) FROM bets WHERE trans_no = ?1", transNo);
}

struct WinningBet {
    Money won;
    Money paid;
};

// Payments are booked per ticket; they are set against the winning bets in line order, so
// each bet shows what is still owed on it and the amounts add up to the ticket's.
std::vector<WinningBet> WinningBets(Database& db, const Ticket& ticket) {
    std::vector<WinningBet> bets;
    if (ticket.voided) return bets;
    Money unallocated = PaidOn(db, ticket.transNo);
    auto query =
        db.Prepare("SELECT won FROM bets WHERE trans_no = ?1 AND won > 0 ORDER BY line_no");
    query.Bind(1, ticket.transNo);
    while (query.Step()) {
        WinningBet bet;
        bet.won = Money::FromTicks(query.Int(0));
        bet.paid = unallocated < bet.won ? unallocated : bet.won;
        unallocated -= bet.paid;
        bets.push_back(bet);
    }
    return bets;
}

// Exact pieces of a non-negative amount, each of whose text fits a 10-character field; the
// program adds the fields up, so a large or finely divided amount still arrives whole.
std::vector<Money> FieldPieces(Money amount) {
    const Money largestWhole = Money::FromWhole(9'999'999'999);
    std::vector<Money> pieces;
    while (amount.DecimalText().size() > kAmountWidth) {
        Money whole = Money::FromTicks(amount.Ticks() / Money::kScale * Money::kScale);
        if (whole > largestWhole) whole = largestWhole;
        pieces.push_back(whole);
        amount -= whole;
    }
    pieces.push_back(amount);
    return pieces;
}

std::string AmountField(Money amount) { return vbUDF::PadLeft(amount.DecimalText(), kAmountWidth); }

std::string Line(std::string_view text) {
    return layout::RecordWriter(::writers::recall::Record())
        .Set(::writers::recall::kLine, text)
        .Text();
}

std::string ClockText(const std::string& hms) {
    if (hms.size() != 6) return hms;
    return hms.substr(0, 2) + ":" + hms.substr(2, 2) + ":" + hms.substr(4, 2);
}

// The payment and its ledger row (type T), which lowers the writer's balance and, on an online
// ticket, credits the account.
void BookPayment(Database& db, const Context& ctx, const Ticket& ticket, Money amount) {
    db.Prepare(
          "INSERT INTO ticket_payments (trans_no, amount, paid_at, paid_by, device) "
          "VALUES (?1, ?2, ?3, ?4, ?5)")
        .Bind(1, ticket.transNo)
        .Bind(2, amount.Ticks())
        .Bind(3, ctx.now.Timestamp())
        .Bind(4, ctx.user.code)
        .Bind(5, ctx.user.device)
        .Run();
    ledger::Entry payout;
    payout.type = 'T';
    payout.account = ticket.account;
    payout.writer = ticket.writer;
    payout.amount = amount;
    payout.user = ctx.user.code;
    payout.description = "Ticket payout";
    payout.reference = ticket.transNo;
    ledger::Book(db, ctx.now, payout);
}

// A voided ticket was never sold: no winnings, no cash back, and its sale comes off the ledger,
// which takes it off the writer's balance and gives an online stake back to the account.
void BookVoid(Database& db, const Context& ctx, const Ticket& ticket) {
    db.Prepare(
          "UPDATE tickets SET voided = 1, voided_at = ?1, voided_by = ?2, cash_back = 0 "
          "WHERE trans_no = ?3")
        .Bind(1, ctx.now.Timestamp())
        .Bind(2, ctx.user.code)
        .Bind(3, ticket.transNo)
        .Run();
    db.Prepare("UPDATE bets SET won = 0, second_chance_won = 0 WHERE trans_no = ?1")
        .Bind(1, ticket.transNo)
        .Run();
    std::vector<std::int64_t> sales;
    auto sale =
        db.Prepare("SELECT id FROM account_transactions WHERE reference = ?1 AND type = 'S'");
    sale.Bind(1, ticket.transNo);
    while (sale.Step()) sales.push_back(sale.Int(0));
    for (const std::int64_t id : sales) ledger::Unbook(db, id);
}

}  // namespace

// One record per winning bet, each amount the exact decimal right-justified. A voided ticket
// pays nothing: "ACK" alone.
std::string CheckTicket(Context& ctx) {
    const std::string_view writer = ctx.Require("Writer", kMaxFieldLength);
    const std::string_view transNo = ctx.Require("TransNo", kMaxFieldLength);
    const std::optional<Ticket> ticket = FindTicket(ctx.db, writer, transNo);
    if (!ticket) throw Refusal(kUnknownTicket);
    std::string reply = "ACK";
    for (const WinningBet& bet : WinningBets(ctx.db, *ticket)) {
        const std::vector<Money> won = FieldPieces(bet.won);
        const std::vector<Money> paid = FieldPieces(bet.paid);
        for (std::size_t i = 0; i < won.size() || i < paid.size(); ++i) {
            layout::RecordWriter(::writers::check::Record())
                .Set(::writers::check::kWon, AmountField(i < won.size() ? won[i] : Money()))
                .Set(::writers::check::kPaid, AmountField(i < paid.size() ? paid[i] : Money()))
                .AppendTo(reply);
        }
    }
    return reply;
}

std::string PayTicket(Context& ctx) {
    const std::string_view writer = ctx.Require("Writer", kMaxFieldLength);
    const std::string_view transNo = ctx.Require("TransNo", kMaxFieldLength);
    // Payments are booked and listed in cents; a figure the ledger rows cannot show exactly is
    // refused rather than listed as another one.
    const Money amount = AmountOf(ctx.Require("Amount", kMaxFieldLength), "Amount",
                                  -kLargestPayment, kLargestPayment);
    if (amount <= Money()) throw Refusal("Amount must be above zero");
    RequireListedExactly(::accounts::PlainAmount(amount, ::accounts::trans::kAmount.width), amount,
                         "Amount");
    RequireListedExactly(vbUDF::FitMoney(amount, ::accounts::history::kSecond.width), amount,
                         "Amount");

    // The check and the payment are one step: two payments of the same ticket at once cannot
    // both pass the check.
    WriteTransaction transaction(ctx.db);
    const std::optional<Ticket> ticket = FindTicket(ctx.db, writer, transNo);
    if (!ticket) throw Refusal(kUnknownTicket);
    if (ticket->voided) throw Refusal("Ticket voided");
    const Money left = WonOn(ctx.db, ticket->transNo) - PaidOn(ctx.db, ticket->transNo);
    if (left <= Money()) throw Refusal("Nothing left to pay on this ticket");
    if (amount > left) {
        throw Refusal("Amount above what is left to pay (" +
                      vbUDF::Trim(vbUDF::FormatMoney(left, 20)) + ")");
    }
    BookPayment(ctx.db, ctx, *ticket, amount);
    Audit(ctx, ticket->writer + "/" + ticket->transNo, "paid=" + amount.DecimalText());
    transaction.Commit();
    return "ACK";
}

// The ticket in 30-character lines: operation name, house and draw per house played, writer,
// ticket number, sale date and time, one line per bet, total, and a void mark.
std::string Rekall(Context& ctx) {
    const std::string_view writer = ctx.Require("TrxUser", kMaxFieldLength);
    const std::string_view transNo = ctx.Require("TransNo", kMaxFieldLength);
    const std::optional<Ticket> ticket = FindTicket(ctx.db, writer, transNo);
    if (!ticket) throw Refusal(kUnknownTicket);

    std::string reply = "ACK";
    auto settings = ctx.db.Prepare("SELECT name FROM system_settings WHERE id = 1");
    reply += Line(settings.Step() ? settings.Text(0) : "");

    auto houses = ctx.db.Prepare(
        "SELECT house, draw_date FROM bets WHERE trans_no = ?1 "
        "GROUP BY house, draw_date ORDER BY MIN(line_no)");
    houses.Bind(1, ticket->transNo);
    while (houses.Step()) {
        reply += Line("House: " + PadRight(houses.Text(0), 8) + " " +
                      vbUDF::FormatShortDate(vbUDF::ParseYmdDate(houses.Text(1))));
    }

    auto writerName = ctx.db.Prepare("SELECT name FROM writers WHERE code = ?1");
    writerName.Bind(1, ticket->writer);
    reply +=
        Line("Writer: " + ticket->writer + " " + (writerName.Step() ? writerName.Text(0) : ""));
    reply += Line("Ticket: " + ticket->transNo);
    reply += Line(vbUDF::FormatShortDate(vbUDF::ParseYmdDate(ticket->saleDate)) + " " +
                  ClockText(ticket->saleTime));

    auto bets = ctx.db.Prepare(
        "SELECT game_type, number, amount FROM bets WHERE trans_no = ?1 ORDER BY line_no");
    bets.Bind(1, ticket->transNo);
    while (bets.Step()) {
        reply += Line(vbUDF::GameTypeName(bets.Text(0)) + " " + PadRight(bets.Text(1), 5) +
                      vbUDF::FormatMoney(Money::FromTicks(bets.Int(2)), 16));
    }
    reply += Line(PadRight("Total", 14) + vbUDF::FormatMoney(ticket->total, 16));
    if (ticket->voided) reply += Line("*** VOIDED ***");
    return reply;
}

std::string TransactionVoid(Context& ctx) {
    // The dispatch table admits level S only; a second look here keeps it so if the table moves.
    if (ctx.user.level != "S") throw Refusal("Not allowed for your level: TransactionVoid");
    const std::string_view transNo = ctx.Require("TransNo", kMaxFieldLength);
    const std::string_view writer = ctx.Require("Writer", kMaxFieldLength);

    WriteTransaction transaction(ctx.db);
    const std::optional<Ticket> ticket = FindTicket(ctx.db, writer, transNo);
    if (!ticket) throw Refusal(kUnknownTicket);
    if (ticket->voided) throw Refusal("Ticket already voided");
    if (PaidOn(ctx.db, ticket->transNo) > Money()) throw Refusal("Ticket has payments");
    BookVoid(ctx.db, ctx, *ticket);
    Audit(ctx, ticket->writer + "/" + ticket->transNo, "voided=0>1");
    transaction.Commit();
    return "ACK";
}

}  // namespace kazserver::writers
