// SQLite access for the reference server: one connection per worker thread, prepared
// statements only, immediate write transactions.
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

class DatabaseError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Statement {
  public:
    Statement(sqlite3* db, std::string_view sql);
    // A statement the connection keeps prepared: reset and handed back on destruction.
    Statement(sqlite3* db, sqlite3_stmt* kept, bool* inUse);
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

  private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    bool* inUse_ = nullptr;  // set for a kept statement
};

class Database {
  public:
    // Opens (creating if needed) the file and sets the connection's pragmas.
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Statements are parsed once per connection and kept (the same text is prepared again only
    // while its kept statement is still in use).
    Statement Prepare(std::string_view sql);
    // For fixed schema text only: never for anything built from a request.
    void ExecuteScript(const char* sql);

    sqlite3* Handle() const { return db_; }
    bool InTransaction() const;

  private:
    struct Kept {
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
    };
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, Kept> kept_;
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

// Creates the tables when missing (the embedded schema) and the system record, or upgrades an
// older schema; refuses a newer one (Schema.h, where it is defined).
void EnsureSchema(Database& db);
// True when no user exists yet: a fresh database that the demo may fill.
bool IsEmpty(Database& db);

}  // namespace kazserver
