// Storage for the reference server: one connection per worker thread, prepared statements
// only, one writer at a time. SQLite (a file path) is the embedded default; a
// postgresql:// address selects PostgreSQL (PgDatabase.cpp), so that several server instances
// can share one database. Actions write one body of SQL in the subset both speak.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kazserver {

class PgConnection;
class PgStatement;

// True for a PostgreSQL connection address (postgresql://... or postgres://...).
bool IsPostgresAddress(std::string_view path);
// The database's path or address as it may be shown or logged: without a password.
std::string ShownAddress(const std::string& path);

class DatabaseError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Statement {
  public:
    Statement(sqlite3* db, std::string_view sql);
    // A statement the connection keeps prepared: reset and handed back on destruction.
    Statement(sqlite3* db, sqlite3_stmt* kept, bool* inUse);
    explicit Statement(std::unique_ptr<PgStatement> pg);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;

    // Parameters are 1-based, as in SQLite. Text is bound byte-exact (NULs included).
    Statement& Bind(int index, std::string_view text);
    Statement& Bind(int index, const char* text) { return Bind(index, std::string_view(text)); }
    Statement& Bind(int index, std::int64_t number);
    Statement& Bind(int index, int number) {
        return Bind(index, static_cast<std::int64_t>(number));
    }
    Statement& BindNull(int index);

    // True while a row is available; false when done. Throws on errors.
    bool Step();
    // Runs a statement that returns no rows.
    void Run();
    void Reset();

    std::string Text(int column) const;  // 0-based; NULL reads as ""
    // The same text without a copy, valid until the next step or reset.
    std::string_view View(int column) const;
    std::int64_t Int(int column) const;
    bool IsNull(int column) const;
    int ColumnCount() const;
    std::string ColumnName(int column) const;

    // The rows are to be read a few at a time over a long while (a streamed reply): on
    // PostgreSQL they come through a cursor instead of all at once. Call before the first Step.
    void ReadInBatches();

  private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    bool* inUse_ = nullptr;  // set for a kept statement
    std::unique_ptr<PgStatement> pg_;
};

class Database {
  public:
    // Opens (creating if needed) the file and sets the connection's pragmas, or connects to
    // the PostgreSQL database the address names.
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Statements are parsed once per connection and kept (the same text is prepared again only
    // while its kept statement is still in use).
    Statement Prepare(std::string_view sql);
    // For fixed schema text only: never for anything built from a request.
    void ExecuteScript(const char* sql);

    // The SQLite connection; null on PostgreSQL.
    sqlite3* Handle() const { return db_; }
    bool IsPostgres() const { return pg_ != nullptr; }
    // The connection to a database server is lost (never for a file).
    bool Broken() const;
    PgConnection* Postgres() const { return pg_.get(); }
    bool InTransaction() const;

    // A read snapshot; a write transaction that waits for every other writer (of every server
    // instance on the database) and then sees the latest state.
    void BeginRead();
    void BeginWrite();
    void Commit();
    void Rollback();

  private:
    struct Kept {
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
    };
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, Kept> kept_;
    std::unique_ptr<PgConnection> pg_;
};

// One read snapshot for a request's reads (each statement alone would take and release the
// file locks again). A write transaction begun inside it ends it first.
class ReadTransaction {
  public:
    explicit ReadTransaction(Database& db);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

  private:
    Database& db_;
};

// BEGIN IMMEDIATE ... COMMIT; rolls back unless Commit() ran.
class WriteTransaction {
  public:
    explicit WriteTransaction(Database& db);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    void Commit();

  private:
    Database& db_;
    bool done_ = false;
};

// Connections handed to worker threads; a connection is used by one thread at a time.
class ConnectionPool {
  public:
    // Connections returned while this many are idle are closed: a burst (many reports at
    // once) leaves no memory or descriptors behind.
    static constexpr std::size_t kMaxIdle = 12;

    explicit ConnectionPool(std::string path) : path_(std::move(path)) {}

    class Lease {
      public:
        Lease(ConnectionPool& pool, std::unique_ptr<Database> db)
            : pool_(pool), db_(std::move(db)) {}
        ~Lease() { pool_.Return(std::move(db_)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Database& operator*() const { return *db_; }
        Database* operator->() const { return db_.get(); }

      private:
        ConnectionPool& pool_;
        std::unique_ptr<Database> db_;
    };

    Lease Acquire();
    const std::string& Path() const { return path_; }

  private:
    void Return(std::unique_ptr<Database> db);

    std::string path_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Database>> idle_;
};

// The id an INSERT ... RETURNING id gave (the statement is run to its end).
std::int64_t InsertedId(Statement& insert);

// Creates the tables when missing (the embedded schema) and the system record, or upgrades an
// older schema; refuses a newer one (Schema.h, where it is defined).
void EnsureSchema(Database& db);
// True when no user exists yet: a fresh database that the demo may fill.
bool IsEmpty(Database& db);

}  // namespace kazserver
