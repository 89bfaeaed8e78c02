// The reference server on its two backends side by side, and behind HAProxy with one instance
// and with two. Real kaz-server processes over loopback, each measurement for a fixed time:
//   - list actions: kept-alive requests per second from several clients, SQLite beside
//     PostgreSQL (one instance each, the same demo volume);
//   - the million-record reports: one whole reply drained, median of a few runs, with the
//     server process's memory growth meanwhile;
//   - kept-alive list requests per second on PostgreSQL: one instance direct, one behind
//     HAProxy, two behind HAProxy.
//
//   scale_bench [--seconds S] [--clients N] [--runs N] [--demo-scale N]
//               [--sqlite FILE] [--postgres ADDRESS] [--only lists|reports|scale-out]
//
// The SQLite file (default /tmp/kaz-scale-bench.db) is kept between runs; PostgreSQL is a
// private cluster started with scripts/postgres-cluster.sh in a temporary folder and removed at
// the end, unless --postgres names a database (filled by an earlier run: the demo at scale
// 1320 takes the better part of an hour on PostgreSQL, a few minutes on SQLite).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "Database.h"
#include "Demo.h"
#include "FormCodec.h"
#include "TestServer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Scale-out is measured only when this path is executable; otherwise a note is printed and that
// table is skipped.
constexpr const char* kHaproxy = "/usr/sbin/haproxy";

// Elapsed seconds as a double, used both for rates (requests divided by seconds) and for start-up
// deadlines.
double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One kept-alive HTTP/1.1 connection; bodies are counted, and kept only when asked.
class Connection {
  public:
    // Nothing is connected here; the first Exchange opens the socket, and every later Exchange
    // reopens it after a failure or a server close.
    explicit Connection(int port) : port_(port) {}
    ~Connection() { Close(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Setting fd_ to -1 is what tells Exchange to reconnect, so Close may be called any number of
    // times.
    void Close() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }
    // Status (0 when the exchange failed), the body's size and, up to `keep` bytes, its start.
    int Exchange(const std::string& request, std::size_t keep, std::string& start,
                 std::size_t& size) {
        // Outputs are reset first so that a failed exchange reports an empty start and zero size,
        // which callers see as a reply that is not ACK.
        start.clear();
        size = 0;
        if (fd_ < 0 && !Open()) return 0;
        // send may accept only part of the request, so it is repeated from the first unsent byte
        // until all of it is written.
        for (std::size_t sent = 0; sent < request.size();) {
            // MSG_NOSIGNAL makes a write to a connection the server already closed fail with an
            // error instead of raising SIGPIPE.
            const ssize_t n = send(fd_, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                Close();
                return 0;
            }
            sent += static_cast<std::size_t>(n);
        }
        const int status = Read(keep, start, size);
        // A failed read leaves an unknown amount of the reply unread, so the connection is dropped
        // rather than reused with stray bytes in front of the next reply.
        if (status == 0) Close();
        return status;
    }

  private:
    // A fresh socket starts with an empty buffer, so bytes left from an earlier connection are
    // never parsed as part of a new reply.
    bool Open() {
        fd_ = kazserver::ConnectLoopback(port_, 600);
        if (fd_ < 0) return false;
        pending_.clear();
        at_ = 0;
        return true;
    }
    // Consumed bytes before at_ are erased before more are appended, so over a long kept-alive
    // session pending_ holds only unread data instead of every reply so far.
    bool Fill() {
        if (at_ > 0) {
            pending_.erase(0, at_);
            at_ = 0;
        }
        char buffer[1 << 16];
        const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
        // Zero means the peer closed and a negative value an error; both end the current reply as
        // a failure.
        if (n <= 0) return false;
        pending_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
    // Scans from at_ for CRLF, pulling more bytes until one arrives; the line is returned without
    // its CRLF and at_ moves just past it.
    bool Line(std::string& line) {
        for (;;) {
            const std::size_t end = pending_.find("\r\n", at_);
            if (end != std::string::npos) {
                line.assign(pending_, at_, end - at_);
                at_ = end + 2;
                return true;
            }
            if (!Fill()) return false;
        }
    }
    // Takes `count` body bytes, keeping the first of them.
    bool Body(std::size_t count, std::size_t keep, std::string& start, std::size_t& size) {
        // size is added to, never reset, so across several calls for a chunked body it ends as the
        // sum of all chunk sizes; start stops growing at keep bytes, e.g. keep 3 with a first
        // chunk of 500 bytes keeps only its first 3.
        while (count > 0) {
            if (at_ == pending_.size() && !Fill()) return false;
            const std::size_t take = std::min(count, pending_.size() - at_);
            if (start.size() < keep) {
                start.append(pending_, at_, std::min(take, keep - start.size()));
            }
            at_ += take;
            size += take;
            count -= take;
        }
        return true;
    }
    // Parses the status line, then headers up to the blank line, then the body by chunked framing
    // or by Content-Length, leaving at_ at the start of the next reply.
    int Read(std::size_t keep, std::string& start, std::size_t& size) {
        std::string line;
        // Twelve characters is the shortest line that holds a full code, e.g. "HTTP/1.1 200"; atoi
        // at offset 9 reads the three digits after "HTTP/1.1 ", giving 200.
        if (!Line(line) || line.size() < 12 || line.compare(0, 5, "HTTP/") != 0) return 0;
        const int status = std::atoi(line.c_str() + 9);
        std::size_t length = 0;
        bool chunked = false;
        bool closing = false;
        for (;;) {
            if (!Line(line)) return 0;
            if (line.empty()) break;
            // Header names are compared in lower case so any capitalisation matches; values are
            // lowercased too, which is harmless because only the tokens chunked and close are
            // searched for.
            for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (line.compare(0, 15, "content-length:") == 0) {
                // With neither Content-Length nor chunked, length stays 0 and the reply is taken
                // as having no body.
                length = std::strtoul(line.c_str() + 15, nullptr, 10);
            } else if (line.compare(0, 18, "transfer-encoding:") == 0) {
                chunked = line.find("chunked") != std::string::npos;
            } else if (line.compare(0, 11, "connection:") == 0) {
                closing = line.find("close") != std::string::npos;
            }
        }
        if (chunked) {
            for (;;) {
                if (!Line(line)) return 0;
                // Each chunk starts with its size in hex, e.g. "1a" gives 26; strtoul stops at the
                // first non-hex character. A size of 0 ends the body, and the loop below skips any
                // trailer lines up to the empty one.
                const std::size_t piece = std::strtoul(line.c_str(), nullptr, 16);
                if (piece == 0) {
                    do {
                        if (!Line(line)) return 0;
                    } while (!line.empty());
                    break;
                }
                std::string ignored;
                std::size_t crlf = 0;
                // The CRLF after each chunk's data is read into throwaway counters with keep 0, so
                // size counts only data bytes and start never holds framing.
                if (!Body(piece, keep, start, size) || !Body(2, 0, ignored, crlf)) return 0;
            }
        } else if (!Body(length, keep, start, size)) {
            return 0;
        }
        // On Connection: close the server will not answer on this socket again, so it is dropped
        // and the next Exchange reconnects.
        if (closing) Close();
        return status;
    }

    int port_;
    int fd_ = -1;
    // Bytes received but not yet parsed begin at offset at_ in pending_; Fill compacts and
    // appends, Line and Body advance at_.
    std::string pending_;
    std::size_t at_ = 0;
};

// The four fixed fields come first and the extra ones follow; Content-Length is the size of the
// encoded body, which the server needs to find where one kept-alive request ends and the next
// begins.
std::string PostOf(const std::string& action, const std::string& user, const std::string& password,
                   const form::Fields& extra) {
    form::Fields fields = {{"akShun", action},
                           {"deVice", kazserver::kTestDevice},
                           {"userId", kazserver::WireCredential(user)},
                           {"passWord", kazserver::WireCredential(password)}};
    fields.insert(fields.end(), extra.begin(), extra.end());
    const std::string body = form::Encode(fields);
    return "POST /do-it.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

using Process = kazserver::ChildProcess;

// Opens a new connection for every probe, so it also works while nothing is listening yet; it
// passes only on a 200 whose body begins with "ok", since just two bytes are kept.
bool Healthy(int port) {
    Connection connection(port);
    std::string start;
    std::size_t size = 0;
    return connection.Exchange("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 2, start, size) ==
               200 &&
           start == "ok";
}

// A kaz-server process on a loopback port of its own.
class Instance {
  public:
    // The port is chosen first so the server can be told where to listen and the health poll knows
    // where to look; the poll has no deadline, because a big demo fill may take very long, and it
    // ends only when the server answers or its process has ended.
    Instance(const std::string& database, bool demo, int scale, const std::string& log)
        : port_(kazserver::FreeLoopbackPort()) {
        std::vector<std::string> arguments = {
            KAZ_SERVER_BINARY, "--listen", "127.0.0.1:" + std::to_string(port_), "--db", database,
            "--log-level",     "quiet"};
        if (demo) {
            // The demo options are passed only when demo is set, so scale has no effect on an
            // instance started without a demo.
            arguments.insert(arguments.end(), {"--demo", "--demo-scale", std::to_string(scale)});
        }
        const auto started = Clock::now();
        process_ = std::make_unique<Process>(arguments, log);
        // A large demo is filled before the server listens.
        while (!Healthy(port_)) {
            if (!process_->Alive()) {
                std::fprintf(stderr, "kaz-server ended; see %s\n", log.c_str());
                std::exit(1);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        // Start-ups longer than 30 seconds are reported, which in practice means the demo data was
        // being filled.
        if (Since(started) > 30) {
            std::printf("  (%s: ready after %.0f s, the demo filled)\n", database.c_str(),
                        Since(started));
        }
    }
    int Port() const { return port_; }
    pid_t Pid() const { return process_->Pid(); }

  private:
    // Declared before process_, so it is set before the constructor body builds the argument list
    // from it.
    int port_;
    std::unique_ptr<Process> process_;
};

// Reads a line of /proc/<pid>/status whose name matches field and parses the number after the name
// and its colon, e.g. "VmRSS:   51200 kB" gives 51200; 0 when the file or line is missing.
std::int64_t StatusKb(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(in, line)) {
        if (line.compare(0, length, field) == 0) return std::atoll(line.c_str() + length + 1);
    }
    return 0;
}

struct Rate {
    // Successful replies divided by the wall time of the whole measurement.
    double perSecond = 0;
    // Exchanges that failed or whose reply was not an ACK with status 200.
    long errors = 0;
};

// Clients sending the request over and over on kept-alive connections until the time is up;
// a reply counts when it is a 200 beginning with ACK.
Rate Load(int port, const std::string& request, int clients, double seconds) {
    // The counters and stop flag are shared by every client thread; each thread owns its own
    // connection, so the only shared state is atomic.
    std::atomic<long> done{0};
    std::atomic<long> errors{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&] {
            Connection connection(port);
            std::string head;
            std::size_t size = 0;
            // A thread finishes the exchange in progress before it sees stop, so the measured time
            // runs up to the last join, not just to the sleep's end.
            while (!stop) {
                // Three bytes are kept so the reply's start can be compared with ACK; a failing
                // connection is retried at once on the next pass and counts one error each time.
                if (connection.Exchange(request, 3, head, size) == 200 && head == "ACK") {
                    ++done;
                } else {
                    ++errors;
                }
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto& thread : threads) thread.join();
    // Elapsed time is taken after every join, e.g. 24000 replies over 3.0 s of load plus 0.02 s of
    // joining gives about 7947 per second.
    return {static_cast<double>(done) / Since(start), errors};
}

struct ReportRun {
    double seconds = 0;
    std::size_t bytes = 0;
    // Peak resident size during the run minus resident size just before it, in MiB.
    double growthMb = 0;
    bool ok = false;
};

// One whole reply drained on a new connection, with the server's peak resident growth.
ReportRun DrainReport(const Instance& instance, const std::string& request) {
    { std::ofstream("/proc/" + std::to_string(instance.Pid()) + "/clear_refs") << "5"; }
    const std::int64_t before = StatusKb(instance.Pid(), "VmRSS:");
    Connection connection(instance.Port());
    std::string head;
    ReportRun run;
    const auto start = Clock::now();
    // A new connection per run, so each timing includes connecting as well as the whole reply; the
    // body is counted but only its first three bytes are kept.
    run.ok = connection.Exchange(request, 3, head, run.bytes) == 200 && head == "ACK";
    run.seconds = Since(start);
    // Both values are in kB, so dividing by 1024 gives MiB, e.g. a baseline of 50000 kB and a peak
    // of 152400 kB give 100.0 MB of growth.
    run.growthMb = static_cast<double>(StatusKb(instance.Pid(), "VmHWM:") - before) / 1024.0;
    return run;
}

struct Options {
    double seconds = 3;
    int clients = 8;
    int runs = 3;
    int scale = 1320;
    std::string sqlite = "/tmp/kaz-scale-bench.db";
    std::string postgres;
    std::string only;  // one of the three measurements, or empty for all

    // An empty only selects every measurement; otherwise only the part with exactly that name
    // runs.
    bool Measures(const char* part) const { return only.empty() || only == part; }
};

// Opens the database by the given path or address and returns the first column of the first row as
// text, or an empty string when the query yields no row.
std::string Text(const std::string& database, const std::string& sql) {
    kazserver::Database db(database);
    auto query = db.Prepare(sql);
    return query.Step() ? query.Text(0) : std::string();
}

// HAProxy in front of the given instances: round robin, health checks, kept-alive clients.
std::unique_ptr<Process> StartBalancer(const std::string& folder, int port,
                                       const std::vector<int>& servers) {
    // The file name carries the number of backends, so the one-server and two-server setups write
    // different files in the work folder.
    const std::string config = folder + "/haproxy-" + std::to_string(servers.size()) + ".cfg";
    std::ofstream out(config);
    out << "global\n    maxconn 1024\n"
           "defaults\n    mode http\n    option http-keep-alive\n    timeout connect 1s\n"
           "    timeout client 60s\n    timeout server 600s\n    timeout http-keep-alive 60s\n"
           "frontend kaz\n    bind 127.0.0.1:"
        << port
        << "\n    default_backend instances\n"
           "backend instances\n    balance roundrobin\n    option httpchk GET /health\n"
           "    http-check expect status 200\n    default-server inter 1s\n";
    for (std::size_t i = 0; i < servers.size(); ++i) {
        // Each backend is named s0, s1 and so on in order, and each gets the health check defined
        // above.
        out << "    server s" << i << " 127.0.0.1:" << servers[i] << " check\n";
    }
    out.close();
    auto balancer = std::make_unique<Process>(
        std::vector<std::string>{kHaproxy, "-db", "-f", config}, folder + "/haproxy.log");
    const auto started = Clock::now();
    // Polls /health through the balancer's own port every 50 ms; after 20 seconds, or if the
    // process has ended, the whole program exits and the work folder holds the balancer's log.
    while (!Healthy(port)) {
        if (Since(started) > 20 || !balancer->Alive()) {
            std::fprintf(stderr, "haproxy did not start; see %s/haproxy.log\n", folder.c_str());
            std::exit(1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Callers keep the returned process in a block scope, so one balancer's lifetime ends before
    // the next is started on the same port.
    return balancer;
}

// What a run leaves behind, removed on the way out however the run ends (the processes go with
// this one).
std::string gFolder;
// Set only when this run starts its own cluster; with --postgres it stays empty and the named
// database is left alone.
std::string gCluster;

// Registered with atexit, so it runs after main returns and also after the std::exit calls in
// Instance and StartBalancer; clearing both globals makes a second call do nothing.
void CleanUp() {
    if (!gCluster.empty()) {
        const std::string command =
            "bash " KAZ_SOURCE_DIR "/scripts/postgres-cluster.sh stop " + gCluster;
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "cluster stop failed\n");
        gCluster.clear();
    }
    std::error_code ignored;
    if (!gFolder.empty()) fs::remove_all(gFolder, ignored);
    gFolder.clear();
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A flag takes the next argument only when there is one; a flag at the very end falls
        // through to the usage message.
        const bool value = i + 1 < argc;
        if (arg == "--seconds" && value) {
            options.seconds = std::atof(argv[++i]);
        } else if (arg == "--clients" && value) {
            options.clients = std::atoi(argv[++i]);
        } else if (arg == "--runs" && value) {
            options.runs = std::atoi(argv[++i]);
        } else if (arg == "--demo-scale" && value) {
            options.scale = std::atoi(argv[++i]);
        } else if (arg == "--sqlite" && value) {
            options.sqlite = argv[++i];
        } else if (arg == "--postgres" && value) {
            options.postgres = argv[++i];
        } else if (arg == "--only" && value) {
            options.only = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: scale_bench [--seconds S] [--clients N] [--runs N] "
                         "[--demo-scale N] [--sqlite FILE] [--postgres ADDRESS] "
                         "[--only lists|reports|scale-out]\n");
            return 2;
        }
    }
    // The last test fails only when --only names none of the three parts, e.g. --only report is
    // rejected while --only reports is accepted.
    if (options.seconds <= 0 || options.seconds > 60 || options.clients < 1 ||
        options.clients > 256 || options.runs < 1 || options.scale < 1 ||
        !(options.Measures("lists") || options.Measures("reports") ||
          options.Measures("scale-out"))) {
        std::fprintf(stderr, "scale_bench: a setting is out of range\n");
        return 2;
    }
    // Ignored as well as suppressed per send, so a write that bypasses MSG_NOSIGNAL cannot kill
    // the benchmark when a server or the balancer drops a connection.
    signal(SIGPIPE, SIG_IGN);
    std::string folder = (fs::temp_directory_path() / "kaz-scale-bench-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, which is why the string's own writable buffer
    // is passed.
    if (!mkdtemp(folder.data())) return 1;
    gFolder = folder;
    // Registered only once gFolder is set, so every later exit path removes the folder.
    std::atexit(CleanUp);

    // PostgreSQL: the named database, or a private cluster for this run.
    // Beside the work folder, not in it: the cluster's own user must reach it.
    const std::string cluster = folder + "-postgres";
    std::string postgres = options.postgres;
    if (postgres.empty()) {
        // Set before the start command runs, so CleanUp also tries to stop a cluster whose start
        // failed halfway.
        gCluster = cluster;
        // The script's standard output goes to a file in the work folder; its first
        // whitespace-separated word is then read as the database address.
        const std::string command = "bash " KAZ_SOURCE_DIR "/scripts/postgres-cluster.sh start " +
                                    cluster + " > " + folder + "/address";
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "scale_bench: the PostgreSQL cluster did not start\n");
            return 1;
        }
        std::ifstream(folder + "/address") >> postgres;
    }

    std::printf("scale_bench: %d clients, %.1f s per measurement, %d runs per report, %u cores\n",
                options.clients, options.seconds, options.runs,
                std::thread::hardware_concurrency());
    {
        // The load average is printed at the start and at the end so other work on the machine can
        // be seen next to the figures.
        double load[3] = {0, 0, 0};
        if (getloadavg(load, 3) == 3) {
            std::printf("load average at the start: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
        }
    }
    std::fflush(stdout);

    {
        // Both instances fill their demo even when only scale-out was asked for, so the PostgreSQL
        // database has data for the plain instances started later; this block ends before
        // scale-out, so these two are gone by then.
        const Instance sqlite(options.sqlite, true, options.scale, folder + "/sqlite.log");
        const Instance pg(postgres, true, options.scale, folder + "/postgres.log");
        // The latest sale date is read from each database separately, and the dated list actions
        // use each backend's own date.
        const std::string today = Text(options.sqlite, "SELECT MAX(sale_date) FROM tickets");
        const std::string pgToday = Text(postgres, "SELECT MAX(sale_date) FROM tickets");
        std::printf("tickets: %s on SQLite (%s), %s on PostgreSQL (%s)\n",
                    Text(options.sqlite, "SELECT COUNT(*) FROM tickets").c_str(), today.c_str(),
                    Text(postgres, "SELECT COUNT(*) FROM tickets").c_str(), pgToday.c_str());
        // The house code comes from SQLite and is used for ListBets on both backends.
        const std::string house = Text(options.sqlite, "SELECT MIN(code) FROM houses");

        struct Action {
            const char* name;
            const char* user;
            const char* password;
            form::Fields sqliteFields;
            form::Fields pgFields;
        };
        // Builds a date range of a single day, start and end alike.
        const auto day = [](const std::string& on) {
            return form::Fields{{"StartDate", on}, {"EndDate", on}};
        };
        const std::vector<Action> lists = {
            {"ListHouses", "ADMIN", "ADM123", {}, {}},
            {"ListWritersV4", "MANAGER", "MGR123", {}, {}},
            {"ListUsers2", "SYSTEM", "SYS123", {}, {}},
            {"ListAccounts2", "MANAGER", "MGR123", {}, {}},
            {"ListCredits", "MANAGER", "MGR123", {}, {}},
            {"ListAuth", "ADMIN", "ADM123", day(today), day(pgToday)},
            {"ListRec", "SYSTEM", "SYS123", day(today), day(pgToday)},
            {"ListTrans", "MANAGER", "MGR123", day(today), day(pgToday)},
            {"ListBets",
             "MANAGER",
             "MGR123",
             {{"House", house}, {"Date", today}},
             {{"House", house}, {"Date", pgToday}}},
        };
        if (options.Measures("lists")) {
            std::printf("\nList actions, kept-alive requests/s (%d clients, one instance each):\n",
                        options.clients);
            std::printf("%-16s %10s %14s %14s %14s\n", "action", "reply", "SQLite", "PostgreSQL",
                        "SQLite / PG");
            for (const Action& action : lists) {
                const std::string onSqlite =
                    PostOf(action.name, action.user, action.password, action.sqliteFields);
                const std::string onPg =
                    PostOf(action.name, action.user, action.password, action.pgFields);
                std::string head;
                std::size_t bytes = 0;
                // One exchange per backend before timing checks that each answers ACK and records
                // the reply size; the reply column shows SQLite's size.
                Connection probe(sqlite.Port());
                probe.Exchange(onSqlite, 3, head, bytes);
                Connection probePg(pg.Port());
                std::size_t pgBytes = 0;
                std::string pgHead;
                probePg.Exchange(onPg, 3, pgHead, pgBytes);
                // When either backend refuses, the two reply starts are printed (empty when the
                // exchange itself failed) and the action is not timed.
                if (head != "ACK" || pgHead != "ACK") {
                    std::printf("%-16s refused (%s / %s)\n", action.name, head.c_str(),
                                pgHead.c_str());
                    continue;
                }
                const Rate a = Load(sqlite.Port(), onSqlite, options.clients, options.seconds);
                const Rate b = Load(pg.Port(), onPg, options.clients, options.seconds);
                // The last column is SQLite's rate over PostgreSQL's, e.g. 9000/s and 3000/s give
                // 3.00x, and 0 when PostgreSQL managed none.
                std::printf("%-16s %9zuB %12.0f/s %12.0f/s %13.2fx", action.name, bytes,
                            a.perSecond, b.perSecond,
                            b.perSecond > 0 ? a.perSecond / b.perSecond : 0.0);
                if (a.errors + b.errors > 0)
                    std::printf("  (failed: %ld, %ld)", a.errors, b.errors);
                std::printf("\n");
                std::fflush(stdout);
            }
        }

        // A date range meant to cover every demo day; the same fields serve both backends.
        const form::Fields all = {{"From", "20000101"}, {"To", "29991231"}};
        const std::vector<Action> reports = {
            {"TransactionReview", "MANAGER", "MGR123", all, all},
            {"GameSummary", "MANAGER", "MGR123", all, all},
        };
        if (options.Measures("reports")) {
            // The reports' user is verified before they are timed (a password's hash takes
            // 64 MiB for a moment), as the lists did when they ran first.
            for (const Instance* instance : {&sqlite, &pg}) {
                // A short single-client load whose result is discarded, so the one-time cost of
                // checking the password is spent before any report is timed.
                Load(instance->Port(), PostOf("ListWritersV4", "MANAGER", "MGR123", {}), 1, 0.2);
            }
            std::printf(
                "\nReports over every demo day, one reply drained, median of %d "
                "(server's peak memory growth):\n",
                options.runs);
            std::printf("%-18s %10s %16s %16s %12s\n", "report", "reply", "SQLite", "PostgreSQL",
                        "PG / SQLite");
            for (const Action& report : reports) {
                const std::string request =
                    PostOf(report.name, report.user, report.password, report.sqliteFields);
                std::vector<ReportRun> runs[2];
                for (int r = 0; r < options.runs; ++r) {
                    // The runs alternate between the backends, so a slow spell on the machine
                    // tends to fall on both rather than one.
                    runs[0].push_back(DrainReport(sqlite, request));
                    runs[1].push_back(DrainReport(pg, request));
                }
                ReportRun median[2];
                for (int b = 0; b < 2; ++b) {
                    std::sort(runs[b].begin(), runs[b].end(),
                              [](const ReportRun& x, const ReportRun& y) {
                                  return x.seconds < y.seconds;
                              });
                    // The runs are sorted by time and the middle one taken: with 3 runs index 1,
                    // with 4 runs index 2, the upper of the two middle ones.
                    median[b] = runs[b][runs[b].size() / 2];
                    double growth = 0;
                    for (const ReportRun& run : runs[b]) growth = std::max(growth, run.growthMb);
                    // The reported growth is the largest of all runs, not the median run's own.
                    median[b].growthMb = growth;
                }
                // Here the ratio is PostgreSQL's time over SQLite's, the opposite way round from
                // the list table, so above 1 still means SQLite was faster.
                std::printf("%-18s %8.1fMB %8.0f ms %4.1fMB %8.0f ms %4.1fMB %11.2fx%s\n",
                            report.name, static_cast<double>(median[0].bytes) / 1e6,
                            median[0].seconds * 1e3, median[0].growthMb, median[1].seconds * 1e3,
                            median[1].growthMb, median[1].seconds / median[0].seconds,
                            median[0].ok && median[1].ok ? "" : "  (a reply was not ACK)");
                // Both backends get the same request, so replies of different sizes mean the two
                // databases did not return the same data.
                if (median[0].bytes != median[1].bytes) {
                    std::printf("  (replies differ in size: %zu and %zu bytes)\n", median[0].bytes,
                                median[1].bytes);
                }
                std::fflush(stdout);
            }
        }
    }

    // One instance and two on the same PostgreSQL database, behind the balancer.
    if (!options.Measures("scale-out")) {
        // not asked for
    } else if (access(kHaproxy, X_OK) != 0) {
        // The check is on the fixed path in kHaproxy, so a haproxy installed elsewhere is not
        // found.
        std::printf("\nhaproxy not found (scripts/deps.sh installs it): no scale-out figures\n");
    } else {
        // Both start without a demo, so the scale argument is unused; they read the data filled by
        // the PostgreSQL instance earlier in the run.
        const Instance first(postgres, false, 1, folder + "/first.log");
        const Instance second(postgres, false, 1, folder + "/second.log");
        const std::vector<std::pair<const char*, std::string>> requests = {
            {"ListHouses", PostOf("ListHouses", "ADMIN", "ADM123", {})},
            {"ListWritersV4", PostOf("ListWritersV4", "MANAGER", "MGR123", {})},
            {"ListAccounts2", PostOf("ListAccounts2", "MANAGER", "MGR123", {})},
        };
        // Each instance has verified each login once before it is timed.
        for (const Instance* instance : {&first, &second}) {
            // Each instance handles each request once before timing, so the first timed requests
            // do not pay for the password check.
            for (const auto& [name, request] : requests) Load(instance->Port(), request, 1, 0.2);
        }
        std::printf("\nPostgreSQL, kept-alive requests/s (%d clients):\n", options.clients);
        std::printf("%-16s %14s %18s %18s %10s\n", "action", "one, direct", "one, HAProxy",
                    "two, HAProxy", "two / one");
        // One port serves both balancer setups in turn, since each balancer ends with its block
        // before the next one starts.
        const int port = kazserver::FreeLoopbackPort();
        for (const auto& [name, request] : requests) {
            // The direct figure uses the first instance only, with no balancer in the path.
            const Rate direct = Load(first.Port(), request, options.clients, options.seconds);
            Rate one;
            {
                const auto balancer = StartBalancer(folder, port, {first.Port()});
                one = Load(port, request, options.clients, options.seconds);
            }
            Rate two;
            {
                const auto balancer = StartBalancer(folder, port, {first.Port(), second.Port()});
                two = Load(port, request, options.clients, options.seconds);
            }
            std::printf("%-16s %12.0f/s %16.0f/s %16.0f/s %9.2fx", name, direct.perSecond,
                        one.perSecond, two.perSecond,
                        one.perSecond > 0 ? two.perSecond / one.perSecond : 0.0);
            if (direct.errors + one.errors + two.errors > 0) {
                std::printf("  (failed: %ld, %ld, %ld)", direct.errors, one.errors, two.errors);
            }
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    {
        double load[3] = {0, 0, 0};
        if (getloadavg(load, 3) == 3) {
            std::printf("load average at the end: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
        }
    }

    // Returning from main runs CleanUp, which stops a private cluster and removes the work folder.
    return 0;
}
