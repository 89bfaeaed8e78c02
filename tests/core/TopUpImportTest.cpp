// The top-up provider's file turned into insert statements, and those statements loaded into
// the provider's kind of database (a real MariaDB server started here): whatever the file holds
// comes back unchanged and can run nothing else.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TopUpImport.h"

namespace {

// A transaction reference: 16 characters the import drops, then the number.
std::string Reference(const std::string& number) { return "PROVIDERREF00000" + number; }

// Builds one provider line of six comma-separated fields, the third always "x" and the status
// fifth: Row("509", "R", "1", "ok", "d") gives "509,R,x,1,ok,d".
std::string Row(const std::string& phone, const std::string& reference, const std::string& amount,
                const std::string& status, const std::string& date) {
    return phone + "," + reference + ",x," + amount + "," + status + "," + date;
}

// Convert makes a statement only from a row whose fifth field is exactly "ok". A row with fewer
// than six fields ends the import and sets stoppedEarly. A trailing piece with no line feed that
// is too short to be a row is dropped without setting it.
TEST(TopUpImport, OnlyRowsMarkedOkBecomeStatements) {
    struct Case {
        const char* name;
        std::string input;
        std::vector<std::string> statements;
        // Defaults to false, so only the too-few-commas case has to name it.
        bool stoppedEarly = false;
    };
    // The expected statements s1 and s3 carry "42" and "44" as transno, so the reference prefix
    // must be gone from what Convert writes.
    const std::string first = Row("5091111111", Reference("42"), "100", "ok", "2026-12-14 10:00");
    const std::string second = Row("5092222222", Reference("43"), "50", "failed", "2026-12-14");
    const std::string third = Row("5093333333", Reference("44"), "25", "ok", "2026-12-15 09:00");
    const std::string s1 = topup::Statement("5091111111", "42", "100", "2026-12-14 10:00");
    const std::string s3 = topup::Statement("5093333333", "44", "25", "2026-12-15 09:00");
    // In the carriage-return case, the row after the lone "\r" never appears, yet the row before
    // it keeps its whole date. The remainder "a,b,c,d,ok" has five fields and no line feed, so it
    // writes nothing and does not count as stopping early. The too-few-commas row, by contrast, is
    // followed by a line feed and does stop the import.
    const std::vector<Case> cases = {
        {"three rows, the middle one not ok",
         first + "\n" + second + "\n" + third + "\n",
         {s1, s3}},
        {"the last row without a line feed keeps its whole date", first + "\n" + third, {s1, s3}},
        {"ok in capitals is skipped",
         Row("5091111111", Reference("42"), "100", "OK", "2026-12-14") + "\n" + third + "\n",
         {s3}},
        {"a reference of 16 characters or fewer gives no number",
         Row("5091111111", "PROVIDERREF00000", "100", "ok", "d") + "\n" + third + "\n",
         {topup::Statement("5091111111", "", "100", "d"), s3}},
        {"carriage return and line feed end a row like a line feed",
         first + "\r\n" + second + "\r\n" + third + "\r\n",
         {s1, s3}},
        {"any other carriage return ends the file",
         first + "\n" + third + "\r" + first + "\n",
         {s1, s3}},
        {"a row with too few commas ends the import",
         first + "\n" + "5094444444," + Reference("45") + ",x,10\n" + third + "\n",
         {s1},
         true},
        {"a short remainder is not a row", first + "\n" + "a,b,c,d,ok", {s1}},
        {"nothing at all", "", {}},
    };
    // The case name is streamed into every failure, so the failing case can be told apart in a
    // single run.
    for (const Case& c : cases) {
        const topup::Conversion result = topup::Convert(c.input);
        std::string expected;
        // Each statement ends its own line, so joining them with nothing gives the exact text
        // Convert should return.
        for (const std::string& statement : c.statements) expected += statement;
        EXPECT_EQ(result.statements, expected) << c.name;
        EXPECT_EQ(result.written, c.statements.size()) << c.name;
        EXPECT_EQ(result.stoppedEarly, c.stoppedEarly) << c.name;
    }
}

// The statement uses SET column = value, so the table's column order does not matter. Literal
// turns a quote, a double quote, a backslash, NUL, CR, LF and byte 0x1A into backslash escapes.
// Comment marks, semicolons, LIKE wildcards and UTF-8 bytes stay as they are inside the quotes.
TEST(TopUpImport, StatementsAssignTheColumnsByNameAndEndTheirLines) {
    EXPECT_EQ(topup::Statement("509", "42", "100", "d"),
              "INSERT INTO vlttrx SET phoneno = '509', transno = '42', amount = '100', "
              "date = 'd';\r\n");
    // Holds the raw value and the exact quoted text expected for it. The NUL case is built with an
    // explicit length of 8 so the zero byte is kept.
    const struct {
        std::string value;
        std::string literal;
    } cases[] = {
        {"", "''"},
        {"it's", R"('it\'s')"},
        {"say \"hi\"", R"('say \"hi\"')"},
        {"509\\", R"('509\\')"},  // a trailing backslash cannot escape the closing quote
        {"a\\'b", R"('a\\\'b')"},
        {std::string("nul\0byte", 8), R"('nul\0byte')"},
        {"cr\rlf\n", R"('cr\rlf\n')"},
        {"ctrl\x1az", R"('ctrl\Zz')"},
        {"-- ; /* */ %_", "'-- ; /* */ %_'"},
        {"caf\xc3\xa9", "'caf\xc3\xa9'"},
    };
    // The expected literal is streamed on failure because the raw value may hold unprintable
    // bytes.
    for (const auto& c : cases) EXPECT_EQ(topup::Literal(c.value), c.literal) << c.literal;
}

TEST(TopUpImport, SummaryCountsTheStatementsAndNamesTheLineThatStoppedIt) {
    const std::string ok = Row("5091111111", Reference("42"), "100", "ok", "d") + "\n";
    const topup::Conversion whole = topup::Convert(ok + ok);
    EXPECT_EQ(topup::Summary(whole), "2 statements written.");
    const topup::Conversion one = topup::Convert(ok);
    EXPECT_EQ(topup::WrittenText(one), "1 statement written");
    const topup::Conversion stopped = topup::Convert(ok + ok + "5094444444,short,row\n" + ok);
    EXPECT_TRUE(stopped.stoppedEarly);
    EXPECT_EQ(stopped.stopLine, 3u);
    EXPECT_EQ(topup::Summary(stopped),
              "2 statements written. The import stopped at line 3: it has fewer than six "
              "comma-separated fields, and the rows from there on were not read.");
}

// The callback runs once for every row, including the failed one that gives no statement.
// remaining counts the bytes still unread after that row's line feed.
TEST(TopUpImport, ProgressAfterEveryRow) {
    const std::string input = Row("5091111111", Reference("42"), "100", "ok", "d1") + "\n" +
                              Row("5092222222", Reference("43"), "50", "failed", "d2") + "\n";
    std::vector<topup::Progress> seen;
    topup::Convert(input, [&](const topup::Progress& at) { seen.push_back(at); });
    ASSERT_EQ(seen.size(), 2u);
    // After the first row, what remains is the second line together with its line feed.
    EXPECT_EQ(seen[0].remaining, input.size() - input.find('\n') - 1);
    EXPECT_EQ(seen[0].statusEnd, 3u);  // "ok" and its comma
    EXPECT_EQ(seen[1].remaining, 0u);
    EXPECT_EQ(seen[1].statusEnd, 7u);  // "failed" and its comma
}

// A MariaDB server of its own for one test: a fresh data folder under /tmp, a socket there, no
// network, run as "nobody" when the test runs as root (the server refuses root).
class MariaDb {
  public:
    // Finds the three programs, makes a private folder, initializes the data folder, starts the
    // server and waits for it. Any failure sets missing_ or records a failure and returns early,
    // leaving ready_ false. The test checks Missing() first and Ready() second.
    MariaDb() {
        // The order fixes the indexes used below: 0 is the server, 1 the installer, 2 the client.
        // A missing program returns before any folder exists, so the destructor has nothing to
        // remove.
        for (const char* name : {"mariadbd", "mariadb-install-db", "mariadb"}) {
            const std::string path = Program(name);
            if (path.empty()) {
                missing_ = name;
                return;
            }
            programs_.push_back(path);
        }
        // mkdtemp fills in the X's in place and creates the folder readable only by its owner.
        char folder[] = "/tmp/kaz-mariadb-XXXXXX";
        if (!mkdtemp(folder)) {
            ADD_FAILURE() << "no temporary folder";
            return;
        }
        folder_ = folder;
        std::string user;
        // As root, the server runs as nobody, so nobody must own the folder to create its data,
        // socket and pid file there.
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            if (!nobody || chown(folder, nobody->pw_uid, nobody->pw_gid) != 0) {
                ADD_FAILURE() << "the folder cannot be handed to nobody";
                return;
            }
            user = " --user=nobody";
        }
        const std::string data = folder_ + "/data";
        // --no-defaults keeps the machine's option files out of this server. Output goes to
        // install.log so a failure can show it.
        if (Shell(programs_[1] + " --no-defaults --auth-root-authentication-method=normal" +
                  " --skip-test-db --datadir=" + data + user + " >" + folder_ +
                  "/install.log 2>&1") != 0) {
            ADD_FAILURE() << "mariadb-install-db failed:\n" << Read(folder_ + "/install.log");
            return;
        }
        // The child points stdout and stderr at server.log and replaces itself with the server
        // through execv, with no shell involved. _exit(127) keeps a child whose execv failed from
        // running the parent's tests and teardown.
        server_ = fork();
        if (server_ == 0) {
            const std::string log = folder_ + "/server.log";
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out >= 0) {
                dup2(out, 1);
                dup2(out, 2);
            }
            const std::string datadir = "--datadir=" + data;
            const std::string socket = "--socket=" + Socket();
            const std::string pid = "--pid-file=" + folder_ + "/server.pid";
            // The c_str() pointers stay valid because datadir, socket and pid outlive the execv
            // call.
            std::vector<const char*> args = {programs_[0].c_str(), "--no-defaults",
                                             datadir.c_str(),      socket.c_str(),
                                             pid.c_str(),          "--skip-networking"};
            if (!user.empty()) args.push_back("--user=nobody");
            // execv needs the argument array to end with a null pointer.
            args.push_back(nullptr);
            execv(args[0], const_cast<char* const*>(args.data()));
            _exit(127);
        }
        // Polls up to 600 times at 100 ms each, about a minute. If the server has exited, WNOHANG
        // reaps it, and server_ = -1 stops the destructor from signalling that pid. Otherwise
        // "SELECT 1" checks whether the server answers yet.
        for (int tries = 0; tries < 600; ++tries) {
            int status = 0;
            if (waitpid(server_, &status, WNOHANG) == server_) {
                server_ = -1;
                ADD_FAILURE() << "mariadbd ended:\n" << Read(folder_ + "/server.log");
                return;
            }
            if (Client("-e 'SELECT 1'", nullptr) == 0) {
                ready_ = true;
                return;
            }
            usleep(100 * 1000);
        }
        ADD_FAILURE() << "mariadbd did not answer:\n" << Read(folder_ + "/server.log");
    }

    // Waits for the server to end before deleting its folder. The error_code form of remove_all
    // reports failure instead of throwing from a destructor.
    ~MariaDb() {
        if (server_ > 0) {
            kill(server_, SIGTERM);
            int status = 0;
            waitpid(server_, &status, 0);
        }
        if (!folder_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
        }
    }
    // Copying is disabled because two copies would both kill the same process and remove the same
    // folder.
    MariaDb(const MariaDb&) = delete;
    MariaDb& operator=(const MariaDb&) = delete;

    const std::string& Missing() const { return missing_; }
    bool Ready() const { return ready_; }
    std::string Folder() const { return folder_; }

    // The client as the provider's operator runs it: "mariadb ... < file". The exit status.
    int Client(const std::string& arguments, std::string* output) const {
        // popen runs the command through the shell, so arguments may carry quoting and "<"
        // redirection. stderr is merged into the output. The result is -1 if popen fails or the
        // client does not exit normally.
        const std::string command =
            programs_[2] + " --no-defaults --default-character-set=utf8mb4 --socket=" + Socket() +
            " -u root " + arguments + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return -1;
        std::string text;
        char buffer[4096];
        std::size_t got = 0;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
        // All output is read before pclose, so the client never blocks on a full pipe.
        const int status = pclose(pipe);
        if (output) *output = text;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    // Searches PATH first, then the fixed system folders appended after it, and returns an empty
    // string if no match is found. Empty entries (end == start) are skipped. Example: with PATH
    // "/x", the first candidate is "/x/mariadbd".
    static std::string Program(const char* name) {
        std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
        path += ":/usr/sbin:/usr/bin:/sbin:/bin";
        std::size_t start = 0;
        while (start <= path.size()) {
            // find returns npos after the last colon, and min clamps it to the size, so the final
            // entry is still read whole.
            const std::size_t end = std::min(path.find(':', start), path.size());
            const std::string candidate = path.substr(start, end - start) + "/" + name;
            if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
            start = end + 1;
        }
        return {};
    }
    // A shell that ends by a signal gives -1 rather than a status.
    static int Shell(const std::string& command) {
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // A file that cannot be opened reads as empty, so a failure message still prints.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The server is started with this path and every Client call uses it, so they always meet.
    std::string Socket() const { return folder_ + "/sock"; }

    std::vector<std::string> programs_;
    std::string missing_;
    std::string folder_;
    pid_t server_ = -1;
    bool ready_ = false;
};

// Writes two uppercase digits per byte, as MariaDB's HEX() does, so the comparison is byte for
// byte even for NUL and non-UTF-8 bytes: "'" gives "27".
std::string Hex(const std::string& bytes) {
    static const char* const kDigits = "0123456789ABCDEF";
    std::string hex;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return hex;
}

// The statements as the provider's database loads them: every value comes back byte for byte,
// and no value runs as SQL, however it ends or what it holds.
TEST(TopUpImport, HostileValuesLoadBackUnchangedIntoTheProvidersDatabase) {
    // All setup happens in the constructor. A missing program skips the test; any other setup
    // failure stops it at the Ready check.
    MariaDb server;
    if (!server.Missing().empty()) {
        GTEST_SKIP() << server.Missing() << " is not installed (scripts/deps.sh installs "
                     << "mariadb-server and mariadb-client)";
    }
    ASSERT_TRUE(server.Ready());
    // keep, with its single row, is a check on injection: a value that escaped its literal and ran
    // DROP or DELETE would change it. The utf8mb4 columns are wide enough for every value below.
    ASSERT_EQ(server.Client("-e \"CREATE DATABASE provider; CREATE TABLE provider.vlttrx ("
                            "id INT AUTO_INCREMENT PRIMARY KEY, phoneno VARCHAR(100), "
                            "transno VARCHAR(100), amount VARCHAR(100), date VARCHAR(100)) "
                            "CHARACTER SET utf8mb4; CREATE TABLE provider.keep (x INT); "
                            "INSERT INTO provider.keep VALUES (1)\"",
                            nullptr),
              0);

    struct Values {
        std::string phone, transNo, amount, date;
    };
    // Backslashes, quotes, semicolons and comment marks sit at the ends of fields, where an
    // unescaped trailing backslash would swallow the closing quote. The date in the fourth row
    // holds commas and still has to come back whole, so the last field takes the rest of its row.
    const std::vector<Values> hostile = {
        {"509'1234", "REF'1", "100", "2026-12-14 10:00"},
        {"509\\", "\\'", "50\\", "'); DELETE FROM vlttrx; --"},
        {"509\\", "x", "1", "); DROP TABLE keep; --"},
        {"'');--", "x;y", "1;2", "\\\\''\\, and, commas'"},
        {"509 123 4567", "", "0.50", "d\"q\"; /* not a comment */ # nor this"},
        {"\\", "'", "'')", "--"},
        {std::string("nul\0in", 6), "ctrl\x1az", "%_", "caf\xc3\xa9 \xe2\x98\x8e"},
    };
    std::string input;
    for (const Values& row : hostile) {
        // Every row is marked "ok" so each one becomes a statement in order; Reference adds the
        // prefix that Convert strips back off.
        input += Row(row.phone, Reference(row.transNo), row.amount, "ok", row.date) + "\n";
    }
    const topup::Conversion result = topup::Convert(input);
    // All seven rows must convert, or the row-by-row comparison below would be off by position.
    ASSERT_EQ(result.written, hostile.size());
    // Line ends inside a value cannot come from the file (they end its rows); the statement
    // form holds them all the same.
    const Values lineEnds = {"cr\r", "lf\n", "\r\n", "\\\r\n"};
    const std::string statements =
        result.statements +
        topup::Statement(lineEnds.phone, lineEnds.transNo, lineEnds.amount, lineEnds.date);

    // The file is written in binary mode so CRLF and NUL bytes reach the client unchanged. Placing
    // it in the server's folder means it is removed along with that folder.
    const std::string file = server.Folder() + "/vlt2.sql";
    {
        std::ofstream out(file, std::ios::binary);
        out << statements;
    }
    std::string output;
    // The client reads the statements from stdin into the provider database.
    ASSERT_EQ(server.Client("provider < " + file, &output), 0) << output;

    // -N drops the column header and -B gives plain batch lines. ORDER BY id follows insert order
    // because id auto-increments. Hex output avoids any escaping the client applies to special
    // bytes.
    ASSERT_EQ(server.Client("-N -B -e \"SELECT CONCAT_WS(',', HEX(phoneno), HEX(transno), "
                            "HEX(amount), HEX(date)) FROM provider.vlttrx ORDER BY id\"",
                            &output),
              0)
        << output;
    std::string expected;
    std::vector<Values> all = hostile;
    all.push_back(lineEnds);
    // The expected text is built in insert order, one line per row, with the line-ends row last.
    for (const Values& row : all) {
        expected += Hex(row.phone) + "," + Hex(row.transNo) + "," + Hex(row.amount) + "," +
                    Hex(row.date) + "\n";
    }
    EXPECT_EQ(output, expected);
    // A count of 1 shows that keep still exists and was not emptied.
    ASSERT_EQ(server.Client("-N -B -e \"SELECT COUNT(*) FROM provider.keep\"", &output), 0);
    EXPECT_EQ(output, "1\n");  // no value ran as a statement
}

}  // namespace
