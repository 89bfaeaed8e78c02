// Throughput of the reference server beside a static server of the same bytes, in one run:
// "ListHouses" posted by 8 clients over kept-alive connections and over a new connection per
// request, against nginx serving that very reply as a file. Loopback only; each measurement
// runs for a fixed time and the program stops by itself.
//
//   server_bench [seconds per measurement, default 3] [clients, default 8]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "FormCodec.h"
#include "Server.h"

namespace {

using Clock = std::chrono::steady_clock;

// Loops because send may take only part of the bytes; MSG_NOSIGNAL turns a closed peer into a
// failed send rather than a SIGPIPE that would end the process.
bool SendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads one response and returns its body; false when the connection failed first.
bool ReadReply(int fd, std::string& pending, std::string& body) {
    // pending may already hold bytes of the next response from the same connection, so the headers
    // are looked for there before reading more.
    char buffer[16384];
    for (;;) {
        const std::size_t headEnd = pending.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            std::size_t length = 0;
            // Walks each header line up to the blank line; only the two spellings shown are
            // recognised, and without a Content-Length the body is taken as empty.
            for (std::size_t at = 0; at < headEnd;) {
                const std::size_t end = pending.find("\r\n", at);
                const std::string line = pending.substr(at, end - at);
                // Longer than the 15 characters of the name, so a value follows it.
                if (line.size() > 15 && (line.compare(0, 15, "Content-Length:") == 0 ||
                                         line.compare(0, 15, "content-length:") == 0)) {
                    length = std::strtoul(line.c_str() + 15, nullptr, 10);
                }
                at = end + 2;
            }
            // Waits until the whole body has arrived; anything after it stays in pending for the
            // next reply on a kept-alive connection.
            if (pending.size() >= headEnd + 4 + length) {
                body = pending.substr(headEnd + 4, length);
                pending.erase(0, headEnd + 4 + length);
                return true;
            }
        }
        // A return of zero means the peer closed before the reply was complete, and the exchange
        // fails.
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        pending.append(buffer, static_cast<std::size_t>(n));
    }
}

// perSecond counts only replies whose body matched; errors counts failed connects, failed
// exchanges and wrong bodies alike.
struct Result {
    double perSecond = 0;
    long errors = 0;
};

// Clients that each send the request over and over until the time is up.
Result Load(int port, const std::string& request, const std::string& expected, bool keepAlive,
            int clients, double seconds) {
    // Shared by every client thread, which all capture these by reference; stop is the only signal
    // that ends them.
    std::atomic<long> done{0};
    std::atomic<long> errors{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&] {
            int fd = -1;
            std::string pending;
            std::string body;
            while (!stop) {
                if (fd < 0) {
                    // A new connection starts with an empty pending, since bytes left from the old
                    // one belong to no reply.
                    fd = kazserver::ConnectLoopback(port);
                    pending.clear();
                    if (fd < 0) {
                        // A failed connect is counted and retried at once, so a refusing server
                        // shows up as a high error count.
                        ++errors;
                        continue;
                    }
                }
                const bool ok = SendAll(fd, request) && ReadReply(fd, pending, body);
                // A reply with the wrong body is an error but leaves the connection open, since
                // the exchange itself succeeded.
                if (ok && body == expected) {
                    ++done;
                } else {
                    ++errors;
                }
                if (ok && !keepAlive) {
                    // The server closes first, so the waiting state stays on its side and the
                    // clients' ports do not run out.
                    char rest[512];
                    // Reads until recv returns zero, that is until the server has closed its side.
                    while (recv(fd, rest, sizeof rest, 0) > 0) {
                    }
                }
                // The connection is dropped after a failed exchange, or after every request when
                // connections are not kept alive.
                if (!ok || !keepAlive) {
                    close(fd);
                    fd = -1;
                }
            }
            if (fd >= 0) close(fd);
        });
    }
    // The main thread only times the run; clients finish the exchange in hand once stop is set.
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto& thread : threads) thread.join();
    // Elapsed time is taken after the joins, so it covers the last exchanges finished after stop.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    return {static_cast<double>(done) / elapsed, errors};
}

// nginx as Debian ships it, serving one file, with as many workers as cores; -1 when missing.
pid_t StartNginx(const std::string& folder, int port) {
    const char* binary = "/usr/sbin/nginx";
    if (access(binary, X_OK) != 0) return -1;
    // daemon off keeps the master process in the foreground, so the forked pid is the one later
    // killed and reaped; the pid file, logs, temp path and served root all live in the run's
    // folder, and keepalive_requests is set high so kept-alive clients are not cut off.
    std::ofstream(folder + "/nginx.conf")
        << "daemon off;\nworker_processes auto;\npid " << folder << "/nginx.pid;\n"
        << "error_log " << folder << "/nginx-error.log;\n"
        << "events { worker_connections 1024; }\n"
        << "http {\n  access_log off;\n  keepalive_requests 1000000;\n"
        << "  client_body_temp_path " << folder << "/body;\n"
        << "  server {\n    listen 127.0.0.1:" << port << ";\n    root " << folder << "/www;\n"
        << "    default_type text/plain;\n  }\n}\n";
    const pid_t pid = fork();
    if (pid == 0) {
        // -p sets nginx's prefix to the run's folder.
        execl(binary, binary, "-p", folder.c_str(), "-c", (folder + "/nginx.conf").c_str(),
              static_cast<char*>(nullptr));
        // Reached only when exec fails; _exit skips the parent's cleanup copied into the child.
        _exit(127);
    }
    // Polls up to 200 times, 10 ms apart, about two seconds, until the port accepts; otherwise
    // nginx is stopped and reaped and -1 tells the caller there is no comparison.
    for (int i = 0; i < 200; ++i) {
        const int fd = kazserver::ConnectLoopback(port);
        if (fd >= 0) {
            close(fd);
            return pid;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    // A value that is not a number reads as 0 and is refused by the range check below.
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    const int clients = argc > 2 ? std::atoi(argv[2]) : 8;
    if (seconds <= 0 || seconds > 60 || clients < 1 || clients > 256) {
        std::fprintf(stderr, "usage: server_bench [seconds 0-60] [clients 1-256]\n");
        return 2;
    }
    std::string folder =
        (std::filesystem::temp_directory_path() / "kaz-server-bench-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, which is why the string's own writable buffer
    // is passed.
    if (!mkdtemp(folder.data())) return 1;
    std::filesystem::create_directories(folder + "/www");
    // nginx's workers run as another user: they must be able to read the file.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all |
                                             std::filesystem::perms::group_exec |
                                             std::filesystem::perms::others_exec);

    kazserver::ServerOptions options;
    // The database lives in the temporary folder, so it goes when the folder is removed at the
    // end.
    options.dbPath = folder + "/kaz.db";
    options.demo = true;
    options.hashStrength = kazserver::HashStrength::Fast;
    // nginx runs without its access log too.
    options.logLevel = kazserver::LogLevel::Quiet;
    kazserver::Server server(options);
    // Bound to port 0; the returned port is the one every client connects to.
    const int serverPort = server.Bind("127.0.0.1", 0);
    // Run holds this thread until Stop is called at the end.
    std::thread serving([&] { server.Run(); });

    const std::string form = form::Encode({{"akShun", "ListHouses"},
                                           {"deVice", "DEV00001"},
                                           {"userId", "ADMIN   "},
                                           {"passWord", "ADM123  "}});
    // HTTP/1.1 keeps the connection open by default; postClose differs only in asking the server
    // to close after its reply.
    const std::string post =
        "POST /do-it.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\n"
        "Content-Length: " +
        std::to_string(form.size()) + "\r\n\r\n" + form;
    const std::string postClose =
        "POST /do-it.php HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
        std::to_string(form.size()) + "\r\n\r\n" + form;
    std::string reply;
    {
        const int fd = kazserver::ConnectLoopback(serverPort);
        std::string pending;
        if (fd < 0 || !SendAll(fd, post) || !ReadReply(fd, pending, reply)) {
            std::fprintf(stderr, "the server did not answer\n");
            return 1;
        }
        close(fd);
    }
    std::ofstream(folder + "/www/houses.txt", std::ios::binary) << reply;
    // Adds read access for others without removing the owner's permissions.
    std::filesystem::permissions(folder + "/www/houses.txt", std::filesystem::perms::others_read,
                                 std::filesystem::perm_options::add);

    const int staticPort = kazserver::FreeLoopbackPort();
    const pid_t nginx = StartNginx(folder, staticPort);
    const std::string get = "GET /houses.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const std::string getClose =
        "GET /houses.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";

    std::printf("ListHouses reply: %zu bytes; %d clients, %.1f s per measurement, %u cores\n",
                reply.size(), clients, seconds, std::thread::hardware_concurrency());
    std::printf("%-28s %14s %14s %8s\n", "", "kaz-server", "nginx", "ratio");
    // Kept-alive connections first, then a new connection per request, each measured on both
    // servers in turn.
    for (const bool keepAlive : {true, false}) {
        const Result ours =
            Load(serverPort, keepAlive ? post : postClose, reply, keepAlive, clients, seconds);
        // Stays at zero without nginx, and the ratio is then printed as 0: otherwise 40000/s
        // against 50000/s prints 80%.
        Result theirs;
        if (nginx > 0) {
            theirs =
                Load(staticPort, keepAlive ? get : getClose, reply, keepAlive, clients, seconds);
        }
        std::printf("%-28s %12.0f/s %12.0f/s %7.0f%%",
                    keepAlive ? "kept-alive connections" : "a new connection each", ours.perSecond,
                    theirs.perSecond,
                    theirs.perSecond > 0 ? 100.0 * ours.perSecond / theirs.perSecond : 0.0);
        if (ours.errors + theirs.errors > 0) {
            std::printf("  (failed: %ld kaz-server, %ld nginx)", ours.errors, theirs.errors);
        }
        std::printf("\n");
    }
    if (nginx <= 0) std::printf("nginx not found (apt-get install nginx-light): no comparison\n");

    // nginx is stopped and reaped before the server, then the serving thread is joined.
    if (nginx > 0) {
        kill(nginx, SIGTERM);
        waitpid(nginx, nullptr, 0);
    }
    server.Stop();
    serving.join();
    // The error_code form keeps a failed removal from throwing as the program ends.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
