// What the PostgreSQL backend adds to the SQLite one: parameters written its way, a database
// that would change or re-sort text refused, no password in an address, no text cut at a NUL.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Database.h"
#include "PgDatabase.h"
#include "Schema.h"
#include "TestServer.h"

namespace kazserver {
namespace {

TEST(PostgresParameters, SqliteParametersBecomeNumberedOnesOutsideQuotes) {
    struct Case {
        const char* sql;
        const char* expected;
        int count;
    };
    const Case cases[] = {
        {"SELECT 1", "SELECT 1", 0},
        {"WHERE a = ?1 AND b = ?12", "WHERE a = $1 AND b = $12", 12},
        {"VALUES (?, ?, ?)", "VALUES ($1, $2, $3)", 3},
        {"WHERE a = ?2 OR b = ?", "WHERE a = $2 OR b = $3", 3},
        {"WHERE a = '?1' AND \"x?\" = ?1", "WHERE a = '?1' AND \"x?\" = $1", 1},
        {"WHERE a = 'it''s ?' AND b = ?1", "WHERE a = 'it''s ?' AND b = $1", 1},
    };
    for (const Case& c : cases) {
        int count = -1;
        EXPECT_EQ(PostgresParameters(c.sql, &count), c.expected) << c.sql;
        EXPECT_EQ(count, c.count) << c.sql;
    }
}

TEST(PostgresAddress, APasswordIsNeverShownNorAccepted) {
    const std::string address = "postgresql://kaz:Secret99@db.example:5432/kaz?sslmode=require";
    EXPECT_EQ(ShownAddress(address), "postgresql://kaz@db.example:5432/kaz?sslmode=require");
    EXPECT_EQ(ShownAddress("postgresql:///kaz?host=/run&password=Secret99&user=kaz"),
              "postgresql:///kaz?host=/run&password=***&user=kaz");
    EXPECT_EQ(ShownAddress("/var/lib/kaz:x@y/kaz.db"), "/var/lib/kaz:x@y/kaz.db");
    try {
        Database db(address);
        ADD_FAILURE() << "an address with a password was taken";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(std::string(error.what()).find("Secret99"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("PGPASSFILE"), std::string::npos) << error.what();
    }
}

class OnPostgres : public ::testing::Test {
  protected:
    void SetUp() override {
        if (TestPostgresAddress().empty()) GTEST_SKIP() << "no PostgreSQL cluster for this run";
    }
};

TEST_F(OnPostgres, ADatabaseThatWouldChangeOrResortTextIsRefused) {
    const std::string name = "kaz_utf8_" + std::to_string(::getpid());
    Database admin(TestPostgresAddress());
    admin.ExecuteScript(("CREATE DATABASE " + name +
                         " ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0")
                            .c_str());
    std::string address = TestPostgresAddress();
    address.replace(address.find("/kaz?"), 4, "/" + name);
    try {
        Database db(address);
        ADD_FAILURE() << "a UTF8 database was taken";
    } catch (const DatabaseError& error) {
        EXPECT_NE(std::string(error.what()).find("ENCODING 'SQL_ASCII'"), std::string::npos)
            << error.what();
    }
    admin.ExecuteScript(("DROP DATABASE " + name).c_str());
}

TEST_F(OnPostgres, TextIsKeptByteForByteOrRefusedWhole) {
    TestServer server;
    Database db(server.DatabasePath());
    const std::string bytes = "Caf\xe9 \xc3\xa9 \x7f~";  // Latin-1, UTF-8 and DEL side by side
    db.Prepare("UPDATE system_settings SET name = ?1").Bind(1, bytes).Run();
    auto name = db.Prepare("SELECT name FROM system_settings");
    ASSERT_TRUE(name.Step());
    EXPECT_EQ(name.Text(0), bytes);
    auto withNul = db.Prepare("UPDATE system_settings SET footer1 = ?1");
    EXPECT_THROW(withNul.Bind(1, std::string("cut\0here", 8)), DatabaseError);
    // Codes sort by bytes, as on SQLite.
    auto order = db.Prepare(
        "SELECT string_agg(c, ',' ORDER BY c) FROM (VALUES ('b'), ('B'), ('a'), ('_')) v(c)");
    ASSERT_TRUE(order.Step());
    EXPECT_EQ(order.Text(0), "B,_,a,b");
}

// The two schema files are kept by hand: every table, view and index of the SQLite one is on
// PostgreSQL, with the same columns in the same order and the same NOT NULL rules (a key
// column counts as one: SQLite lets it hold NULL only by an old quirk).
TEST_F(OnPostgres, BothSchemasHoldTheSameTablesColumnsAndIndexes) {
    const std::string file = ::testing::TempDir() + "/kaz-shape-" + std::to_string(::getpid());
    std::remove(file.c_str());
    PrepareSchema(file);
    std::string schema;
    const std::string address = NewTestSchema(schema);
    PrepareSchema(address);
    auto shape = [](Database& db, const char* sql) {
        std::vector<std::string> lines;
        for (auto rows = db.Prepare(sql); rows.Step();) lines.push_back(rows.Text(0));
        return lines;
    };
    Database sqlite(file);
    Database postgres(address);
    EXPECT_EQ(shape(sqlite,
                    "SELECT m.name || '.' || p.name || ' ' || (p.\"notnull\" OR p.pk > 0) FROM "
                    "sqlite_master m, "
                    "pragma_table_info(m.name) p WHERE m.type IN ('table', 'view') "
                    "ORDER BY m.name, p.cid"),
              shape(postgres,
                    "SELECT table_name || '.' || column_name || ' ' || "
                    "CASE is_nullable WHEN 'NO' THEN 1 ELSE 0 END FROM information_schema.columns "
                    "WHERE table_schema = current_schema() AND table_name <> 'login_failures' "
                    "ORDER BY table_name, ordinal_position"));
    EXPECT_EQ(shape(sqlite,
                    "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                    "ORDER BY name"),
              shape(postgres,
                    "SELECT indexname FROM pg_indexes WHERE schemaname = current_schema() "
                    "AND indexname NOT LIKE '%_pkey' AND indexname NOT LIKE '%_key' "
                    "ORDER BY indexname"));
    DropTestSchema(schema);
    std::remove(file.c_str());
    for (const char* suffix : {"-wal", "-shm"}) std::remove((file + suffix).c_str());
}

// A database restarted (or a connection cut) under a running server: the connections it had
// are let go as they fail, and the server serves again without a restart of its own.
TEST_F(OnPostgres, ConnectionsCutUnderTheServerAreReplaced) {
    TestServer server;
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(server.Request("ListHouses", "MANAGER", "MGR123").substr(0, 3), "ACK");
    {
        Database db(server.DatabasePath());
        db.Prepare(
              "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
              "WHERE application_name = current_setting('application_name') "
              "AND pid <> pg_backend_pid()")
            .Run();
    }
    // Each pooled connection fails once at most; none is handed out again.
    int failed = 0;
    for (int i = 0; i < 40; ++i) {
        if (server.Request("ListHouses", "MANAGER", "MGR123").substr(0, 3) != "ACK") ++failed;
    }
    EXPECT_LE(failed, static_cast<int>(ConnectionPool::kMaxIdle));
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(server.Request("ListHouses", "MANAGER", "MGR123").substr(0, 3), "ACK") << i;
    }
}

// Rows read a few at a time (a streamed report's): another statement on the connection midway,
// the statement left early or stepped again, or a failure midway each leave every row right and
// the connection and its transaction usable.
TEST_F(OnPostgres, RowsReadInBatchesSurviveWhatElseTheConnectionDoes) {
    std::string schema;
    Database db(NewTestSchema(schema));
    db.ExecuteScript("CREATE TABLE numbers (n BIGINT NOT NULL)");
    db.ExecuteScript("INSERT INTO numbers SELECT generate_series(1, 5000)");
    constexpr const char* kAll = "SELECT n, 'row ' || n FROM numbers WHERE n >= ?1 ORDER BY n";
    const auto count = [&db] {
        auto rows = db.Prepare("SELECT COUNT(*) FROM numbers");
        return rows.Step() ? rows.Int(0) : -1;
    };
    struct Case {
        const char* name;
        bool inSnapshot;
        bool inWrite;
    };
    for (const Case& c : {Case{"alone", false, false}, Case{"in a read snapshot", true, false},
                          Case{"in a write", false, true}}) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ReadTransaction> snapshot;
        std::unique_ptr<WriteTransaction> write;
        if (c.inSnapshot) snapshot = std::make_unique<ReadTransaction>(db);
        if (c.inWrite) write = std::make_unique<WriteTransaction>(db);
        {
            // Another statement midway: the rows go on, in order.
            auto rows = db.Prepare(kAll);
            rows.Bind(1, 1);
            rows.ReadInBatches();
            std::int64_t expected = 1;
            while (rows.Step()) {
                ASSERT_EQ(rows.Int(0), expected);
                ASSERT_EQ(rows.Text(1), "row " + std::to_string(expected));
                if (expected == 1200) {
                    EXPECT_EQ(count(), 5000);
                }
                ++expected;
            }
            EXPECT_EQ(expected, 5001);
        }
        {
            // Two such statements stepped in turn, each batch of one asked for while the
            // other's is read: neither loses or repeats a row.
            auto odd = db.Prepare("SELECT n FROM numbers WHERE n % 2 = ?1 ORDER BY n");
            auto even = db.Prepare("SELECT n FROM numbers WHERE n % 2 = ?1 ORDER BY n DESC");
            odd.Bind(1, 1);
            even.Bind(1, 0);
            odd.ReadInBatches();
            even.ReadInBatches();
            for (std::int64_t i = 0; i < 2500; ++i) {
                ASSERT_TRUE(odd.Step());
                ASSERT_TRUE(even.Step());
                ASSERT_EQ(odd.Int(0), 2 * i + 1);
                ASSERT_EQ(even.Int(0), 5000 - 2 * i);
            }
            EXPECT_FALSE(odd.Step());
            EXPECT_FALSE(even.Step());
        }
        {
            // Left after a few rows: the connection serves the next statement at once.
            auto rows = db.Prepare(kAll);
            rows.Bind(1, 10);
            rows.ReadInBatches();
            ASSERT_TRUE(rows.Step());
            EXPECT_EQ(rows.Int(0), 10);
        }
        EXPECT_EQ(count(), 5000);
        {
            // Stepped again from the start after a reset.
            auto rows = db.Prepare(kAll);
            rows.Bind(1, 4999);
            rows.ReadInBatches();
            ASSERT_TRUE(rows.Step());
            rows.Reset();
            rows.Bind(1, 4998);
            std::vector<std::int64_t> seen;
            while (rows.Step()) seen.push_back(rows.Int(0));
            EXPECT_EQ(seen, (std::vector<std::int64_t>{4998, 4999, 5000}));
        }
        if (write) {
            db.Prepare("INSERT INTO numbers VALUES (5001)").Run();
            write->Commit();
            db.Prepare("DELETE FROM numbers WHERE n = 5001").Run();
        }
        EXPECT_EQ(count(), 5000);
    }
    {
        // A failure midway is thrown; the connection then serves the next request.
        auto rows = db.Prepare("SELECT 1 / (n - 3000) FROM numbers ORDER BY n");
        rows.ReadInBatches();
        std::int64_t read = 0;
        const auto readAll = [&rows, &read] {
            while (rows.Step()) ++read;
        };
        EXPECT_THROW(readAll(), DatabaseError);
        EXPECT_LT(read, 3000);
    }
    EXPECT_FALSE(db.Broken());
    EXPECT_EQ(count(), 5000);
    DropTestSchema(schema);
}

TEST_F(OnPostgres, TheSchemaIsMadeOnceAndANewerOneIsRefusedUntouched) {
    std::string schema;
    const std::string address = NewTestSchema(schema);
    PrepareSchema(address);
    PrepareSchema(address);  // a second start finds it made
    {
        Database db(address);
        auto version = db.Prepare("SELECT version FROM schema_version");
        ASSERT_TRUE(version.Step());
        EXPECT_EQ(version.Int(0), kSchemaVersion);
        EXPECT_FALSE(version.Step());
        db.Prepare("UPDATE schema_version SET version = ?1").Bind(1, kSchemaVersion + 1).Run();
    }
    EXPECT_THROW(PrepareSchema(address), SchemaTooNew);
    Database db(address);
    auto version = db.Prepare("SELECT version FROM schema_version");
    ASSERT_TRUE(version.Step());
    EXPECT_EQ(version.Int(0), kSchemaVersion + 1);
    DropTestSchema(schema);
}

}  // namespace
}  // namespace kazserver
