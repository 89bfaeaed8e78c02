// The server as an operation installs and keeps it: no demo unless asked, the first
// administrator, online copies under write load, schema versions, health, metrics and the
// request log; and the command line an administrator types.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Admin.h"
#include "Database.h"
#include "Demo.h"
#include "Dispatch.h"
#include "FormCodec.h"
#include "Monitoring.h"
#include "Schema.h"
#include "Server.h"
#include "TestServer.h"
#include "vbUDF.h"

namespace kazserver {
namespace {

namespace fs = std::filesystem;

// A directory made new for each instance by mkdtemp; the destructor removes it and everything in
// it, so every test or case that declares one starts from an empty folder.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "kaz-operations-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in the buffer itself, so pattern holds the real
        // directory name only when the call succeeds; the writable data() of std::string makes
        // that in-place change possible.
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        // The error_code overload of remove_all reports failures here instead of throwing, which a
        // destructor must not do while a failed assertion is already unwinding.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    // A sorted listing of the folder's entries; tests compare its size before and after a call to
    // see whether a backup, journal or partial file appeared beside the database.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

  private:
    std::string path_;
};

// Reads the file as raw bytes; a file that cannot be opened gives an empty string, which callers
// check for or compare as bytes.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A database file as the version-1 server left it (the fixture is a dump of one).
void LoadFixture(const std::string& path) {
    // KAZ_TEST_FIXTURES is a string-literal macro, joined to the file name by literal
    // concatenation.
    const std::string sql = ReadAll(KAZ_TEST_FIXTURES "/schema-v1.sql");
    // ASSERT_* in a void helper returns only from the helper, so a caller that must stop on a bad
    // fixture relies on gtest's fatal-failure state rather than on this return.
    ASSERT_FALSE(sql.empty());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    // sqlite3_exec runs every statement of the dump in turn; the error text SQLite allocates is
    // copied first and freed with sqlite3_free, so it can still be printed after the handle is
    // closed.
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    // Asserting only after the close keeps the handle from staying open when the script fails.
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

std::string Text(const std::string& path, const std::string& sql) {
    Database db(path);
    auto query = db.Prepare(sql);
    return query.Step() ? query.Text(0) : std::string("<none>");
}

// As Text, but a number, with -1 standing for "no row" so it cannot be mistaken for a count of
// zero.
std::int64_t Number(const std::string& path, const std::string& sql) {
    Database db(path);
    auto query = db.Prepare(sql);
    return query.Step() ? query.Int(0) : -1;
}

// Tables with their columns, indexes with theirs, views and triggers: what a step must leave
// the same as a new database, whatever the statement texts.
std::string SchemaShape(const std::string& path) {
    Database db(path);
    std::ostringstream out;
    auto objects = db.Prepare(
        "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' "
        "ORDER BY type, name");
    while (objects.Step()) {
        const std::string type = objects.Text(0);
        const std::string name = objects.Text(1);
        out << type << ' ' << name << " on " << objects.Text(2) << ':';
        if (type == "table") {
            // Each column is printed as name/type/notnull/default/pk in declaration order, so a
            // column added in a different position gives a different shape.
            auto columns = db.Prepare(
                "SELECT name, type, \"notnull\", dflt_value, pk FROM "
                "pragma_table_info(?1) ORDER BY cid");
            columns.Bind(1, name);
            while (columns.Step()) {
                out << ' ' << columns.Text(0) << '/' << columns.Text(1) << '/' << columns.Int(2)
                    << '/' << columns.Text(3) << '/' << columns.Int(4);
            }
        } else if (type == "index") {
            // Index key columns in the order of the key, not of the table.
            auto columns = db.Prepare("SELECT name FROM pragma_index_info(?1) ORDER BY seqno");
            columns.Bind(1, name);
            while (columns.Step()) out << ' ' << columns.Text(0);
        } else {
            // Views and triggers are compared by their statement text, made comparable first by
            // cutting the dump's trailing comment and collapsing whitespace.
            std::string sql = objects.Text(3);
            // sqlite3's .dump notes a view's columns in a comment after it.
            const std::size_t comment = sql.find("/*");
            if (comment != std::string::npos) sql.resize(comment);
            std::string squeezed;
            // Runs of whitespace become one space and leading whitespace is dropped: "CREATE
            // VIEW\n  v" becomes "CREATE VIEW v"; a trailing space left by the cut is removed just
            // after.
            for (const char c : sql) {
                if (std::isspace(static_cast<unsigned char>(c))) {
                    if (!squeezed.empty() && squeezed.back() != ' ') squeezed += ' ';
                } else {
                    squeezed += c;
                }
            }
            while (!squeezed.empty() && squeezed.back() == ' ') squeezed.pop_back();
            out << ' ' << squeezed;
        }
        out << '\n';
    }
    return out.str();
}

// Options for an in-process Server on a given file, with Fast hash strength and a quiet log; no
// demo flag is set here.
ServerOptions Plain(const std::string& path) {
    ServerOptions options;
    options.dbPath = path;
    options.hashStrength = HashStrength::Fast;
    options.logLevel = LogLevel::Quiet;
    return options;
}

// Sends a LogMeIn form straight to Server::Handle, without HTTP; user and password go through
// WireCredential as they would from a client, and a successful login by an S-level user answers
// "999S".
std::string Login(Server& server, const std::string& user, const std::string& password,
                  const std::string& device = kDemoDevice) {
    return server.Handle(form::Encode({{"akShun", "LogMeIn"},
                                       {"deVice", device},
                                       {"userId", WireCredential(user)},
                                       {"passWord", WireCredential(password)}}));
}

// ---------------------------------------------------------------------------------------------
// No demo unless asked; the first administrator.

TEST(Operations, ANewDatabaseGetsTheSchemaOnlyAndRefusesEveryLoginUntilInitAdmin) {
    // A database made by the first start must hold the schema at kSchemaVersion and no rows at
    // all, so no login can succeed.
    TempFolder folder;
    const std::string path = folder.File("kaz.db");
    Server server(Plain(path));
    EXPECT_FALSE(server.DemoFilled());
    EXPECT_EQ(Number(path, "SELECT version FROM schema_version"), kSchemaVersion);
    for (const char* table : {"users", "devices", "houses", "writers", "accounts", "tickets"}) {
        EXPECT_EQ(Number(path, std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
    }
    // Each demo user on both the demo and the test device must be refused; with no devices row the
    // server may answer kUnknownDevice before it looks at the user, so either refusal is accepted.
    for (const DemoUser& demo : DemoUsers()) {
        for (const char* device : {kDemoDevice, kTestDevice}) {
            const std::string reply = Login(server, demo.code, demo.password, device);
            EXPECT_TRUE(reply == refusal::kUnknownDevice || reply == refusal::kBadLogin)
                << demo.code << ": " << reply;
        }
    }

    NewAdministrator admin;
    // Padding and lower case on purpose: the logins below show the user is stored trimmed and
    // upper-cased, and that "boss"/"secret1" match as well as "BOSS"/"SECRET1".
    admin.user = " boss ";
    admin.password = " Secret1 ";
    admin.strength = HashStrength::Fast;
    CreateAdministrator(path, admin);
    EXPECT_EQ(Login(server, "BOSS", "SECRET1"), "999S");
    EXPECT_EQ(Login(server, "boss", "secret1"), "999S");  // as the program's logins are
    EXPECT_EQ(Login(server, "BOSS", "SECRET2"), refusal::kBadLogin);
    EXPECT_EQ(Login(server, "SYSTEM", "SYS123"), refusal::kBadLogin);
    // The new user is level S and not disabled: the concatenation gives "S0".
    EXPECT_EQ(Text(path, "SELECT level || disabled FROM users WHERE code = 'BOSS'"), "S0");
    EXPECT_EQ(Text(path,
                   "SELECT group_concat(record_key) FROM audit_log "
                   "WHERE action = 'init-admin'"),
              "BOSS,BRENLOW1");
    // group_concat over no matching rows still yields one row holding NULL, so the expectation is
    // that Text reads that NULL as empty, meaning no audit row mentions the password.
    EXPECT_EQ(Text(path,
                   "SELECT group_concat(changes) FROM audit_log"
                   " WHERE action = 'init-admin' AND changes LIKE '%SECRET%'"),
              "");

    // An existing user is refused and kept as it was; the device is not added twice.
    const std::string hash = Text(path, "SELECT password_hash FROM users WHERE code = 'BOSS'");
    // A second call for the same user must throw AdminError and leave the stored hash byte for
    // byte as it was.
    admin.password = "Other1";
    EXPECT_THROW(CreateAdministrator(path, admin), AdminError);
    EXPECT_EQ(Text(path, "SELECT password_hash FROM users WHERE code = 'BOSS'"), hash);
    // A different user on the same database is accepted, but the devices table still has one row.
    admin.user = "second";
    CreateAdministrator(path, admin);
    EXPECT_EQ(Number(path, "SELECT COUNT(*) FROM devices"), 1);
    EXPECT_EQ(Login(server, "SECOND", "OTHER1"), "999S");
}

TEST(Operations, InitAdminKeepsTheRulesOfTheUsersWindow) {
    struct Case {
        const char* user;
        const char* password;
        bool accepted;
    };
    // The rules as the cases show them: the user and the password, once trimmed, must be nonempty
    // and at most eight characters; "NINECHARS" and "123456789" have nine and are refused, while "
    // pad  " trims to three and is accepted.
    const Case cases[] = {
        {"A", "p", true},      {"EIGHTCHR", "12345678", true}, {"  pad  ", "  pad  ", true},
        {"", "secret", false}, {"   ", "secret", false},       {"NINECHARS", "secret", false},
        {"BOSS", "", false},   {"BOSS", "    ", false},        {"BOSS", "123456789", false},
    };
    // Each case gets its own TempFolder, so every call creates a new database and no case is
    // refused as an existing user.
    for (const Case& test : cases) {
        TempFolder folder;
        NewAdministrator admin;
        admin.user = test.user;
        admin.password = test.password;
        admin.strength = HashStrength::Fast;
        if (test.accepted) {
            EXPECT_NO_THROW(CreateAdministrator(folder.File("kaz.db"), admin)) << test.user;
        } else {
            EXPECT_THROW(CreateAdministrator(folder.File("kaz.db"), admin), AdminError)
                << test.user << "/" << test.password;
        }
    }
}

// The first start on an empty file with demo set fills it; the block ends that server before a
// second Server opens the same file.
TEST(Operations, TheDemoIsFilledOnlyWhenAskedAndNeverIntoData) {
    TempFolder folder;
    ServerOptions options = Plain(folder.File("kaz.db"));
    options.demo = true;
    {
        Server server(options);
        EXPECT_TRUE(server.DemoFilled());
        EXPECT_EQ(Login(server, "SYSTEM", "SYS123"), "999S");
    }
    // The second start, demo still set, reports nothing filled and leaves the user count as it
    // was, so demo rows go only into a database that was empty.
    const auto users = Number(options.dbPath, "SELECT COUNT(*) FROM users");
    Server again(options);
    EXPECT_FALSE(again.DemoFilled());
    EXPECT_EQ(Number(options.dbPath, "SELECT COUNT(*) FROM users"), users);
}

// ---------------------------------------------------------------------------------------------
// Schema versions.

TEST(Operations, AVersionOneDatabaseIsUpgradedAfterACopyAndServesAsBefore) {
    // The fixture is loaded first so the upgrade starts from a version-1 file.
    TempFolder folder;
    const std::string path = folder.File("kaz.db");
    LoadFixture(path);
    // A fingerprint of every deposit row, compared before and after the upgrade and in the backup,
    // to show no row was lost or changed.
    const std::string deposits = "SELECT group_concat(id || writer || amount) FROM writer_deposits";
    const std::string before = Text(path, deposits);
    ASSERT_EQ(StoredSchemaVersion(path), 1);

    std::string backup;
    // PrepareSchema writes the path of the copy it made into backup, or leaves it empty when there
    // was nothing to upgrade, as the last lines show.
    PrepareSchema(path, &backup);
    EXPECT_EQ(StoredSchemaVersion(path), kSchemaVersion);
    // The version table keeps exactly one row after the upgrade, updated rather than appended to.
    EXPECT_EQ(Number(path, "SELECT COUNT(*) FROM schema_version"), 1);
    EXPECT_EQ(Number(path,
                     "SELECT COUNT(*) FROM sqlite_master "
                     "WHERE name = 'writer_deposits_by_writer'"),
              1);
    EXPECT_EQ(Text(path, deposits), before);

    // The copy beside it is the database as it was.
    ASSERT_FALSE(backup.empty());
    // rfind at position 0 tests a prefix: the copy sits beside the database, named after it with
    // ".v1-" and then anything.
    EXPECT_EQ(backup.rfind(path + ".v1-", 0), 0u) << backup;
    EXPECT_EQ(StoredSchemaVersion(backup), 1);
    EXPECT_EQ(Text(backup, deposits), before);
    EXPECT_EQ(Text(backup, "PRAGMA integrity_check"), "ok");
    struct stat info {};
    ASSERT_EQ(::stat(backup.c_str(), &info), 0);
    // Only the permission bits are compared: owner read and write, nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The same shape as a database made new, so later steps start from one schema.
    Server fresh(Plain(folder.File("new.db")));
    EXPECT_EQ(SchemaShape(path), SchemaShape(folder.File("new.db")));

    // The upgraded database serves its user; a second start changes nothing more.
    Server server(Plain(path));
    EXPECT_EQ(Login(server, "SYSTEM", "SYS123", kTestDevice), "999S");
    // A second call on an already current database must make no copy, so the out-parameter stays
    // empty.
    std::string none;
    PrepareSchema(path, &none);
    EXPECT_TRUE(none.empty());
}

// Dropping the table makes the upgrade step that adds an index on it fail part way through.
TEST(Operations, AFailedUpgradeLeavesTheOlderDatabaseWhole) {
    TempFolder folder;
    const std::string path = folder.File("kaz.db");
    LoadFixture(path);
    {
        // The step's table is missing: its index cannot be made.
        Database db(path);
        db.ExecuteScript("DROP TABLE writer_deposits;");
    }
    // The constructor must throw DatabaseError, and afterwards the version is still 1 and the
    // fixture's single user row is still there.
    EXPECT_THROW({ Server server(Plain(path)); }, DatabaseError);
    EXPECT_EQ(StoredSchemaVersion(path), 1);
    EXPECT_EQ(Number(path, "SELECT COUNT(*) FROM users"), 1);
}

TEST(Operations, ANewerDatabaseIsRefusedAndLeftAsItIs) {
    TempFolder folder;
    const std::string path = folder.File("kaz.db");
    LoadFixture(path);
    {
        Database db(path);
        // Sets the stored version one above what the server knows; the TRUNCATE checkpoint moves
        // everything from the write-ahead log into the main file, so the byte snapshot below holds
        // the whole database.
        db.Prepare("UPDATE schema_version SET version = ?1").Bind(1, kSchemaVersion + 1).Run();
        db.ExecuteScript("PRAGMA wal_checkpoint(TRUNCATE);");
    }
    const std::string bytes = ReadAll(path);
    // The listing is kept so that any new file left beside the database shows up as a larger
    // count.
    const auto names = folder.Names();
    // Opening must throw SchemaTooNew; ADD_FAILURE marks the case where the constructor returned
    // instead.
    try {
        Server server(Plain(path));
        ADD_FAILURE() << "a newer database was opened";
    } catch (const SchemaTooNew& error) {
        EXPECT_NE(std::string(error.what()).find("newer than this server's"), std::string::npos);
    }
    EXPECT_EQ(ReadAll(path), bytes);
    EXPECT_EQ(folder.Names().size(), names.size()) << "a backup or journal was written";
    NewAdministrator admin;
    admin.user = "BOSS";
    admin.password = "X";
    admin.strength = HashStrength::Fast;
    // init-admin also refuses a newer schema before writing, so the bytes are still unchanged.
    EXPECT_THROW(CreateAdministrator(path, admin), SchemaTooNew);
    EXPECT_EQ(ReadAll(path), bytes);
}

// A valid SQLite file without the server's tables must be refused with DatabaseError, and the one
// table it had must stay the only object in it.
TEST(Operations, AFileThatIsNoKazDatabaseIsRefused) {
    TempFolder folder;
    const std::string path = folder.File("other.db");
    {
        Database db(path);
        db.ExecuteScript("CREATE TABLE notes (text TEXT);");
    }
    EXPECT_THROW({ Server server(Plain(path)); }, DatabaseError);
    EXPECT_EQ(Number(path, "SELECT COUNT(*) FROM sqlite_master"), 1);
}

// ---------------------------------------------------------------------------------------------
// Online copies.

// How each ledger type moves the balances, written out here rather than read from the server.
int AccountSign(const std::string& type) {
    // Account side: P, C and T rows add, S and W rows subtract, any other type leaves the account
    // as it is.
    if (type == "P" || type == "C" || type == "T") return 1;
    if (type == "S" || type == "W") return -1;
    return 0;
}
int WriterSign(const std::string& type) {
    // Writer side: S, P and C rows add, T, W and D rows subtract; for example an S row of 500
    // takes 500 from its account and adds 500 to its writer.
    if (type == "S" || type == "P" || type == "C") return 1;
    if (type == "T" || type == "W" || type == "D") return -1;
    return 0;
}

// Recomputes every balance from the transaction rows and compares it with the stored balance; an
// account or writer with no rows is expected to hold 0, since the map starts it at 0.
void ExpectLedgerHolds(const std::string& path) {
    Database db(path);
    std::map<std::string, std::int64_t> accounts;
    std::map<std::string, std::int64_t> writers;
    auto rows = db.Prepare(
        "SELECT type, COALESCE(account, ''), COALESCE(writer, ''), amount "
        "FROM account_transactions");
    while (rows.Step()) {
        const std::string type = rows.Text(0);
        if (!rows.Text(1).empty()) accounts[rows.Text(1)] += AccountSign(type) * rows.Int(3);
        if (!rows.Text(2).empty()) writers[rows.Text(2)] += WriterSign(type) * rows.Int(3);
    }
    auto accountBalances = db.Prepare("SELECT code, balance FROM accounts");
    while (accountBalances.Step()) {
        EXPECT_EQ(accountBalances.Int(1), accounts[accountBalances.Text(0)])
            << "account " << accountBalances.Text(0);
    }
    auto writerBalances = db.Prepare("SELECT code, balance FROM writers");
    while (writerBalances.Step()) {
        EXPECT_EQ(writerBalances.Int(1), writers[writerBalances.Text(0)])
            << "writer " << writerBalances.Text(0);
    }
}

TEST(Operations, ABackupUnderWriteLoadIsConsistentAndHoldsEveryAcknowledgedWrite) {
    // Skipped when tests run against PostgreSQL, since BackupDatabase copies the SQLite file.
    if (!TestPostgresAddress().empty()) GTEST_SKIP() << "PostgreSQL is copied with its own tools";
    TestServer server;
    TempFolder folder;
    const std::string copy = folder.File("copy.db");

    std::mutex mutex;
    std::set<std::string> acknowledged;
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> writers;
    // Four threads pay 1.25 into four different accounts, tagging each payment with a unique "load
    // t/n" description so the copy can be checked tag by tag.
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&, t] {
            const std::string account = "ACC0000" + std::to_string(t + 1);
            for (int n = 0; !stop; ++n) {
                const std::string tag = "load " + std::to_string(t) + "/" + std::to_string(n);
                const std::string reply = server.Request(
                    "AccountPayment", "ADMIN", "ADM123",
                    {{"Amount", "1.25"}, {"TrxUser", account}, {"Description", tag}});
                // Any reply other than ACK ends that thread and counts a failure, which also ends
                // the wait below early.
                if (reply != "ACK") {
                    ++failures;
                    return;
                }
                // Only a tag whose ACK came back is recorded, so the set holds only writes the
                // server reported as done.
                const std::lock_guard<std::mutex> lock(mutex);
                acknowledged.insert(tag);
            }
        });
    }
    auto count = [&] {
        const std::lock_guard<std::mutex> lock(mutex);
        return acknowledged.size();
    };
    while (count() < 40 && failures == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Every tag acknowledged before the copy began must be in the copy; those acknowledged while
    // it runs may or may not be, and are not checked.
    std::set<std::string> before;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        before = acknowledged;
    }
    BackupDatabase(server.DatabasePath(), copy);
    // Payments acknowledged while BackupDatabase ran; at least one is needed to show the copy was
    // taken under load.
    const std::size_t during = count() - before.size();
    stop = true;
    for (auto& writer : writers) writer.join();
    ASSERT_EQ(failures, 0);
    EXPECT_GT(during, 0u) << "no write went on while the copy was made";

    EXPECT_EQ(Text(copy, "PRAGMA integrity_check"), "ok");
    ExpectLedgerHolds(copy);
    std::set<std::string> copied;
    {
        Database db(copy);
        auto rows = db.Prepare(
            "SELECT description FROM account_transactions WHERE description LIKE 'load %'");
        while (rows.Step()) copied.insert(rows.Text(0));
    }
    // Each pre-copy tag must appear exactly once, neither lost nor duplicated.
    for (const std::string& tag : before) EXPECT_EQ(copied.count(tag), 1u) << tag;
    ExpectLedgerHolds(server.DatabasePath());

    struct stat info {};
    ASSERT_EQ(::stat(copy.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Every name left in the folder must begin with "copy.db" and none may hold "partial", so no
    // temporary file stays behind after the copy.
    for (const std::string& name : folder.Names()) {
        EXPECT_EQ(name.rfind("copy.db", 0), 0u) << name;
        EXPECT_EQ(name.find("partial"), std::string::npos) << name;
    }
}

TEST(Operations, ABackupNeverOverwritesTheDatabaseOrItsJournal) {
    if (!TestPostgresAddress().empty()) GTEST_SKIP() << "PostgreSQL is copied with its own tools";
    TestServer server;
    const std::string path = server.DatabasePath();
    const auto users = Number(path, "SELECT COUNT(*) FROM users");
    // Copying onto the live database, its -wal or its -shm file must throw AdminError; targets
    // that do not exist at the moment are skipped.
    for (const std::string& target : {path, path + "-wal", path + "-shm"}) {
        if (!fs::exists(target)) continue;
        EXPECT_THROW(BackupDatabase(path, target), AdminError) << target;
    }
    // A missing source must be refused, and must not be created by the attempt.
    EXPECT_THROW(BackupDatabase(path + ".missing", path + ".copy"), AdminError);
    EXPECT_FALSE(fs::exists(path + ".missing"));
    // After the refused copies the server still logs in and the user count is unchanged.
    EXPECT_EQ(server.Request("LogMeIn", "SYSTEM", "SYS123"), "999S");
    EXPECT_EQ(Number(path, "SELECT COUNT(*) FROM users"), users);
}

// ---------------------------------------------------------------------------------------------
// Health, metrics, log.

struct Watched {
    // Starts a TestServer at Info level whose log lines are caught in a vector; a test's own
    // adjustment runs after these defaults, so it can override the level as the Quiet and Debug
    // tests do.
    explicit Watched(std::function<void(ServerOptions&)> more = nullptr) {
        TestServerOptions options;
        options.configure = [this, more](ServerOptions& serverOptions) {
            serverOptions.logLevel = LogLevel::Info;
            // Log lines may come from server threads, so every access to lines goes through the
            // mutex.
            serverOptions.logLine = [this](const std::string& line) {
                const std::lock_guard<std::mutex> lock(mutex);
                lines.push_back(line);
            };
            if (more) more(serverOptions);
        };
        server = std::make_unique<TestServer>(options);
    }
    // A new loopback client per call; the returned Result is false when no reply was received,
    // which tests check before reading it.
    httplib::Result Get(const char* path) const {
        httplib::Client client("127.0.0.1", server->Port());
        return client.Get(path);
    }
    std::vector<std::string> Lines() {
        const std::lock_guard<std::mutex> lock(mutex);
        return lines;
    }

    // std::mutex makes Watched neither copyable nor movable, which keeps the this captured by the
    // lambdas valid as long as the server lives.
    std::mutex mutex;
    std::vector<std::string> lines;
    // Declared last so it is destroyed first: any line logged while the server shuts down still
    // finds the mutex and the vector alive.
    std::unique_ptr<TestServer> server;
};

// The health check is sent with no credentials; GET gives 200 "ok", POST gives 405.
TEST(Operations, HealthAnswersOkWhileTheDatabaseAnswersAndNeedsNoLogin) {
    Watched watched;
    auto health = watched.Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(health->body, "ok");
    httplib::Client client("127.0.0.1", watched.server->Port());
    auto posted = client.Post("/health", "x", "text/plain");
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->status, 405);
    {
        Database db(watched.server->DatabasePath());
        // With the schema table gone the database no longer answers as expected, so health must
        // turn to 503 with another body.
        db.ExecuteScript("DROP TABLE schema_version;");
    }
    health = watched.Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 503);
    EXPECT_NE(health->body, "ok");
}

TEST(Operations, MetricsCountRequestsByActionAndOutcomeWithoutUserIdsOrData) {
    Watched watched;
    TestServer& server = *watched.server;
    // Fourteen requests in all: six single ones, then eight failed logins for MANAGER, so the
    // duration histogram must end with a count of 14.
    EXPECT_EQ(server.Request("LogMeIn", "SYSTEM", "SYS123"), "999S");
    EXPECT_EQ(server.Request("LogMeIn", "SYSTEM", "WRONG1"), refusal::kBadLogin);
    EXPECT_EQ(server.Request("ListHouses", "ADMIN", "ADM123").substr(0, 3), "ACK");
    // A payment of 0 is refused; it is counted with outcome refused.
    EXPECT_NE(server
                  .Request("AccountPayment", "ADMIN", "ADM123",
                           {{"Amount", "0"}, {"TrxUser", "ACC00001"}, {"Description", "MEMO7"}})
                  .substr(0, 3),
              "ACK");
    EXPECT_EQ(server.Request("NoSuchAction", "ADMIN", "ADM123"), "Unknown action: NoSuchAction");
    // A form with no device is answered with a missing-field message and counted as rejected under
    // action "unknown".
    EXPECT_EQ(server.Post({{"akShun", "LogMeIn"}}), "Missing field: deVice");
    for (int i = 0; i < 8; ++i) server.Request("LogMeIn", "MANAGER", "GUESS" + std::to_string(i));

    // A request is counted once its reply is out, a moment after the client has read it.
    auto metrics = watched.Get("/metrics");
    // Polls up to 200 times, 5 ms apart, until all fourteen requests are counted, since counting
    // happens after the client has its reply.
    for (int i = 0;
         i < 200 && metrics &&
         metrics->body.find("kaz_request_duration_seconds_count 14\n") == std::string::npos;
         ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        metrics = watched.Get("/metrics");
    }
    ASSERT_TRUE(metrics);
    EXPECT_EQ(metrics->status, 200);
    // The Prometheus text exposition format, checked as a prefix since a charset may follow.
    EXPECT_EQ(metrics->get_header_value("Content-Type").rfind("text/plain; version=0.0.4", 0), 0u);
    const std::string& text = metrics->body;
    for (const char* expected : {
             "kaz_requests_total{action=\"LogMeIn\",outcome=\"ok\"} 1\n",
             "kaz_requests_total{action=\"ListHouses\",outcome=\"ok\"} 1\n",
             "kaz_requests_total{action=\"AccountPayment\",outcome=\"refused\"} 1\n",
             "kaz_requests_total{action=\"unknown\",outcome=\"rejected\"} 1\n",
             "kaz_requests_total{action=\"LogMeIn\",outcome=\"held\"}",
             "# TYPE kaz_request_duration_seconds histogram\n",
             "kaz_request_duration_seconds_bucket{le=\"+Inf\"} 14\n",
             "kaz_request_duration_seconds_count 14\n",
             "kaz_open_connections ",
             "kaz_open_streams 0\n",
             "kaz_failed_logins_held_total ",
         }) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    // A file's size; PostgreSQL's own monitoring reports its sizes.
    EXPECT_EQ(text.find("kaz_database_bytes ") != std::string::npos, TestPostgresAddress().empty())
        << text;
    // Some login must have been held, so the total cannot be zero.
    EXPECT_EQ(text.find("kaz_failed_logins_held_total 0\n"), std::string::npos);
    // No user code, password, account, description or client-supplied action name may reach the
    // metrics; an unknown action is counted only as "unknown".
    for (const char* secret :
         {"SYSTEM", "ADMIN", "MANAGER", "SYS123", "ACC00001", "MEMO7", "NoSuchAction", "Morning"}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    }
    // Every line is a comment or "name{labels} value".
    std::istringstream lines(text);
    // Every line either begins "# " or names a kaz_ metric followed by a space and its value.
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("# ", 0) == 0) continue;
        EXPECT_TRUE(line.rfind("kaz_", 0) == 0 && line.find(' ') != std::string::npos) << line;
    }
}

TEST(Operations, MetricsAreServedOnlyToTheAllowedAddresses) {
    Watched elsewhere([](ServerOptions& server) { server.metricsAllow = "10.0.0.0/8, ::1"; });
    auto refused = elsewhere.Get("/metrics");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403);
    EXPECT_EQ(refused->body.find("kaz_"), std::string::npos);
    EXPECT_EQ(elsewhere.Get("/health")->status, 200);

    struct Case {
        const char* list;
        const char* address;
        bool allowed;
    };
    const Case cases[] = {
        {"127.0.0.0/8,::1", "127.0.0.1", true},
        {"127.0.0.0/8,::1", "127.200.1.2", true},
        {"127.0.0.0/8,::1", "::1", true},
        {"127.0.0.0/8,::1", "::ffff:127.0.0.1", true},
        {"127.0.0.0/8,::1", "10.0.0.1", false},
        {"127.0.0.0/8,::1", "::2", false},
        {"10.1.2.0/23", "10.1.3.255", true},
        {"10.1.2.0/23", "10.1.4.0", false},
        {"10.1.2.3", "10.1.2.3", true},
        {"10.1.2.3", "10.1.2.4", false},
        {"fd00::/8", "fd12::1", true},
        {"fd00::/8", "fe80::1", false},
        {"", "127.0.0.1", false},
    };
    for (const Case& test : cases) {
        AddressList list;
        ASSERT_TRUE(list.Parse(test.list)) << test.list;
        EXPECT_EQ(list.Allows(test.address), test.allowed) << test.list << " " << test.address;
    }
    // Names, prefixes beyond 32 or 128 bits, an empty prefix and a three-part address must all
    // fail to parse.
    for (const char* bad : {"localhost", "10.0.0.0/33", "::1/129", "10.0.0.0/", "1.2.3"}) {
        EXPECT_FALSE(AddressList().Parse(bad)) << bad;
    }
}

TEST(Operations, EveryRequestLogsOneLineWithoutPasswordsOrFieldValues) {
    Watched watched;
    TestServer& server = *watched.server;
    // A line is written once its reply is out, so the next request's line could come first:
    // each request waits for its own line.
    std::size_t requests = 0;
    // Waits up to 2000 times 5 ms for the line count to reach the number of requests sent so far,
    // so lines stay in request order.
    const auto logged = [&] {
        ++requests;
        for (int i = 0; i < 2000 && watched.Lines().size() < requests; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    server.Request("LogMeIn", "SYSTEM", "SYS123");
    logged();
    server.Request("LogMeIn", "SYSTEM", "PASS99");
    logged();
    server.Request("PutUsers", "SYSTEM", "SYS123",
                   {{"Code", "NEWBIE"},
                    {"Name", "Nora Newbie"},
                    {"UserPassWord", "NEWPW1"},
                    {"Level", "Admin"},
                    {"Disable", "0"},
                    {"PLimit", "5"},
                    {"CLimit", "5"}});
    logged();
    server.Request("PutAccounts3", "ADMIN", "ADM123",
                   {{"Code", "ACC00099"}, {"Password", "ACPW77"}, {"PIN", "4321"}});
    logged();
    // A body that is no form, with a broken percent escape, is logged with no user and no action.
    server.PostBody("not a form %zz");
    logged();
    // At Info a health check must not log; the pause gives a stray line time to arrive before
    // counting.
    watched.Get("/health");
    // A health check's line, if one came, would come by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    const auto lines = watched.Lines();
    ASSERT_EQ(lines.size(), 5u) << "one line per request, health checks at debug only";
    EXPECT_NE(lines[0].find("request address=127.0.0.1 user=SYSTEM action=LogMeIn outcome=ok "
                            "status=200 ms="),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("user=SYSTEM action=LogMeIn outcome=denied"), std::string::npos)
        << lines[1];
    EXPECT_NE(lines[2].find("user=SYSTEM action=PutUsers outcome=ok"), std::string::npos)
        << lines[2];
    EXPECT_NE(lines[3].find("user=ADMIN action=PutAccounts3 outcome="), std::string::npos)
        << lines[3];
    EXPECT_NE(lines[4].find("user=- action=- outcome=rejected"), std::string::npos) << lines[4];
    for (const std::string& line : lines) {
        EXPECT_NE(line.find(" bytes="), std::string::npos) << line;
        // The figures after the status are numbers of the server's own.
        const std::string named = line.substr(0, line.find(" status="));
        for (const char* secret :
             {"SYS123", "PASS99", "NEWPW1", "ACPW77", "4321", "NEWBIE", "Nora", "ACC00099", "zz"}) {
            EXPECT_EQ(named.find(secret), std::string::npos) << secret << " in " << line;
        }
    }
}

TEST(Operations, QuietLogsNoRequestsAndDebugAlsoHealthChecks) {
    // Quiet must log neither the request nor the health check.
    Watched quiet([](ServerOptions& server) { server.logLevel = LogLevel::Quiet; });
    quiet.server->Request("LogMeIn", "SYSTEM", "SYS123");
    quiet.Get("/health");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(quiet.Lines().empty());

    // At Debug the health check is logged; the loop waits up to 2000 times 5 ms and returns as
    // soon as the line appears.
    Watched debug([](ServerOptions& server) { server.logLevel = LogLevel::Debug; });
    debug.Get("/health");
    for (int i = 0; i < 2000; ++i) {
        const auto lines = debug.Lines();
        if (std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
                return line.find("action=health outcome=ok status=200") != std::string::npos;
            }))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "no debug line for the health check";
}

// ---------------------------------------------------------------------------------------------
// The command line, as an administrator types it.

struct Ran {
    // The process's exit code, or -1 when it did not exit normally, for example when killed by a
    // signal.
    int code = -1;
    std::string err;
};

// Runs the built kaz-server with the arguments (a shell line: test paths hold no blanks),
// feeding `input` on standard input.
Ran RunServer(const std::string& arguments, const std::string& input, const TempFolder& folder) {
    const std::string in = folder.File("stdin.txt");
    const std::string err = folder.File("stderr.txt");
    std::ofstream(in, std::ios::binary) << input;
    const std::string line =
        std::string(KAZ_SERVER_BINARY) + " " + arguments + " <" + in + " 2>" + err + " >/dev/null";
    // std::system runs the line through the shell, and its status is decoded with WIFEXITED and
    // WEXITSTATUS.
    const int status = std::system(line.c_str());
    Ran ran;
    ran.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ran.err = ReadAll(err);
    fs::remove(in);
    fs::remove(err);
    return ran;
}

TEST(Operations, TheCommandLineCreatesTheAdministratorAndCopiesTheDatabase) {
    TempFolder folder;
    const std::string db = folder.File("kaz.db");
    // The password comes on standard input; "boss" is stored as BOSS at level S, which the
    // concatenation shows as "BOSSS", and the password must not be echoed to standard error.
    auto made = RunServer("init-admin --db " + db + " boss", "Pass1234\n", folder);
    ASSERT_EQ(made.code, 0) << made.err;
    EXPECT_EQ(Text(db, "SELECT code || level FROM users"), "BOSSS");
    EXPECT_EQ(made.err.find("Pass1234"), std::string::npos);

    // The exit codes the test holds the command to: 0 on success, 1 when the user exists, the
    // password is too long or none is given, 2 when the database path lacks --db.
    auto again = RunServer("init-admin --db " + db + " BOSS", "Other999\n", folder);
    EXPECT_EQ(again.code, 1);
    EXPECT_NE(again.err.find("exists already"), std::string::npos) << again.err;
    EXPECT_EQ(RunServer("init-admin --db " + db + " LONGPASS", "123456789\n", folder).code, 1);
    EXPECT_EQ(RunServer("init-admin --db " + db + " NOPASS", "", folder).code, 1);
    EXPECT_EQ(RunServer("init-admin " + db, "", folder).code, 2);
    EXPECT_EQ(Number(db, "SELECT COUNT(*) FROM users"), 1);
    {
        Server server(Plain(db));
        EXPECT_EQ(Login(server, "BOSS", "PASS1234"), "999S");
    }

    const std::string copy = folder.File("copy.db");
    // The copy's mode must be 0600; copying onto the database itself or from a missing file exits
    // with 1 and leaves the database as it was.
    auto copied = RunServer("backup --db " + db + " --to " + copy, "", folder);
    ASSERT_EQ(copied.code, 0) << copied.err;
    EXPECT_EQ(Text(copy, "SELECT code FROM users"), "BOSS");
    struct stat info {};
    ASSERT_EQ(::stat(copy.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(RunServer("backup --db " + db + " --to " + db, "", folder).code, 1);
    EXPECT_EQ(RunServer("backup --db " + folder.File("none.db") + " --to " + copy, "", folder).code,
              1);
    EXPECT_EQ(Text(db, "SELECT code FROM users"), "BOSS");
}

TEST(Operations, TheServerSaysHowToBeginAndRefusesANewerDatabaseWithItsOwnCode) {
    TempFolder folder;
    // A port already taken: a server that got as far as listening stops there.
    const int taken = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(taken, 1), 0);
    ASSERT_EQ(getsockname(taken, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string port = std::to_string(ntohs(address.sin_port));
    const std::string db = folder.File("kaz.db");
    LoadFixture(db);
    {
        Database handle(db);
        // Version 99 is newer than the server knows: both the server start and init-admin must
        // exit with 3 and name the version.
        handle.Prepare("UPDATE schema_version SET version = 99").Run();
    }
    auto newer = RunServer("--listen 127.0.0.1:" + port + " --db " + db, "", folder);
    EXPECT_EQ(newer.code, 3);
    EXPECT_NE(newer.err.find("schema version 99, newer than this server's"), std::string::npos)
        << newer.err;
    EXPECT_EQ(RunServer("init-admin --db " + db + " BOSS", "Pass1\n", folder).code, 3);

    // A new database: the exact command, then the first start goes on to serve (stopped here,
    // after the message, by a port already taken).
    const std::string fresh = folder.File("fresh.db");
    // A new database: the server prints how to create the first administrator, then fails to
    // listen on the taken port and exits with 1.
    auto started = RunServer("--listen 127.0.0.1:" + port + " --db " + fresh, "", folder);
    // The port is released only after the second run, so both runs found it taken.
    close(taken);
    EXPECT_EQ(started.code, 1);
    EXPECT_NE(started.err.find("holds no user yet, so every login is refused"), std::string::npos)
        << started.err;
    EXPECT_NE(started.err.find("kaz-server init-admin --db " + fresh + " USER"), std::string::npos)
        << started.err;
    // Starting on a new database creates no user; only init-admin does.
    EXPECT_EQ(Number(fresh, "SELECT COUNT(*) FROM users"), 0);
}

}  // namespace
}  // namespace kazserver
