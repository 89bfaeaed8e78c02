#include "Demo.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string_view>

#include "Sales.h"
#include "SalesRecords.h"
#include "Winnings.h"

namespace kazserver {

using vbUDF::CivilDate;
using vbUDF::Money;

namespace {

constexpr int kHistoryDays = 14;  // today and the 13 days before
constexpr std::uint64_t kSeed = 0x4b415a2d44454d4fULL;

// splitmix64: a fixed sequence on every platform (unlike the standard distributions).
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
    int Between(int low, int high) { return low + Below(high - low + 1); }
    bool OneIn(int n) { return Below(n) == 0; }
    std::string Digits(int count) {
        std::string out;
        for (int i = 0; i < count; ++i) out += static_cast<char>('0' + Below(10));
        return out;
    }

  private:
    std::uint64_t state_;
};

std::string TwoDigits(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n % 100);
    return text;
}

std::string Hms(int secondsOfDay) {
    return TwoDigits(secondsOfDay / 3600) + TwoDigits(secondsOfDay / 60 % 60) +
           TwoDigits(secondsOfDay % 60);
}

int CutoffSeconds(std::string_view hhnn) {
    return ((hhnn[0] - '0') * 10 + (hhnn[1] - '0')) * 3600 +
           ((hhnn[2] - '0') * 10 + (hhnn[3] - '0')) * 60;
}

Money Whole(std::int64_t units) { return Money::FromWhole(units); }

struct DemoHouse {
    const char* code;
    const char* name;
    const char* cutoff;
    const char* days;  // play days of every game, Sunday first
    bool disabled;
};

constexpr std::array<DemoHouse, 5> kHouses = {{
    {"MORNING", "Morning Draw", "1030", "YYYYYYY", false},
    {"MIDDAY", "Midday Draw", "1230", "YYYYYYY", false},
    {"EVENING", "Evening Draw", "1900", "YYYYYYY", false},
    {"WEEKEND", "Weekend Special", "2000", "YNNNNNY", false},
    {"OLDDRAW", "Retired Draw", "1500", "NNNNNNN", true},
}};

// Second-chance winnings pay the stake times this (the system record's rate).
const Money kSecondChanceRate = Whole(2);

// The second-chance rule of the reports: a losing bet whose number ends in the last two digits
// of its draw's 4 ball number.
bool SecondChanceNumber(std::string_view number, std::string_view ball4) {
    return number.size() >= 2 && ball4.size() >= 2 &&
           number.substr(number.size() - 2) == ball4.substr(ball4.size() - 2);
}

const HouseRates kRates = {Whole(60), Whole(500),  Whole(5000), Whole(50),  Whole(20),
                           Whole(10), Whole(1000), Whole(55),   Whole(450), Whole(4500)};

constexpr std::array<const char*, 12> kWriterNames = {
    "Marie Celestin",  "Jean Baptiste Store", "Lakay Borlette", "Rosemond Pierre",
    "Chez Ti Joseph",  "Bon Chans Depot",     "Nadege Louis",   "Carrefour Lotto",
    "Frantz Augustin", "Etoile Borlette",     "Gina Toussaint", "Vieux Marche (closed)"};

constexpr std::array<const char*, 8> kAccountNames = {
    "Wilner Desir",  "Mireille Charles", "Patrick Jean-Louis", "Sandra Michel",
    "Kenson Alexis", "Roselaure Dorval", "Junior Exantus",     "Tamara Noel"};

constexpr std::array<const char*, 4> kCasinoGames = {"Blackjack", "Roulette", "Slots", "Baccarat"};

struct Draw {
    std::string ball3;
    std::string ball4;
};

// What the fillers of the tables share: the connection, the two random sequences (one call
// order gives the same data on every run) and the keys the later tables refer to.
struct Filler {
    Filler(Database& database, const DemoOptions& options)
        : db(database),
          random(kSeed),
          counts(kSeed ^ 0x5ca1e),
          scale(options.scale < 1 ? 1 : options.scale),
          today(options.today),
          firstDay(options.today.AddDays(-(kHistoryDays - 1))),
          strength(options.strength),
          draws(kHistoryDays, std::vector<Draw>(kHouses.size())),
          addLedger(database.Prepare(
              "INSERT INTO account_transactions (trans_date, trans_time, type, account, writer, "
              "amount, \"user\", description, reference) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
              "?9)")) {}

    std::string Hash(const std::string& secret) const { return HashSecret(secret, strength); }

    // One ledger line; an empty account or writer is stored as none.
    void Ledger(const std::string& date, const std::string& time, const char* type,
                const std::string& account, const std::string& writer, Money amount,
                const char* user, const char* description, const std::string& reference) {
        addLedger.Reset();
        addLedger.Bind(1, date).Bind(2, time).Bind(3, type);
        if (account.empty()) {
            addLedger.BindNull(4);
        } else {
            addLedger.Bind(4, account);
        }
        if (writer.empty()) {
            addLedger.BindNull(5);
        } else {
            addLedger.Bind(5, writer);
        }
        addLedger.Bind(6, amount.Ticks())
            .Bind(7, user)
            .Bind(8, description)
            .Bind(9, reference)
            .Run();
    }

    Database& db;
    Random random;
    // Ticket counts come from their own sequence, so a scale multiplies them exactly.
    Random counts;
    int scale;
    CivilDate today;
    CivilDate firstDay;
    HashStrength strength;
    std::vector<std::string> writerCodes;
    std::size_t activeWriters = 0;
    std::vector<std::string> accountCodes;
    std::vector<std::vector<Draw>> draws;
    std::int64_t nextTransNo = 10000001;
    Statement addLedger;
};

// The one system record.
void FillSettings(Filler& f) {
    f.db.Prepare(
            "UPDATE system_settings SET name = ?1, header1 = ?2, header2 = ?3, header3 = ?4, "
            "footer1 = ?5, footer2 = ?6, second_chance_rate = ?7, cashback_writer_minimum = ?8, "
            "cashback_writer_rate = ?9, cashback_web_minimum = ?10, cashback_web_rate = ?11 "
            "WHERE id = 1")
        .Bind(1, "Tarvona Lottery")
        .Bind(2, "TARVONA LOTTERY")
        .Bind(3, "12 Rue Principale")
        .Bind(4, "Tel 555-0100")
        .Bind(5, "Good luck!")
        .Bind(6, "Keep this receipt")
        .Bind(7, kSecondChanceRate.Ticks())
        .Bind(8, Whole(10).Ticks())
        .Bind(9, Whole(5).Ticks())
        .Bind(10, Whole(20).Ticks())
        .Bind(11, Whole(3).Ticks())
        .Run();
}

// Devices: the back office, the test workstation and one terminal per writer.
void FillDevices(Filler& f) {
    // Devices: the back office, the test workstation and one terminal per writer.
    auto addDevice = f.db.Prepare(
        "INSERT INTO devices (code, name, imei, sim, mac) VALUES (?1, ?2, ?3, ?4, ?5)");
    addDevice.Bind(1, kDemoDevice)
        .Bind(2, "Brenlow back office")
        .Bind(3, "")
        .Bind(4, "")
        .Bind(5, "")
        .Run();
    addDevice.Reset();
    addDevice.Bind(1, kTestDevice)
        .Bind(2, "Test workstation")
        .Bind(3, "")
        .Bind(4, "")
        .Bind(5, "")
        .Run();
    for (std::size_t i = 0; i < kWriterNames.size(); ++i) {
        addDevice.Reset();
        const std::string code = "TERM" + std::to_string(1001 + i);
        const std::string mac = "00:1A:2B:3C:" + TwoDigits(static_cast<int>(i) + 10) + ":" +
                                TwoDigits(static_cast<int>(i) * 7 % 100);
        addDevice.Bind(1, code)
            .Bind(2, std::string("Terminal of writer ") + std::to_string(1001 + i))
            .Bind(3, "35" + f.random.Digits(13))
            .Bind(4, "8950" + f.random.Digits(15))
            .Bind(5, mac)
            .Run();
    }
}

// The staff logins.
void FillUsers(Filler& f) {
    auto addUser = f.db.Prepare(
        "INSERT INTO users (code, name, password_hash, level, disabled, addon_limit, "
        "withdraw_limit) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    const std::array<const char*, 4> userNames = {"System Administrator", "Operations Manager",
                                                  "Front Desk Admin", "Former Manager"};
    for (std::size_t i = 0; i < DemoUsers().size(); ++i) {
        const DemoUser& user = DemoUsers()[i];
        addUser.Reset();
        addUser.Bind(1, user.code)
            .Bind(2, userNames[i])
            .Bind(3, f.Hash(user.password))
            .Bind(4, user.level)
            .Bind(5, user.disabled ? 1 : 0)
            .Bind(6, Whole(5000).Ticks())
            .Bind(7, Whole(2000).Ticks())
            .Run();
    }
}

// The f.draws, all at the same rates.
void FillHouses(Filler& f) {
    auto addHouse = f.db.Prepare(
        "INSERT INTO houses (code, name, cutoff, pay2, pay3, pay4, bor1, bor2, bor3, mar1, web2, "
        "web3, web4, play2, play3, play4, playb, playm, disabled) VALUES (?1, ?2, ?3, ?4, ?5, ?6, "
        "?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?14, ?14, ?14, ?14, ?15)");
    for (const DemoHouse& house : kHouses) {
        addHouse.Reset();
        addHouse.Bind(1, house.code).Bind(2, house.name).Bind(3, house.cutoff);
        const std::array<Money, 10> rates = {kRates.pay2, kRates.pay3, kRates.pay4, kRates.bor1,
                                             kRates.bor2, kRates.bor3, kRates.mar1, kRates.web2,
                                             kRates.web3, kRates.web4};
        for (std::size_t r = 0; r < rates.size(); ++r) {
            addHouse.Bind(static_cast<int>(4 + r), rates[r].Ticks());
        }
        addHouse.Bind(14, house.days).Bind(15, house.disabled ? 1 : 0).Run();
    }
}

// A few limits of each kind.
void FillLimits(Filler& f) {
    auto addLimit = f.db.Prepare(
        "INSERT INTO limits (game_type, writer, house, number, amount) VALUES (?1, ?2, ?3, ?4, "
        "?5)");
    const std::array<std::array<const char*, 4>, 7> limits = {{
        {"2", "*SYSTEM*", "*ALL", "*ALL"},
        {"3", "*SYSTEM*", "*ALL", "*ALL"},
        {"4", "*SYSTEM*", "*ALL", "*ALL"},
        {"B", "*SYSTEM*", "*ALL", "*ALL"},
        {"M", "*SYSTEM*", "*ALL", "*ALL"},
        {"B", "*WRITER*", "EVENING", "*ALL"},
        {"2", "1003", "MIDDAY", "13"},
    }};
    const std::array<int, 7> limitAmounts = {500, 250, 100, 1000, 200, 300, 25};
    for (std::size_t i = 0; i < limits.size(); ++i) {
        addLimit.Reset();
        addLimit.Bind(1, limits[i][0])
            .Bind(2, limits[i][1])
            .Bind(3, limits[i][2])
            .Bind(4, limits[i][3])
            .Bind(5, Whole(limitAmounts[i]).Ticks())
            .Run();
    }
}

// Writers 1001-1012 (1012 disabled) and the online channel.
void FillWriters(Filler& f) {
    // Writers 1001-1012 (1012 disabled) and the online channel.
    auto addWriter = f.db.Prepare(
        "INSERT INTO writers (code, name, password_hash, disabled, commission_rate, "
        "commission_type, spin_percent, reserved, topup_allowed, cellular, device) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
    for (std::size_t i = 0; i < kWriterNames.size(); ++i) {
        const std::string code = std::to_string(1001 + i);
        f.writerCodes.push_back(code);
        addWriter.Reset();
        addWriter.Bind(1, code)
            .Bind(2, kWriterNames[i])
            .Bind(3, f.Hash("W" + code.substr(1)))
            .Bind(4, i == kWriterNames.size() - 1 ? 1 : 0)
            .Bind(5, Money::FromTicks(100000 + static_cast<std::int64_t>(i % 3) * 25000).Ticks())
            .Bind(6, i % 2 == 0 ? "0" : "1")
            .Bind(7, Whole(static_cast<std::int64_t>(i % 4) * 5).Ticks())
            .Bind(8, Whole(static_cast<std::int64_t>(i % 3) * 100).Ticks())
            .Bind(9, i % 2 == 0 ? 1 : 0)
            .Bind(10, "509" + f.random.Digits(7))
            .Bind(11, "TERM" + code)
            .Run();
    }
    addWriter.Reset();
    addWriter.Bind(1, "ZNET")
        .Bind(2, "Online Sales")
        .Bind(3, f.Hash("ZNET"))
        .Bind(4, 0)
        .Bind(5, 0)
        .Bind(6, "0")
        .Bind(7, 0)
        .Bind(8, 0)
        .Bind(9, 0)
        .Bind(10, "")
        .BindNull(11)
        .Run();
    f.activeWriters = kWriterNames.size() - 1;
}

// Player accounts, the last one disabled.
void FillAccounts(Filler& f) {
    auto addAccount = f.db.Prepare(
        "INSERT INTO accounts (code, name, password_hash, disabled, card_no, pin_hash, "
        "addon_limit, withdraw_limit, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    for (std::size_t i = 0; i < kAccountNames.size(); ++i) {
        const std::string code = "ACC0000" + std::to_string(i + 1);
        f.accountCodes.push_back(code);
        addAccount.Reset();
        addAccount.Bind(1, code)
            .Bind(2, kAccountNames[i])
            .Bind(3, f.Hash("PW" + code.substr(3)))
            .Bind(4, i == kAccountNames.size() - 1 ? 1 : 0)
            .Bind(5, "7000" + f.random.Digits(4))
            .Bind(6, f.Hash(f.random.Digits(4)))
            .Bind(7, Whole(1000).Ticks())
            .Bind(8, Whole(500).Ticks())
            .Bind(9, f.firstDay.AddDays(-30).Ymd() + "090000")
            .Run();
    }
}

// Draw results for every day before f.today.
void FillDraws(Filler& f) {
    // Draw results for every day before f.today.
    auto addDraw = f.db.Prepare(
        "INSERT INTO winning_numbers (house, draw_date, ball3, ball4, entered_by, entered_at) "
        "VALUES (?1, ?2, ?3, ?4, 'SYSTEM', ?5)");
    for (int d = 0; d + 1 < kHistoryDays; ++d) {
        const CivilDate day = f.firstDay.AddDays(d);
        for (std::size_t h = 0; h < kHouses.size(); ++h) {
            if (kHouses[h].disabled || kHouses[h].days[day.Weekday()] != 'Y') continue;
            f.draws[d][h] = {f.random.Digits(3), f.random.Digits(4)};
            addDraw.Reset();
            addDraw.Bind(1, kHouses[h].code)
                .Bind(2, day.Ymd())
                .Bind(3, f.draws[d][h].ball3)
                .Bind(4, f.draws[d][h].ball4)
                .Bind(5,
                      day.Ymd() + TwoDigits(CutoffSeconds(kHouses[h].cutoff) / 3600 + 1) + "0500")
                .Run();
        }
    }
}

// Tickets of every writer and the online channel, settled and paid as a real day would be.
void FillTickets(Filler& f) {
    auto addTicket = f.db.Prepare(
        "INSERT INTO tickets (trans_no, writer, account, device, sale_date, sale_time, total, "
        "cash_back, voided, voided_at, voided_by) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
        "?11)");
    auto addBet = f.db.Prepare(
        "INSERT INTO bets (trans_no, line_no, house, draw_date, game_type, number, amount, won, "
        "second_chance_won) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    auto addPayment = f.db.Prepare(
        "INSERT INTO ticket_payments (trans_no, amount, paid_at, paid_by, device) "
        "VALUES (?1, ?2, ?3, ?4, ?5)");
    const std::array<int, 7> stakes = {1, 2, 5, 10, 20, 25, 50};

    auto sellTicket = [&](int d, const std::string& writer, const std::string& account) {
        const CivilDate day = f.firstDay.AddDays(d);
        const bool online = !account.empty();
        // A house that plays that day.
        std::size_t h = 0;
        do {
            h = static_cast<std::size_t>(f.random.Below(static_cast<int>(kHouses.size())));
        } while (kHouses[h].disabled || kHouses[h].days[day.Weekday()] != 'Y');
        const int soldAt = f.random.Between(7 * 3600, CutoffSeconds(kHouses[h].cutoff) - 60);
        const std::string transNo = std::to_string(f.nextTransNo++);
        const bool hasDraw = !f.draws[d][h].ball3.empty();
        const bool voided = f.random.OneIn(25);
        const DrawResult draw{f.draws[d][h].ball3, f.draws[d][h].ball4};

        const int betCount = f.random.Between(1, 3);
        Money total;
        Money wonTotal;
        struct Bet {
            std::string game;
            std::string number;
            Money amount;
            Money won;
            Money secondChance;
        };
        std::vector<Bet> bets;
        for (int b = 0; b < betCount; ++b) {
            Bet bet;
            const int pick = f.random.Below(10);
            bet.game = pick < 3 ? "2" : pick < 5 ? "3" : pick < 6 ? "4" : pick < 9 ? "B" : "M";
            bet.amount = Whole(
                stakes[static_cast<std::size_t>(f.random.Below(static_cast<int>(stakes.size())))]);
            const std::size_t digits = bet.game == "3"                        ? 3
                                       : (bet.game == "4" || bet.game == "M") ? 4
                                                                              : 2;
            bet.number = f.random.Digits(static_cast<int>(digits));
            // About one ticket in six hits, so that the payout windows have work.
            if (hasDraw && b == 0 && f.random.OneIn(6)) {
                if (bet.game == "2") bet.number = draw.ball3.substr(1, 2);
                if (bet.game == "3") bet.number = std::string(draw.ball3);
                if (bet.game == "4") bet.game = "B";  // a 4 ball hit would dwarf the demo
                if (bet.game == "B") bet.number = draw.ball4.substr(f.random.OneIn(2) ? 0 : 2, 2);
                if (bet.game == "M") {
                    bet.number =
                        std::string(draw.ball3.substr(1, 2)) + std::string(draw.ball4.substr(2, 2));
                }
                bet.amount = Whole(f.random.Between(1, 5));
            }
            // The same settlement as entering the winning numbers (RecomputeWinnings).
            bet.won = SettledPrize({bet.game, bet.number, bet.amount, online, voided},
                                   hasDraw ? &draw : nullptr, kRates);
            // Now and then a near miss, so that the second-chance report has work every day.
            if (hasDraw && !voided && bet.won == Money() && f.random.OneIn(40) && bet.game != "B") {
                bet.number.replace(bet.number.size() - 2, 2, draw.ball4.substr(2, 2));
                bet.won =
                    SettledPrize({bet.game, bet.number, bet.amount, online, voided}, &draw, kRates);
            }
            if (hasDraw && !voided && bet.won == Money() &&
                SecondChanceNumber(bet.number, draw.ball4)) {
                bet.secondChance = bet.amount.Times(kSecondChanceRate);
            }
            total += bet.amount;
            wonTotal += bet.won;
            bets.push_back(bet);
        }

        const Money minimum = Whole(online ? 20 : 10);
        const Money rate = Money::FromTicks(online ? 300 : 500);  // 3% or 5%
        const Money cashBack = total >= minimum ? total.Times(rate) : Money();
        addTicket.Reset();
        addTicket.Bind(1, transNo).Bind(2, writer);
        if (online) {
            addTicket.Bind(3, account);
        } else {
            addTicket.BindNull(3);
        }
        addTicket.Bind(4, online ? "ONLINE" : "TERM" + writer)
            .Bind(5, day.Ymd())
            .Bind(6, Hms(soldAt))
            .Bind(7, total.Ticks())
            .Bind(8, voided ? 0 : cashBack.Ticks())
            .Bind(9, voided ? 1 : 0)
            .Bind(10, voided ? day.Ymd() + Hms(soldAt + 300) : "")
            .Bind(11, voided ? "SYSTEM" : "")
            .Run();
        for (std::size_t b = 0; b < bets.size(); ++b) {
            addBet.Reset();
            addBet.Bind(1, transNo)
                .Bind(2, static_cast<int>(b + 1))
                .Bind(3, kHouses[h].code)
                .Bind(4, day.Ymd())
                .Bind(5, bets[b].game)
                .Bind(6, bets[b].number)
                .Bind(7, bets[b].amount.Ticks())
                .Bind(8, bets[b].won.Ticks())
                .Bind(9, bets[b].secondChance.Ticks())
                .Run();
        }
        // Every sale is on the ledger (a voided one came off it again).
        if (!voided) {
            f.Ledger(day.Ymd(), Hms(soldAt), "S", account, writer, total, "",
                     online ? "Online ticket" : "Ticket", transNo);
        }

        // Winners: half paid in full, a fifth paid in part, the rest still unpaid.
        if (wonTotal > Money()) {
            const int how = f.random.Below(10);
            Money paid;
            if (how < 5) paid = wonTotal;
            if (how >= 5 && how < 7) paid = Money::FromTicks(wonTotal.Ticks() / 2);
            if (paid > Money()) {
                const CivilDate payDay = d + 1 < kHistoryDays ? day.AddDays(1) : day;
                const std::string paidBy = online ? "WEB " : writer;
                addPayment.Reset();
                addPayment.Bind(1, transNo)
                    .Bind(2, paid.Ticks())
                    .Bind(3, payDay.Ymd() + "100000")
                    .Bind(4, paidBy)
                    .Bind(5, online ? "ONLINE" : "TERM" + writer)
                    .Run();
                f.Ledger(payDay.Ymd(), "100000", "T", account, writer, paid,
                         online ? "WEB" : writer.c_str(), "Ticket payout", transNo);
            }
        }
    };

    for (int d = 0; d < kHistoryDays; ++d) {
        for (std::size_t w = 0; w < kWriterNames.size(); ++w) {
            // The closed writer sold only in the first week.
            if (w == kWriterNames.size() - 1 && d >= 7) continue;
            const int count = f.counts.Between(3, 6) * f.scale;
            for (int t = 0; t < count; ++t) sellTicket(d, f.writerCodes[w], "");
        }
        const int onlineCount = 2 * f.scale;
        for (int t = 0; t < onlineCount; ++t) {
            const auto a = static_cast<std::size_t>(
                f.random.Below(static_cast<int>(f.accountCodes.size()) - 1));
            sellTicket(d, "ZNET", f.accountCodes[a]);
        }
    }
}

// Authorizations: add-ons and withdrawals, most processed, a few open or cancelled; and cash
// drop-offs.
void FillAuthorizations(Filler& f) {
    // Authorizations: add-ons and withdrawals, most processed, a few open or cancelled.
    std::set<std::string> openCodes;
    auto addAuth = f.db.Prepare(
        "INSERT INTO authorizations (created_by, writer, account, auth_date, amount, type, "
        "approval_code, status, created_at, closed_at, closed_by) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11) RETURNING id");
    for (int d = 0; d < kHistoryDays; ++d) {
        const CivilDate day = f.firstDay.AddDays(d);
        for (int n = 0; n < 2; ++n) {
            const bool addon = f.random.OneIn(2) || n == 0;
            const std::string writer = f.writerCodes[static_cast<std::size_t>(
                f.random.Below(static_cast<int>(f.activeWriters)))];
            const std::string account = f.accountCodes[static_cast<std::size_t>(
                f.random.Below(static_cast<int>(f.accountCodes.size()) - 1))];
            const Money amount = Whole(f.random.Between(2, 40) * 25);
            const char* status = d == kHistoryDays - 1 ? "0" : f.random.OneIn(8) ? "9" : "1";
            const std::string created = day.Ymd() + Hms(f.random.Between(9 * 3600, 16 * 3600));
            // An approval number names one open authorization.
            std::string approval = f.random.Digits(4);
            while (std::string(status) == "0" && !openCodes.insert(approval).second) {
                approval = f.random.Digits(4);
            }
            addAuth.Reset();
            addAuth.Bind(1, n == 0 ? "ADMIN" : "MANAGER")
                .Bind(2, writer)
                .Bind(3, account)
                .Bind(4, day.Ymd())
                .Bind(5, amount.Ticks())
                .Bind(6, addon ? "P" : "W")
                .Bind(7, approval)
                .Bind(8, status)
                .Bind(9, created)
                .Bind(10, std::string(status) == "0" ? "" : created)
                .Bind(11, std::string(status) == "0"
                              ? ""
                              : (std::string(status) == "9" ? "ADMIN" : writer));
            const std::int64_t authId = InsertedId(addAuth);
            if (std::string(status) == "1") {
                f.Ledger(day.Ymd(), created.substr(8), addon ? "P" : "W", account, writer, amount,
                         n == 0 ? "ADMIN" : "MANAGER", addon ? "Add on" : "Withdrawal",
                         std::to_string(authId));
            }
        }
        // A cash drop-off now and then.
        if (d % 3 == 0) {
            const std::string account =
                f.accountCodes[static_cast<std::size_t>(d) % (f.accountCodes.size() - 1)];
            f.Ledger(day.Ymd(), "113000", "C", account,
                     f.writerCodes[static_cast<std::size_t>(d) % f.activeWriters], Whole(100),
                     "ADMIN", "Cash drop off", "");
        }
    }
}

// Writer deposits every other day; those older than three days are reconciled.
void FillDeposits(Filler& f) {
    // Writer deposits every other day; those older than three days are reconciled.
    auto addDeposit = f.db.Prepare(
        "INSERT INTO writer_deposits (writer, kind, amount, description, deposited_at, "
        "deposited_by, reconciled_at, reconciled_by) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) "
        "RETURNING id");
    for (int d = 0; d < kHistoryDays; d += 2) {
        const CivilDate day = f.firstDay.AddDays(d);
        for (std::size_t w = 0; w < f.activeWriters; ++w) {
            const Money amount = Whole(f.random.Between(4, 30) * 10);
            const std::string at = day.Ymd() + Hms(f.random.Between(15 * 3600, 18 * 3600));
            const bool reconciled = d < kHistoryDays - 4;
            addDeposit.Reset();
            addDeposit.Bind(1, f.writerCodes[w])
                .Bind(2, "D")
                .Bind(3, amount.Ticks())
                .Bind(4, "Deposit")
                .Bind(5, at)
                .Bind(6, "SYSTEM")
                .Bind(7, reconciled ? day.AddDays(2).Ymd() + "090000" : "")
                .Bind(8, reconciled ? "SYSTEM" : "");
            const std::int64_t depositId = InsertedId(addDeposit);
            f.Ledger(day.Ymd(), at.substr(8), "D", "", f.writerCodes[w], amount, "SYSTEM",
                     "Deposit", std::to_string(depositId));
        }
    }
    addDeposit.Reset();
    addDeposit.Bind(1, f.writerCodes[2])
        .Bind(2, "A")
        .Bind(3, -Whole(15).Ticks())
        .Bind(4, "Short count correction")
        .Bind(5, f.today.AddDays(-1).Ymd() + "170000")
        .Bind(6, "SYSTEM")
        .Bind(7, "")
        .Bind(8, "");
    const std::int64_t correctionId = InsertedId(addDeposit);
    f.Ledger(f.today.AddDays(-1).Ymd(), "170000", "D", "", f.writerCodes[2], -Whole(15), "SYSTEM",
             "Short count correction", std::to_string(correctionId));
}

// Casino rounds and casino cash at the writers.
void FillCasino(Filler& f) {
    // Casino rounds and casino cash at the writers.
    auto addCasino = f.db.Prepare(
        "INSERT INTO casino_results (game, play_date, writer, account, outcome, amount) "
        "VALUES (?1, ?2, ?3, NULL, ?4, ?5)");
    auto addCasinoCash = f.db.Prepare(
        "INSERT INTO casino_cash (writer, cash_date, kind, amount) VALUES (?1, ?2, ?3, ?4)");
    for (int d = 0; d < kHistoryDays; ++d) {
        const CivilDate day = f.firstDay.AddDays(d);
        for (const char* game : kCasinoGames) {
            const int rounds = f.random.Between(5, 10) * f.scale;
            for (int r = 0; r < rounds; ++r) {
                const int outcome = f.random.Below(10);
                addCasino.Reset();
                addCasino.Bind(1, game)
                    .Bind(2, day.Ymd())
                    .Bind(3, f.writerCodes[static_cast<std::size_t>(
                                 f.random.Below(static_cast<int>(f.activeWriters)))])
                    .Bind(4, outcome < 4   ? "W"
                             : outcome < 9 ? "L"
                                           : "P")
                    .Bind(5, Whole(f.random.Between(1, 40) * 5).Ticks())
                    .Run();
            }
        }
        for (std::size_t w = 0; w < f.activeWriters; w += 3) {
            for (const char* kind : {"P", "C"}) {
                addCasinoCash.Reset();
                addCasinoCash.Bind(1, f.writerCodes[w])
                    .Bind(2, day.Ymd())
                    .Bind(3, kind)
                    .Bind(4, Whole(f.random.Between(2, 20) * 10).Ticks())
                    .Run();
            }
        }
    }
}

// Top-ups by the writers allowed to sell them.
void FillTopups(Filler& f) {
    // Top-ups by the writers allowed to sell them.
    auto addTopup = f.db.Prepare(
        "INSERT INTO topups (trans_no, writer, phone, topup_at, amount, provider_ref, status) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'ok')");
    std::int64_t nextTopup = 50000001;
    for (int d = 0; d < kHistoryDays; ++d) {
        const CivilDate day = f.firstDay.AddDays(d);
        for (std::size_t w = 0; w < f.activeWriters; w += 2) {
            const int count = f.random.Between(2, 4) * f.scale;
            for (int t = 0; t < count; ++t) {
                const std::string transNo = std::to_string(nextTopup++);
                const std::array<int, 4> amounts = {50, 100, 250, 500};
                addTopup.Reset();
                addTopup.Bind(1, transNo)
                    .Bind(2, f.writerCodes[w])
                    .Bind(3, "509" + f.random.Digits(8))
                    .Bind(4, day.Ymd() + Hms(f.random.Between(8 * 3600, 20 * 3600)))
                    .Bind(5, Whole(amounts[static_cast<std::size_t>(f.random.Below(4))]).Ticks())
                    .Bind(6, "TOPUPREF0000000" + transNo)
                    .Run();
            }
        }
    }
}

// Cashier times: in and out every day; f.today only in.
void FillCashierTimes(Filler& f) {
    // Cashier times: in and out every day; f.today only in.
    auto addTime = f.db.Prepare(
        "INSERT INTO cashier_times (writer, work_date, work_time, kind) VALUES (?1, ?2, ?3, ?4)");
    for (int d = 0; d < kHistoryDays; ++d) {
        const CivilDate day = f.firstDay.AddDays(d);
        for (std::size_t w = 0; w < f.activeWriters; ++w) {
            if (day.Weekday() == 0 && w % 2 == 1) continue;  // some rest on Sundays
            addTime.Reset();
            addTime.Bind(1, f.writerCodes[w])
                .Bind(2, day.Ymd())
                .Bind(3, Hms(f.random.Between(6 * 3600 + 1800, 8 * 3600)))
                .Bind(4, "I")
                .Run();
            if (d == kHistoryDays - 1) continue;
            addTime.Reset();
            addTime.Bind(1, f.writerCodes[w])
                .Bind(2, day.Ymd())
                .Bind(3, Hms(f.random.Between(16 * 3600, 19 * 3600)))
                .Bind(4, "O")
                .Run();
        }
    }
}

// The first week is settled: one commission record per writer and day, each carrying the
// balance forward plus that day's movements, as the commissions window would save it.
void FillCommissions(Filler& f) {
    auto addCommission = f.db.Prepare(
        "INSERT INTO commissions (writer, settle_date, summary, new_balance, cellular, "
        "processed_by, processed_at) VALUES (?1, ?2, ?3, ?4, ?5, 'MANAGER', ?6)");
    auto cellularOf = f.db.Prepare("SELECT cellular FROM writers WHERE code = ?1");
    for (std::size_t w = 0; w < f.activeWriters; ++w) {
        const std::string& writer = f.writerCodes[w];
        cellularOf.Reset();
        cellularOf.Bind(1, writer);
        const std::string cellular = cellularOf.Step() ? cellularOf.Text(0) : std::string();
        Money balance;
        for (int d = 0; d < 7; ++d) {
            const CivilDate day = f.firstDay.AddDays(d);
            const sales::Movements m = sales::MovementsOf(f.db, writer, day.Ymd(), day.Ymd());
            const std::vector<std::pair<Money, std::string>> lines = {
                {balance, " Balance Forward"},       {m.lottoSales, " Lotto Sales"},
                {m.topUpSales, " Top Up Sales"},     {m.casinoPayments, " Casino Payments"},
                {-m.lottoPayouts, " Lotto Payouts"}, {-m.casinoCashOuts, " Casino Cashout"},
                {-m.deposits, " Deposits"}};
            balance += m.Net();
            addCommission.Reset();
            addCommission.Bind(1, writer)
                .Bind(2, day.Ymd())
                .Bind(3, ::sales::forward::Summary(writer, day, lines, balance))
                .Bind(4, balance.Ticks())
                .Bind(5, cellular)
                .Bind(6, day.AddDays(1).Ymd() + "080000")
                .Run();
        }
    }
}

// Balances are what the ledger sums to: what the balance listings read.
void FillBalances(Filler& f) {
    f.db.Prepare(
            "UPDATE writers SET balance = COALESCE((SELECT SUM(writer_change) FROM ledger_effects "
            "x WHERE x.writer = writers.code), 0)")
        .Run();
    f.db.Prepare(
            "UPDATE accounts SET balance = COALESCE((SELECT SUM(account_change) FROM "
            "ledger_effects x WHERE x.account = accounts.code), 0)")
        .Run();
}

}  // namespace

const std::vector<DemoUser>& DemoUsers() {
    static const std::vector<DemoUser> users = {
        {"SYSTEM", "SYS123", "S", false},
        {"MANAGER", "MGR123", "M", false},
        {"ADMIN", "ADM123", "A", false},
        {"RETIRED", "OLD123", "M", true},
    };
    return users;
}

void FillDemo(Database& db, const DemoOptions& options) {
    WriteTransaction transaction(db);
    Filler filler(db, options);
    for (void (*fill)(Filler&) :
         {FillSettings, FillDevices, FillUsers, FillHouses, FillLimits, FillWriters, FillAccounts,
          FillDraws, FillTickets, FillAuthorizations, FillDeposits, FillCasino, FillTopups,
          FillCashierTimes, FillCommissions, FillBalances}) {
        fill(filler);
    }
    transaction.Commit();
    // A bulk fill leaves PostgreSQL without row counts and visibility map until its autovacuum
    // comes round: the reports would be planned for empty tables meanwhile (a sort of every
    // ticket before the first row goes out), and an index-only scan would visit every row.
    if (db.IsPostgres()) {
        db.ExecuteScript(
            "VACUUM (ANALYZE) tickets, bets, ticket_payments, winning_numbers, writers, accounts, "
            "authorizations, writer_deposits, account_transactions, commissions, casino_results, "
            "casino_cash, topups, cashier_times, audit_log");
    }
}

}  // namespace kazserver
