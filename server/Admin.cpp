/*
 * Checks and adds a first level-S administrator, and takes a consistent online copy of a SQLite
 * database. CreateAdministrator checks the code, password and device before it touches the file,
 * then writes the user, the device if it is unknown, and their audit rows under one write
 * transaction. BackupDatabase copies pages through the SQLite backup API into a temporary file
 * beside the target. It checks, syncs and renames that file, then syncs the folder. On any failure
 * it removes the temporary file and its journal files. Connection closes its handle on every path,
 * including a failed open.
 */
#include "Admin.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "Audit.h"
#include "Checks.h"
#include "Database.h"
#include "Schema.h"

namespace kazserver {

namespace {

// Limits in bytes of the stored string, not in characters: the same limit applies to user and
// device codes.
constexpr std::size_t kMaxCode = 8;
constexpr std::size_t kMaxPassword = 8;

// "backups/db.sqlite" gives "backups", "db.sqlite" gives "." and "/db.sqlite" gives "/". The
// result is used in messages and to sync the folder after the rename.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Compares device and inode, so a hard link or another spelling of the same path still matches. A
// path that cannot be stat'ed never matches.
bool SameFile(const struct stat& a, const std::string& path) {
    struct stat b {};
    return ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A rename is durable once the folder holding it is synced.
void SyncFile(const std::string& path, bool folder) {
    const int fd = ::open(path.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
    if (fd < 0) throw AdminError("cannot open " + path + ": " + std::strerror(errno));
    const int rc = ::fsync(fd);
    // errno is saved before close, which may overwrite it.
    const int error = errno;
    ::close(fd);
    if (rc != 0) throw AdminError("cannot sync " + path + ": " + std::strerror(error));
}

class Connection {
  public:
    Connection(const std::string& path, int flags) {
        // A failed open can still return a handle that carries the message and must be closed. A
        // null handle means none could be allocated.
        if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            db_ = nullptr;
            throw AdminError("cannot open " + path + ": " + message);
        }
        // Waits up to 10 seconds on a locked database before a call returns SQLITE_BUSY.
        sqlite3_busy_timeout(db_, 10000);
    }
    ~Connection() { sqlite3_close(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    sqlite3* Get() const { return db_; }
    std::string Error() const { return sqlite3_errmsg(db_); }

  private:
    sqlite3* db_ = nullptr;
};

// The copy read in one snapshot: a single step over every page. Stepping in parts would start
// again whenever the server writes between parts, and might never end under load.
void CopyPages(const Connection& from, const Connection& to, const std::string& dbPath) {
    sqlite3_backup* backup = sqlite3_backup_init(to.Get(), "main", from.Get(), "main");
    if (!backup) throw AdminError("cannot copy " + dbPath + ": " + to.Error());
    int rc = SQLITE_OK;
    // Up to 200 tries, 50 ms apart, about 10 seconds while the source is busy or locked. Any other
    // code ends the loop at once.
    for (int attempt = 0; attempt < 200; ++attempt) {
        rc = sqlite3_backup_step(backup, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // finish is called on every path to release the backup. The step's error is reported before
    // finish's.
    const int finished = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE || finished != SQLITE_OK) {
        throw AdminError("cannot copy " + dbPath + ": " +
                         sqlite3_errstr(rc != SQLITE_DONE ? rc : finished));
    }
}

// quick_check yields the single row "ok" when the copy is sound, and otherwise describes the first
// problem. No row leaves the result empty, which also fails.
void CheckCopy(const Connection& copy, const std::string& copyPath) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(copy.Get(), "PRAGMA quick_check", -1, &stmt, nullptr) != SQLITE_OK) {
        throw AdminError("cannot check " + copyPath + ": " + copy.Error());
    }
    std::string result;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(stmt, 0);
        result = text ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(stmt);
    if (result != "ok") throw AdminError("the copy did not pass its check: " + result);
}

}  // namespace

// The unsigned cast lets bytes of 0x80 and above pass; only bytes below 0x20 and DEL are refused,
// so "AB\tC" fails.
std::string AdministratorCode(std::string_view typed) {
    const std::string code = CodeOf(typed);
    if (code.empty()) throw AdminError("the user code is empty");
    if (code.size() > kMaxCode) throw AdminError("the user code has more than 8 characters");
    for (const char c : code) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            throw AdminError("the user code holds a control character");
    }
    return code;
}

std::string AdministratorPassword(std::string_view typed) {
    // Length counts bytes after trimming, so a multibyte character uses more than one of the 8.
    const std::string password = vbUDF::Trim(typed);
    if (password.empty()) throw AdminError("a new user needs a password");
    if (password.size() > kMaxPassword) throw AdminError("the password has more than 8 characters");
    return password;
}

void CreateAdministrator(const std::string& dbPath, const NewAdministrator& admin) {
    // All input is checked before the schema or the database is touched, so bad input leaves the
    // file as it was.
    const std::string code = AdministratorCode(admin.user);
    const std::string password = AdministratorPassword(admin.password);
    const std::string device = CodeOf(admin.device);
    if (device.empty() || device.size() > kMaxCode)
        throw AdminError("the device code must have 1 to 8 characters");

    PrepareSchema(dbPath);
    Database db(dbPath);
    // Hashed before the write lock: the memory-hard hash takes a while.
    const std::string hash = HashSecret(password, admin.strength);
    const RequestTime now = RequestTime::FromTime(admin.now);
    // Both the actor and the record key are the new user's code; the address is left empty.
    auto audit = [&](const std::string& key, const std::string& changes) {
        db.Prepare(
              "INSERT INTO audit_log (at, \"user\", device, address, action, record_key, changes) "
              "VALUES (?1, ?2, ?3, '', 'init-admin', ?4, ?5)")
            .Bind(1, now.Timestamp())
            .Bind(2, code)
            .Bind(3, device)
            .Bind(4, key)
            .Bind(5, changes)
            .Run();
    };

    WriteTransaction transaction(db);
    // The check runs inside the transaction that holds the inserts, so no other writer can add the
    // same code between them.
    if (Exists(db, "SELECT 1 FROM users WHERE code = ?1", code))
        throw AdminError("the user " + code + " exists already");
    constexpr std::string_view kUser = "SELECT * FROM users WHERE code = ?1";
    db.Prepare("INSERT INTO users (code, name, password_hash, level) VALUES (?1, ?2, ?3, 'S')")
        .Bind(1, code)
        .Bind(2, "Administrator")
        .Bind(3, hash)
        .Run();
    // An empty "before" makes every column appear as "col=value". The password_hash column is
    // written only as "password_hash changed".
    audit(code, Changes({}, ReadRow(db, kUser, {code})));
    // A device that already exists is left unchanged, and it gets no audit row.
    if (!Exists(db, "SELECT 1 FROM devices WHERE code = ?1", device)) {
        constexpr std::string_view kDevice = "SELECT * FROM devices WHERE code = ?1";
        db.Prepare("INSERT INTO devices (code, name) VALUES (?1, ?2)")
            .Bind(1, device)
            .Bind(2, "Administration program")
            .Run();
        audit(device, Changes({}, ReadRow(db, kDevice, {device})));
    }
    transaction.Commit();
}

void BackupDatabase(const std::string& dbPath, const std::string& copyPath) {
    struct stat source {};
    if (::stat(dbPath.c_str(), &source) != 0 || !S_ISREG(source.st_mode))
        throw AdminError("no database at " + dbPath);
    // The target is refused when it is the database or any of its -wal, -shm or -journal files.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        struct stat own {};
        const std::string file = dbPath + suffix;
        if (::stat(file.c_str(), &own) == 0 && SameFile(own, copyPath))
            throw AdminError("the copy would overwrite " + file);
    }

    std::string temporary = copyPath + ".partial-XXXXXX";
    // The temporary file sits in the target's folder, so rename stays on one filesystem and
    // replaces the target in one step.
    const int fd = ::mkstemp(temporary.data());  // mode 0600
    if (fd < 0) {
        throw AdminError("cannot write in " + FolderOf(copyPath) + ": " + std::strerror(errno));
    }
    ::close(fd);
    try {
        {
            // Read-write without create: when the server is not running, the last connection
            // to close still folds the journal back into the file, as a server stop would.
            const Connection from(dbPath, SQLITE_OPEN_READWRITE);
            const Connection to(temporary, SQLITE_OPEN_READWRITE);
            CopyPages(from, to, dbPath);
            CheckCopy(to, temporary);
        }
        // The copy is one file: its pages are in it, whatever journal mode its header names.
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            ::unlink((temporary + suffix).c_str());
        ::chmod(temporary.c_str(), 0600);
        // The file is synced before the rename, and the folder after it. A crash therefore leaves
        // either the old target or the complete copy.
        SyncFile(temporary, false);
        if (::rename(temporary.c_str(), copyPath.c_str()) != 0) {
            throw AdminError("cannot rename the copy to " + copyPath + ": " + std::strerror(errno));
        }
        SyncFile(FolderOf(copyPath), true);
    } catch (...) {
        // The temporary file and any journal files SQLite made beside it are removed before the
        // error is passed on.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            ::unlink((temporary + suffix).c_str());
        throw;
    }
}

}  // namespace kazserver
