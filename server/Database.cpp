#include "Database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PgDatabase.h"
#include "SchemaSql.h"

namespace kazserver {

namespace {

[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
    throw DatabaseError(what + ": " + (db ? sqlite3_errmsg(db) : "no connection"));
}

// The file holds password hashes: it is the server user's alone. SQLite gives the journal and
// the WAL files the database file's mode, and files left by an older start are tightened.
// An existing file is never opened here: closing any descriptor of it would drop every POSIX
// lock this process holds on it, SQLite's included, and another process's SQLite would then
// take itself for the last user and checkpoint and delete the WAL under the running server.
// Only a file this call creates (O_EXCL: nobody has it open) is opened and closed; modes are
// changed by path.
void ProtectFiles(const std::string& path) {
    if (path.empty() || path == ":memory:" || path.rfind("file:", 0) == 0) return;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::string file = path + suffix;
        struct stat info {};
        if (::stat(file.c_str(), &info) == 0 && (info.st_mode & 0077) != 0) {
            ::chmod(file.c_str(), info.st_mode & 0700);
        }
    }
}

}  // namespace

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
        SQLITE_OK) {
        Fail(db_, "prepare");
    }
}

Statement::Statement(sqlite3* db, sqlite3_stmt* kept, bool* inUse)
    : db_(db), stmt_(kept), inUse_(inUse) {
    *inUse_ = true;
}

Statement::Statement(std::unique_ptr<PgStatement> pg) : pg_(std::move(pg)) {}

Statement::~Statement() {
    if (pg_) return;
    if (inUse_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        *inUse_ = false;
    } else {
        sqlite3_finalize(stmt_);
    }
}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(other.stmt_), inUse_(other.inUse_), pg_(std::move(other.pg_)) {
    other.stmt_ = nullptr;
    other.inUse_ = nullptr;
}

Statement& Statement::Bind(int index, std::string_view text) {
    if (pg_) {
        pg_->Bind(index, text);
        return *this;
    }
    if (sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8) != SQLITE_OK) {
        Fail(db_, "bind");
    }
    return *this;
}

Statement& Statement::Bind(int index, std::int64_t number) {
    if (pg_) {
        pg_->Bind(index, std::to_string(number));
        return *this;
    }
    if (sqlite3_bind_int64(stmt_, index, number) != SQLITE_OK) Fail(db_, "bind");
    return *this;
}

Statement& Statement::BindNull(int index) {
    if (pg_) {
        pg_->BindNull(index);
        return *this;
    }
    if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) Fail(db_, "bind");
    return *this;
}

bool Statement::Step() {
    if (pg_) return pg_->Step();
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail(db_, "step");
}

void Statement::Run() {
    while (Step()) {
    }
}

void Statement::Reset() {
    if (pg_) {
        pg_->Reset();
        return;
    }
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

std::string Statement::Text(int column) const {
    if (pg_) return std::string(pg_->View(column));
    const auto* text = sqlite3_column_text(stmt_, column);
    if (!text) return {};
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::string_view Statement::View(int column) const {
    if (pg_) return pg_->View(column);
    const auto* text = sqlite3_column_text(stmt_, column);
    if (!text) return {};
    return std::string_view(reinterpret_cast<const char*>(text),
                            static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::int64_t Statement::Int(int column) const {
    if (pg_) return pg_->Int(column);
    return sqlite3_column_int64(stmt_, column);
}

bool Statement::IsNull(int column) const {
    if (pg_) return pg_->IsNull(column);
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

int Statement::ColumnCount() const {
    if (pg_) return pg_->ColumnCount();
    return sqlite3_column_count(stmt_);
}

std::string Statement::ColumnName(int column) const {
    if (pg_) return pg_->ColumnName(column);
    const char* name = sqlite3_column_name(stmt_, column);
    return name ? name : "";
}

void Statement::ReadInBatches() {
    if (pg_) pg_->ReadInBatches();
}

bool IsPostgresAddress(std::string_view path) {
    return path.rfind("postgresql://", 0) == 0 || path.rfind("postgres://", 0) == 0;
}

std::string ShownAddress(const std::string& path) {
    if (!IsPostgresAddress(path)) return path;
    std::string shown = path;
    // postgresql://user:secret@host/...: the user stays, the secret goes.
    const std::size_t scheme = shown.find("://") + 3;
    const std::size_t at = shown.find('@', scheme);
    const std::size_t slash = shown.find('/', scheme);
    if (at != std::string::npos && (slash == std::string::npos || at < slash)) {
        const std::size_t colon = shown.find(':', scheme);
        if (colon != std::string::npos && colon < at) shown.erase(colon, at - colon);
    }
    // ...?password=secret&...
    for (std::size_t key = shown.find("password="); key != std::string::npos;
         key = shown.find("password=", key + 1)) {
        if (key == 0 || (shown[key - 1] != '?' && shown[key - 1] != '&')) continue;
        const std::size_t end = shown.find('&', key);
        shown.replace(key + 9, end == std::string::npos ? std::string::npos : end - key - 9, "***");
    }
    return shown;
}

Database::Database(const std::string& path) {
    if (IsPostgresAddress(path)) {
        pg_ = std::make_unique<PgConnection>(path);
        return;
    }
    // Memory statistics take a process-wide lock on every allocation; nothing here reads them.
    static const bool configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    (void)configured;
    ProtectFiles(path);
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw DatabaseError("cannot open " + path + ": " + message);
    }
    sqlite3_extended_result_codes(db_, 1);
    // Writers wait for each other instead of failing at once.
    sqlite3_busy_timeout(db_, 10000);
    try {
        // WAL with FULL sync: a commit that returned is on disk, so an acknowledged change
        // survives a crash or power loss.
        ExecuteScript(
            "PRAGMA journal_mode=WAL;"
            "PRAGMA synchronous=FULL;"
            "PRAGMA foreign_keys=ON;"
            "PRAGMA trusted_schema=OFF;");
    } catch (...) {
        sqlite3_close(db_);
        throw;
    }
}

Database::~Database() {
    if (pg_) return;
    for (auto& entry : kept_) sqlite3_finalize(entry.second.stmt);
    sqlite3_close(db_);
}

Statement Database::Prepare(std::string_view sql) {
    if (pg_) return Statement(pg_->Prepare(sql));
    // Bounds what a caller building statement texts could make the cache hold.
    constexpr std::size_t kMaxKept = 256;
    const auto found = kept_.find(std::string(sql));
    if (found != kept_.end()) {
        if (found->second.inUse) return Statement(db_, sql);
        return Statement(db_, found->second.stmt, &found->second.inUse);
    }
    if (kept_.size() >= kMaxKept) return Statement(db_, sql);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &stmt, nullptr) != SQLITE_OK) {
        Fail(db_, "prepare");
    }
    Kept& kept = kept_[std::string(sql)];
    kept.stmt = stmt;
    return Statement(db_, kept.stmt, &kept.inUse);
}

void Database::ExecuteScript(const char* sql) {
    if (pg_) {
        pg_->ExecuteScript(sql);
        return;
    }
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw DatabaseError("script: " + message);
    }
}

bool Database::Broken() const { return pg_ && pg_->Broken(); }

bool Database::InTransaction() const {
    if (pg_) return pg_->InTransaction();
    return sqlite3_get_autocommit(db_) == 0;
}

void Database::BeginRead() {
    if (pg_) {
        pg_->BeginRead();
        return;
    }
    Prepare("BEGIN").Run();
}

void Database::BeginWrite() {
    if (pg_) {
        pg_->BeginWrite();
        return;
    }
    Prepare("BEGIN IMMEDIATE").Run();
}

void Database::Commit() {
    if (pg_) {
        pg_->Commit();
        return;
    }
    Prepare("COMMIT").Run();
}

void Database::Rollback() {
    if (pg_) {
        pg_->Rollback();
        return;
    }
    Prepare("ROLLBACK").Run();
}

ReadTransaction::ReadTransaction(Database& db) : db_(db) { db_.BeginRead(); }

ReadTransaction::~ReadTransaction() {
    if (!db_.InTransaction()) return;
    try {
        db_.Commit();
    } catch (const DatabaseError&) {
        // Nothing was written in it; the database ends it when the connection is next used.
    }
}

WriteTransaction::WriteTransaction(Database& db) : db_(db) {
    // A write must see the latest state, not the request's read snapshot.
    if (db_.InTransaction()) db_.Commit();
    db_.BeginWrite();
}

WriteTransaction::~WriteTransaction() {
    if (!done_) {
        try {
            db_.Rollback();
        } catch (const DatabaseError&) {
            // The transaction is gone already (the database rolled it back itself).
        }
    }
}

void WriteTransaction::Commit() {
    db_.Commit();
    done_ = true;
}

ConnectionPool::Lease ConnectionPool::Acquire() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        while (!idle_.empty()) {
            auto db = std::move(idle_.back());
            idle_.pop_back();
            // A database server restarted since: its old connections are of no use.
            if (!db->Broken()) return Lease(*this, std::move(db));
        }
    }
    return Lease(*this, std::make_unique<Database>(path_));
}

void ConnectionPool::Return(std::unique_ptr<Database> db) {
    if (!db || db->Broken()) return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (idle_.size() < kMaxIdle) {
            idle_.push_back(std::move(db));
            return;
        }
    }
    // Closed outside the lock. SQLite closes a connection's descriptors without dropping the
    // locks the others hold.
    db.reset();
}

std::int64_t InsertedId(Statement& insert) {
    if (!insert.Step()) throw DatabaseError("insert: no row id came back");
    const std::int64_t id = insert.Int(0);
    while (insert.Step()) {
    }
    return id;
}

bool IsEmpty(Database& db) { return !db.Prepare("SELECT 1 FROM users LIMIT 1").Step(); }

}  // namespace kazserver
