// kaz-server --listen HOST:PORT --db FILE [--demo] [--demo-scale N] [--tls-cert F --tls-key F]
//            [--metrics-allow LIST] [--log-level quiet|info|debug]
// kaz-server init-admin ... | backup ...   (Commands.cpp)
#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>

#include "Commands.h"
#include "Schema.h"
#include "Server.h"

namespace {

// Goes to stderr. --help exits 0 after it; an unknown argument, a missing --db, a bad --listen
// address or a certificate without its key exits 2.
void Usage() {
    std::fprintf(
        stderr,
        "usage: kaz-server [--listen HOST:PORT] --db FILE [--demo] [--demo-scale N]\n"
        "                  [--tls-cert FILE --tls-key FILE] [--metrics-allow LIST]\n"
        "                  [--trusted-proxies LIST] [--log-level quiet|info|debug]\n"
        "       kaz-server init-admin --db FILE [--device CODE] USER\n"
        "       kaz-server backup --db FILE --to COPY\n"
        "  --listen      address to serve on (default 127.0.0.1:8765)\n"
        "  --db          SQLite database file, created with its schema when missing, or a\n"
        "                PostgreSQL address (postgresql://USER@HOST:PORT/DB) shared by\n"
        "                several server instances\n"
        "  --demo        fill the demo data and logins into a database without users\n"
        "  --demo-scale  N times more demo tickets (benchmarks)\n"
        "  --tls-cert    PEM certificate (chain): serve HTTPS instead of HTTP\n"
        "  --tls-key     PEM private key of that certificate\n"
        "  --metrics-allow  addresses or networks (ADDRESS/BITS), comma-separated, that\n"
        "                may read GET /metrics (default 127.0.0.0/8,::1)\n"
        "  --trusted-proxies  load balancers (addresses or networks, comma-separated)\n"
        "                whose X-Forwarded-For names the client (default: none)\n"
        "  --log-level   quiet (warnings only), info (a line per request, the default)\n"
        "                or debug (also health checks, metrics reads, connections)\n");
}

// Reads the whole file as bytes. False when the file cannot be opened or is empty, so an empty
// certificate or key counts as unreadable.
bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !text.empty();
}

bool SplitAddress(const std::string& address, std::string& host, int& port) {
    // The last colon, so "[::1]:8765" splits into host "::1" and port 8765. colon == 0 refuses
    // ":8765", which names no host.
    const std::size_t colon = address.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = address.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    const std::string digits = address.substr(colon + 1);
    // At most five digits and nothing else. "99999" passes here but fails the range below, and
    // "+80" or "-1" are refused here.
    if (digits.empty() || digits.size() > 5 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    port = std::atoi(digits.c_str());
    return port > 0 && port <= 65535;
}

}  // namespace

int main(int argc, char** argv) {
    // A subcommand as the first argument is handled before option parsing, so its own arguments
    // never reach the loop below.
    if (argc > 1 && kazserver::IsCommand(argv[1])) return kazserver::RunCommand(argc, argv);
    std::string listen = "127.0.0.1:8765";
    kazserver::ServerOptions options;
    std::string tlsCert;
    std::string tlsKey;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but comes last falls through to the final else: usage, exit
        // 2.
        const bool hasValue = i + 1 < argc;
        if (arg == "--listen" && hasValue) {
            listen = argv[++i];
        } else if (arg == "--db" && hasValue) {
            options.dbPath = argv[++i];
        } else if (arg == "--demo") {
            options.demo = true;
        } else if (arg == "--demo-scale" && hasValue) {
            const std::string value = argv[++i];
            // atoi gives 0 for text that is not a number, so "abc" is refused by the range check.
            options.demoScale = std::atoi(value.c_str());
            if (options.demoScale < 1 || options.demoScale > 10000) {
                std::fprintf(stderr, "kaz-server: --demo-scale wants a number from 1 to 10000\n");
                return 2;
            }
        } else if (arg == "--tls-cert" && hasValue) {
            tlsCert = argv[++i];
        } else if (arg == "--tls-key" && hasValue) {
            tlsKey = argv[++i];
        } else if (arg == "--metrics-allow" && hasValue) {
            options.metricsAllow = argv[++i];
            // Parsed here only to refuse a bad list at startup; the text itself is what the server
            // gets.
            if (!kazserver::AddressList().Parse(options.metricsAllow)) {
                std::fprintf(stderr, "kaz-server: --metrics-allow wants addresses or networks\n");
                return 2;
            }
        } else if (arg == "--trusted-proxies" && hasValue) {
            options.trustedProxies = argv[++i];
            if (!kazserver::AddressList().Parse(options.trustedProxies)) {
                std::fprintf(stderr, "kaz-server: --trusted-proxies wants addresses or networks\n");
                return 2;
            }
        } else if (arg == "--log-level" && hasValue) {
            const std::string level = argv[++i];
            if (level == "quiet") {
                options.logLevel = kazserver::LogLevel::Quiet;
            } else if (level == "info") {
                options.logLevel = kazserver::LogLevel::Info;
            } else if (level == "debug") {
                options.logLevel = kazserver::LogLevel::Debug;
            } else {
                std::fprintf(stderr, "kaz-server: --log-level wants quiet, info or debug\n");
                return 2;
            }
        } else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else {
            Usage();
            return 2;
        }
    }
    std::string host;
    int port = 0;
    // Certificate and key come together or not at all; only one of them is refused.
    if (options.dbPath.empty() || !SplitAddress(listen, host, port) ||
        tlsCert.empty() != tlsKey.empty()) {
        Usage();
        return 2;
    }
    // The PEM text is read now, so an unreadable file stops startup before anything listens.
    if (!tlsCert.empty()) {
        if (!ReadFile(tlsCert, options.tlsCertPem)) {
            std::fprintf(stderr, "kaz-server: cannot read %s\n", tlsCert.c_str());
            return 2;
        }
        if (!ReadFile(tlsKey, options.tlsKeyPem)) {
            std::fprintf(stderr, "kaz-server: cannot read %s\n", tlsKey.c_str());
            return 2;
        }
    }

    // SIGINT and SIGTERM are taken by one thread with sigwait, so a stop never runs inside a
    // signal handler; block them before any other thread exists.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Threads started later inherit this mask, so only the watcher's sigwait receives these
    // signals.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client that goes away mid-reply must not end the server.
    signal(SIGPIPE, SIG_IGN);

    try {
        kazserver::Server server(options);
        // A negative result is a failure; with TLS it may also mean the certificate and key do not
        // match.
        if (server.Bind(host, port) < 0) {
            std::fprintf(stderr, "kaz-server: cannot listen on %s%s\n", listen.c_str(),
                         tlsCert.empty() ? "" : " (or the certificate and key do not match)");
            return 1;
        }
        // The watcher may outlive the server; it only touches it under the lock.
        static std::mutex serverLock;
        // Static, so the detached watcher can still reach the lock and the pointer after this
        // block ends.
        static kazserver::Server* running = nullptr;
        {
            const std::lock_guard<std::mutex> lock(serverLock);
            running = &server;
        }
        // The signal set is copied into the thread.
        std::thread([stopSignals] {
            int signalNumber = 0;
            sigwait(&stopSignals, &signalNumber);
            // A stop before the accept loop runs would be lost, so wait for it to run.
            for (;;) {
                {
                    const std::lock_guard<std::mutex> lock(serverLock);
                    // A null pointer means Run has returned; the watcher ends without calling
                    // Stop.
                    if (!running) return;
                    if (running->IsRunning()) {
                        running->Stop();
                        return;
                    }
                }
                // Polls every 10 ms until the accept loop reports that it runs, then stops it.
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }).detach();
        std::printf("listening on %s%s\n", listen.c_str(), tlsCert.empty() ? "" : " (HTTPS)");
        std::fflush(stdout);
        server.Run();
        // The pointer is cleared under the lock before the server is destroyed at the end of the
        // try block, so the watcher never calls Stop on a destroyed server.
        const std::lock_guard<std::mutex> lock(serverLock);
        running = nullptr;
    } catch (const kazserver::SchemaTooNew& error) {
        std::fprintf(stderr, "kaz-server: %s\n", error.what());
        return kazserver::kExitSchemaTooNew;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kaz-server: %s\n", error.what());
        return 1;
    }
    return 0;
}
