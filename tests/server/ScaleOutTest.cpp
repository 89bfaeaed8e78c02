// Two kaz-server processes on one PostgreSQL schema behind HAProxy, as an operation runs them
// when one machine is not enough: concurrent tellers on one ticket, a mixed load of postings,
// payments and settlements, and one instance killed in the middle of it. Real processes, a real
// balancer and the real database; every client talks to the balancer only.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "Database.h"
#include "Demo.h"
#include "FormCodec.h"
#include "TestServer.h"
#include "vbUDF.h"

namespace kazserver {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using vbUDF::Money;

// Runs two server processes against one fresh PostgreSQL schema with an HAProxy balancer in front
// of them, started once for the whole suite and shared by every test, and checks through the
// database that what clients were told matches what was stored. The hand-written Connection sends
// each request once over a kept-alive socket and reports a failed exchange as status 0. MixedLoad
// drives six client threads through the balancer and records each write as a Write with its
// outcome and a query that counts its rows. ExpectStoredAsAnswered and ExpectLedgerHolds then
// check those writes and the ledger's sums. The tests share the demo data: the concurrent-payment
// test takes the last unpaid winner and each mixed load takes the first half of what remains, and
// the kill test must run last because it leaves the second instance dead.
constexpr const char* kHaproxy = "/usr/sbin/haproxy";

// Reads the whole file as bytes; a file that cannot be opened gives an empty string. It is used to
// attach a process log to a startup failure.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The cast to unsigned char keeps std::tolower defined for bytes above 127. Header names are
// matched on the lowered copy, so "Content-Length" and "content-length" both match.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Status 0 never comes from a server, so it marks an exchange that got no parsable reply at all.
struct Reply {
    int status = 0;  // 0: the exchange failed (refused, reset, closed, timed out)
    std::string body;
};

// One kept-alive HTTP/1.1 connection, written by hand so that nothing is ever sent twice behind
// the test's back: a request whose exchange fails is reported, not retried.
class Connection {
  public:
    // The socket is opened lazily on the first exchange; fd_ of -1 means closed.
    explicit Connection(int port) : port_(port) {}
    ~Connection() { Close(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // An open socket is reused. Leftover buffered bytes are dropped on reconnect because they
    // belong to the exchange on the old socket.
    bool Open() {
        if (fd_ >= 0) return true;
        // A hung exchange fails the test instead of stalling it.
        fd_ = ConnectLoopback(port_, 20);
        if (fd_ < 0) return false;
        pending_.clear();
        return true;
    }
    // Safe to call twice, since fd_ is reset to -1; the destructor relies on this.
    void Close() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

    // A GET has no body, so the request ends at the blank line; HTTP/1.1 requires the Host header.
    Reply Get(const std::string& path) {
        return Exchange("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    }
    // Every action goes to the same path; Content-Length is the byte size of the encoded form.
    Reply Post(const form::Fields& fields) {
        const std::string body = form::Encode(fields);
        return Exchange(
            "POST /do-it.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
            std::to_string(body.size()) + "\r\n\r\n" + body);
    }
    // The four standard fields of a demo login on the test device, then the action's own.
    Reply Request(const std::string& action, const std::string& user, const std::string& password,
                  const form::Fields& extra = {}) {
        // The extra fields are appended after the four standard ones, in the order given.
        form::Fields fields = {{"akShun", action},
                               {"deVice", kTestDevice},
                               {"userId", WireCredential(user)},
                               {"passWord", WireCredential(password)}};
        fields.insert(fields.end(), extra.begin(), extra.end());
        return Post(fields);
    }

  private:
    // Loops because send may take only part of the request. MSG_NOSIGNAL makes a write to a
    // peer-closed socket return an error instead of raising SIGPIPE in the test process. On any
    // failure the socket is closed so the next call reconnects, and a fresh Reply is returned so
    // that a status parsed before the failure does not survive.
    Reply Exchange(const std::string& request) {
        Reply reply;
        if (!Open()) return reply;
        std::size_t sent = 0;
        while (sent < request.size()) {
            const ssize_t n = send(fd_, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                Close();
                return reply;
            }
            sent += static_cast<std::size_t>(n);
        }
        if (!ReadReply(reply)) {
            Close();
            return Reply{};
        }
        return reply;
    }

    // One recv into the buffer; 0 (peer closed) or an error counts as failure.
    bool Fill() {
        char buffer[16384];
        const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        pending_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
    // Returns one line without its CRLF. Bytes after it stay in pending_, because on a kept-alive
    // socket they may be the next part of the reply.
    bool ReadLine(std::string& line) {
        for (;;) {
            const std::size_t end = pending_.find("\r\n");
            if (end != std::string::npos) {
                line = pending_.substr(0, end);
                pending_.erase(0, end + 2);
                return true;
            }
            if (!Fill()) return false;
        }
    }
    // Takes exactly count bytes and leaves any excess in pending_ for the next read.
    bool ReadBytes(std::size_t count, std::string& into) {
        while (pending_.size() < count) {
            if (!Fill()) return false;
        }
        into.append(pending_, 0, count);
        pending_.erase(0, count);
        return true;
    }
    // Reads one whole reply so the socket is left at the start of the next one. Without
    // Content-Length or chunking, length stays 0 and the body is empty.
    bool ReadReply(Reply& reply) {
        std::string line;
        // The size of at least 12 guarantees a three-digit status after "HTTP/1.1 ".
        if (!ReadLine(line) || line.compare(0, 5, "HTTP/") != 0 || line.size() < 12) return false;
        // In "HTTP/1.1 200 OK" the status starts at offset 9, so atoi reads 200 and stops at the
        // space.
        reply.status = std::atoi(line.c_str() + 9);
        std::size_t length = 0;
        bool chunked = false;
        bool closing = false;
        for (;;) {
            if (!ReadLine(line)) return false;
            if (line.empty()) break;
            const std::string header = Lower(line);
            if (header.compare(0, 15, "content-length:") == 0) {
                // strtoul skips the space after the colon: "content-length: 3" gives 3.
                length = std::strtoul(header.c_str() + 15, nullptr, 10);
            } else if (header.compare(0, 18, "transfer-encoding:") == 0) {
                chunked = header.find("chunked") != std::string::npos;
            } else if (header.compare(0, 11, "connection:") == 0) {
                closing = header.find("close") != std::string::npos;
            }
        }
        if (chunked) {
            for (;;) {
                if (!ReadLine(line)) return false;
                // Chunk sizes are hex, so "1a" is 26 bytes; strtoul stops at any ";extension"
                // after the size.
                const std::size_t size = std::strtoul(line.c_str(), nullptr, 16);
                if (size == 0) {
                    // Trailers, then the blank line.
                    do {
                        if (!ReadLine(line)) return false;
                    } while (!line.empty());
                    break;
                }
                std::string crlf;
                // Each chunk is followed by its own CRLF, which is read and discarded.
                if (!ReadBytes(size, reply.body) || !ReadBytes(2, crlf)) return false;
            }
        } else if (!ReadBytes(length, reply.body)) {
            return false;
        }
        // After "Connection: close" the server will not reuse the socket, so it is closed here and
        // the next exchange reconnects.
        if (closing) Close();
        return true;
    }

    int port_;
    int fd_ = -1;
    std::string pending_;
};

using Process = ChildProcess;

// A count of requests per action from an instance's /metrics, health checks left out.
std::int64_t ActionsServed(int port) {
    // Asks the instance directly, not through the balancer. A failed fetch has an empty body and
    // counts 0.
    Connection connection(port);
    const Reply reply = connection.Get("/metrics");
    std::int64_t served = 0;
    std::istringstream lines(reply.body);
    std::string line;
    while (std::getline(lines, line)) {
        // A line such as kaz_requests_total{action="PayTicket"} 42 adds the 42 after its last
        // space.
        if (line.compare(0, 26, "kaz_requests_total{action=") != 0) continue;
        if (line.find("action=\"health\"") != std::string::npos ||
            line.find("action=\"metrics\"") != std::string::npos) {
            continue;
        }
        served += std::atoll(line.c_str() + line.rfind(' ') + 1);
    }
    return served;
}

// Polls every 50 ms until the limit. A new Connection is made each round because a failed exchange
// closes its socket; the body must begin with "ok".
bool WaitHealthy(int port, std::chrono::seconds limit) {
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        Connection connection(port);
        const Reply reply = connection.Get("/health");
        if (reply.status == 200 && reply.body.rfind("ok", 0) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// What one write was for, how to count it in the database, and what the client was told.
struct Write {
    // A 200 reply with the body exactly "ACK" is Acknowledged, any other 200 body is Refused, and
    // anything else is Unknown.
    enum class Outcome { Acknowledged, Refused, Unknown };
    std::string what;      // for messages
    std::string countSql;  // counts the stored rows of this very write (?1 = key)
    std::string key;
    Outcome outcome = Outcome::Unknown;
    std::string reply;
    // When the request was started; the kill test compares it with the moment of the kill.
    Clock::time_point at;
};

// All state is static: the processes, ports, schema and folder are made once for the suite and
// shared by every test in it.
class ScaleOut : public ::testing::Test {
  protected:
    // Without a database address or an executable haproxy it returns before starting anything and
    // leaves balancer_ null, so SetUp skips. A failed ASSERT here returns from this function and
    // also leaves balancer_ null, which SetUp then reports in each test.
    static void SetUpTestSuite() {
        if (TestPostgresAddress().empty() || access(kHaproxy, X_OK) != 0) return;
        // mkdtemp replaces the XXXXXX in place, so the string's own buffer must be writable.
        std::string pattern = (fs::temp_directory_path() / "kaz-scale-out-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        // address_ is what the server processes and the Database helpers both connect to.
        address_ = NewTestSchema(schema_);

        // The instances start one after the other: the second is launched only once the first
        // answers /health, by which time the demo data is in place.
        for (int i = 0; i < 2; ++i) {
            serverPorts_[i] = FreeLoopbackPort();
            std::vector<std::string> arguments = {KAZ_SERVER_BINARY,
                                                  "--listen",
                                                  "127.0.0.1:" + std::to_string(serverPorts_[i]),
                                                  "--db",
                                                  address_,
                                                  "--log-level",
                                                  "quiet",
                                                  "--trusted-proxies",
                                                  "127.0.0.1"};
            // The first fills the demo; the second finds it there.
            if (i == 0) arguments.push_back("--demo");
            servers_[i] = std::make_unique<Process>(arguments, Log(i));
            // The first instance also fills the demo data, hence the long limit.
            ASSERT_TRUE(WaitHealthy(serverPorts_[i], std::chrono::seconds(90)))
                << "kaz-server " << i << " did not come up:\n"
                << ReadAll(Log(i));
        }

        // Round robin alternates requests between the two backends. Each backend is checked every
        // 200 ms; one failed check (fall 1) marks it down, and two successes (rise 2) bring it
        // back.
        balancerPort_ = FreeLoopbackPort();
        std::ofstream(folder_ + "/haproxy.cfg")
            << "global\n"
               "    maxconn 512\n"
               "defaults\n"
               "    mode http\n"
               "    option http-keep-alive\n"
               "    timeout connect 1s\n"
               "    timeout client 30s\n"
               "    timeout server 30s\n"
               "    timeout http-keep-alive 30s\n"
               // A connection refused by a dead instance is tried on the other: nothing reached
               // the dead one, so nothing can be done twice.
               "    option redispatch\n"
               "    retries 2\n"
               "frontend kaz\n"
               "    bind 127.0.0.1:"
            << balancerPort_
            << "\n"
               "    option forwardfor\n"
               "    default_backend instances\n"
               "backend instances\n"
               "    balance roundrobin\n"
               "    option httpchk GET /health\n"
               "    http-check expect status 200\n"
               "    default-server inter 200ms fastinter 100ms downinter 500ms fall 1 rise 2\n"
               "    server first 127.0.0.1:"
            << serverPorts_[0]
            << " check\n"
               "    server second 127.0.0.1:"
            << serverPorts_[1] << " check\n";
        // -db keeps haproxy in the foreground, so the child process is haproxy itself and can be
        // stopped through it.
        balancer_ = std::make_unique<Process>(
            std::vector<std::string>{kHaproxy, "-db", "-f", folder_ + "/haproxy.cfg"},
            folder_ + "/haproxy.log");
        // /health through the balancer only succeeds once at least one backend is up and being
        // proxied to.
        ASSERT_TRUE(WaitHealthy(balancerPort_, std::chrono::seconds(20)))
            << "haproxy did not come up:\n"
            << ReadAll(folder_ + "/haproxy.log");

        // Each instance verifies each login once with the real hash, then remembers it: do that
        // here, directly on each, so the tests time the work and not the first logins.
        for (const int port : serverPorts_) {
            // Sent straight to each instance's port, bypassing the balancer, so both instances see
            // each login. A status other than 0 is enough here: any reply means the login was
            // handled.
            Connection connection(port);
            for (const auto& [user, password] : kUsers) {
                ASSERT_NE(connection.Request("ListHouses", user, password).status, 0);
            }
        }
    }

    // The balancer is released first so no traffic goes to servers while they are stopped. The
    // schema and folder are removed only if setup got far enough to create them.
    static void TearDownTestSuite() {
        balancer_.reset();
        for (auto& server : servers_) server.reset();
        if (!schema_.empty()) DropTestSchema(schema_);
        schema_.clear();
        std::error_code ignored;
        if (!folder_.empty()) fs::remove_all(folder_, ignored);
        folder_.clear();
    }

    // Checked for each test so that a missing dependency shows as a skip rather than a failure.
    void SetUp() override {
        if (TestPostgresAddress().empty()) {
            GTEST_SKIP() << "needs KAZ_TEST_POSTGRES (ctest starts a private cluster)";
        }
        if (access(kHaproxy, X_OK) != 0) GTEST_SKIP() << "needs haproxy (scripts/deps.sh)";
        ASSERT_TRUE(balancer_) << "the servers or the balancer did not start";
    }

    static std::string Log(int instance) {
        return folder_ + "/kaz-server-" + std::to_string(instance) + ".log";
    }

    // Opens a new connection for each call and returns -1 when there is no row. The parameter is
    // bound only if it is non-empty, so a query with ?1 needs a non-empty parameter.
    static std::int64_t Number(const std::string& sql, const std::string& parameter = {}) {
        Database db(address_);
        auto query = db.Prepare(sql);
        if (!parameter.empty()) query.Bind(1, parameter);
        return query.Step() ? query.Int(0) : -1;
    }
    // Every column is read as text, whatever its type in the database.
    static std::vector<std::vector<std::string>> Rows(const std::string& sql, int columns) {
        Database db(address_);
        auto query = db.Prepare(sql);
        std::vector<std::vector<std::string>> rows;
        while (query.Step()) {
            std::vector<std::string> row;
            for (int c = 0; c < columns; ++c) row.push_back(query.Text(c));
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // Demo tickets never paid, with what they won (whole amounts a payment may carry), in
    // number order: "writer", "trans_no", "won".
    static std::vector<std::vector<std::string>> UnpaidWinners() {
        // The inner select computes each ticket's total winnings and number of payments; the outer
        // one keeps tickets that are not voided, have no payment and won something.
        return Rows(
            "SELECT writer, trans_no, won FROM (SELECT t.writer, t.trans_no, t.voided, "
            "(SELECT COALESCE(SUM(won), 0) FROM bets b WHERE b.trans_no = t.trans_no) AS won, "
            "(SELECT COUNT(*) FROM ticket_payments p WHERE p.trans_no = t.trans_no) AS payments "
            "FROM tickets t) x WHERE voided = 0 AND payments = 0 AND won > 0 AND "
            "won < 100000000 ORDER BY trans_no",
            3);
    }

    // Balances are the sums of the ledger, no ticket is paid beyond its winnings, and the ledger
    // books exactly the payments and the sales not voided.
    static void ExpectLedgerHolds() {
        // Each check collects every offending key and adds one failure per row, so all
        // discrepancies are reported rather than only the first. COALESCE makes an account without
        // ledger rows need a balance of 0.
        const auto accounts = Rows(
            "SELECT a.code FROM accounts a WHERE a.balance <> COALESCE((SELECT SUM(account_change) "
            "FROM ledger_effects x WHERE x.account = a.code), 0)",
            1);
        for (const auto& row : accounts)
            ADD_FAILURE() << "account balance off its ledger: " << row[0];
        const auto writers = Rows(
            "SELECT w.code FROM writers w WHERE w.balance <> COALESCE((SELECT SUM(writer_change) "
            "FROM ledger_effects x WHERE x.writer = w.code), 0)",
            1);
        for (const auto& row : writers)
            ADD_FAILURE() << "writer balance off its ledger: " << row[0];
        // A ticket without bets counts as winning 0, so any payment on it is reported.
        const auto overpaid = Rows(
            "SELECT trans_no FROM tickets t WHERE "
            "(SELECT COALESCE(SUM(amount), 0) FROM ticket_payments p WHERE p.trans_no = "
            "t.trans_no) > (SELECT COALESCE(SUM(won), 0) FROM bets b WHERE b.trans_no = "
            "t.trans_no)",
            1);
        for (const auto& row : overpaid) ADD_FAILURE() << "paid beyond its winnings: " << row[0];
        // The type 'T' amounts booked for a ticket must equal its payments, and a type 'S' row
        // must exist exactly when the ticket is not voided.
        const auto unbooked = Rows(
            "SELECT trans_no FROM tickets t WHERE "
            "(SELECT COALESCE(SUM(amount), 0) FROM ticket_payments p WHERE p.trans_no = "
            "t.trans_no) <> (SELECT COALESCE(SUM(amount), 0) FROM account_transactions x WHERE "
            "x.type = 'T' AND x.reference = t.trans_no) OR (t.voided = 0) <> EXISTS (SELECT 1 "
            "FROM account_transactions x WHERE x.type = 'S' AND x.reference = t.trans_no)",
            1);
        for (const auto& row : unbooked) ADD_FAILURE() << "not booked as sold and paid: " << row[0];
        // Every deposit has its one ledger row.
        EXPECT_EQ(Number("SELECT COUNT(*) FROM writer_deposits d WHERE (SELECT COUNT(*) FROM "
                         "account_transactions x WHERE x.type = 'D' AND x.reference = "
                         "CAST(d.id AS TEXT)) <> 1"),
                  0);
    }

    // Several clients, each on its own connection to the balancer, writing for the given time:
    // account add-ons and withdrawals, writer deposits, whole payments of distinct tickets, and
    // commission settlements of distinct writer-days. `midway` runs once, on this thread, after
    // `midwayAfter` of it.
    static std::vector<Write> MixedLoad(const std::string& run, int runNumber, double seconds,
                                        const std::function<void()>& midway = {},
                                        double midwayAfter = 0) {
        // Only enabled accounts are used; the writer list leaves one code out by name.
        const auto accounts = Rows("SELECT code FROM accounts WHERE disabled = 0 ORDER BY code", 1);
        const auto writers = Rows("SELECT code FROM writers WHERE code <> 'ZNET' ORDER BY code", 1);
        // Half of what is left, so that the next run has tickets to pay too.
        auto tickets = UnpaidWinners();
        // With 19 unpaid winners left, this run pays the first 9 and leaves 10 for the next run.
        tickets.resize(tickets.size() / 2);
        EXPECT_FALSE(accounts.empty());
        EXPECT_FALSE(writers.empty());
        EXPECT_GE(tickets.size(), 6u) << "too few unpaid winning tickets in the demo";

        // Each thread appends only to its own writes[c], so no lock is needed; the vectors are
        // read only after every thread is joined.
        constexpr int kClients = 6;
        std::vector<std::vector<Write>> writes(kClients);
        std::atomic<bool> stop{false};
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c) {
            // Each client has its own connection, so its requests go one at a time over one
            // socket.
            clients.emplace_back([&, c] {
                Connection connection(balancerPort_);
                // Tickets are dealt out by stride: client 2 pays tickets 2, 8, 14 and so on, so no
                // two clients pay the same ticket. When a client runs out of tickets, kind 2 falls
                // through to a commission settlement.
                std::size_t nextTicket = static_cast<std::size_t>(c);
                // stop is checked only before a new request, so a request already in flight is
                // finished and recorded.
                for (int n = 0; !stop; ++n) {
                    Write write;
                    const std::string tag = run + "-" + std::to_string(c) + "-" + std::to_string(n);
                    Reply reply;
                    // Adding c staggers the rotation: at n = 0, client 0 makes an account payment,
                    // client 1 a deposit, client 2 a ticket payment and client 3 a settlement.
                    const int kind = (c + n) % 4;
                    write.at = Clock::now();
                    if (kind == 0) {
                        // An add-on or (negative) a withdrawal to an account.
                        const std::string code =
                            accounts[static_cast<std::size_t>(n) % accounts.size()][0];
                        write.what = "AccountPayment " + tag;
                        write.countSql =
                            "SELECT COUNT(*) FROM account_transactions WHERE type = 'P' AND "
                            "description = ?1";
                        write.key = tag;
                        reply = connection.Request(
                            "AccountPayment", "ADMIN", "ADM123",
                            {{"Amount", (n % 3 == 0 ? "-" : " ") + std::to_string(1 + n % 50) +
                                            "." + std::to_string(10 + c)},
                             {"TrxUser", code},
                             {"Description", tag}});
                    } else if (kind == 1) {
                        const std::string code =
                            writers[static_cast<std::size_t>(n) % writers.size()][0];
                        write.what = "WriterDeposit " + tag;
                        write.countSql =
                            "SELECT COUNT(*) FROM writer_deposits d JOIN account_transactions x "
                            "ON x.type = 'D' AND x.reference = CAST(d.id AS TEXT) WHERE "
                            "d.description = ?1";
                        write.key = tag;
                        reply = connection.Request("WriterDeposit", "SYSTEM", "SYS123",
                                                   {{"Amount", "-" + std::to_string(5 + n % 90)},
                                                    {"TrxUser", code},
                                                    {"Description", tag}});
                    } else if (kind == 2 && nextTicket < tickets.size()) {
                        // Each client pays its own share of the tickets, each in full, once.
                        const auto& ticket = tickets[nextTicket];
                        nextTicket += kClients;
                        write.what = "PayTicket " + ticket[1];
                        write.countSql = "SELECT COUNT(*) FROM ticket_payments WHERE trans_no = ?1";
                        write.key = ticket[1];
                        reply = connection.Request(
                            "PayTicket", "MANAGER", "MGR123",
                            {{"Writer", ticket[0]},
                             {"TransNo", ticket[1]},
                             {"Amount", Money::FromTicks(std::stoll(ticket[2])).DecimalText()}});
                    } else {
                        // A writer-day of its own: a year range per run and client, ahead of
                        // the demo.
                        const std::string code =
                            writers[static_cast<std::size_t>(n) % writers.size()][0];
                        char day[16];
                        // Year is 2100 + 200 per run + 20 per client + one per 336 writes; month
                        // is 1 + (n / 28) % 12; day is 1 + n % 28, valid in every month. For run
                        // 1, client 3, n = 30 this gives 23600203. Since 336 = 28 × 12, a client
                        // steps through every month before its year advances.
                        std::snprintf(day, sizeof day, "%04d%02d%02d",
                                      2100 + runNumber * 200 + c * 20 + n / 336, 1 + n / 28 % 12,
                                      1 + n % 28);
                        write.what = "dCommissions " + code + "/" + day + " " + run;
                        write.countSql =
                            "SELECT COUNT(*) FROM commissions WHERE writer || '/' || settle_date "
                            "|| '/' || summary = ?1";
                        write.key = code + "/" + day + "/" + run;
                        reply = connection.Request("dCommissions", "MANAGER", "MGR123",
                                                   {{"Date", day},
                                                    {"Data", run},
                                                    {"Writer", code},
                                                    {"NewBal", std::to_string(n % 700) + ".25"},
                                                    {"Cellular", "5095550000"}});
                    }
                    write.reply = reply.body;
                    // Refusals are only recorded here and judged later by the caller and by
                    // ExpectStoredAsAnswered.
                    if (reply.status == 200 && reply.body == "ACK") {
                        write.outcome = Write::Outcome::Acknowledged;
                    } else if (reply.status == 200) {
                        write.outcome = Write::Outcome::Refused;
                    } else {
                        // No answer, or the balancer's own error: the write may or may not
                        // have been made, and is never sent again.
                        write.outcome = Write::Outcome::Unknown;
                        write.reply = "HTTP " + std::to_string(reply.status);
                    }
                    writes[static_cast<std::size_t>(c)].push_back(std::move(write));
                }
            });
        }
        // The deadline counts from here, so the time spent in midway is part of the total run
        // time, not added to it.
        const auto started = Clock::now();
        if (midway) {
            std::this_thread::sleep_for(std::chrono::duration<double>(midwayAfter));
            midway();
        }
        // The fractional seconds are converted to the clock's own duration before being added to a
        // time point.
        std::this_thread::sleep_until(started + std::chrono::duration_cast<Clock::duration>(
                                                    std::chrono::duration<double>(seconds)));
        // Raised only after the deadline; joining then waits for each client's last request to
        // finish.
        stop = true;
        for (auto& client : clients) client.join();
        std::vector<Write> all;
        for (auto& some : writes) {
            for (auto& write : some) all.push_back(std::move(write));
        }
        // Tallied by the action name, the text of what before its first space.
        std::map<std::string, std::map<Write::Outcome, int>> tally;
        for (const Write& write : all)
            ++tally[write.what.substr(0, write.what.find(' '))][write.outcome];
        std::printf("%s, %.1f s:", run.c_str(), seconds);
        for (auto& [action, outcomes] : tally) {
            std::printf(" %s %d acknowledged, %d refused, %d unanswered;", action.c_str(),
                        outcomes[Write::Outcome::Acknowledged], outcomes[Write::Outcome::Refused],
                        outcomes[Write::Outcome::Unknown]);
        }
        std::printf("\n");
        return all;
    }

    // Every acknowledged write is stored once, every unanswered one at most once, and nothing
    // was refused.
    static void ExpectStoredAsAnswered(const std::vector<Write>& writes) {
        // One connection serves every count, and each write's own query is bound to its key.
        Database db(address_);
        for (const Write& write : writes) {
            auto count = db.Prepare(write.countSql);
            count.Bind(1, write.key);
            const std::int64_t stored = count.Step() ? count.Int(0) : -1;
            switch (write.outcome) {
                case Write::Outcome::Acknowledged:
                    EXPECT_EQ(stored, 1) << write.what << " was acknowledged";
                    break;
                case Write::Outcome::Unknown:
                    EXPECT_LE(stored, 1) << write.what << " was made twice";
                    break;
                case Write::Outcome::Refused:
                    // A refusal always fails the test, and the write is still checked to make sure
                    // it was not stored.
                    ADD_FAILURE() << write.what << " refused: " << write.reply;
                    EXPECT_EQ(stored, 0) << write.what << " was refused but stored";
                    break;
            }
        }
    }

    // The logins the tests use; setup warms each one on both instances.
    static inline const std::vector<std::pair<std::string, std::string>> kUsers = {
        {"MANAGER", "MGR123"}, {"SYSTEM", "SYS123"}, {"ADMIN", "ADM123"}};

    static inline std::string folder_;
    static inline std::string schema_;
    static inline std::string address_;
    // Filled in by SetUpTestSuite; 0 means not yet assigned.
    static inline int serverPorts_[2] = {0, 0};
    static inline int balancerPort_ = 0;
    // Indexed like serverPorts_; index 0 started with the demo flag, and index 1 is the one the
    // kill test stops.
    static inline std::unique_ptr<Process> servers_[2];
    static inline std::unique_ptr<Process> balancer_;
};

TEST_F(ScaleOut, SixteenTellersPayingOneTicketAtOnceGetOneSuccess) {
    const auto tickets = UnpaidWinners();
    ASSERT_FALSE(tickets.empty());
    // The last one: the mixed load pays from the first.
    const auto& ticket = tickets.back();
    const std::string amount = Money::FromTicks(std::stoll(ticket[2])).DecimalText();

    constexpr int kTellers = 16;
    std::vector<Reply> replies(kTellers);
    std::mutex lock;
    std::condition_variable go;
    int ready = 0;
    std::vector<std::thread> tellers;
    for (int i = 0; i < kTellers; ++i) {
        tellers.emplace_back([&, i] {
            Connection connection(balancerPort_);
            // Connecting before the barrier means connection setup does not spread out the moment
            // the requests are sent.
            connection.Open();
            {
                // All connected first, then all at once.
                std::unique_lock<std::mutex> held(lock);
                ++ready;
                go.notify_all();
                // Each thread counts itself under the lock and waits until all 16 have; notify_all
                // wakes those already waiting so they check the count again.
                go.wait(held, [&] { return ready == kTellers; });
            }
            replies[static_cast<std::size_t>(i)] = connection.Request(
                "PayTicket", "MANAGER", "MGR123",
                {{"Writer", ticket[0]}, {"TransNo", ticket[1]}, {"Amount", amount}});
        });
    }
    for (auto& teller : tellers) teller.join();

    int paid = 0;
    for (const Reply& reply : replies) {
        // A losing teller must still get an answered refusal, never a failed exchange.
        ASSERT_EQ(reply.status, 200) << reply.body;
        if (reply.body == "ACK") {
            ++paid;
        } else {
            EXPECT_EQ(reply.body, "Nothing left to pay on this ticket");
        }
    }
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(Number("SELECT COUNT(*) FROM ticket_payments WHERE trans_no = ?1", ticket[1]), 1);
    // The single payment must equal the whole winnings in ticks.
    EXPECT_EQ(Number("SELECT SUM(amount) FROM ticket_payments WHERE trans_no = ?1", ticket[1]),
              std::stoll(ticket[2]));
    // Exactly one type 'T' ledger row for the ticket, even with 16 attempts.
    EXPECT_EQ(Number("SELECT COUNT(*) FROM account_transactions WHERE type = 'T' AND reference = "
                     "?1",
                     ticket[1]),
              1);
    ExpectLedgerHolds();
}

TEST_F(ScaleOut, MixedLoadOnBothInstancesKeepsTheLedger) {
    // Read directly from each instance before the load, so only this test's requests are counted.
    const std::int64_t before[2] = {ActionsServed(serverPorts_[0]), ActionsServed(serverPorts_[1])};
    const std::vector<Write> writes = MixedLoad("mix", 0, 3.0);
    std::map<std::string, int> acknowledged;
    for (const Write& write : writes) {
        // With both instances up, every write must be acknowledged.
        EXPECT_EQ(write.outcome, Write::Outcome::Acknowledged) << write.what << ": " << write.reply;
        if (write.outcome == Write::Outcome::Acknowledged) {
            ++acknowledged[write.what.substr(0, write.what.find(' '))];
        }
    }
    // Each of the four kinds must have reached the database at least once.
    for (const char* action : {"AccountPayment", "WriterDeposit", "PayTicket", "dCommissions"}) {
        EXPECT_GT(acknowledged[action], 0) << action;
    }
    ExpectStoredAsAnswered(writes);
    ExpectLedgerHolds();
    // Round robin: each instance took a good share of the load.
    for (int i = 0; i < 2; ++i) {
        // With 600 writes, each instance must have served more than 120 of them.
        EXPECT_GT(ActionsServed(serverPorts_[i]) - before[i],
                  static_cast<std::int64_t>(writes.size()) / 5)
            << "instance " << i << " of " << writes.size() << " requests";
    }
}

// Last: it leaves one instance dead.
TEST_F(ScaleOut, AnInstanceKilledMidLoadLosesNoAcknowledgedWriteAndTheOtherServesOn) {
    Clock::time_point killed;
    // Run number 1 puts the settlement dates from year 2300 on, apart from the mixed-load run's.
    const std::vector<Write> writes = MixedLoad(
        "kill", 1, 4.0,
        [&] {
            // Runs on the test thread 1 s into the 4 s load while the clients keep writing.
            servers_[1]->Kill();
            killed = Clock::now();
        },
        1.0);
    ASSERT_FALSE(servers_[1]->Alive());

    int before = 0;
    int after = 0;
    for (const Write& write : writes) {
        if (write.outcome != Write::Outcome::Acknowledged) continue;
        // Acknowledged writes are split by whether they were started before or after the kill.
        ++(write.at < killed ? before : after);
    }
    EXPECT_GT(before, 0);
    EXPECT_GT(after, 0) << "nothing was written after the kill";
    // Requests the balancer took while it had not yet seen the instance die may fail; once its
    // health check has marked it down (a few hundred milliseconds), none may.
    for (const Write& write : writes) {
        // Writes started in the first 2 s after the kill may still fail while the balancer catches
        // up; any write started after that must be acknowledged.
        if (write.at > killed + std::chrono::seconds(2)) {
            EXPECT_EQ(write.outcome, Write::Outcome::Acknowledged)
                << write.what << " after the kill: " << write.reply;
        }
    }
    ExpectStoredAsAnswered(writes);
    ExpectLedgerHolds();

    // The survivor answers everything through the balancer, reads and writes, first time.
    Connection connection(balancerPort_);
    for (int i = 0; i < 10; ++i) {
        // Each round makes a read and a write through the balancer; only the first instance can
        // answer them now.
        const Reply list = connection.Request("ListHouses", "ADMIN", "ADM123");
        EXPECT_EQ(list.status, 200);
        EXPECT_EQ(list.body.substr(0, 3), "ACK");
        const std::string tag = "after-" + std::to_string(i);
        EXPECT_EQ(connection
                      .Request("AccountPayment", "ADMIN", "ADM123",
                               {{"Amount", " 1"}, {"TrxUser", "ACC00002"}, {"Description", tag}})
                      .body,
                  "ACK");
        // The tag is unique per round, so exactly one stored row proves the write was made once.
        EXPECT_EQ(Number("SELECT COUNT(*) FROM account_transactions WHERE description = ?1", tag),
                  1);
    }
    // The kill must not have affected the first instance.
    EXPECT_TRUE(servers_[0]->Alive());
}

}  // namespace
}  // namespace kazserver
