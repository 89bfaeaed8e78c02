// The reference server against clients that misbehave on purpose: cut bodies, slow and idle
// sockets, header floods, compressed bodies, password guessing, pipelining, too many
// connections, and the HTTPS link. Loopback only; every loop is bounded in count and time.
#include <arpa/inet.h>
#include <gnutls/gnutls.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Database.h"
#include "Demo.h"
#include "Dispatch.h"
#include "FormCodec.h"
#include "Passwords.h"
#include "TestServer.h"
#include "vbUDF.h"

namespace kazserver {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A plain socket to the server, closed when it goes out of scope.
class Socket {
  public:
    // from: the loopback address to connect from (any of 127.0.0.0/8). receiveBuffer: a
    // receive window of about that size, opened a segment of an ordinary network at a time
    // (loopback's own segments are 64 KB), as a client across a network would.
    explicit Socket(int port, const char* from = nullptr, int receiveBuffer = 0) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (receiveBuffer > 0) {
            const int segment = 1460;
            setsockopt(fd_, IPPROTO_TCP, TCP_MAXSEG, &segment, sizeof segment);
            setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        }
        if (from) {
            sockaddr_in source{};
            source.sin_family = AF_INET;
            inet_pton(AF_INET, from, &source.sin_addr);
            bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source);
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~Socket() {
        if (fd_ >= 0) close(fd_);
    }
    Socket(Socket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    Socket& operator=(Socket&&) = delete;

    bool Open() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    bool Send(const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }
    // Everything that arrives until the peer closes or the time is up.
    std::string ReadUntilClosed(milliseconds limit) {
        std::string in;
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            if (!Wait(end)) break;
            char buffer[4096];
            const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                closed_ = true;
                break;
            }
            in.append(buffer, static_cast<std::size_t>(n));
        }
        return in;
    }
    // The bodies of `count` complete replies, in the order they came; fewer when cut short.
    std::vector<std::string> ReadReplies(std::size_t count, milliseconds limit) {
        std::vector<std::string> bodies;
        const auto end = Clock::now() + limit;
        while (bodies.size() < count) {
            const std::size_t headEnd = buffer_.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                std::string head = vbUDF::ToUpper(buffer_.substr(0, headEnd));
                const std::size_t at = head.find("CONTENT-LENGTH:");
                const std::size_t length =
                    at == std::string::npos ? 0 : std::stoul(head.substr(at + 15));
                if (buffer_.size() >= headEnd + 4 + length) {
                    bodies.push_back(buffer_.substr(headEnd + 4, length));
                    statuses_.push_back(buffer_.substr(9, 3));
                    buffer_.erase(0, headEnd + 4 + length);
                    continue;
                }
            }
            if (!Wait(end)) break;
            char chunk[4096];
            const ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) {
                closed_ = true;
                break;
            }
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
        return bodies;
    }
    const std::vector<std::string>& Statuses() const { return statuses_; }
    bool Closed() const { return closed_; }

  private:
    bool Wait(Clock::time_point end) {
        const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now()).count();
        pollfd p{fd_, POLLIN, 0};
        return left > 0 && poll(&p, 1, static_cast<int>(left)) > 0;
    }

    int fd_ = -1;
    bool closed_ = false;
    std::string buffer_;
    std::vector<std::string> statuses_;
};

constexpr const char* kTooManyReports = "Too many reports under way, try again shortly";

// The four standard fields alone.
std::string ActionBody(const std::string& action, const std::string& user,
                       const std::string& password) {
    return form::Encode({{"akShun", action},
                         {"deVice", kTestDevice},
                         {"userId", WireCredential(user)},
                         {"passWord", WireCredential(password)}});
}

std::string LoginBody(const std::string& user, const std::string& password) {
    return ActionBody("LogMeIn", user, password);
}

std::string PostHead(std::size_t length, const std::string& extra = {}) {
    return "POST /do-it.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\n" +
           extra + "Content-Length: " + std::to_string(length) + "\r\n\r\n";
}

std::string Post(const std::string& body, const std::string& extra = {}) {
    return PostHead(body.size(), extra) + body;
}

// The resident memory of this process (the server runs in it), in KiB.
long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

TestServerOptions Limits(int deadlineSeconds, int perAddress = 250) {
    TestServerOptions options;
    options.configure = [=](ServerOptions& server) {
        server.requestDeadlineSeconds = deadlineSeconds;
        server.maxConnectionsPerAddress = perAddress;
    };
    return options;
}

std::int64_t Count(const std::string& dbPath, const std::string& sql) {
    Database db(dbPath);
    auto query = db.Prepare(sql);
    return query.Step() ? query.Int(0) : -1;
}

// A server in a process of its own, so that it can be killed as a crash kills it, and so that
// another process's SQLite sees its file locks as they are.
class ServerProcess {
  public:
    ServerProcess() {
        char folder[] = "/tmp/kaz-crash-XXXXXX";
        folder_ = mkdtemp(folder);
        dbPath_ = folder_ + "/kaz.db";
        int ports[2];
        if (pipe(ports) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ports[0]);
            ServerOptions options;
            options.dbPath = dbPath_;
            options.hashStrength = HashStrength::Fast;
            options.demo = true;
            options.logLevel = LogLevel::Quiet;
            Server server(options);
            const int port = server.Bind("127.0.0.1", 0);
            if (write(ports[1], &port, sizeof port) != sizeof port) _exit(1);
            server.Run();
            _exit(0);
        }
        close(ports[1]);
        pollfd p{ports[0], POLLIN, 0};
        if (poll(&p, 1, 60000) > 0 && read(ports[0], &port_, sizeof port_) != sizeof port_) {
            port_ = -1;
        }
        close(ports[0]);
    }
    ~ServerProcess() {
        Kill();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    void Kill() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    int Port() const { return port_; }
    const std::string& DatabasePath() const { return dbPath_; }

  private:
    std::string folder_;
    std::string dbPath_;
    pid_t pid_ = -1;
    int port_ = -1;
};

// What the sqlite3 shell does for one query, in a process of its own: open, read, close. The
// last connection to close checkpoints and deletes the WAL when it can lock the whole file.
void ReadBeside(const std::string& dbPath) {
    const pid_t reader = fork();
    if (reader == 0) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_exec(db, "SELECT COUNT(*) FROM account_transactions", nullptr, nullptr,
                         nullptr);
        }
        sqlite3_close(db);
        _exit(0);
    }
    waitpid(reader, nullptr, 0);
}

std::string PaymentBody(const std::string& description) {
    return form::Encode({{"akShun", "AccountPayment"},
                         {"deVice", kTestDevice},
                         {"userId", WireCredential("ADMIN")},
                         {"passWord", WireCredential("ADM123")},
                         {"Amount", "1"},
                         {"TrxUser", "ACC00001"},
                         {"Description", description}});
}

TEST(HostileClients, AcknowledgedWritesSurviveAShellReadBesideTheServerAndAKill) {
    ServerProcess server;
    ASSERT_GT(server.Port(), 0);
    std::mutex ackedMutex;
    std::vector<std::string> acked;
    // Each client posts its payments on one kept-alive connection and notes those answered ACK.
    const auto pay = [&](const std::string& prefix, int count) {
        Socket socket(server.Port());
        for (int n = 0; n < count; ++n) {
            const std::string description = prefix + std::to_string(n);
            if (!socket.Send(Post(PaymentBody(description)))) return;
            if (socket.ReadReplies(1, milliseconds(10000)) != std::vector<std::string>{"ACK"})
                return;
            const std::lock_guard<std::mutex> lock(ackedMutex);
            acked.push_back(description);
        }
    };
    for (int round = 0; round < 3; ++round) {
        // Clients at once make the server open further connections to its file.
        std::vector<std::thread> clients;
        for (int c = 0; c < 6; ++c) {
            clients.emplace_back(pay, "K" + std::to_string(round) + "-" + std::to_string(c) + "-",
                                 8);
        }
        for (auto& client : clients) client.join();
        // The sqlite3 shell beside the server (on PostgreSQL: the kill alone).
        if (TestPostgresAddress().empty()) ReadBeside(server.DatabasePath());
        pay("S" + std::to_string(round) + "-", 10);
    }
    ASSERT_EQ(acked.size(), 3u * (6 * 8 + 10));
    server.Kill();

    Database db(server.DatabasePath());
    std::size_t missing = 0;
    for (const std::string& description : acked) {
        auto query = db.Prepare(
            "SELECT COUNT(*) FROM account_transactions WHERE type = 'P' AND description = ?1");
        query.Bind(1, description);
        if (!query.Step() || query.Int(0) != 1) ++missing;
    }
    EXPECT_EQ(missing, 0u);
}

TEST(HostileClients, ABodyCutShortBooksNothing) {
    TestServer server(Limits(1));
    std::string writer;
    std::string transNo;
    {
        Database db(server.DatabasePath());
        auto query = db.Prepare(
            "SELECT t.writer, t.trans_no FROM tickets t WHERE t.voided = 0 AND "
            "(SELECT SUM(won) FROM bets b WHERE b.trans_no = t.trans_no) > 200000 AND NOT EXISTS "
            "(SELECT 1 FROM ticket_payments p WHERE p.trans_no = t.trans_no) ORDER BY trans_no");
        ASSERT_TRUE(query.Step());
        writer = query.Text(0);
        transNo = query.Text(1);
    }
    const std::string body = form::Encode({{"akShun", "PayTicket"},
                                           {"deVice", kTestDevice},
                                           {"userId", WireCredential("MANAGER")},
                                           {"passWord", WireCredential("MGR123")},
                                           {"Writer", writer},
                                           {"TransNo", transNo},
                                           {"Amount", "15"}});
    const std::string cut = body.substr(0, body.size() - 1);  // "...&Amount=1"
    {
        // The sender goes away.
        Socket gone(server.Port());
        ASSERT_TRUE(gone.Send(PostHead(body.size()) + cut));
    }
    // The sender stays silent: the deadline closes the connection with no success.
    Socket silent(server.Port());
    ASSERT_TRUE(silent.Send(PostHead(body.size()) + cut));
    const std::string answer = silent.ReadUntilClosed(milliseconds(5000));
    EXPECT_TRUE(silent.Closed());
    EXPECT_EQ(answer.find("ACK"), std::string::npos) << answer;
    EXPECT_EQ(Count(server.DatabasePath(),
                    "SELECT COUNT(*) FROM ticket_payments WHERE trans_no = '" + transNo + "'"),
              0);
    // The same body sent whole is booked once.
    Socket whole(server.Port());
    ASSERT_TRUE(whole.Send(Post(body)));
    EXPECT_EQ(whole.ReadReplies(1, milliseconds(5000)), std::vector<std::string>{"ACK"});
}

TEST(HostileClients, SlowAndIdleConnectionsDoNotKeepOthersWaiting) {
    TestServer server(Limits(2));
    std::vector<Socket> idle;
    for (int i = 0; i < 200; ++i) {
        idle.emplace_back(server.Port());
        ASSERT_TRUE(idle.back().Open());
    }
    std::vector<Socket> slow;
    for (int i = 0; i < 8; ++i) slow.emplace_back(server.Port());
    std::atomic<bool> done{false};
    std::thread dribble([&] {
        const std::string head = PostHead(400);
        for (std::size_t at = 0; at < head.size() && !done; ++at) {
            for (Socket& s : slow) s.Send(head.substr(at, 1));
            std::this_thread::sleep_for(milliseconds(300));
        }
    });
    // Kept-alive connections that went quiet after one request hold no action thread either.
    std::vector<Socket> kept;
    for (int i = 0; i < 8; ++i) {
        kept.emplace_back(server.Port());
        kept.back().Send(Post(LoginBody("ADMIN", "ADM123")));
        EXPECT_EQ(kept.back().ReadReplies(1, milliseconds(5000)), std::vector<std::string>{"999A"});
    }
    for (int round = 0; round < 5; ++round) {
        const auto start = Clock::now();
        EXPECT_EQ(server.Request("LogMeIn", "SYSTEM", "SYS123"), "999S");
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(1)) << "round " << round;
        std::this_thread::sleep_for(milliseconds(200));
    }
    // The slow heads miss the deadline and are closed.
    for (Socket& s : slow) {
        s.ReadUntilClosed(milliseconds(4000));
        EXPECT_TRUE(s.Closed());
    }
    done = true;
    dribble.join();
}

TEST(HostileClients, AHeaderFloodIsRefusedWithMemoryBounded) {
    TestServer server;
    const long before = ResidentKiB();
    std::vector<Socket> floods;
    for (int i = 0; i < 4; ++i) {
        floods.emplace_back(server.Port());
        Socket& flood = floods.back();
        flood.Send("POST /do-it.php HTTP/1.1\r\nHost: x\r\n");
        const std::string lines = [] {
            std::string text;
            for (int n = 0; n < 1000; ++n) text += "X-Filler-" + std::to_string(n) + ": y\r\n";
            return text;
        }();
        // At most 8 MB each; the server closes long before.
        for (int n = 0; n < 250 && flood.Send(lines); ++n) {
        }
        flood.ReadUntilClosed(milliseconds(3000));
        EXPECT_TRUE(flood.Closed());
    }
    EXPECT_LT(ResidentKiB() - before, 64 * 1024);
    EXPECT_EQ(server.Request("LogMeIn", "SYSTEM", "SYS123"), "999S");

    // Many short header lines within the size limit are refused by their count.
    std::string many;
    for (int n = 0; n < 200; ++n) many += "X-" + std::to_string(n) + ": 1\r\n";
    Socket counted(server.Port());
    counted.Send(Post(LoginBody("SYSTEM", "SYS123"), many));
    const auto replies = counted.ReadReplies(1, milliseconds(3000));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0], "Request head too large");
}

// Heads that a server and a proxy in front of it could frame differently, or that no
// conforming client sends: refused with 400 and the connection closed, so that the request
// hidden behind the first is never run.
TEST(HostileClients, AmbiguousOrMalformedHeadsAreRefusedAndClosed) {
    TestServer server;
    const std::string hidden = Post(LoginBody("SYSTEM", "SYS123"));
    const std::string body = LoginBody("ADMIN", "ADM123");
    const std::string length = std::to_string(body.size());
    const std::string type = "Content-Type: application/x-www-form-urlencoded\r\n";
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"two lengths", "POST /do-it.php HTTP/1.1\r\nHost: x\r\n" + type + "Content-Length: " +
                            length + "\r\nContent-Length: 0\r\n\r\n" + body + hidden},
        {"length and chunked", "POST /do-it.php HTTP/1.1\r\nHost: x\r\n" + type +
                                   "Content-Length: " + length +
                                   "\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + hidden},
        {"chunked and length", "POST /do-it.php HTTP/1.1\r\nHost: x\r\n" + type +
                                   "Transfer-Encoding: chunked\r\nContent-Length: " + length +
                                   "\r\n\r\n0\r\n\r\n" + hidden},
        {"method in lower case", "post /do-it.php HTTP/1.1\r\nHost: x\r\n" + type +
                                     "Content-Length: " + length + "\r\n\r\n" + body + hidden},
        {"blank before the colon", "POST /do-it.php HTTP/1.1\r\nHost: x\r\n" + type +
                                       "Content-Length : " + length + "\r\n\r\n" + body + hidden},
        {"folded length", "POST /do-it.php HTTP/1.1\r\nHost: x\r\n" + type +
                              "Content-Length: 0\r\n " + length + "\r\n\r\n" + body + hidden},
        {"folded line", "POST /do-it.php HTTP/1.1\r\nHost: x\r\n" + type + "X-Note: a\r\n b c\r\n" +
                            "Content-Length: " + length + "\r\n\r\n" + body + hidden},
        {"control character", "POST /do-it.php HTTP/1.1\r\nHost: x\r\n" + type +
                                  "X-Note: a\x01z\r\nContent-Length: " + length + "\r\n\r\n" +
                                  body + hidden},
        {"NUL in a name", "POST /do-it.php HTTP/1.1\r\nHost: x\r\n" + type +
                              std::string("X-No\0te: a\r\n", 12) + "Content-Length: " + length +
                              "\r\n\r\n" + body + hidden},
        {"escaped NUL in the path", "POST /do-it.php%00 HTTP/1.1\r\nHost: x\r\n" + type +
                                        "Content-Length: " + length + "\r\n\r\n" + body + hidden},
        {"length not a number", "POST /do-it.php HTTP/1.1\r\nHost: x\r\n" + type +
                                    "Content-Length: +" + length + "\r\n\r\n" + body + hidden},
    };
    for (const Case& c : cases) {
        Socket socket(server.Port());
        ASSERT_TRUE(socket.Send(c.bytes)) << c.what;
        const std::string answer = socket.ReadUntilClosed(milliseconds(3000));
        EXPECT_TRUE(socket.Closed()) << c.what;
        EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 400") << c.what << ": " << answer;
        EXPECT_EQ(answer.find("999"), std::string::npos) << c.what << ": " << answer;
    }
    // The same request, well formed, is served on a kept-alive connection.
    Socket good(server.Port());
    good.Send(Post(body) + hidden);
    EXPECT_EQ(good.ReadReplies(2, milliseconds(3000)), (std::vector<std::string>{"999A", "999S"}));
}

TEST(HostileClients, CompressedBodiesAreRefusedUnread) {
    TestServer server;
    for (const char* encoding : {"gzip", "deflate", "br", "gzip, identity", "x-brotli"}) {
        Socket socket(server.Port());
        socket.Send(Post(LoginBody("SYSTEM", "SYS123"),
                         std::string("Content-Encoding: ") + encoding + "\r\n"));
        const auto replies = socket.ReadReplies(1, milliseconds(3000));
        ASSERT_EQ(replies.size(), 1u) << encoding;
        EXPECT_EQ(replies[0], "Compressed requests are not accepted") << encoding;
        EXPECT_EQ(socket.Statuses()[0], "415");
    }
    Socket plain(server.Port());
    plain.Send(Post(LoginBody("SYSTEM", "SYS123"), "Content-Encoding: identity\r\n"));
    EXPECT_EQ(plain.ReadReplies(1, milliseconds(3000)), std::vector<std::string>{"999S"});
}

TEST(HostileClients, PipelinedRequestsAreAnsweredInOrder) {
    TestServer server;
    Socket socket(server.Port());
    socket.Send(Post(LoginBody("SYSTEM", "SYS123")) + Post(LoginBody("ADMIN", "ADM123")) +
                Post(LoginBody("MANAGER", "MGR123")));
    EXPECT_EQ(socket.ReadReplies(3, milliseconds(5000)),
              (std::vector<std::string>{"999S", "999A", "999M"}));
}

// Each reply leaves in one piece without waiting for the client's delayed acknowledgement
// (40 ms a reply when head and body go out in two writes with Nagle's delay on).
TEST(HostileClients, KeptAliveRepliesAreNotHeldBack) {
    TestServer server;
    Socket socket(server.Port());
    const int nodelay = 1;
    setsockopt(socket.Fd(), IPPROTO_TCP, TCP_NODELAY, &nodelay, sizeof nodelay);
    const auto start = Clock::now();
    for (int n = 0; n < 50; ++n) {
        socket.Send(Post(LoginBody("SYSTEM", "SYS123")));
        ASSERT_EQ(socket.ReadReplies(1, milliseconds(3000)), std::vector<std::string>{"999S"});
    }
    EXPECT_LT(Clock::now() - start, milliseconds(1500));
}

TEST(HostileClients, ConnectionsFromOneAddressAreBounded) {
    TestServer server(Limits(10, 4));
    std::vector<Socket> held;
    for (int i = 0; i < 4; ++i) held.emplace_back(server.Port());
    // Give the event loop time to take the four in.
    std::this_thread::sleep_for(milliseconds(200));
    Socket fifth(server.Port());
    fifth.Send(Post(LoginBody("SYSTEM", "SYS123")));
    fifth.ReadUntilClosed(milliseconds(3000));
    EXPECT_TRUE(fifth.Closed());
    held.pop_back();
    std::this_thread::sleep_for(milliseconds(200));
    EXPECT_EQ(server.Request("LogMeIn", "SYSTEM", "SYS123"), "999S");
}

TEST(HostileClients, OversizedBodiesAreRefusedOrCut) {
    TestServer server;
    // Announced far beyond what is worth reading: closed without an answer.
    Socket huge(server.Port());
    huge.Send(PostHead(std::size_t{1} << 40));
    huge.ReadUntilClosed(milliseconds(3000));
    EXPECT_TRUE(huge.Closed());
    // An endless chunked body is cut once past the limit.
    Socket chunked(server.Port());
    chunked.Send(
        "POST /do-it.php HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\n\r\n");
    const std::string chunk = "10000\r\n" + std::string(0x10000, 'a') + "\r\n";
    int sent = 0;
    while (sent < 400 && chunked.Send(chunk)) ++sent;  // at most 25 MB
    chunked.ReadUntilClosed(milliseconds(3000));
    EXPECT_TRUE(chunked.Closed());
    EXPECT_LT(sent, 400);
    EXPECT_EQ(server.Request("LogMeIn", "SYSTEM", "SYS123"), "999S");
}

// Wrong passwords cost a real memory-hard hash here: the guessed user's hash is made with the
// interactive limits.
TEST(HostileClients, PasswordGuessingIsHeldBackWithoutShuttingOutOthers) {
    TestServer server;
    {
        Database db(server.DatabasePath());
        db.Prepare("UPDATE users SET password_hash = ?1 WHERE code = 'SYSTEM'")
            .Bind(1, HashSecret("SYS123", HashStrength::Interactive))
            .Run();
    }
    // Both users have logged in before the guessing starts.
    ASSERT_EQ(server.Request("LogMeIn", "SYSTEM", "SYS123"), "999S");
    ASSERT_EQ(server.Request("LogMeIn", "MANAGER", "MGR123"), "999M");

    std::atomic<int> held_back{0};
    std::atomic<int> refused{0};
    std::vector<std::thread> guessers;
    for (int g = 0; g < 8; ++g) {
        guessers.emplace_back([&, g] {
            for (int n = 0; n < 6; ++n) {
                const std::string reply =
                    server.Request("LogMeIn", "SYSTEM", "G" + std::to_string(g * 10 + n));
                if (reply == refusal::kTooManyTries) ++held_back;
                if (reply == refusal::kBadLogin) ++refused;
            }
        });
    }
    Clock::duration slowest{};
    for (int n = 0; n < 10; ++n) {
        for (const char* user : {"MANAGER", "SYSTEM"}) {
            const auto start = Clock::now();
            EXPECT_EQ(server.Request("LogMeIn", user,
                                     user == std::string("SYSTEM") ? "SYS123" : "MGR123"),
                      user == std::string("SYSTEM") ? "999S" : "999M");
            slowest = std::max(slowest, Clock::now() - start);
        }
        std::this_thread::sleep_for(milliseconds(50));
    }
    for (auto& guesser : guessers) guesser.join();
    EXPECT_LT(slowest, milliseconds(400));
    EXPECT_EQ(held_back + refused, 48);
    EXPECT_GT(held_back.load(), 0);
    EXPECT_LE(refused.load(), LoginThrottle::kFreeFailures + 2);
    // A first login of another user from another address is not shut out.
    Socket elsewhere(server.Port(), "127.0.0.2");
    elsewhere.Send(Post(LoginBody("ADMIN", "ADM123")));
    EXPECT_EQ(elsewhere.ReadReplies(1, milliseconds(3000)), std::vector<std::string>{"999A"});
}

// A correct password is answered as one, whatever guessing goes on around it.
TEST(HostileClients, TheRightPasswordIsNeverAnsweredWithTheThrottleText) {
    TestServer server;
    {
        // A real hash, so that checks of one user overlap.
        Database db(server.DatabasePath());
        db.Prepare("UPDATE users SET password_hash = ?1 WHERE code = 'ADMIN'")
            .Bind(1, HashSecret("ADM123", HashStrength::Interactive))
            .Run();
    }
    // Wrong guesses for SYSTEM from rotating addresses put the ID on hold ...
    for (int n = 0; n < LoginThrottle::kFreeFailures + 3; ++n) {
        Socket guess(server.Port(), ("127.0.1." + std::to_string(n + 1)).c_str());
        guess.Send(Post(LoginBody("SYSTEM", "G" + std::to_string(n))));
        EXPECT_EQ(guess.ReadReplies(1, milliseconds(5000)),
                  std::vector<std::string>{refusal::kBadLogin});
    }
    // ... which does not stop SYSTEM's own first login from an address that never failed.
    EXPECT_EQ(server.Request("LogMeIn", "SYSTEM", "SYS123"), "999S");
    // Sixteen first logins of one user at once: none is counted against the others.
    std::vector<std::string> replies(16);
    std::vector<std::thread> logins;
    for (std::size_t n = 0; n < replies.size(); ++n) {
        logins.emplace_back([&, n] { replies[n] = server.Request("LogMeIn", "ADMIN", "ADM123"); });
    }
    for (auto& login : logins) login.join();
    EXPECT_EQ(replies, std::vector<std::string>(16, "999A"));
}

// A server on a database filled with quick hashes that checks unknown user IDs against a real
// one: guesses at made-up IDs cost what they cost in use, logins of the demo users do not.
class CostlyGuessServer {
  public:
    CostlyGuessServer() {
        char folder[] = "/tmp/kaz-flood-XXXXXX";
        folder_ = mkdtemp(folder);
        ServerOptions options;
        options.dbPath = folder_ + "/kaz.db";
        options.hashStrength = HashStrength::Fast;
        options.demo = true;
        options.logLevel = LogLevel::Quiet;
        { Server fill(options); }
        options.hashStrength = HashStrength::Interactive;
        server_ = std::make_unique<Server>(options);
        port_ = server_->Bind("127.0.0.1", 0);
        thread_ = std::thread([this] { server_->Run(); });
    }
    ~CostlyGuessServer() {
        server_->Stop();
        thread_.join();
        server_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    CostlyGuessServer(const CostlyGuessServer&) = delete;
    CostlyGuessServer& operator=(const CostlyGuessServer&) = delete;
    int Port() const { return port_; }

  private:
    std::string folder_;
    std::unique_ptr<Server> server_;
    std::thread thread_;
    int port_ = -1;
};

// One exchange on a fresh connection; the reply's body, empty when none came in time.
std::string Exchange(int port, const std::string& body, const char* from = nullptr,
                     milliseconds limit = milliseconds(10000)) {
    Socket socket(port, from);
    socket.Send(Post(body));
    const auto replies = socket.ReadReplies(1, limit);
    return replies.empty() ? std::string() : replies[0];
}

// Sixty-four connections guessing at made-up user IDs from two thousand addresses: a verified
// user's writes and a real user's first login are not queued behind their checks.
TEST(HostileClients, AFloodOfPasswordChecksStarvesNoWrite) {
    CostlyGuessServer server;
    ASSERT_GT(server.Port(), 0);
    ASSERT_EQ(Exchange(server.Port(), LoginBody("ADMIN", "ADM123")), "999A");
    std::atomic<bool> stop{false};
    std::atomic<int> checked{0};
    std::vector<std::thread> flood;
    const auto floodEnd = Clock::now() + std::chrono::seconds(15);
    for (int t = 0; t < 64; ++t) {
        flood.emplace_back([&, t] {
            for (int n = 0; n < 500 && !stop && Clock::now() < floodEnd; ++n) {
                const std::string from =
                    "127.1." + std::to_string(t) + "." + std::to_string(n % 32 + 1);
                const std::string reply =
                    Exchange(server.Port(),
                             LoginBody("X" + std::to_string(t) + "Y" + std::to_string(n), "P"),
                             from.c_str(), milliseconds(2000));
                if (reply == refusal::kBadLogin) ++checked;
            }
        });
    }
    std::this_thread::sleep_for(milliseconds(500));
    Clock::duration slowestWrite{};
    for (int n = 0; n < 5; ++n) {
        const auto start = Clock::now();
        EXPECT_EQ(Exchange(server.Port(), PaymentBody("FLOOD" + std::to_string(n))), "ACK");
        slowestWrite = std::max(slowestWrite, Clock::now() - start);
        std::this_thread::sleep_for(milliseconds(100));
    }
    const auto start = Clock::now();
    EXPECT_EQ(Exchange(server.Port(), LoginBody("SYSTEM", "SYS123")), "999S");
    const auto firstLogin = Clock::now() - start;
    stop = true;
    for (auto& thread : flood) thread.join();
    EXPECT_LT(slowestWrite, milliseconds(1000));
    EXPECT_LT(firstLogin, milliseconds(5000));
    EXPECT_GT(checked.load(), 0);  // the flood did cost hashes
}

// Reports whose clients stop reading: each keeps its stream, database connection and snapshot.
constexpr const char* kReportFrom = "20240302";
constexpr const char* kReportTo = "20240315";

std::string ReviewBody(const std::string& user, const std::string& password) {
    return form::Encode({{"akShun", "TransactionReview"},
                         {"deVice", kTestDevice},
                         {"userId", WireCredential(user)},
                         {"passWord", WireCredential(password)},
                         {"From", kReportFrom},
                         {"To", kReportTo}});
}

TestServerOptions StreamLimits(int total, int perUser) {
    TestServerOptions options;
    options.clock = [] {
        std::tm noon{};
        noon.tm_year = 2024 - 1900;
        noon.tm_mon = 2;
        noon.tm_mday = 15;
        noon.tm_hour = 12;
        noon.tm_isdst = -1;
        return std::mktime(&noon);
    };
    options.configure = [=](ServerOptions& server) {
        server.streamPieceBytes = 512;
        server.sendBufferBytes = 4096;
        server.maxStreams = total;
        server.maxStreamsPerUser = perUser;
        // Reports asked for all at once wait for their turn rather than being refused.
        server.maxWaitingLongJobs = total;
        server.maxLongJobsPerUser = perUser;
    };
    return options;
}

// A client that asks for a report and reads only its first bytes.
Socket StalledReport(int port, const std::string& body) {
    Socket socket(port);
    const int small = 4096;
    setsockopt(socket.Fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    socket.Send(Post(body));
    return socket;
}

// The first bytes of what came on a stalled report's connection.
std::string FirstBytes(Socket& socket) {
    std::string in;
    const auto end = Clock::now() + milliseconds(5000);
    while (in.find("\r\n\r\n") == std::string::npos || in.size() < in.find("\r\n\r\n") + 8) {
        pollfd p{socket.Fd(), POLLIN, 100};
        if (Clock::now() > end) break;
        if (poll(&p, 1, 100) <= 0) continue;
        char buffer[256];
        const ssize_t n = recv(socket.Fd(), buffer, sizeof buffer, 0);
        if (n <= 0) break;
        in.append(buffer, static_cast<std::size_t>(n));
    }
    return in;
}

bool WaitForNoStreams(TestServer& server) {
    for (int i = 0; i < 200 && server.Instance().OpenStreams() != 0; ++i) {
        std::this_thread::sleep_for(milliseconds(25));
    }
    return server.Instance().OpenStreams() == 0;
}

TEST(HostileClients, ReportsUnderWayAreBoundedInAllAndPerUser) {
    TestServerOptions options = StreamLimits(3, 2);
    options.demoScale = 4;
    TestServer server(options);
    ASSERT_GT(server.Instance().Handle(ReviewBody("MANAGER", "MGR123")).size(), 100'000u);
    std::deque<Socket> streams;
    const auto open = [&](const char* user, const char* password) {
        streams.push_back(StalledReport(server.Port(), ReviewBody(user, password)));
        return FirstBytes(streams.back());
    };
    EXPECT_NE(open("MANAGER", "MGR123").find("ACK"), std::string::npos);
    EXPECT_NE(open("MANAGER", "MGR123").find("ACK"), std::string::npos);
    EXPECT_NE(open("MANAGER", "MGR123").find(kTooManyReports), std::string::npos);  // the user's
    EXPECT_NE(open("SYSTEM", "SYS123").find("ACK"), std::string::npos);
    EXPECT_NE(open("SYSTEM", "SYS123").find(kTooManyReports), std::string::npos);  // in all
    EXPECT_EQ(server.Instance().OpenStreams(), 3u);
    // Short requests are answered meanwhile, and a report again once one has ended.
    EXPECT_EQ(server.Request("LogMeIn", "ADMIN", "ADM123"), "999A");
    streams.pop_front();
    ASSERT_TRUE([&] {
        for (int i = 0; i < 200 && server.Instance().OpenStreams() != 2; ++i) {
            std::this_thread::sleep_for(milliseconds(25));
        }
        return server.Instance().OpenStreams() == 2;
    }());
    EXPECT_NE(open("MANAGER", "MGR123").find("ACK"), std::string::npos);
    streams.clear();
    EXPECT_TRUE(WaitForNoStreams(server));
}

// Descriptors this process (the server runs in it) holds on files whose name ends so.
std::size_t OpenDescriptors(const std::string& suffix) {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (!error && target.size() >= suffix.size() &&
            target.compare(target.size() - suffix.size(), suffix.size(), suffix) == 0)
            ++count;
    }
    return count;
}

// The server's open database connections: each holds its own WAL descriptor on SQLite; on
// PostgreSQL they are the backends with the test server's application name.
std::size_t OpenConnections(const TestServer& server) {
    if (TestPostgresAddress().empty()) return OpenDescriptors(".db-wal");
    Database db(server.DatabasePath());
    auto others = db.Prepare(
        "SELECT COUNT(*) FROM pg_stat_activity WHERE pid <> pg_backend_pid() "
        " AND application_name = current_setting('application_name')");
    return others.Step() ? static_cast<std::size_t>(others.Int(0)) : 0;
}

// A read that waits on the database (a table locked by a migration, a slow or distant
// PostgreSQL) holds an action thread, never a loop that serves other connections.
TEST(HostileClients, ReadsWaitingOnTheDatabaseHoldUpNoOtherConnection) {
    if (TestPostgresAddress().empty()) GTEST_SKIP() << "SQLite's readers never wait for a lock";
    TestServer server;
    ASSERT_EQ(server.Request("LogMeIn", "ADMIN", "ADM123"), "999A");
    Database locker(server.DatabasePath());
    locker.ExecuteScript("BEGIN; LOCK TABLE houses IN ACCESS EXCLUSIVE MODE");
    const std::string listHouses = ActionBody("ListHouses", "ADMIN", "ADM123");
    std::vector<Socket> waiting;
    for (int i = 0; i < 4; ++i) {
        waiting.emplace_back(server.Port());
        waiting.back().Send(Post(listHouses));
    }
    Database watcher(server.DatabasePath());
    const auto waitingOnTheLock = [&watcher] {
        auto query = watcher.Prepare(
            "SELECT COUNT(*) FROM pg_locks WHERE NOT granted AND relation = 'houses'::regclass");
        return query.Step() ? query.Int(0) : 0;
    };
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (waitingOnTheLock() < 4 && Clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(20));
    }
    EXPECT_EQ(waitingOnTheLock(), 4);
    EXPECT_EQ(Exchange(server.Port(), LoginBody("SYSTEM", "SYS123"), nullptr, milliseconds(5000)),
              "999S");
    locker.ExecuteScript("COMMIT");
    for (Socket& socket : waiting) {
        const auto replies = socket.ReadReplies(1, milliseconds(10000));
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].substr(0, 3), "ACK");
    }
}

TEST(HostileClients, TheConnectionPoolShrinksOnceABurstHasGone) {
    TestServerOptions options = StreamLimits(100, 100);
    options.demoScale = 4;
    TestServer server(options);
    ASSERT_EQ(server.Request("LogMeIn", "MANAGER", "MGR123"), "999M");
    {
        std::vector<Socket> streams;
        for (int n = 0; n < 40; ++n) {
            streams.push_back(StalledReport(server.Port(), ReviewBody("MANAGER", "MGR123")));
        }
        for (Socket& stream : streams) ASSERT_NE(FirstBytes(stream).find("ACK"), std::string::npos);
        EXPECT_EQ(server.Instance().OpenStreams(), 40u);
        EXPECT_GE(OpenConnections(server), 40u);
    }
    ASSERT_TRUE(WaitForNoStreams(server));
    // A few idle connections stay, not forty: each open one holds its own WAL descriptor.
    // (SQLite keeps a closed connection's database descriptor for the next one to open, since
    // closing it would drop the locks of the others.)
    EXPECT_LE(OpenConnections(server), ConnectionPool::kMaxIdle);
}

TEST(HostileClients, UnknownUsersCostTheSameHashAsWrongPasswords) {
    TestServer server;
    const auto cost = [&](const std::string& user, const std::string& password) {
        const std::uint64_t before = VerificationsRun();
        EXPECT_EQ(server.Request("LogMeIn", user, password), refusal::kBadLogin);
        return VerificationsRun() - before;
    };
    EXPECT_EQ(cost("NOBODY", "SYS123"), 1u);
    EXPECT_EQ(cost("SYSTEM", "WRONG"), 1u);
}

// Throttle rules without a server: each ID and address has its own record.
TEST(LoginThrottleRules, HoldsBackTheGuessingAddressesButNeverAnAddressThatDidNotFail) {
    LoginThrottle throttle;
    auto now = LoginThrottle::Clock::now();
    // Whether a check may start then; it is finished at once with the given outcome.
    const auto attempt = [&](const char* user, const char* address, bool matched,
                             LoginThrottle::Clock::time_point at) {
        if (!throttle.TryBegin(user, address, at)) return false;
        throttle.Finish(user, address, matched, at);
        return true;
    };
    for (int n = 0; n <= LoginThrottle::kFreeFailures; ++n) {
        EXPECT_TRUE(attempt("SYSTEM", "10.0.0.9", false, now)) << n;
    }
    EXPECT_TRUE(throttle.HasFailures("SYSTEM", now));
    EXPECT_FALSE(throttle.HasFailures("MANAGER", now));
    EXPECT_FALSE(attempt("SYSTEM", "10.0.0.9", true, now));   // the guessing address
    EXPECT_FALSE(attempt("MANAGER", "10.0.0.9", true, now));  // the address, for any ID
    EXPECT_TRUE(attempt("MANAGER", "10.0.0.1", true, now));   // everyone else
    // The held ID is still checked from an address that never failed for it ...
    EXPECT_TRUE(attempt("SYSTEM", "10.0.0.3", false, now));
    // ... and an address that failed for it is held while the ID is.
    EXPECT_FALSE(attempt("SYSTEM", "10.0.0.3", true, now));
    EXPECT_TRUE(attempt("ADMIN", "10.0.0.3", true, now));
    // The hold is short and grows with further failures.
    now += LoginThrottle::kFirstHold * 2;
    EXPECT_TRUE(attempt("SYSTEM", "10.0.0.9", false, now));
    EXPECT_FALSE(attempt("SYSTEM", "10.0.0.9", true, now + LoginThrottle::kFirstHold));
    now += 4 * LoginThrottle::kFirstHold;
    // A correct password clears the ID's record, not the guessing address's.
    EXPECT_TRUE(attempt("SYSTEM", "10.0.0.2", true, now));
    EXPECT_FALSE(throttle.HasFailures("SYSTEM", now));
    EXPECT_TRUE(attempt("SYSTEM", "10.0.0.3", false, now));
    EXPECT_TRUE(attempt("ADMIN", "10.0.0.9", false, now));
    EXPECT_FALSE(attempt("MANAGER", "10.0.0.9", true, now));
    // Failures are forgotten after a quiet while.
    now += LoginThrottle::kForgetAfter + std::chrono::seconds(1);
    EXPECT_TRUE(attempt("MANAGER", "10.0.0.9", true, now));
    EXPECT_FALSE(throttle.HasFailures("SYSTEM", now));
}

// Checks running at once are no failures: nothing is refused for them.
TEST(LoginThrottleRules, ChecksInFlightDoNotHoldAnyoneBack) {
    LoginThrottle throttle;
    const auto now = LoginThrottle::Clock::now();
    for (int n = 0; n < 16; ++n) EXPECT_TRUE(throttle.TryBegin("SYSTEM", "10.0.0.1", now)) << n;
    for (int n = 0; n < 16; ++n) throttle.Finish("SYSTEM", "10.0.0.1", true, now);
    EXPECT_TRUE(throttle.TryBegin("SYSTEM", "10.0.0.1", now));
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SecureLink, ServesHttpsWithTheGivenCertificateOnly) {
    TestServerOptions options;
    options.caFile = KAZ_TEST_TLS_DIR "/ca.pem";
    options.configure = [](ServerOptions& server) {
        server.tlsCertPem = ReadText(KAZ_TEST_TLS_DIR "/server.pem");
        server.tlsKeyPem = ReadText(KAZ_TEST_TLS_DIR "/server-key.pem");
    };
    TestServer server(options);
    EXPECT_EQ(server.Request("LogMeIn", "SYSTEM", "SYS123"), "999S");
    // Plain HTTP on the secure port gets no reply.
    Socket plain(server.Port());
    plain.Send(Post(LoginBody("SYSTEM", "SYS123")));
    EXPECT_TRUE(plain.ReadReplies(1, milliseconds(3000)).empty());
}

// A TLS exchange with only the given protocol versions (GnuTLS priority text): whether the
// handshake completed, and what came back for `bytes` until the server closed or 3 s passed.
struct TlsExchange {
    bool handshake = false;
    std::string answer;
    bool closed = false;
};

TlsExchange ExchangeOverTls(int port, const std::string& priority, const std::string& bytes) {
    TlsExchange result;
    Socket socket(port);
    if (!socket.Open()) return result;
    gnutls_certificate_credentials_t credentials = nullptr;
    gnutls_session_t session = nullptr;
    gnutls_certificate_allocate_credentials(&credentials);
    gnutls_init(&session, GNUTLS_CLIENT);
    if (gnutls_priority_set_direct(session, priority.c_str(), nullptr) == GNUTLS_E_SUCCESS) {
        gnutls_credentials_set(session, GNUTLS_CRD_CERTIFICATE, credentials);
        gnutls_transport_set_int(session, socket.Fd());
        gnutls_handshake_set_timeout(session, 3000);
        int rc = 0;
        do {
            rc = gnutls_handshake(session);
        } while (rc < 0 && !gnutls_error_is_fatal(rc));
        result.handshake = rc == GNUTLS_E_SUCCESS;
    }
    if (result.handshake && !bytes.empty() &&
        gnutls_record_send(session, bytes.data(), bytes.size()) ==
            static_cast<ssize_t>(bytes.size())) {
        const auto end = Clock::now() + milliseconds(3000);
        while (Clock::now() < end) {
            pollfd p{socket.Fd(), POLLIN, 0};
            if (gnutls_record_check_pending(session) == 0 && poll(&p, 1, 100) <= 0) continue;
            char buffer[4096];
            const ssize_t n = gnutls_record_recv(session, buffer, sizeof buffer);
            if (n == GNUTLS_E_AGAIN || n == GNUTLS_E_INTERRUPTED) continue;
            if (n <= 0) {
                result.closed = true;
                break;
            }
            result.answer.append(buffer, static_cast<std::size_t>(n));
        }
    }
    gnutls_deinit(session);
    gnutls_certificate_free_credentials(credentials);
    return result;
}

bool HandshakeSucceeds(int port, const std::string& priority) {
    return ExchangeOverTls(port, priority, {}).handshake;
}

// Over HTTPS too, a request hidden behind an ambiguous head is never run.
TEST(SecureLink, AmbiguousHeadsAreRefusedOverHttps) {
    TestServerOptions options;
    options.configure = [](ServerOptions& server) {
        server.tlsCertPem = ReadText(KAZ_TEST_TLS_DIR "/server.pem");
        server.tlsKeyPem = ReadText(KAZ_TEST_TLS_DIR "/server-key.pem");
    };
    TestServer server(options);
    const std::string body = LoginBody("ADMIN", "ADM123");
    const std::string hidden = Post(LoginBody("SYSTEM", "SYS123"));
    const TlsExchange smuggled = ExchangeOverTls(
        server.Port(), "NORMAL",
        "POST /do-it.php HTTP/1.1\r\nHost: x\r\nContent-Type: "
        "application/x-www-form-urlencoded\r\nContent-Length: " +
            std::to_string(body.size()) + "\r\nContent-Length: 0\r\n\r\n" + body + hidden);
    ASSERT_TRUE(smuggled.handshake);
    EXPECT_TRUE(smuggled.closed);
    EXPECT_EQ(smuggled.answer.substr(0, 12), "HTTP/1.1 400") << smuggled.answer;
    EXPECT_EQ(smuggled.answer.find("999"), std::string::npos) << smuggled.answer;
}

TEST(SecureLink, OffersTls12And13Only) {
    TestServerOptions options;
    options.configure = [](ServerOptions& server) {
        server.tlsCertPem = ReadText(KAZ_TEST_TLS_DIR "/server.pem");
        server.tlsKeyPem = ReadText(KAZ_TEST_TLS_DIR "/server-key.pem");
    };
    TestServer server(options);
    const struct {
        const char* version;
        bool offered;
    } cases[] = {{"TLS1.0", false}, {"TLS1.1", false}, {"TLS1.2", true}, {"TLS1.3", true}};
    for (const auto& c : cases) {
        EXPECT_EQ(HandshakeSucceeds(server.Port(), std::string("NORMAL:-VERS-ALL:+VERS-") +
                                                       c.version + ":+SHA1:+AES-128-CBC"),
                  c.offered)
            << c.version;
    }
    // Old cipher suites are not offered under TLS 1.2 either.
    EXPECT_FALSE(HandshakeSucceeds(server.Port(),
                                   "NORMAL:-VERS-ALL:+VERS-TLS1.2:-CIPHER-ALL:+AES-128-CBC:"
                                   "+3DES-CBC:-MAC-ALL:+SHA1"));
}

// --- Long replies: spooled rests, slow and stalled readers, long jobs beside short requests ---

// A reply made of numbered lines, given `step` bytes at a time; notes when it is destroyed.
class LinesStream : public ReplyStream {
  public:
    LinesStream(int lines, bool* destroyed) : lines_(lines), destroyed_(destroyed) {}
    ~LinesStream() override {
        if (destroyed_) *destroyed_ = true;
    }
    LinesStream(const LinesStream&) = delete;
    LinesStream& operator=(const LinesStream&) = delete;
    bool More(std::string& out, std::size_t want) override {
        const std::size_t target = out.size() + want;
        while (next_ < lines_ && out.size() < target) out += Line(next_++);
        return next_ < lines_;
    }
    static std::string Line(int n) { return "line " + std::to_string(n) + " of the report\n"; }
    static std::string Whole(int lines) {
        std::string whole;
        for (int n = 0; n < lines; ++n) whole += Line(n);
        return whole;
    }

  private:
    int lines_;
    int next_ = 0;
    bool* destroyed_;
};

// Descriptors of this process open on files that have no name (deleted, or never named).
std::vector<std::string> UnnamedFiles() {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (!error && target.find(" (deleted)") != std::string::npos) {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

class ReportSpool : public ::testing::Test {
  protected:
    void SetUp() override {
        char folder[] = "/tmp/kaz-spool-XXXXXX";
        folder_ = mkdtemp(folder);
        limits_.folder = folder_;
        limits_.bytesPerStream = 1 << 20;
        limits_.bytesInAll = 1 << 21;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::string folder_;
    SpoolLimits limits_;
};

// Wherever the rest is spooled (before the first piece, part-way, after the last), the reply is
// the source's byte for byte, and the source (statement, snapshot, connection) goes at once.
TEST_F(ReportSpool, TheReplyIsTheSameWhereverItsRestWasSpooled) {
    constexpr int kLines = 20000;
    const std::string whole = LinesStream::Whole(kLines);
    for (const std::size_t piecesFirst : {0u, 1u, 7u, 100000u}) {
        bool gone = false;
        SpoolingStream stream(std::make_unique<LinesStream>(kLines, &gone), limits_);
        std::string reply;
        bool more = true;
        for (std::size_t n = 0; n < piecesFirst && more; ++n) more = stream.More(reply, 1000);
        const std::size_t before = UnnamedFiles().size();
        stream.Detach();
        EXPECT_TRUE(gone) << piecesFirst;
        if (more) {
            EXPECT_EQ(stream.SpooledBytes(), whole.size() - reply.size()) << piecesFirst;
            EXPECT_EQ(limits_.inUse.load(), stream.SpooledBytes()) << piecesFirst;
            // The spool is in no folder under a name, and only its owner could open it.
            EXPECT_EQ(UnnamedFiles().size(), before + 1) << piecesFirst;
            EXPECT_TRUE(std::filesystem::is_empty(folder_)) << piecesFirst;
            for (const std::string& fd : UnnamedFiles()) {
                struct stat info {};
                ASSERT_EQ(::stat(fd.c_str(), &info), 0);
                EXPECT_EQ(info.st_mode & 0777, 0600u) << piecesFirst;
            }
        }
        while (stream.More(reply, 4096)) {
        }
        EXPECT_EQ(reply, whole) << piecesFirst;
    }
    EXPECT_EQ(limits_.inUse.load(), 0u);
    EXPECT_TRUE(UnnamedFiles().empty());
}

// A rest larger than a spool may be, or than the room left to all of them, is refused: the
// source goes, nothing more comes out of the stream, and no byte stays counted.
TEST_F(ReportSpool, ARestBeyondTheLimitsIsRefusedAndLetGo) {
    const int kLines = 60000;  // about 1.6 MB, above one spool's 1 MiB
    {
        bool gone = false;
        SpoolingStream stream(std::make_unique<LinesStream>(kLines, &gone), limits_);
        std::string reply;
        ASSERT_TRUE(stream.More(reply, 1000));
        EXPECT_THROW(stream.Detach(), SpoolingStream::SpoolFull);
        EXPECT_TRUE(gone);
        EXPECT_EQ(limits_.inUse.load(), 0u);
        EXPECT_ANY_THROW(stream.More(reply, 1000));
    }
    // Two spools of 0.9 MB fit the 2 MiB in all; a third does not, and the first two still read.
    const int kFits = 32000;
    std::vector<std::unique_ptr<SpoolingStream>> streams;
    for (int n = 0; n < 3; ++n) {
        streams.push_back(std::make_unique<SpoolingStream>(
            std::make_unique<LinesStream>(kFits, nullptr), limits_));
    }
    streams[0]->Detach();
    streams[1]->Detach();
    EXPECT_THROW(streams[2]->Detach(), SpoolingStream::SpoolFull);
    for (int n = 0; n < 2; ++n) {
        std::string reply;
        while (streams[n]->More(reply, 65536)) {
        }
        EXPECT_EQ(reply, LinesStream::Whole(kFits)) << n;
    }
    streams.clear();
    EXPECT_EQ(limits_.inUse.load(), 0u);
    EXPECT_TRUE(UnnamedFiles().empty());
}

// The body of a chunked reply, once its closing chunk has come.
std::optional<std::string> Dechunked(const std::string& message) {
    std::size_t at = message.find("\r\n\r\n");
    if (at == std::string::npos) return std::nullopt;
    at += 4;
    std::string body;
    for (;;) {
        const std::size_t lineEnd = message.find("\r\n", at);
        if (lineEnd == std::string::npos) return std::nullopt;
        const std::size_t size = std::stoul(message.substr(at, lineEnd - at), nullptr, 16);
        at = lineEnd + 2;
        if (size == 0) return body;
        if (at + size + 2 > message.size()) return std::nullopt;
        body.append(message, at, size);
        at += size + 2;
    }
}

// What a client read of a reply (after what it had read already), taking `step` bytes and
// then pausing, until the reply was whole, the server closed the connection, or the time was
// up; `between` runs at each pause.
struct PacedRead {
    std::string message;
    bool closed = false;
};
PacedRead ReadPaced(Socket& socket, std::size_t step, milliseconds pause, milliseconds limit,
                    const std::function<void()>& between = {}, std::string already = {}) {
    PacedRead read;
    read.message = std::move(already);
    const auto end = Clock::now() + limit;
    std::string chunk(step, '\0');
    const auto whole = [&read] {
        const std::string_view last = "\r\n0\r\n\r\n";
        return read.message.size() >= last.size() &&
               read.message.compare(read.message.size() - last.size(), last.size(), last) == 0 &&
               Dechunked(read.message);
    };
    while (Clock::now() < end && !whole()) {
        pollfd p{socket.Fd(), POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) continue;
        const ssize_t n = recv(socket.Fd(), chunk.data(), step, 0);
        if (n <= 0) {
            read.closed = true;
            break;
        }
        read.message.append(chunk.data(), static_cast<std::size_t>(n));
        if (between) between();
        std::this_thread::sleep_for(pause);
    }
    return read;
}

std::uint64_t FileSize(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

std::string ReportBody(const char* action, const std::string& user, const std::string& password,
                       const std::string& from, const std::string& to) {
    return form::Encode({{"akShun", action},
                         {"deVice", kTestDevice},
                         {"userId", WireCredential(user)},
                         {"passWord", WireCredential(password)},
                         {"From", from},
                         {"To", to}});
}

// One server over a demo whose whole transaction review is a megabyte, with a snapshot held
// 100 ms at most, a reply cut after a second in which its client took nothing, and large send
// buffers (as the system's own grow), shared by the tests below.
class LongReplies : public ::testing::Test {
  protected:
    static constexpr milliseconds kStall{1000};

    static void SetUpTestSuite() {
        TestServerOptions options = StreamLimits(200, 8);
        options.demoScale = 40;
        options.configure = [](ServerOptions& server) {
            server.streamPieceBytes = 16 * 1024;
            server.sendBufferBytes = 256 * 1024;
            server.snapshotHold = milliseconds(100);
            server.replyStall = kStall;
            server.maxLongJobsPerUser = 4;
        };
        server_ = new TestServer(options);
        review_ = ReportBody("TransactionReview", "SYSTEM", "SYS123", kReportFrom, kReportTo);
        wholeReview_ = server_->Instance().Handle(review_);
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    static TestServer* server_;
    static std::string review_;
    static std::string wholeReview_;
};

TestServer* LongReplies::server_ = nullptr;
std::string LongReplies::review_;
std::string LongReplies::wholeReview_;

// A reader taking a megabyte report slowly while payments are booked all along: the report's
// snapshot ends early (its rest spooled), so the write-ahead log is checkpointed and reused,
// and the reader still gets the whole report as it stood when asked.
TEST_F(LongReplies, ASlowReaderLetsTheLogBeCheckpointedAndGetsTheWholeReport) {
    ASSERT_GT(wholeReview_.size(), 1'000'000u);
    const std::string wal = server_->DatabasePath() + "-wal";
    std::atomic<bool> stop{false};
    std::atomic<int> booked{0};
    std::thread writer([&] {
        Socket socket(server_->Port());
        for (int n = 0; !stop && n < 100000; ++n) {
            if (!socket.Send(Post(PaymentBody("WAL" + std::to_string(n))))) return;
            if (socket.ReadReplies(1, milliseconds(10000)) != std::vector<std::string>{"ACK"})
                return;
            ++booked;
        }
    });
    // The log's size once a checkpoint has let it start over, and its largest after that.
    std::uint64_t largest = 0;
    std::uint64_t spooled = 0;
    // On PostgreSQL: whether, once the rest was spooled, no connection of the server held a
    // snapshot for long any more (which would keep vacuum from the rows the payments replace).
    const bool postgres = !TestPostgresAddress().empty();
    bool letGo = false;
    std::unique_ptr<Database> watcher;
    if (postgres) watcher = std::make_unique<Database>(server_->DatabasePath());
    auto snapshotsHeld = [&watcher] {
        auto held = watcher->Prepare(
            "SELECT COUNT(*) FROM pg_stat_activity WHERE pid <> pg_backend_pid() "
            " AND application_name = current_setting('application_name') "
            " AND backend_xmin IS NOT NULL AND xact_start < now() - interval '1 second'");
        return held.Step() ? held.Int(0) : 0;
    };
    // The log starts empty: its file keeps the size of its largest use since.
    if (!postgres) {
        Database db(server_->DatabasePath());
        ASSERT_EQ(sqlite3_wal_checkpoint_v2(db.Handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE,
                                            nullptr, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(FileSize(wal), 0u);
    }
    Socket reader(server_->Port(), nullptr, 16 * 1024);
    ASSERT_TRUE(reader.Send(Post(review_)));
    // About 250 KB/s: the report is read for some four seconds, half of them before what is
    // left of it fits in the sockets' buffers.
    const PacedRead read = ReadPaced(reader, 8 * 1024, milliseconds(32), milliseconds(30000), [&] {
        spooled = std::max(spooled, server_->Instance().SpooledBytes());
        if (postgres) {
            if (spooled > 0 && snapshotsHeld() == 0) letGo = true;
        } else {
            largest = std::max(largest, FileSize(wal));
        }
    });
    stop = true;
    writer.join();
    EXPECT_FALSE(read.closed);
    EXPECT_TRUE(Dechunked(read.message) == wholeReview_) << read.message.size() << " bytes read";
    EXPECT_GT(spooled, 0u);
    // Thousands of payments go in while the report is read, each adding some 10 to 40 KB to
    // the log: held by the reader's snapshot, the log grows to tens of megabytes (48 MB here).
    // SQLite checkpoints it at 1,000 pages (4 MB) and starts it over once no snapshot needs it.
    EXPECT_GT(booked.load(), 200);
    EXPECT_LT(largest, 12u << 20) << booked.load() << " payments booked meanwhile";
    if (postgres) {
        EXPECT_TRUE(letGo) << "the report's snapshot was held to its end";
    }
    EXPECT_TRUE(WaitForNoStreams(*server_));
}

// A reader that keeps taking a little, slower than the socket's buffer drains, is never cut,
// however long the gaps between the server's writes; one that takes nothing is cut.
TEST_F(LongReplies, ASteadySlowReaderIsNeverCutAndAStalledOneIs) {
    const std::string body =
        ReportBody("TransactionReview", "MANAGER", "MGR123", "20240307", kReportTo);
    const std::string whole = server_->Instance().Handle(body);
    ASSERT_GT(whole.size(), 600'000u);
    Socket stalled(server_->Port(), nullptr, 16 * 1024);
    ASSERT_TRUE(stalled.Send(Post(body)));
    Socket steady(server_->Port(), nullptr, 16 * 1024);
    ASSERT_TRUE(steady.Send(Post(body)));
    // About 200 KB/s, a little every 40 ms: over a second to drain half of what the server's
    // socket buffer holds, so that the server writes into it less often than the time-out.
    const PacedRead read = ReadPaced(steady, 8 * 1024, milliseconds(64), milliseconds(30000));
    EXPECT_FALSE(read.closed);
    EXPECT_TRUE(Dechunked(read.message) == whole) << read.message.size() << " bytes read";
    // The stalled reader has long been cut: what it finds is the start of a broken reply.
    const std::string left = stalled.ReadUntilClosed(milliseconds(5000));
    EXPECT_TRUE(stalled.Closed());
    EXPECT_FALSE(Dechunked(left));
    EXPECT_TRUE(WaitForNoStreams(*server_));
}

// The ledger's listing, the longest reply of all (35 MB for a year of a busy operation), goes
// out as it is read, a stream among the others, byte for byte what it is collected whole.
TEST_F(LongReplies, TheLedgerListingGoesOutAsItIsRead) {
    const std::string body = form::Encode({{"akShun", "ListTrans"},
                                           {"deVice", kTestDevice},
                                           {"userId", WireCredential("MANAGER")},
                                           {"passWord", WireCredential("MGR123")},
                                           {"StartDate", "20000101"},
                                           {"EndDate", "20991231"}});
    const std::string whole = server_->Instance().Handle(body);
    ASSERT_GT(whole.size(), 1'000'000u);
    Socket socket(server_->Port(), nullptr, 16 * 1024);
    ASSERT_TRUE(socket.Send(Post(body)));
    const std::string first = FirstBytes(socket);
    EXPECT_NE(vbUDF::ToUpper(first).find("TRANSFER-ENCODING: CHUNKED"), std::string::npos) << first;
    EXPECT_EQ(server_->Instance().OpenStreams(), 1u);
    const PacedRead read =
        ReadPaced(socket, 64 * 1024, milliseconds(0), milliseconds(20000), {}, first);
    EXPECT_TRUE(Dechunked(read.message) == whole);
    EXPECT_TRUE(WaitForNoStreams(*server_));
}

// Eight long reports at once, four per user, leave action threads to short requests: a list
// and a first login are answered while all eight are still under way; a fifth report of the
// same user is refused at once.
TEST_F(LongReplies, LongReportsLeaveShortRequestsAnsweredAndAreBoundedPerUser) {
    {
        Database db(server_->DatabasePath());
        db.Prepare(
              "INSERT INTO users (code, name, password_hash, level, disabled, addon_limit, "
              "withdraw_limit) VALUES ('NEWCOMER', 'New', ?1, 'A', 0, 0, 0)")
            .Bind(1, HashSecret("NEW123", HashStrength::Fast))
            .Run();
    }
    const std::string summary[2] = {
        ReportBody("GameSummary", "SYSTEM", "SYS123", "20000101", "20991231"),
        ReportBody("GameSummary", "MANAGER", "MGR123", "20000101", "20991231")};
    const std::string whole = server_->Instance().Handle(summary[0]);
    // On PostgreSQL the reports wait on a lock of the bets they read until the short requests
    // have been answered, so that none can end early (SQLite's readers never wait).
    std::unique_ptr<Database> locker;
    if (!TestPostgresAddress().empty()) {
        locker = std::make_unique<Database>(server_->DatabasePath());
        locker->ExecuteScript("BEGIN; LOCK TABLE bets IN ACCESS EXCLUSIVE MODE");
    }
    ASSERT_EQ(whole.substr(0, 3), "ACK");
    std::vector<Socket> reports;
    for (int n = 0; n < 10; ++n) {
        reports.emplace_back(server_->Port());
        ASSERT_TRUE(reports.back().Send(Post(summary[n % 2])));
    }
    // One of each user's five is refused at once, and only one.
    std::vector<std::string> replies(reports.size());
    std::vector<bool> answered(reports.size(), false);
    const auto answer = [&](std::size_t n, milliseconds limit) {
        if (answered[n]) return true;
        const auto got = reports[n].ReadReplies(1, limit);
        if (got.empty()) return false;
        replies[n] = got[0];
        answered[n] = true;
        return true;
    };
    const auto end = Clock::now() + milliseconds(10000);
    int refused[2] = {0, 0};
    while (refused[0] + refused[1] < 2 && Clock::now() < end) {
        for (std::size_t n = 0; n < reports.size(); ++n) {
            if (!answered[n] && answer(n, milliseconds(5)) && replies[n] == kTooManyReports)
                ++refused[n % 2];
        }
    }
    EXPECT_EQ(refused[0], 1);
    EXPECT_EQ(refused[1], 1);
    // Short requests meanwhile: a list on an action thread, a login whose password is hashed.
    EXPECT_EQ(Exchange(server_->Port(), LoginBody("NEWCOMER", "NEW123")), "999A");
    EXPECT_EQ(server_->Request("ListAccounts3", "ADMIN", "ADM123").substr(0, 3), "ACK");
    int underWay = 0;
    for (std::size_t n = 0; n < reports.size(); ++n) {
        if (!answered[n] && !answer(n, milliseconds(0))) ++underWay;
    }
    // Still more than the four that run at once: every long job's thread was busy, and one
    // more report waiting, while the short requests were answered.
    EXPECT_GE(underWay, 5);
    if (locker) locker->ExecuteScript("COMMIT");
    for (std::size_t n = 0; n < reports.size(); ++n) {
        ASSERT_TRUE(answer(n, milliseconds(20000))) << n;
        if (replies[n] != kTooManyReports) {
            EXPECT_EQ(replies[n], whole) << n;
        }
    }
}

}  // namespace
}  // namespace kazserver
