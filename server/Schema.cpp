#include "Schema.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <iterator>

#include "Admin.h"
#include "SchemaSql.h"

namespace kazserver {

namespace {

// One step from the version before. A step runs inside the upgrade's transaction, so it may not
// change pragmas (foreign_keys among them); a table rebuilt goes the way SQLite's ALTER TABLE
// documentation lays out.
struct Step {
    int version;
    const char* sql;       // SQLite
    const char* postgres;  // the same step on PostgreSQL; none before its first version, 2
};

constexpr Step kSteps[] = {
    // The forward balances sum each writer's deposits over a range of days; an audit row is
    // never replaced in place.
    {2,
     "CREATE INDEX IF NOT EXISTS writer_deposits_by_writer "
     "ON writer_deposits (writer, deposited_at);"
     "CREATE TRIGGER IF NOT EXISTS audit_log_kept_on_replace BEFORE INSERT ON audit_log "
     "WHEN EXISTS (SELECT 1 FROM audit_log WHERE id = NEW.id) "
     "BEGIN SELECT RAISE(ABORT, 'audit rows cannot be replaced'); END;",
     nullptr},
};
static_assert(std::size(kSteps) == kSchemaVersion - 1, "one step for each version after the first");

std::string VersionText(int version) { return std::to_string(version); }

// The recorded version on an open connection; 0 when the file holds nothing yet.
int ReadVersion(sqlite3* db, const std::string& path) {
    auto single = [db, &path](const char* sql, bool& isNull) -> std::int64_t {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            throw DatabaseError("read the schema version of " + path + ": " + sqlite3_errmsg(db));
        }
        const int rc = sqlite3_step(stmt);
        isNull = rc != SQLITE_ROW || sqlite3_column_type(stmt, 0) == SQLITE_NULL;
        const std::int64_t value = isNull ? 0 : sqlite3_column_int64(stmt, 0);
        const std::string error = sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            throw DatabaseError("read the schema version of " + path + ": " + error);
        }
        return value;
    };
    bool none = false;
    single("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'schema_version'", none);
    if (none) {
        single("SELECT 1 FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'", none);
        if (none) return 0;
        throw DatabaseError(path +
                            " holds tables but no schema version: not a kaz-server database");
    }
    const std::int64_t version = single("SELECT MAX(version) FROM schema_version", none);
    if (none || version < 1) throw DatabaseError(path + " records no schema version");
    return static_cast<int>(version);
}

std::string TooNewMessage(const std::string& path, int version) {
    return path + " has schema version " + VersionText(version) + ", newer than this server's (" +
           VersionText(kSchemaVersion) +
           "); it was left as it is. Run the server that wrote it, or restore a copy made for this "
           "version";
}

// yyyymmddhhnnss, local time: the backup's name sorts by when it was made.
std::string Stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
    return text;
}

// The same on PostgreSQL, in the connection's schema (its search_path).
int ReadPostgresVersion(Database& db) {
    if (!db.Prepare("SELECT 1 FROM information_schema.tables WHERE table_schema = "
                    "current_schema() AND table_name = 'schema_version'")
             .Step()) {
        if (!db.Prepare("SELECT 1 FROM information_schema.tables WHERE table_schema = "
                        "current_schema() LIMIT 1")
                 .Step()) {
            return 0;
        }
        throw DatabaseError(
            "the database holds tables but no schema version: not a kaz-server "
            "database");
    }
    auto version = db.Prepare("SELECT MAX(version) FROM schema_version");
    if (!version.Step() || version.IsNull(0) || version.Int(0) < 1) {
        throw DatabaseError("the database records no schema version");
    }
    return static_cast<int>(version.Int(0));
}

}  // namespace

int StoredSchemaVersion(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || info.st_size == 0) return 0;
    // A file at rest (no write-ahead log beside it: no connection has it open) is read as
    // immutable, so that not even a shared-memory file is left beside a database refused.
    std::string uri = "file:";
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        } else {
            uri += c;
        }
    }
    if (::stat((path + "-wal").c_str(), &info) != 0) uri += "?immutable=1";
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) !=
        SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw DatabaseError("cannot open " + path + ": " + message);
    }
    sqlite3_busy_timeout(db, 10000);
    try {
        const int version = ReadVersion(db, path);
        sqlite3_close(db);
        return version;
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
}

void EnsureSchema(Database& db) {
    WriteTransaction transaction(db);
    // Read again under the write lock: another process may have moved it on meanwhile.
    const int version =
        db.IsPostgres() ? ReadPostgresVersion(db) : ReadVersion(db.Handle(), "the database");
    if (version > kSchemaVersion) throw SchemaTooNew(TooNewMessage("the database", version));
    if (version == 0) {
        db.ExecuteScript(db.IsPostgres() ? kSchemaPostgresSql : kSchemaSql);
        db.Prepare("INSERT INTO schema_version (version) VALUES (?1)")
            .Bind(1, kSchemaVersion)
            .Run();
    } else if (version < kSchemaVersion) {
        for (const Step& step : kSteps) {
            if (step.version <= version) continue;
            const char* sql = db.IsPostgres() ? step.postgres : step.sql;
            // PostgreSQL databases began at version 2: no step before it exists for them.
            if (!sql) throw DatabaseError("the database records an unknown schema version");
            db.ExecuteScript(sql);
        }
        db.Prepare("UPDATE schema_version SET version = ?1").Bind(1, kSchemaVersion).Run();
    }
    db.Prepare("INSERT INTO system_settings (id) VALUES (1) ON CONFLICT DO NOTHING").Run();
    transaction.Commit();
}

void PrepareSchema(const std::string& path, std::string* backupPath) {
    if (backupPath) backupPath->clear();
    if (IsPostgresAddress(path)) {
        // Copies before an upgrade are PostgreSQL's own tools' (pg_dump), as are backups.
        Database db(path);
        EnsureSchema(db);
        return;
    }
    // Read-only first: a newer database is refused before anything could write to it.
    const int version = StoredSchemaVersion(path);
    if (version > kSchemaVersion) throw SchemaTooNew(TooNewMessage(path, version));
    if (version > 0 && version < kSchemaVersion) {
        const std::string backup = path + ".v" + VersionText(version) + "-" + Stamp() + ".bak";
        BackupDatabase(path, backup);
        if (backupPath) *backupPath = backup;
    }
    Database db(path);
    EnsureSchema(db);
}

}  // namespace kazserver
