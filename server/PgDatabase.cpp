#include "PgDatabase.h"

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "Database.h"

namespace kazserver {

namespace {

// The first number is this server's (nothing else on the database may lock with it); the
// second is the schema's, so that operations kept in separate schemas of one database never
// wait for each other.
constexpr const char* kBeginRead = "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY";
constexpr const char* kBeginWrite =
    "BEGIN ISOLATION LEVEL READ COMMITTED; "
    "SELECT pg_advisory_xact_lock(7142011, hashtext(current_schema()))";
// Rows a streamed statement holds at once.
constexpr int kBatchRows = 1000;

std::string Trimmed(const char* message) {
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

[[noreturn]] void Fail(PGconn* conn, const std::string& what, PGresult* result = nullptr) {
    std::string message = result ? Trimmed(PQresultErrorMessage(result)) : std::string();
    if (message.empty()) message = Trimmed(conn ? PQerrorMessage(conn) : "no connection");
    if (result) PQclear(result);
    throw DatabaseError(what + ": " + message);
}

// Notices ("relation already exists, skipping") are no news to anyone.
void Silence(void*, const char*) {}

bool Succeeded(PGresult* result) {
    const ExecStatusType status = PQresultStatus(result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

}  // namespace

std::string PostgresParameters(std::string_view sql, int* count) {
    std::string out;
    out.reserve(sql.size() + 8);
    int highest = 0;
    char quote = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (quote) {
            out += c;
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            out += c;
            continue;
        }
        if (c != '?') {
            out += c;
            continue;
        }
        std::size_t end = i + 1;
        while (end < sql.size() && sql[end] >= '0' && sql[end] <= '9') ++end;
        int number = highest + 1;  // a bare ? takes the number after the highest so far
        if (end > i + 1) number = std::atoi(std::string(sql.substr(i + 1, end - i - 1)).c_str());
        if (number > highest) highest = number;
        out += '$';
        out += std::to_string(number);
        i = end - 1;
    }
    if (count) *count = highest;
    return out;
}

PgConnection::PgConnection(const std::string& address) {
    // An address is a command-line argument, which every user of the machine can read.
    if (ShownAddress(address) != address) {
        throw DatabaseError(
            "the PostgreSQL address carries a password, which anyone on the machine could read "
            "in the process list: keep it in a password file instead (PGPASSFILE or ~/.pgpass, "
            "mode 0600), or use peer or certificate authentication");
    }
    conn_ = PQconnectdb(address.c_str());
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        const std::string message = Trimmed(conn_ ? PQerrorMessage(conn_) : "out of memory");
        PQfinish(conn_);
        conn_ = nullptr;
        // The address may carry a password: it is not repeated here.
        throw DatabaseError("cannot connect to the PostgreSQL database: " + message);
    }
    PQsetNoticeProcessor(conn_, Silence, nullptr);
    // Text is stored byte for byte and sorted by bytes, as on SQLite: codes and names sort the
    // same on both, and a name the client sends is never refused for its encoding.
    PGresult* result = PQexec(conn_,
                              "SELECT pg_encoding_to_char(encoding), datcollate FROM pg_database "
                              "WHERE datname = current_database()");
    if (!Succeeded(result) || PQntuples(result) != 1)
        Fail(conn_, "read the database's encoding", result);
    const std::string encoding = PQgetvalue(result, 0, 0);
    const std::string collation = PQgetvalue(result, 0, 1);
    PQclear(result);
    if (encoding != "SQL_ASCII" || (collation != "C" && collation != "POSIX")) {
        PQfinish(conn_);
        conn_ = nullptr;
        throw DatabaseError(
            "the PostgreSQL database has encoding " + encoding + " and collation " + collation +
            "; kaz-server needs SQL_ASCII and C (bytes kept and sorted as sent). Create it with: "
            "CREATE DATABASE kaz OWNER kaz ENCODING 'SQL_ASCII' LC_COLLATE 'C' LC_CTYPE 'C' "
            "TEMPLATE template0");
    }
}

PgConnection::~PgConnection() { PQfinish(conn_); }

// Also a connection left in pipeline mode by an exchange cut half-way: it takes no ordinary
// command any more.
bool PgConnection::Broken() const {
    return PQstatus(conn_) == CONNECTION_BAD || PQpipelineStatus(conn_) != PQ_PIPELINE_OFF;
}

pg_result* PgConnection::TakeAhead() {
    if (!fetchAhead_) return nullptr;
    fetchAhead_ = nullptr;
    PGresult* result = PQgetResult(conn_);
    while (PGresult* more = PQgetResult(conn_)) PQclear(more);
    return result;
}

void PgConnection::Settle(bool sendBegin) {
    if (fetchAhead_) {
        PgStatement* statement = fetchAhead_;
        statement->CollectAhead(TakeAhead());
    }
    if (commitAhead_) {
        commitAhead_ = false;
        // A read snapshot's end: whatever it answers changes nothing.
        while (PGresult* result = PQgetResult(conn_)) PQclear(result);
    }
    if (sendBegin && pendingBegin_) {
        const char* begin = pendingBegin_;
        pendingBegin_ = nullptr;
        Command(begin);
    }
}

PGresult* PgConnection::Execute(const std::string& name, const std::string& sql, int count,
                                const char* const* values) {
    Settle(false);
    const auto send = [&]() {
        return name.empty()
                   ? PQsendQueryParams(conn_, sql.c_str(), count, nullptr, values, nullptr, nullptr,
                                       0)
                   : PQsendQueryPrepared(conn_, name.c_str(), count, values, nullptr, nullptr, 0);
    };
    if (!pendingBegin_ || PQenterPipelineMode(conn_) != 1) {
        Settle(true);
        return name.empty()
                   ? PQexecParams(conn_, sql.c_str(), count, nullptr, values, nullptr, nullptr, 0)
                   : PQexecPrepared(conn_, name.c_str(), count, values, nullptr, nullptr, 0);
    }
    const char* begin = pendingBegin_;
    pendingBegin_ = nullptr;
    const bool sent =
        PQsendQueryParams(conn_, begin, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 &&
        send() == 1 && PQpipelineSync(conn_) == 1;
    PGresult* began = nullptr;
    PGresult* result = nullptr;
    if (sent) {
        // The BEGIN's result, the statement's, each ended by a null, then the sync point.
        began = PQgetResult(conn_);
        while (PGresult* more = PQgetResult(conn_)) PQclear(more);
        result = PQgetResult(conn_);
        while (PGresult* more = PQgetResult(conn_)) PQclear(more);
        while (PGresult* more = PQgetResult(conn_)) {
            const bool sync = PQresultStatus(more) == PGRES_PIPELINE_SYNC;
            PQclear(more);
            if (sync) break;
        }
    }
    PQexitPipelineMode(conn_);
    if (!sent || !began || PQresultStatus(began) != PGRES_COMMAND_OK) {
        if (result) PQclear(result);
        Fail(conn_, "begin", began);
    }
    PQclear(began);
    return result;
}

void PgConnection::Command(const char* sql) {
    Settle(true);
    PGresult* result = PQexec(conn_, sql);
    if (!Succeeded(result)) Fail(conn_, sql, result);
    PQclear(result);
}

void PgConnection::ExecuteScript(const char* sql) {
    Settle(true);
    PGresult* result = PQexec(conn_, sql);
    if (!Succeeded(result)) Fail(conn_, "script", result);
    PQclear(result);
}

std::unique_ptr<PgStatement> PgConnection::Prepare(std::string_view sql) {
    constexpr std::size_t kMaxKept = 256;
    const auto found = prepared_.find(std::string(sql));
    if (found != prepared_.end()) {
        return std::make_unique<PgStatement>(*this, found->second.name, found->second.sql,
                                             found->second.parameters);
    }
    int parameters = 0;
    std::string text = PostgresParameters(sql, &parameters);
    if (prepared_.size() >= kMaxKept) {
        return std::make_unique<PgStatement>(*this, std::string(), std::move(text), parameters);
    }
    const std::string name = "kaz_" + std::to_string(prepared_.size() + 1);
    Settle(false);
    PGresult* result = PQprepare(conn_, name.c_str(), text.c_str(), 0, nullptr);
    if (!Succeeded(result)) Fail(conn_, "prepare", result);
    PQclear(result);
    Prepared& kept = prepared_[std::string(sql)];
    kept = Prepared{name, std::move(text), parameters};
    return std::make_unique<PgStatement>(*this, kept.name, kept.sql, parameters);
}

bool PgConnection::InTransaction() const {
    if (pendingBegin_) return true;
    if (commitAhead_) return false;
    return PQtransactionStatus(conn_) != PQTRANS_IDLE;
}

// Read only: a write inside a snapshot fails loudly, so a COMMIT not waited for loses nothing.
void PgConnection::BeginRead() {
    Settle(false);
    pendingBegin_ = kBeginRead;
    readOnly_ = true;
}

void PgConnection::BeginWrite() {
    Command(kBeginWrite);
    readOnly_ = false;
}

void PgConnection::Commit() {
    if (pendingBegin_) {
        pendingBegin_ = nullptr;  // nothing was read in it
        return;
    }
    Settle(false);
    // COMMIT of a failed transaction answers ROLLBACK without an error: never report that as
    // a success.
    if (PQtransactionStatus(conn_) == PQTRANS_INERROR) {
        Rollback();
        throw DatabaseError("commit: the transaction had failed and was rolled back");
    }
    if (readOnly_ && PQtransactionStatus(conn_) == PQTRANS_INTRANS) {
        readOnly_ = false;
        if (PQsendQuery(conn_, "COMMIT") == 1) {
            commitAhead_ = true;
            return;
        }
    }
    readOnly_ = false;
    Command("COMMIT");
}

void PgConnection::Rollback() {
    if (pendingBegin_) {
        pendingBegin_ = nullptr;
        return;
    }
    readOnly_ = false;
    Command("ROLLBACK");
}

std::string PgConnection::NextCursorName() { return "kaz_rows_" + std::to_string(++cursors_); }

PgStatement::PgStatement(PgConnection& connection, std::string name, std::string sql,
                         int parameters)
    : connection_(connection),
      name_(std::move(name)),
      sql_(std::move(sql)),
      parameters_(parameters),
      values_(static_cast<std::size_t>(parameters)),
      bound_(static_cast<std::size_t>(parameters), 0) {}

PgStatement::~PgStatement() {
    Clear();
    CloseCursor();
}

void PgStatement::DropAhead() {
    if (connection_.IsFetchingAheadFor(this)) ahead_ = connection_.TakeAhead();
    if (ahead_) PQclear(ahead_);
    ahead_ = nullptr;
}

void PgStatement::Bind(int index, std::string_view text) {
    if (index < 1 || index > parameters_) {
        throw DatabaseError("bind: no parameter " + std::to_string(index));
    }
    // PostgreSQL text cannot hold a NUL; refusing it beats storing a shorter text.
    if (text.find('\0') != std::string_view::npos) {
        throw DatabaseError("bind: a text with a NUL character cannot be stored");
    }
    values_[static_cast<std::size_t>(index - 1)].assign(text.data(), text.size());
    bound_[static_cast<std::size_t>(index - 1)] = 1;
}

void PgStatement::BindNull(int index) {
    if (index < 1 || index > parameters_) {
        throw DatabaseError("bind: no parameter " + std::to_string(index));
    }
    bound_[static_cast<std::size_t>(index - 1)] = 0;
}

void PgStatement::Clear() {
    if (result_) PQclear(result_);
    result_ = nullptr;
    row_ = -1;
    rows_ = 0;
}

void PgStatement::Execute() {
    std::vector<const char*> values(static_cast<std::size_t>(parameters_));
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = bound_[i] ? values_[i].c_str() : nullptr;
    }
    PGconn* conn = connection_.Handle();
    result_ = connection_.Execute(name_, sql_, parameters_, values.data());
    if (!Succeeded(result_)) {
        PGresult* failed = result_;
        result_ = nullptr;
        Fail(conn, "step", failed);
    }
    rows_ = PQntuples(result_);
    exhausted_ = true;
}

void PgStatement::OpenCursor() {
    connection_.SendPending();  // a snapshot put off begins now: the cursor lives in it
    if (!connection_.InTransaction()) {
        connection_.Command("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
        ownTransaction_ = true;
    }
    cursor_ = connection_.NextCursorName();
    const std::string declare = "DECLARE " + cursor_ + " NO SCROLL CURSOR FOR " + sql_;
    std::vector<const char*> values(static_cast<std::size_t>(parameters_));
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = bound_[i] ? values_[i].c_str() : nullptr;
    }
    PGresult* result = PQexecParams(connection_.Handle(), declare.c_str(), parameters_, nullptr,
                                    values.data(), nullptr, nullptr, 0);
    if (!Succeeded(result)) {
        cursor_.clear();
        Fail(connection_.Handle(), "step", result);
    }
    PQclear(result);
    exhausted_ = false;
}

// While the server formats one batch, the database reads the next: each next FETCH is sent
// as soon as the last one is read, and read when its rows are wanted.
bool PgStatement::Fetch() {
    Clear();
    if (cursor_.empty()) return false;
    PGconn* conn = connection_.Handle();
    const std::string fetch = "FETCH FORWARD " + std::to_string(kBatchRows) + " FROM " + cursor_;
    if (connection_.IsFetchingAheadFor(this)) {
        result_ = connection_.TakeAhead();
    } else if (ahead_) {
        result_ = ahead_;
        ahead_ = nullptr;
    } else if (exhausted_) {
        return false;
    } else {
        connection_.Quiet();
        result_ = PQexec(conn, fetch.c_str());
    }
    if (!Succeeded(result_)) {
        PGresult* failed = result_;
        result_ = nullptr;
        exhausted_ = true;
        Fail(conn, "step", failed);
    }
    rows_ = PQntuples(result_);
    exhausted_ = rows_ < kBatchRows;
    if (!exhausted_ && PQsendQuery(conn, fetch.c_str()) == 1) connection_.FetchingAhead(this);
    return rows_ > 0;
}

void PgStatement::CloseCursor() {
    DropAhead();
    if (cursor_.empty()) return;
    try {
        connection_.Quiet();
        if (PQtransactionStatus(connection_.Handle()) == PQTRANS_INTRANS) {
            connection_.Command(("CLOSE " + cursor_).c_str());
        }
        if (ownTransaction_ && connection_.InTransaction()) connection_.Command("COMMIT");
    } catch (const DatabaseError&) {
        // The transaction ends with the request anyway.
    }
    cursor_.clear();
    ownTransaction_ = false;
}

bool PgStatement::Step() {
    if (!executed_) {
        executed_ = true;
        if (batches_) {
            OpenCursor();
            if (!Fetch()) return false;
        } else {
            Execute();
        }
        row_ = 0;
        return row_ < rows_;
    }
    if (!result_) return false;
    if (++row_ < rows_) return true;
    if (batches_ && Fetch()) {
        row_ = 0;
        return true;
    }
    return false;
}

void PgStatement::Reset() {
    Clear();
    CloseCursor();
    executed_ = false;
    std::fill(bound_.begin(), bound_.end(), 0);
}

std::string_view PgStatement::View(int column) const {
    if (!result_ || row_ < 0 || row_ >= rows_) return {};
    // Null for a column out of range; an empty text for NULL. Read for every field of every
    // row of a report: two calls, not four.
    const char* value = PQgetvalue(result_, row_, column);
    if (!value) return {};
    return std::string_view(value, static_cast<std::size_t>(PQgetlength(result_, row_, column)));
}

std::int64_t PgStatement::Int(int column) const {
    const std::string_view text = View(column);
    if (text.empty()) return 0;
    if (text == "t") return 1;  // a comparison's truth, as SQLite gives it
    if (text == "f") return 0;
    std::int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);  // "12.5000" reads as 12
    return value;
}

bool PgStatement::IsNull(int column) const {
    if (!result_ || row_ < 0 || row_ >= rows_ || column < 0 || column >= PQnfields(result_)) {
        return true;
    }
    return PQgetisnull(result_, row_, column) != 0;
}

int PgStatement::ColumnCount() const {
    if (result_) return PQnfields(result_);
    return 0;
}

std::string PgStatement::ColumnName(int column) const {
    const char* name = result_ ? PQfname(result_, column) : nullptr;
    return name ? name : "";
}

}  // namespace kazserver
