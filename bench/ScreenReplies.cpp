/*
 * Builds the bulk replies that stand in for the server's answers to the report and lookup screens,
 * so the screens can be measured on very large results. Each function starts from Begin, which
 * gives "ACK" with room reserved for every record, then appends one fixed-length record per index
 * through RecordWriter. All field values come from the record's index alone (days, amounts, writer
 * codes, transaction numbers), so the same count always gives the same bytes. Records come out in
 * the order the comments say the server sorts them, which is why dates and codes rise with the
 * index.
 */
#include "ScreenReplies.h"

#include <cstdint>
#include <cstdio>

#include "Lookup.h"
#include "ReportsRecords.h"
#include "WritersRecords.h"
#include "vbUDF.h"

namespace screenReplies {

namespace {

using layout::RecordWriter;
using vbUDF::CivilDate;
using vbUDF::Money;

// Two years of days, many records a day, as a long range of sales comes back.
CivilDate DayOf(std::size_t i) { return CivilDate{2024, 1, 1}.AddDays(static_cast<int>(i % 700)); }
// An amount from 0 to 499.99 in cent steps: i % 50000 cents at 100 ticks each, so i = 12345 gives
// 1234500 ticks, which is 123.45.
Money AmountOf(std::size_t i) {
    return Money::FromTicks(static_cast<std::int64_t>(i % 50000) * 100);
}
// Codes 1001 to 1013 in turn, the same thirteen writers that WriterList sends.
std::string WriterOf(std::size_t i) { return std::to_string(1001 + i % 13); }

// The reserve assumes each record adds exactly record.Length() bytes after the three of "ACK", so
// the reply is not reallocated while it grows.
std::string Begin(const layout::Layout& record, std::size_t records) {
    std::string reply = "ACK";
    reply.reserve(3 + records * record.Length());
    return reply;
}

// A plain substring test, case-sensitive, so "mount" matches both "amount" and "Amount".
bool Has(std::string_view name, std::string_view part) {
    return name.find(part) != std::string_view::npos;
}

}  // namespace

// writers must be above zero: it is the divisor when picking each sale's writer.
std::string TransReview(std::size_t records, int writers) {
    namespace review = writers::review;
    std::string reply = Begin(review::Record(), records);
    // Rounded up so every date stays within March 1 to 28: a million records give 35715 a day, and
    // the last index 999999 falls on day 27, which is March 28.
    const std::size_t perDay = records / 28 + 1;
    for (std::size_t i = 0; i < records; ++i) {
        // A pseudo-random writer per sale: the server's time order mixes them.
        const std::size_t writer = (i * 2654435761u >> 7) % static_cast<std::size_t>(writers);
        // Spreads a day's records over seconds 0 to 85999, so the time never reaches midnight: the
        // latest is 23:53:19.
        const std::size_t second = (i % perDay) * 86000 / perDay;
        // Seconds to hhmmss as a number: 3661 gives 1*10000 + 1*100 + 1 = 10101, padded below to
        // "010101".
        const std::size_t hhnnss = second / 3600 * 10000 + second / 60 % 60 * 100 + second % 60;
        char time[8];
        // Six digits with leading zeros plus the terminator fit the eight-byte buffer.
        std::snprintf(time, sizeof time, "%06zu", hhnnss);
        RecordWriter(review::Record())
            .Set(review::kWriter, std::to_string(1000 + writer))
            .Set(review::kTransNo, std::to_string(10000000 + i))
            .Set(review::kDate, CivilDate{2024, 3, 1 + static_cast<int>(i / perDay)})
            .Set(review::kTime, time)
            .Set(review::kDetail,
                 vbUDF::FormatMoney(Money::FromTicks(static_cast<std::int64_t>(i % 5000) * 10000),
                                    8))
            .Set(review::kStatus, i % 10 == 0 ? "V" : " ")
            .AppendTo(reply);
    }
    // Every tenth sale is marked "V"; the others carry a blank status.
    return reply;
}

// Two thousand records a day; two in three are paid, and an unpaid one has a zero paid amount and
// a blank paying writer.
std::string Winnings(std::size_t records) {
    namespace w = reports::winnings;
    std::string reply = Begin(w::Record(), records);
    // Houses repeat every four records and game letters every five, so each pair recurs every
    // twenty.
    const char* houses[] = {"MORNING", "MIDDAY", "EVENING", "WEEKEND"};
    const char* games = "234BM";
    for (std::size_t i = 0; i < records; ++i) {
        const Money won = AmountOf(i);
        const bool paid = i % 3 != 0;
        RecordWriter(w::Record())
            .Set(w::kTransNo, std::to_string(10000000 + i))
            .Set(w::kHouse, houses[i % 4])
            .Set(w::kGame, std::string(1, games[i % 5]))
            .Set(w::kNumber, std::to_string(i % 10000))
            .Set(w::kDate, DayOf(i / 2000))
            .Set(w::kWon, won)
            .Set(w::kPaid, paid ? won : Money())
            .Set(w::kWriter, WriterOf(i))
            .Set(w::kBy, paid ? WriterOf(i) : std::string())
            .AppendTo(reply);
    }
    return reply;
}

// Sorted by house and game: a block of five games per house, so many subtotals.
std::string GameSummary(std::size_t records) {
    namespace g = reports::summary;
    // Five records per house code, one per game letter; the house number has seven digits until
    // the index reaches 45 million.
    std::string reply = Begin(g::Record(), records);
    const char* games = "234BM";
    for (std::size_t i = 0; i < records; ++i) {
        // Each amount column uses a different multiple of the index so the columns differ;
        // recovery is always negative or zero.
        RecordWriter(g::Record())
            .Set(g::kHouse, "H" + std::to_string(1000000 + i / 5))
            .Set(g::kGame, std::string(1, games[i % 5]))
            .Set(g::kSales, AmountOf(i * 7))
            .Set(g::kCommission, AmountOf(i))
            .Set(g::kWinnings, AmountOf(i * 3))
            .Set(g::kRecovery, -AmountOf(i * 11))
            .Set(g::kClaimed, AmountOf(i * 2))
            .AppendTo(reply);
    }
    return reply;
}

// By day, then by kind, as the server's ORDER BY 1, 2.
std::string CashierSales(std::size_t records) {
    namespace c = reports::cashier;
    // Six kinds per day from 2000-01-01, the day advancing every six records; commission is
    // negative, taken from a tenth of the index.
    std::string reply = Begin(c::Record(), records);
    for (std::size_t i = 0; i < records; ++i) {
        RecordWriter(c::Record())
            .Set(c::kDay, CivilDate{2000, 1, 1}.AddDays(static_cast<int>(i / 6)))
            .Set(c::kType, std::to_string(1 + i % 6))
            .Set(c::kSales, AmountOf(i))
            .Set(c::kCommission, -AmountOf(i / 10))
            .AppendTo(reply);
    }
    return reply;
}

std::string Accountant(std::size_t records) {
    namespace a = reports::accountant;
    // One record per day from 2000-01-01, with a negative further amount.
    std::string reply = Begin(a::Record(), records);
    for (std::size_t i = 0; i < records; ++i) {
        RecordWriter(a::Record())
            .Set(a::kDay, CivilDate{2000, 1, 1}.AddDays(static_cast<int>(i)))
            .Set(a::kSales, AmountOf(i))
            .Set(a::kFurther, -AmountOf(i / 10))
            .AppendTo(reply);
    }
    return reply;
}

// In transaction number order, as the server sorts them.
std::string TopUp(std::size_t records) {
    namespace t = reports::topup;
    // Transaction numbers rise from 50000000 with the index; the stamp is the day followed by a
    // fixed time, and amounts are whole units from 50 to 499.
    std::string reply = Begin(t::Record(), records);
    for (std::size_t i = 0; i < records; ++i) {
        RecordWriter(t::Record())
            .Set(t::kTransNo, std::to_string(50000000 + i))
            .Set(t::kWriter, WriterOf(i))
            .Set(t::kPhone, "00509" + std::to_string(1000000 + i % 9000000))
            .Set(t::kStamp, DayOf(i / 1500).Ymd() + "093015")
            .Set(t::kAmount, Money::FromWhole(static_cast<std::int64_t>(50 + i % 450)))
            .AppendTo(reply);
    }
    return reply;
}

// One cashier's days, an In and an Out each, by writer, day and time.
std::string Times(std::size_t records) {
    namespace t = reports::times;
    // Each of the lookup's cashiers in and out once a day, one cashier's records after another,
    // by day and time, as the server orders them.
    constexpr std::size_t kCashiers = 13;
    // Records per cashier, rounded up to an even count so each cashier's block holds whole In/Out
    // pairs: a million records give 76924 each; ten records give 2 each.
    const std::size_t each = ((records + kCashiers - 1) / kCashiers + 1) / 2 * 2;
    std::string reply = Begin(t::Record(), records);
    for (std::size_t i = 0; i < records; ++i) {
        // Position within this cashier's block: even positions are the morning In and odd ones the
        // afternoon Out of day mine / 2.
        const std::size_t mine = i % each;
        RecordWriter(t::Record())
            .Set(t::kWriter, std::to_string(1001 + i / each))
            .Set(t::kDay, CivilDate{1000, 1, 1}.AddDays(static_cast<int>(mine / 2)))
            .Set(t::kTime, mine % 2 == 0 ? "073000" : "163000")
            .AppendTo(reply);
    }
    return reply;
}

// The day advances every 1500 records; dates, money, counts and numbers are set from the kind and
// the loop moves to the next field, and only text fields reach the name tests below.
std::string Generic(const layout::Layout& record, std::size_t records) {
    std::string reply = Begin(record, records);
    for (std::size_t i = 0; i < records; ++i) {
        RecordWriter writer(record);
        const CivilDate day = DayOf(i / 1500);
        for (const layout::Field* field : record.Fields()) {
            const std::string_view name = field->name;
            switch (field->kind) {
                case layout::Kind::Date:
                    writer.Set(*field, day);
                    continue;
                case layout::Kind::Money:
                    writer.Set(*field, AmountOf(i));
                    continue;
                case layout::Kind::Count:
                case layout::Kind::Number:
                    writer.Set(*field, static_cast<std::int64_t>(i % 997));
                    continue;
                case layout::Kind::Text:
                    break;
            }
            std::string text;
            // The tests run in order, so the first match wins: "by" exactly gives a writer code,
            // while a name only containing "By" gives a clerk.
            if (Has(name, "writer") || name == "by" || name == "code") {
                text = WriterOf(i);
            } else if (Has(name, "user") || Has(name, "By")) {
                text = "CLERK" + std::to_string(i % 7);
            } else if (Has(name, "time")) {
                text = "093015";
            } else if (name == "deposited" || name == "reconciled" || name == "stamp") {
                text = day.Ymd() + "093015";
            } else if (Has(name, "mount") || Has(name, "Value") || name == "highest" ||
                       name == "lowest" || name == "cashBack") {
                text = std::to_string(10 + i % 990) + ".50";
            } else if (name == "type") {
                // Cycles through the four letters C, P, W and D.
                text = std::string(1, "CPWD"[i % 4]);
            } else if (name == "status") {
                text = "0";
            } else if (name == "name" || name == "game") {
                text = "NAME " + std::to_string(i);
            } else {
                // Any text field no test names gets a transaction-style number from 10000000 up.
                text = std::to_string(10000000 + i);
            }
            writer.Set(*field, text);
        }
        writer.AppendTo(reply);
    }
    return reply;
}

// Thirteen fixed records, codes 1001 to 1013, each with the same further flags.
std::string WriterList() {
    std::string reply = "ACK";
    for (int i = 0; i < 13; ++i) {
        RecordWriter(lookup::writer::Record())
            .Set(lookup::writer::kCode, std::to_string(1001 + i))
            .Set(lookup::writer::kName, "Writer " + std::to_string(1001 + i))
            .Set(lookup::writer::kFurther, "0Y")
            .AppendTo(reply);
    }
    return reply;
}

}  // namespace screenReplies
