// PostgreSQL behind the Database and Statement interface (Database.h). Parameters go as text
// and the server infers their types, as SQLite's loose typing lets the actions expect; results
// come back as text. One writer at a time across every instance: a write transaction first
// takes one transaction-scoped advisory lock, the same rule SQLite's BEGIN IMMEDIATE keeps on
// one file, so every read-then-write in the actions stays exactly as safe as it is there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct pg_conn;
struct pg_result;

namespace kazserver {

class PgStatement;

class PgConnection {
  public:
    explicit PgConnection(const std::string& address);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    std::unique_ptr<PgStatement> Prepare(std::string_view sql);
    void ExecuteScript(const char* sql);
    bool InTransaction() const;
    void BeginRead();
    void BeginWrite();
    void Commit();
    void Rollback();

    pg_conn* Handle() const { return conn_; }
    // The connection to the server is lost: the pool lets it go.
    bool Broken() const;
    // Runs a command that takes no parameters and returns no rows.
    void Command(const char* sql);
    // Runs a statement (prepared under name, or the text when name is empty). A read
    // snapshot's BEGIN goes in the same exchange. The caller owns the result.
    pg_result* Execute(const std::string& name, const std::string& sql, int count,
                       const char* const* values);
    std::string NextCursorName();

    // Reads the answer to a COMMIT sent ahead, and sends a BEGIN put off.
    void SendPending() { Settle(true); }
    // Reads whatever answer is still owed, so that the connection takes a new command.
    void Quiet() { Settle(false); }
    // The next batch of a statement's cursor is asked for and not read yet; anything else
    // sent on the connection first reads it into the statement.
    void FetchingAhead(PgStatement* statement) { fetchAhead_ = statement; }
    bool IsFetchingAheadFor(const PgStatement* statement) const { return fetchAhead_ == statement; }
    // The answer owed to the statement fetching ahead, null when none is.
    pg_result* TakeAhead();

  private:
    void Settle(bool sendBegin);

    struct Prepared {
        std::string name;
        std::string sql;
        int parameters = 0;
    };
    pg_conn* conn_ = nullptr;
    std::unordered_map<std::string, Prepared> prepared_;
    unsigned cursors_ = 0;
    // A read snapshot's BEGIN waits for the first statement and goes with it, and its COMMIT
    // is not waited for (it can change nothing): a short request costs two exchanges fewer.
    const char* pendingBegin_ = nullptr;
    bool readOnly_ = false;     // the open transaction is a read snapshot
    bool commitAhead_ = false;  // a COMMIT went out whose answer is not read yet
    PgStatement* fetchAhead_ = nullptr;
};

class PgStatement {
  public:
    // name: the statement prepared on the connection, or empty to send the text each time.
    PgStatement(PgConnection& connection, std::string name, std::string sql, int parameters);
    ~PgStatement();
    PgStatement(const PgStatement&) = delete;
    PgStatement& operator=(const PgStatement&) = delete;

    void Bind(int index, std::string_view text);
    void BindNull(int index);
    bool Step();
    void Reset();
    std::string_view View(int column) const;
    std::int64_t Int(int column) const;
    bool IsNull(int column) const;
    int ColumnCount() const;
    std::string ColumnName(int column) const;
    void ReadInBatches() { batches_ = true; }
    // The batch fetched ahead is read now: the connection is wanted for something else.
    void CollectAhead(pg_result* result) { ahead_ = result; }

  private:
    void Execute();
    void OpenCursor();
    bool Fetch();
    void Clear();
    void CloseCursor();
    void DropAhead();

    PgConnection& connection_;
    std::string name_;
    std::string sql_;
    int parameters_;
    std::vector<std::string> values_;
    std::vector<char> bound_;  // 1 where values_ holds a value, else NULL
    pg_result* result_ = nullptr;
    // The next batch, read early when the connection was wanted before this statement's next
    // step.
    pg_result* ahead_ = nullptr;
    int row_ = -1;
    int rows_ = 0;
    bool executed_ = false;
    bool batches_ = false;
    bool exhausted_ = false;  // the cursor has no more rows
    std::string cursor_;
    bool ownTransaction_ = false;
};

// The statement text with SQLite's ?NNN and ? parameters written as $NNN; count gets the
// highest parameter number.
std::string PostgresParameters(std::string_view sql, int* count);

}  // namespace kazserver
