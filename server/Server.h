// The reference server: POST /do-it.php over HTTP (or HTTPS), answered by the dispatcher.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "Database.h"
#include "Dispatch.h"
#include "Monitoring.h"
#include "Passwords.h"

namespace kazserver {

// What goes to stderr besides warnings and failures: nothing more (Quiet), one line per request
// (Info), or also health checks, metrics reads and connections (Debug).
enum class LogLevel { Quiet, Info, Debug };

struct ServerOptions {
    std::string dbPath;
    // Fill the demo data and its logins into a database that holds no users yet. Without it a
    // new database gets the schema only, and every login is refused until init-admin has run.
    bool demo = false;
    int demoScale = 1;
    HashStrength hashStrength = HashStrength::Interactive;
    // Bodies above this are answered "Request too large" (the program's largest form is a few KB).
    std::size_t maxBodyBytes = 1024 * 1024;
    // A request's head and body must have arrived this long after the connection opened or
    // its previous reply went out; idle kept-alive connections are closed after it too.
    int requestDeadlineSeconds = 10;
    // Open connections in all and from one client address; more are closed at once.
    int maxConnections = 1000;
    int maxConnectionsPerAddress = 250;
    // Threads that serve connections (each an event loop over many) and answer short reads;
    // threads that run every other action (hashing, writing, long reports).
    int connectionThreads = 2;
    int actionThreads = 8;
    // A long reply (a report) is read and sent this much at a time: the memory it holds (two
    // pieces at most) however many rows it has. Tests make it small to send many pieces.
    std::size_t streamPieceBytes = 64 * 1024;
    // Long replies under way at once, in all and per user ID: each holds a database connection
    // (two descriptors) until it ends. The total is lowered further when the process's
    // descriptor limit would not cover it beside maxConnections.
    int maxStreams = 200;
    int maxStreamsPerUser = 8;
    // A long reply holds its read snapshot this long at most: then what is left of it is read
    // into a spool file of its own and the snapshot ends, so that the write-ahead log can be
    // checkpointed however slowly the client reads.
    std::chrono::milliseconds snapshotHold{2000};
    // Spool files (unnamed, in the database's folder): the largest one, and all of them
    // together. A report whose rest would pass either is cut: its client sees a broken reply.
    std::uint64_t spoolBytesPerStream = std::uint64_t{512} << 20;
    std::uint64_t spoolBytesInAll = std::uint64_t{2} << 30;
    // A reply going out is cut when its client takes none of it for this long: what the client
    // took counts, not what the server wrote into the socket.
    std::chrono::milliseconds replyStall{60000};
    // Long actions (reports over a range of days): running at once, waiting, and under way
    // (running or waiting) per user ID; beyond, they are refused. The action threads they leave
    // free serve short requests.
    int maxLongJobs = 4;
    int maxWaitingLongJobs = 32;
    int maxLongJobsPerUser = 8;
    // The socket send buffer of each connection; 0 leaves the system's own (which grows to
    // megabytes). Tests make it small, so that a reply cannot hide whole in the socket.
    int sendBufferBytes = 0;
    // PEM texts; both given: HTTPS only.
    std::string tlsCertPem;
    std::string tlsKeyPem;
    // The request clock; tests may pin it.
    std::function<std::time_t()> clock = [] { return std::time(nullptr); };
    LogLevel logLevel = LogLevel::Info;
    // Receives each log line (without its newline); empty: stderr.
    std::function<void(const std::string&)> logLine;
    // Client addresses and networks (ADDRESS/BITS), comma-separated, that may read /metrics.
    std::string metricsAllow = "127.0.0.0/8,::1";
    // Load balancers (addresses or networks) whose X-Forwarded-For names the client: behind
    // one, login holds and the log name the client, not the balancer. Empty: none trusted.
    std::string trustedProxies;
};

class Server {
  public:
    // Opens the database, creates or upgrades the schema (Schema.h: a newer one throws
    // SchemaTooNew) and, when asked, fills the demo into a database without users.
    explicit Server(ServerOptions options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds host:port (port 0: any free port) and starts serving. Returns the bound port, or -1.
    int Bind(const std::string& host, int port);
    // Blocks until Stop(); call after a successful Bind.
    void Run();
    // Safe from any thread; Run() then returns.
    void Stop();
    // True from a successful Bind until Stop().
    bool IsRunning() const;
    // Long replies under way, each holding a database connection and read snapshot or, once
    // spooled, a file.
    std::size_t OpenStreams() const;
    // Bytes held in the spool files of the replies under way.
    std::uint64_t SpooledBytes() const;

    // The answer to one posted body, without HTTP (used by tests and fuzzing).
    std::string Handle(std::string_view body);

    bool DemoFilled() const { return demoFilled_; }

    struct Http;  // the HTTP layer, kept out of this header

  private:
    void Log(const std::string& line) const;
    std::size_t StreamCap() const;

    ServerOptions options_;
    ConnectionPool pool_;
    Dispatcher dispatcher_;
    std::unique_ptr<Http> http_;
    bool demoFilled_ = false;
    // Short reads are answered on the loops that serve the connections (SQLite only).
    bool quickOnLoops_ = true;
    Metrics metrics_;
    AddressList metricsAllow_;
    AddressList trustedProxies_;
};

}  // namespace kazserver
