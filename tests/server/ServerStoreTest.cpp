// The server's store: connection settings, the demo history, the prize rule.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Context.h"
#include "Database.h"
#include "Demo.h"
#include "Dispatch.h"
#include "Winnings.h"
#include "vbUDF.h"

namespace kazserver {
namespace {

using vbUDF::CivilDate;
using vbUDF::Money;

// Makes a unique directory under the system temp folder for one test's database files and removes
// it with everything inside when the object goes out of scope.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kaz-store-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer with a unique name and creates the directory.
        // If it fails, path_ stays empty.
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        // The error_code overload keeps removal from throwing inside the destructor.
        std::filesystem::remove_all(path_, ignored);
    }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// Returns column 0 of the first row, or -1 when the statement yields no rows at all. The foreign
// key check below relies on that -1.
std::int64_t Count(Database& db, const char* sql) {
    auto statement = db.Prepare(sql);
    return statement.Step() ? statement.Int(0) : -1;
}

std::string Fingerprint(Database& db) {
    // The whole ticket history in one text, so two databases can be compared.
    auto statement = db.Prepare(
        "SELECT group_concat(t.trans_no || t.writer || t.sale_date || t.sale_time || t.total || "
        "t.voided || b.game_type || b.number || b.amount || b.won, ';') "
        "FROM tickets t JOIN bets b USING (trans_no) ORDER BY b.id");
    // Two databases with the same ticket history give the same text. A database with no ticket
    // rows gives an empty string.
    return statement.Step() ? statement.Text(0) : "";
}

// Builds the schema and then fills demo data for the given day and scale, using fast hashing.
void FreshDemo(Database& db, const CivilDate& today, int scale) {
    EnsureSchema(db);
    FillDemo(db, DemoOptions{today, scale, HashStrength::Fast});
}

TEST(ServerStoreTest, ConnectionsAreDurableAndChecked) {
    TempFolder folder;
    Database db(folder.File("a.db"));
    // A newly opened Database already has foreign keys on, synchronous at level 2 and WAL
    // journaling, before any schema exists.
    EXPECT_EQ(Count(db, "PRAGMA foreign_keys"), 1);
    EXPECT_EQ(Count(db, "PRAGMA synchronous"), 2);  // FULL
    {
        auto mode = db.Prepare("PRAGMA journal_mode");
        ASSERT_TRUE(mode.Step());
        EXPECT_EQ(mode.Text(0), "wal");
    }

    EnsureSchema(db);
    EnsureSchema(db);  // a second start keeps what is there
    // The settings and schema version tables each keep one row after two EnsureSchema calls, so a
    // restart adds no duplicates.
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM system_settings"), 1);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM schema_version"), 1);
    // A bet must name a ticket that exists.
    EXPECT_THROW(db.Prepare("INSERT INTO bets (trans_no, line_no, house, draw_date, game_type, "
                            "number, amount) VALUES ('X', 1, 'Y', '20240101', '2', '12', 1)")
                     .Run(),
                 DatabaseError);
}

// Inserts each text through bound parameters and reads it back, including quotes, an embedded NUL,
// bytes that are not valid UTF-8, wildcard characters and an empty string.
TEST(ServerStoreTest, BoundTextIsStoredByteForByte) {
    TempFolder folder;
    Database db(folder.File("b.db"));
    EnsureSchema(db);
    // The length constructor keeps the NUL and the text after it, and EXPECT_EQ on std::string
    // compares all 10 bytes.
    const std::vector<std::string> texts = {"Robert'); DROP TABLE devices;--",
                                            "\" OR \"\"=\"",
                                            std::string("nul\0inside", 10),
                                            "caf\xc3\xa9 \xff\xfe",
                                            "%_*?[]\\",
                                            ""};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        db.Prepare("INSERT INTO devices (code, name) VALUES (?1, ?2)")
            .Bind(1, "D" + std::to_string(i))
            .Bind(2, texts[i])
            .Run();
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        auto read = db.Prepare("SELECT name FROM devices WHERE code = ?1");
        read.Bind(1, "D" + std::to_string(i));
        ASSERT_TRUE(read.Step());
        EXPECT_EQ(read.Text(0), texts[i]);
    }
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM devices"), static_cast<std::int64_t>(texts.size()));
}

// The second insert fails on the duplicate code before Commit is reached. A count of zero shows
// that leaving the scope without Commit also undoes the first insert.
TEST(ServerStoreTest, AFailedWriteLeavesNothingBehind) {
    TempFolder folder;
    Database db(folder.File("c.db"));
    EnsureSchema(db);
    try {
        WriteTransaction transaction(db);
        db.Prepare("INSERT INTO devices (code) VALUES ('KEEPNOT')").Run();
        db.Prepare("INSERT INTO devices (code) VALUES ('KEEPNOT')").Run();  // duplicate key
        transaction.Commit();
    } catch (const DatabaseError&) {
    }
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM devices"), 0);
}

// The same day and scale must give identical histories, and scale 3 must give exactly three times
// as many tickets as scale 1.
TEST(ServerStoreTest, TheDemoIsTheSameForTheSameDayAndScalesItsTickets) {
    TempFolder folder;
    const CivilDate day{2024, 3, 6};
    Database first(folder.File("1.db"));
    Database second(folder.File("2.db"));
    Database bigger(folder.File("3.db"));
    FreshDemo(first, day, 1);
    FreshDemo(second, day, 1);
    FreshDemo(bigger, day, 3);
    const std::string fingerprint = Fingerprint(first);
    EXPECT_FALSE(fingerprint.empty());
    EXPECT_EQ(fingerprint, Fingerprint(second));
    const auto tickets = Count(first, "SELECT COUNT(*) FROM tickets");
    EXPECT_EQ(Count(bigger, "SELECT COUNT(*) FROM tickets"), 3 * tickets);
}

TEST(ServerStoreTest, TheDemoHistoryGivesEveryWindowSomethingToShow) {
    TempFolder folder;
    const CivilDate today{2024, 3, 6};  // a Wednesday
    Database db(folder.File("d.db"));
    FreshDemo(db, today, 1);
    struct Check {
        const char* what;
        const char* sql;
    };
    // Each query must return more than zero. The "every ledger type" and "casino rounds" queries
    // are comparisons, so they yield 1 only when the distinct count is exactly 6 or 3.
    const std::vector<Check> checks = {
        {"tickets today", "SELECT COUNT(*) FROM tickets WHERE sale_date = '20240306'"},
        {"voided tickets", "SELECT COUNT(*) FROM tickets WHERE voided = 1"},
        {"winning bets", "SELECT COUNT(*) FROM bets WHERE won > 0"},
        {"second chance", "SELECT COUNT(*) FROM bets WHERE second_chance_won > 0"},
        {"fully paid",
         "SELECT COUNT(*) FROM (SELECT t.trans_no FROM tickets t JOIN bets b USING (trans_no) "
         "GROUP BY t.trans_no HAVING SUM(b.won) > 0 AND SUM(b.won) = "
         "(SELECT SUM(amount) FROM ticket_payments p WHERE p.trans_no = t.trans_no))"},
        {"partly paid",
         "SELECT COUNT(*) FROM (SELECT t.trans_no FROM tickets t JOIN bets b USING (trans_no) "
         "GROUP BY t.trans_no HAVING SUM(b.won) > "
         "(SELECT SUM(amount) FROM ticket_payments p WHERE p.trans_no = t.trans_no))"},
        {"unpaid winners",
         "SELECT COUNT(*) FROM (SELECT t.trans_no FROM tickets t JOIN bets b USING (trans_no) "
         "WHERE NOT EXISTS (SELECT 1 FROM ticket_payments p WHERE p.trans_no = t.trans_no) "
         "GROUP BY t.trans_no HAVING SUM(b.won) > 0)"},
        {"online tickets",
         "SELECT COUNT(*) FROM tickets WHERE writer = 'ZNET' AND account IS NOT NULL"},
        {"cash back", "SELECT COUNT(*) FROM tickets WHERE cash_back > 0"},
        {"draw results", "SELECT COUNT(*) FROM winning_numbers"},
        {"limits", "SELECT COUNT(*) FROM limits"},
        {"open authorizations", "SELECT COUNT(*) FROM authorizations WHERE status = '0'"},
        {"cancelled authorizations", "SELECT COUNT(*) FROM authorizations WHERE status = '9'"},
        {"unreconciled deposits", "SELECT COUNT(*) FROM writer_deposits WHERE reconciled_at = ''"},
        {"reconciled deposits", "SELECT COUNT(*) FROM writer_deposits WHERE reconciled_at <> ''"},
        {"every ledger type", "SELECT COUNT(DISTINCT type) = 6 FROM account_transactions"},
        {"commissions", "SELECT COUNT(*) FROM commissions"},
        {"casino rounds", "SELECT COUNT(DISTINCT outcome) = 3 FROM casino_results"},
        {"casino cash", "SELECT COUNT(*) FROM casino_cash"},
        {"top-ups", "SELECT COUNT(*) FROM topups"},
        {"open cashier day",
         "SELECT COUNT(*) FROM cashier_times WHERE work_date = '20240306' AND kind = 'I'"},
        {"devices", "SELECT COUNT(*) FROM devices WHERE code IN ('BRENLOW1', 'DEV00001')"},
    };
    // Every check must return more than zero, so each demo window has rows to show.
    for (const Check& check : checks) EXPECT_GT(Count(db, check.sql), 0) << check.what;
    // No draw result for today; none on a weekday for the weekend house.
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM winning_numbers WHERE draw_date = '20240306'"), 0);
    EXPECT_EQ(Count(db,
                    "SELECT COUNT(*) FROM winning_numbers WHERE house = 'WEEKEND' AND draw_date = "
                    "'20240305'"),
              0);
    // Ticket totals are the sums of their bets; voided tickets win nothing.
    EXPECT_EQ(Count(db,
                    "SELECT COUNT(*) FROM tickets t WHERE total <> (SELECT SUM(amount) FROM bets b "
                    "WHERE b.trans_no = t.trans_no)"),
              0);
    EXPECT_EQ(Count(db,
                    "SELECT COUNT(*) FROM tickets t JOIN bets b USING (trans_no) WHERE t.voided = "
                    "1 AND b.won > 0"),
              0);
    // Every transaction number is exactly eight characters long.
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM tickets WHERE length(trans_no) <> 8"), 0);
    // foreign_key_check returns one row per broken reference, so no rows, and therefore -1 from
    // Count, means every reference resolves.
    EXPECT_EQ(Count(db, "PRAGMA foreign_key_check"), -1);  // no rows: every reference resolves
}

TEST(ServerStoreTest, BetPrizeFollowsTheDraw) {
    // The cases fix the order of rates. The first three are the game 2, 3 and 4 rates, then three
    // B rates by lot, the M rate, and the online rates for games 2, 3 and 4.
    const HouseRates rates = {Money::FromWhole(60),   Money::FromWhole(500), Money::FromWhole(5000),
                              Money::FromWhole(50),   Money::FromWhole(20),  Money::FromWhole(10),
                              Money::FromWhole(1000), Money::FromWhole(55),  Money::FromWhole(450),
                              Money::FromWhole(4500)};
    // For example, game 2 with stake 2 on lot 23 pays 2 × 60 = 120, or 2 × 55 = 110 online.
    const DrawResult draw{"123", "4567"};  // lots 23, 45, 67
    struct Case {
        const char* game;
        const char* number;
        int stake;
        bool online;
        int expected;
    };
    // Game 3 must match the first number whole and game 4 the second number whole. B pays by which
    // lot matches (first 50, second 20, third 10). M pays for two drawn lots in either order. Game
    // P, or a stake of 0, pays nothing.
    const std::vector<Case> cases = {
        {"2", "23", 2, false, 120},
        {"2", "23", 2, true, 110},
        {"2", "12", 2, false, 0},
        {"3", "123", 1, false, 500},
        {"3", "023", 1, false, 0},
        {"3", "123", 1, true, 450},
        {"4", "4567", 1, false, 5000},
        {"4", "4568", 1, false, 0},
        {"B", "23", 1, false, 50},
        {"B", "45", 1, false, 20},
        {"B", "67", 1, false, 10},
        {"B", "99", 1, false, 0},
        {"B", "2", 1, false, 0},
        {"M", "2367", 1, false, 1000},
        {"M", "6723", 1, false, 1000},
        {"M", "2399", 1, false, 0},
        {"M", "2323", 1, false, 0},  // the same lot twice needs it
                                     // drawn twice
        {"P", "4567", 1, false, 0},
        {"2", "23", 0, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BetPrize(c.game, c.number, Money::FromWhole(c.stake), draw, rates, c.online),
                  Money::FromWhole(c.expected))
            << c.game << " " << c.number << (c.online ? " online" : "");
    }
    // A draw not entered (empty numbers) pays nothing.
    EXPECT_EQ(BetPrize("2", "", Money::FromWhole(1), DrawResult{"", ""}, rates, false), Money());
    EXPECT_EQ(BetPrize("B", "23", Money::FromWhole(1), DrawResult{"3", ""}, rates, false), Money());
    // Draw "145" and "4545" contain lot 45 three times, so the marriage 4545, which repeats one
    // lot, does pay.
    EXPECT_EQ(BetPrize("M", "4545", Money::FromWhole(1), DrawResult{"145", "4545"}, rates, false),
              Money::FromWhole(1000));
}

TEST(ServerStoreTest, AnActionWithoutHandlerSaysSo) {
    TempFolder folder;
    Database db(folder.File("e.db"));
    const RequestFields fields;
    // The context holds no request fields and a SYSTEM user. The reply only names the action from
    // the context.
    const AuthenticatedUser user{"SYSTEM", "S", "DEV00001", ""};
    Context ctx{"ListUsers2", db, fields, user, RequestTime::FromTime(0), HashStrength::Fast};
    EXPECT_EQ(NotImplemented(ctx), "Not implemented: ListUsers2");
}

TEST(ServerStoreTest, SecretsAreSaltedAndCompareLikeTheProgramSendsThem) {
    const std::string first = HashSecret("abc", HashStrength::Fast);
    const std::string second = HashSecret("ABC", HashStrength::Fast);
    // The test expects "abc" and "ABC" to verify as the same secret, yet their hashes differ,
    // which shows each hash carries its own salt.
    EXPECT_NE(first, second);  // salted
    EXPECT_EQ(first.find("abc"), std::string::npos);
    // Verification ignores letter case and trailing padding, matching the padded upper-case text
    // the program sends.
    EXPECT_TRUE(VerifySecret(first, "ABC     "));
    EXPECT_TRUE(VerifySecret(second, "abc"));
    EXPECT_FALSE(VerifySecret(first, "ABD"));
    // An empty hash or text that is not a hash never verifies.
    EXPECT_FALSE(VerifySecret("", "ABC"));
    EXPECT_FALSE(VerifySecret("not a hash", "ABC"));

    VerifiedCache cache;
    // The cache is keyed by user code. A wrong password still fails after a cached success, and a
    // changed hash is verified again instead of reusing the cached result.
    EXPECT_TRUE(cache.Verify("U", first, "ABC"));
    EXPECT_TRUE(cache.Verify("U", first, "ABC"));  // from the cache
    EXPECT_FALSE(cache.Verify("U", first, "ABD"));
    EXPECT_FALSE(cache.Verify("U", second + "x", "ABC"));  // a changed hash is checked afresh
}

}  // namespace
}  // namespace kazserver
