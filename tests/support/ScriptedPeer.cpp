#include "ScriptedPeer.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "SysValues.h"

namespace {

// Returns the port in host order for IPv4 and IPv6 addresses, and -1 for any other family, which
// never equals a real port.
int PortOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return -1;
}

// cpp-httplib gives a handler no way to drop its connection or write bytes of its own, so the
// peer finds the accepted socket by its two ports (test-only, Linux).
int FindConnection(int serverPort, int clientPort) {
    DIR* const dir = opendir("/proc/self/fd");
    if (!dir) return -1;
    int found = -1;
    while (const dirent* entry = readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Skips names in /proc/self/fd that are not whole numbers, such as "." and "..".
        if (end == entry->d_name || *end != '\0') continue;
        sockaddr_storage local{};
        sockaddr_storage remote{};
        socklen_t localSize = sizeof local;
        socklen_t remoteSize = sizeof remote;
        // Descriptors that are not sockets fail here, and the listening socket fails getpeername
        // below, so only connected sockets are compared.
        if (getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &localSize) != 0)
            continue;
        if (getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&remote), &remoteSize) !=
            0)
            continue;
        // The order of the ports picks the server's end of the connection: the client's socket in
        // this same process has the two ports the other way round.
        if (PortOf(local) == serverPort && PortOf(remote) == clientPort) {
            found = static_cast<int>(fd);
            break;
        }
    }
    closedir(dir);
    return found;
}

bool SendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, so the loop resumes at the offset already sent; a
        // zero or failed send returns false.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

ScriptedPeer::ScriptedPeer() : server_(std::make_unique<httplib::Server>()) {
    // A write to a connection the peer dropped itself must not end the test process.
    std::signal(SIGPIPE, SIG_IGN);
    server_->set_keep_alive_timeout(1);
    server_->set_read_timeout(2, 0);

    // A content reader takes bodies of any size (the plain handler refuses form bodies over 8 KiB)
    // and keeps the fields in the order they were posted.
    server_->Post(".*", [this](const httplib::Request& req, httplib::Response& res,
                               const httplib::ContentReader& reader) {
        std::string body;
        reader([&body](const char* data, std::size_t length) {
            body.append(data, length);
            return true;
        });
        Answer answer;
        {
            // The request is recorded and its answer taken under the lock the Queue functions use,
            // so an answer queued before the request arrives is always seen.
            const std::lock_guard<std::mutex> lock(mutex_);
            paths_.push_back(req.path);
            bodies_.push_back(body);
            auto fields = form::Decode(body);
            // A body that does not decode still records an empty field list, which keeps posted_
            // aligned index for index with paths_ and bodies_.
            posted_.push_back(fields ? std::move(*fields) : form::Fields{});
            if (answers_.empty()) {
                answer.bytes = "NO SCRIPTED ANSWER";
            } else {
                answer = std::move(answers_.front());
                answers_.pop_front();
            }
        }

        switch (answer.kind) {
            case Kind::Body:
                res.status = answer.status;
                res.set_content(answer.bytes, "text/plain");
                return;
            case Kind::Chunked: {
                auto text = std::make_shared<std::string>(std::move(answer.bytes));
                // A chunk size of zero would never advance the offset, so it is taken as one.
                const std::size_t chunk = answer.chunkSize == 0 ? 1 : answer.chunkSize;
                const int pause = answer.pauseMs;
                res.set_chunked_content_provider(
                    "text/plain",
                    [text, chunk, pause](std::size_t offset, httplib::DataSink& sink) {
                        if (offset >= text->size()) {
                            if (pause > 0)
                                std::this_thread::sleep_for(std::chrono::milliseconds(pause));
                            sink.done();
                            return true;
                        }
                        const std::size_t length = std::min(chunk, text->size() - offset);
                        return sink.write(text->data() + offset, length);
                    });
                return;
            }
            case Kind::Hang: {
                std::unique_lock<std::mutex> lock(mutex_);
                // Blocks this server thread until the destructor sets releasing_; the predicate
                // guards against spurious wakeups.
                released_.wait(lock, [this] { return releasing_; });
                break;
            }
            case Kind::Close:
            case Kind::Raw:
                break;
        }
        // Close, Raw and a released hang end the connection here; what cpp-httplib writes after
        // the shutdown goes nowhere.
        const int fd = FindConnection(port_, req.remote_port);
        // When the socket cannot be found, the handler answers 500 with a text the client will see
        // instead.
        if (fd < 0) {
            res.status = 500;
            res.set_content("SCRIPTED PEER LOST ITS CONNECTION", "text/plain");
            return;
        }
        // Raw bytes go straight onto the socket before the shutdown, so the client reads exactly
        // these bytes and then the end of the stream.
        if (answer.kind == Kind::Raw) SendAll(fd, answer.bytes);
        ::shutdown(fd, SHUT_RDWR);
    });

    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("ScriptedPeer: cannot bind 127.0.0.1");
    // The constructor waits until the server is running, so a request sent right after
    // construction finds it listening.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ScriptedPeer::~ScriptedPeer() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Setting releasing_ and notifying lets hung handlers return; without that, stop and join
        // could wait forever on them.
        releasing_ = true;
    }
    released_.notify_all();
    server_->stop();
    thread_.join();
}

std::string ScriptedPeer::Address() const { return "127.0.0.1:" + std::to_string(port_); }

void ScriptedPeer::Queue(std::string body) { QueueStatus(200, std::move(body)); }

void ScriptedPeer::QueueStatus(int status, std::string body) {
    const std::lock_guard<std::mutex> lock(mutex_);
    answers_.push_back({Kind::Body, status, std::move(body), 0});
}

void ScriptedPeer::QueueClose() {
    const std::lock_guard<std::mutex> lock(mutex_);
    answers_.push_back({Kind::Close, 0, {}, 0});
}

void ScriptedPeer::QueueHang() {
    const std::lock_guard<std::mutex> lock(mutex_);
    answers_.push_back({Kind::Hang, 0, {}, 0});
}

void ScriptedPeer::QueueRaw(std::string bytes) {
    const std::lock_guard<std::mutex> lock(mutex_);
    answers_.push_back({Kind::Raw, 0, std::move(bytes), 0});
}

void ScriptedPeer::QueueChunked(std::string body, std::size_t chunkSize, int pauseBeforeEndMs) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // The fields are, in order: kind, status, bytes, chunk size and pause.
    answers_.push_back({Kind::Chunked, 200, std::move(body), chunkSize, pauseBeforeEndMs});
}

// Builds a chunked reply by hand that never sends the closing zero-length chunk. Example: upTo
// 70000 gives a chunk "10000" of 65536 bytes and a chunk "1170" of 4464 bytes. An upTo past the
// body's end is clamped to it, and an upTo of zero sends only the headers.
void ScriptedPeer::QueueChunkedCutShort(const std::string& body, std::size_t upTo) {
    std::string raw =
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n";
    upTo = std::min(upTo, body.size());
    for (std::size_t at = 0; at < upTo; at += 65536) {
        const std::string piece = body.substr(at, std::min<std::size_t>(65536, upTo - at));
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        raw += size + piece + "\r\n";
    }
    QueueRaw(std::move(raw));
}

// Returns a copy taken under the lock, so a test can read it while handlers are still running.
std::vector<form::Fields> ScriptedPeer::Posted() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return posted_;
}

form::Fields ScriptedPeer::LastPosted() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return posted_.empty() ? form::Fields{} : posted_.back();
}

std::vector<std::string> ScriptedPeer::Paths() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return paths_;
}

std::vector<std::string> ScriptedPeer::Bodies() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return bodies_;
}

// Also drops answers that were queued but never used; releasing_ is left as it is.
void ScriptedPeer::Clear() {
    const std::lock_guard<std::mutex> lock(mutex_);
    answers_.clear();
    posted_.clear();
    paths_.clear();
    bodies_.clear();
}

// Points the program's server setting at this peer and fills the device, user and level fields and
// the password with fixed padded values.
void UsePeer(const ScriptedPeer& peer) {
    SysValuesData& values = SysValues();
    values.SysServer = peer.Address();
    values.SysDevice = "DEV00001";
    values.SysUserID = "ADMIN   ";
    values.SysPassword = "SECRET  ";
    values.SysLevel = "S";
}
