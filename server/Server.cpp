// The HTTP layer runs on GNU libmicrohttpd: a couple of event loops serve every connection, so
// slow, idle or kept-alive clients cost a socket and a little memory but never a thread. A
// complete request is answered at once when it is a short read by a verified caller from an
// SQLite file, or else handed to a small pool of action threads (the connection is suspended
// meanwhile); replies go out in request order, and anything that did not arrive whole is never
// acted on.
//
// A long reply is read on the action threads too, one piece ahead of the socket: while a piece
// goes out, a job reads the next and ends, so short requests queued meanwhile are served
// between pieces. The event loops only copy bytes that are ready; a connection whose next
// piece is not ready yet is suspended until its job has read it. The database is never touched
// on an event loop, and a stream holds at most two pieces.
//
// Reports over a range (long jobs) run on a few of the action threads at most, so the others
// are always there for short requests. A stream that has held its snapshot for a while is
// spooled, so the write-ahead log can be checkpointed under a slow reader; and a reply's client
// is judged by what it takes off the socket, never by what the server wrote into it.
#include "Server.h"

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Context.h"
#include "Demo.h"
#include "Schema.h"

namespace kazserver {

namespace {

using Clock = std::chrono::steady_clock;

// Beyond this a body is not worth reading even to refuse it: the connection is closed.
constexpr std::size_t kHardBodyFactor = 8;
// Head limits: the program sends a handful of short header lines.
constexpr std::size_t kConnectionMemory = 32 * 1024;
constexpr unsigned kMaxHeaderLines = 64;
// Password checks waiting for a hash: those of user IDs that exist and that nobody guesses at
// go first; beyond these counts a check is answered at once with the throttle text.
constexpr std::size_t kMaxWaitingUrgentChecks = 64;
constexpr std::size_t kMaxWaitingOtherChecks = 32;
// Threads that run password checks: as many as hashes may run at once (Passwords.cpp).
constexpr int kCheckThreads = 2;
constexpr const char* kStoppingText = "Server stopping";
// Streams beyond their caps, and long actions beyond theirs.
constexpr const char* kTooManyStreams = "Too many reports under way, try again shortly";
// Descriptors kept for everything but connections and streams (listening socket, pool, logs).
constexpr long kSpareDescriptors = 64;
// The sweep that enforces the request deadline.
constexpr auto kSweepEvery = std::chrono::milliseconds(100);

constexpr const char* kScript = "/do-it.php";
constexpr const char* kHealth = "/health";
constexpr const char* kMetrics = "/metrics";

// TLS 1.2 and 1.3 only, with forward secrecy and AEAD ciphers (no CBC, no SHA-1 MACs, no RSA
// key transport); the server's order wins.
constexpr const char* kTlsPriorities =
    "SECURE128:-VERS-ALL:+VERS-TLS1.3:+VERS-TLS1.2:-CIPHER-ALL:+AES-256-GCM:+AES-128-GCM:"
    "+CHACHA20-POLY1305:-MAC-ALL:+AEAD:-KX-ALL:+ECDHE-ECDSA:+ECDHE-RSA:+DHE-RSA:"
    "%SERVER_PRECEDENCE";

bool EqualsNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b)))
            return false;
    }
    return *a == *b;
}

bool StartsWithNoCase(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix) {
        if (!*text || std::tolower(static_cast<unsigned char>(*text)) !=
                          std::tolower(static_cast<unsigned char>(*prefix)))
            return false;
    }
    return true;
}

std::string AddressText(const sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = "";
    if (!address) return {};
    if (address->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text,
                  sizeof text);
    } else if (address->sa_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text,
                  sizeof text);
    }
    return text;
}

// The last X-Forwarded-For line: the one the nearest proxy added (earlier ones came with the
// request and anyone may write them).
MHD_Result LastForwardedFor(void* cls, MHD_ValueKind, const char* key, const char* value) {
    if (key && value && strcasecmp(key, "X-Forwarded-For") == 0) {
        *static_cast<std::string*>(cls) = value;
    }
    return MHD_YES;
}

// The client a request comes from: the peer, or behind a trusted balancer the last address
// that balancer appended to X-Forwarded-For.
std::string ClientAddress(MHD_Connection* connection, const AddressList& trustedProxies,
                          bool anyTrusted) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    const std::string peer = AddressText(info ? info->client_addr : nullptr);
    if (!anyTrusted || !trustedProxies.Allows(peer)) return peer;
    std::string forwarded;
    MHD_get_connection_values(connection, MHD_HEADER_KIND, LastForwardedFor, &forwarded);
    const std::size_t comma = forwarded.rfind(',');
    std::string last = comma == std::string::npos ? forwarded : forwarded.substr(comma + 1);
    const auto begin = last.find_first_not_of(" \t");
    const auto end = last.find_last_not_of(" \t");
    last = begin == std::string::npos ? std::string() : last.substr(begin, end - begin + 1);
    unsigned char bytes[16];
    if (inet_pton(AF_INET, last.c_str(), bytes) == 1 ||
        inet_pton(AF_INET6, last.c_str(), bytes) == 1)
        return last;
    return peer;
}

// RFC 9110 token characters: what a method or a header name may hold.
bool IsTokenChar(unsigned char c) {
    return std::isalnum(c) || std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool HasControl(const char* text, std::size_t size, bool tabAllowed) {
    for (std::size_t i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && !(tabAllowed && c == '\t')) || c == 0x7f) return true;
    }
    return false;
}

// What the head says about framing, and whether any line of it is malformed.
struct HeadCheck {
    int contentLengths = 0;
    bool transferEncoding = false;
    bool malformed = false;
};

MHD_Result CheckHeader(void* cls, MHD_ValueKind, const char* key, std::size_t keySize,
                       const char* value, std::size_t valueSize) {
    auto& check = *static_cast<HeadCheck*>(cls);
    // A name with blanks (whitespace before the colon, or a folded line joined to it) or any
    // byte outside a token; a value with control characters.
    bool badName = keySize == 0 || !key;
    for (std::size_t i = 0; !badName && i < keySize; ++i) {
        badName = !IsTokenChar(static_cast<unsigned char>(key[i]));
    }
    if (badName || (value && HasControl(value, valueSize, true))) check.malformed = true;
    if (badName) return MHD_YES;
    // libmicrohttpd joins a folded line to the name before it: a framing header folded so
    // shows as a longer name that starts with its own.
    for (const char* framing :
         {MHD_HTTP_HEADER_CONTENT_LENGTH, MHD_HTTP_HEADER_TRANSFER_ENCODING}) {
        if (StartsWithNoCase(key, framing) && !EqualsNoCase(key, framing)) check.malformed = true;
    }
    if (EqualsNoCase(key, MHD_HTTP_HEADER_CONTENT_LENGTH)) {
        ++check.contentLengths;
        if (!value || valueSize == 0 ||
            !std::all_of(value, value + valueSize, [](char c) { return c >= '0' && c <= '9'; }))
            check.malformed = true;
    } else if (EqualsNoCase(key, MHD_HTTP_HEADER_TRANSFER_ENCODING)) {
        check.transferEncoding = true;
    }
    return MHD_YES;
}

// Heads that a server and anything in front of it could frame differently are refused, as are
// heads no conforming client sends: two lengths, a length beside a transfer coding (RFC 9112
// 6.3), a method not in upper case, control characters, an escaped NUL in the path.
bool HeadIsMalformed(MHD_Connection* connection, const char* url, const char* method) {
    if (!*method) return true;
    for (const char* c = method; *c; ++c) {
        if (*c < 'A' || *c > 'Z') return true;
    }
    // The path comes unescaped (see NoUnescape).
    if (HasControl(url, std::strlen(url), false)) return true;
    for (const char* at = std::strchr(url, '%'); at; at = std::strchr(at + 1, '%')) {
        if (at[1] == '0' && at[2] == '0') return true;
    }
    HeadCheck check;
    MHD_get_connection_values_n(connection, MHD_HEADER_KIND, &CheckHeader, &check);
    return check.malformed || check.contentLengths > 1 ||
           (check.contentLengths > 0 && check.transferEncoding);
}

// The path is compared as sent: "/do-it.php%00" is not the script with something after it.
std::size_t NoUnescape(void*, MHD_Connection*, char* text) { return std::strlen(text); }

}  // namespace

struct Server::Http {
    // One request on a connection, from its head to its reply.
    struct Exchange {
        std::string body;
        std::size_t received = 0;
        bool tooLarge = false;
        bool handedOn = false;
        bool answered = false;
        std::string reply;
        std::unique_ptr<ReplyStream> rest;  // a streamed reply's remainder
        Clock::time_point restSince;        // when its read snapshot began (about)
        // For the log and the metrics.
        Clock::time_point started = Clock::now();
        unsigned status = MHD_HTTP_OK;
        bool health = false;      // GET /health, answered by an action thread
        bool operations = false;  // /health or /metrics: logged at debug only
    };

    // A streamed reply as it goes out, shared by the library's response (the event loop sends
    // `sending`) and the job reading the next piece into `ready`. The library may let go of
    // the response while a job reads: the job then finds it cancelled and lets go of the rest.
    struct Streaming {
        Streaming(MHD_Connection* to, std::string first, std::unique_ptr<ReplyStream> stream,
                  Clock::time_point since = Clock::now())
            : connection(to), began(since), sending(std::move(first)), rest(std::move(stream)) {}

        MHD_Connection* const connection;
        const Clock::time_point began;
        std::mutex mutex;     // guards what follows but `cancelled` and `rest`
        std::string sending;  // the piece going out
        std::size_t sent = 0;
        std::string ready;  // the next piece, when readyFilled
        bool readyFilled = false;
        bool reading = false;                // a job is queued or running for the next piece
        bool last = false;                   // the rest has given its last piece
        bool failed = false;                 // the rest failed, or the server stops: no more pieces
        bool suspended = false;              // the event loop waits for the next piece
        bool detached = false;               // the rest was spooled (or failed to be)
        std::atomic<bool> cancelled{false};  // the library is done with the response
        // Read only by the job while `reading`; let go of on an action thread.
        std::unique_ptr<ReplyStream> rest;
        // Bytes handed to the socket, for the request's log line.
        std::shared_ptr<std::atomic<std::size_t>> sentBytes;
    };

    // A connection as the deadline sweep sees it.
    struct Tracked {
        MHD_socket fd = MHD_INVALID_SOCKET;
        Clock::time_point since;
        bool busy = false;  // an action runs or a reply is going out: no receive deadline
        bool cut = false;
        // What the client has taken (acknowledged) of all sent on the connection, and when it
        // last took something or had nothing left to take.
        std::uint64_t taken = 0;
        Clock::time_point takingSince;
        // The reply of the request under way, as queued.
        unsigned status = 0;
        std::size_t bytes = 0;
        Outcome outcome = Outcome::Aborted;
        std::shared_ptr<std::atomic<std::size_t>> streamed;
    };

    // A request to answer, the next piece of a stream to read, a stream to spool (and then
    // read on), or a stream to let go of.
    struct Job {
        enum class Kind { Request, ReadPiece, Detach, Release, Health };
        Kind kind = Kind::Request;
        MHD_Connection* connection = nullptr;
        Exchange* exchange = nullptr;
        std::string address;
        std::shared_ptr<Streaming> stream;
        // Run as a long job (a long action, a spool); `user` is whose long action it is.
        bool longLane = false;
        std::string user;
    };

    explicit Http(Server& owner) : server(owner) {}

    Server& server;
    MHD_Daemon* daemon = nullptr;
    MHD_socket listenFd = MHD_INVALID_SOCKET;
    std::atomic<bool> running{false};

    std::mutex trackedMutex;
    std::unordered_map<MHD_Connection*, Tracked> tracked;

    std::mutex jobsMutex;
    std::condition_variable jobsChanged;
    std::deque<Job> jobs;
    // Long jobs wait apart and run on at most maxLongJobs action threads at once, so that the
    // others are always there for short requests; a user has a few of them under way at most.
    std::deque<Job> longJobs;
    std::size_t waitingLongActions = 0;  // of longJobs, the requests (not the spools)
    int runningLong = 0;
    int maxLongJobs = 1;
    std::unordered_map<std::string, int> longJobsByUser;
    bool stopping = false;
    std::vector<std::thread> workers;
    // Requests whose password must be checked first wait here, apart from the action threads'
    // jobs, so that a flood of logins never holds up verified callers.
    std::mutex checksMutex;
    std::condition_variable checksChanged;
    std::deque<Job> urgentChecks;
    std::deque<Job> otherChecks;
    bool checkersStopping = false;
    std::vector<std::thread> checkers;
    std::thread sweeper;
    // Streams holding a database connection and snapshot.
    std::atomic<std::size_t> openStreams{0};
    // Streams under way in all and per user, within their caps.
    std::mutex streamSlotsMutex;
    std::size_t streamSlots = 0;
    std::unordered_map<std::string, int> streamSlotsByUser;
    std::size_t maxStreams = 0;
    // Streams going out, for the sweep that spools those that held their snapshot too long.
    std::mutex liveMutex;
    std::vector<std::weak_ptr<Streaming>> live;
    SpoolLimits spool;

    bool TakeStreamSlot(const std::string& user) {
        const std::lock_guard<std::mutex> lock(streamSlotsMutex);
        int& mine = streamSlotsByUser[user];
        if (streamSlots >= maxStreams || mine >= server.options_.maxStreamsPerUser) {
            if (mine == 0) streamSlotsByUser.erase(user);
            return false;
        }
        ++mine;
        ++streamSlots;
        return true;
    }

    void GiveStreamSlot(const std::string& user) {
        const std::lock_guard<std::mutex> lock(streamSlotsMutex);
        const auto found = streamSlotsByUser.find(user);
        if (found != streamSlotsByUser.end() && --found->second <= 0)
            streamSlotsByUser.erase(found);
        --streamSlots;
    }

    // A stream that gives its slot back when it is let go of.
    class SlottedStream : public ReplyStream {
      public:
        SlottedStream(Http& http, std::string user, std::unique_ptr<ReplyStream> stream)
            : http_(http), user_(std::move(user)), stream_(std::move(stream)) {}
        ~SlottedStream() override {
            stream_.reset();
            http_.GiveStreamSlot(user_);
        }
        SlottedStream(const SlottedStream&) = delete;
        SlottedStream& operator=(const SlottedStream&) = delete;
        bool More(std::string& out, std::size_t want) override { return stream_->More(out, want); }
        void Detach() override { stream_->Detach(); }

      private:
        Http& http_;
        std::string user_;
        std::unique_ptr<ReplyStream> stream_;
    };

    std::mutex runMutex;
    std::condition_variable runChanged;

    // A streamed reply is read this much at a time: half the memory it holds however long it
    // is, and the work of one job on an action thread.
    std::size_t PieceBytes() const {
        return std::max<std::size_t>(server.options_.streamPieceBytes, 1);
    }

    void SetBusy(MHD_Connection* connection, bool busy) {
        const std::lock_guard<std::mutex> lock(trackedMutex);
        const auto found = tracked.find(connection);
        if (found == tracked.end()) return;
        found->second.busy = busy;
        found->second.since = Clock::now();
    }

    static MHD_Result Answer(MHD_Connection* connection, unsigned status, std::string text,
                             const char* type = "text/plain") {
        // The text moves to the heap and is freed by the library when the reply is done.
        auto* owned = new std::string(std::move(text));
        MHD_Response* response = MHD_create_response_from_buffer_with_free_callback_cls(
            owned->size(), owned->data(), [](void* cls) { delete static_cast<std::string*>(cls); },
            owned);
        if (!response) {
            delete owned;
            return MHD_NO;
        }
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, type);
        const MHD_Result queued = MHD_queue_response(connection, status, response);
        MHD_destroy_response(response);
        return queued;
    }

    // Queues a job for the action threads. While the server stops only releases are taken:
    // they cost nothing, and one left over when the threads have ended is run by Stop. A
    // spool goes ahead of the long actions waiting: it lets the write-ahead log go.
    bool Enqueue(Job job) {
        {
            const std::lock_guard<std::mutex> lock(jobsMutex);
            if (stopping && job.kind != Job::Kind::Release) return false;
            if (job.kind == Job::Kind::Detach) {
                job.longLane = true;
                longJobs.push_front(std::move(job));
            } else {
                jobs.push_back(std::move(job));
            }
        }
        jobsChanged.notify_one();
        return true;
    }

    // Queues a long action of a verified user; the refusal when the user has too many under
    // way, too many wait in all, or the server stops.
    const char* QueueLong(Job& job, const std::string& user) {
        {
            const std::lock_guard<std::mutex> lock(jobsMutex);
            if (stopping) return kStoppingText;
            int& mine = longJobsByUser[user];
            if (mine >= server.options_.maxLongJobsPerUser ||
                waitingLongActions >=
                    static_cast<std::size_t>(std::max(0, server.options_.maxWaitingLongJobs))) {
                if (mine == 0) longJobsByUser.erase(user);
                return kTooManyStreams;
            }
            ++mine;
            ++waitingLongActions;
            job.longLane = true;
            job.user = user;
            longJobs.push_back(std::move(job));
        }
        jobsChanged.notify_one();
        return nullptr;
    }

    // A long action is no longer under way for its user once it has been run: counted off
    // before its reply goes out, so that the user's next one finds it gone.
    void EndLongAction(const std::string& user) {
        const std::lock_guard<std::mutex> lock(jobsMutex);
        const auto found = longJobsByUser.find(user);
        if (found != longJobsByUser.end() && --found->second <= 0) longJobsByUser.erase(found);
    }

    // All are woken: one may take the next long job, and once the server stops, those waiting
    // for the last long jobs to end may leave.
    void EndLongJob() {
        {
            const std::lock_guard<std::mutex> lock(jobsMutex);
            --runningLong;
        }
        jobsChanged.notify_all();
    }

    bool Stopping() {
        const std::lock_guard<std::mutex> lock(jobsMutex);
        return stopping;
    }

    // What the library holds for a streamed response.
    struct StreamHandle {
        Http& http;
        std::shared_ptr<Streaming> stream;
    };

    // Whether the stream has held its snapshot long enough: its rest goes to a spool.
    bool DetachDue(const Streaming& stream, Clock::time_point now) const {
        return !stream.detached && now - stream.began >= server.options_.snapshotHold;
    }

    // With the stream's lock held: a job reads the next piece (spooling the rest first when
    // the snapshot is due to end), or, once the server stops, there is none (the reply then
    // ends broken).
    void ReadNextPiece(const std::shared_ptr<Streaming>& stream) noexcept {
        try {
            Job job;
            job.kind = DetachDue(*stream, Clock::now()) ? Job::Kind::Detach : Job::Kind::ReadPiece;
            job.stream = stream;
            stream->reading = Enqueue(std::move(job));
        } catch (const std::exception&) {
            stream->reading = false;  // out of memory: the reply ends broken
        }
        if (!stream->reading) stream->failed = true;
    }

    // With the stream's lock held, the piece before sent: the ready piece goes out next, and a
    // job reads the one after into the sent piece's buffer (unless a spool job runs: it reads
    // the next piece when it ends).
    void SendReadyPiece(const std::shared_ptr<Streaming>& stream) {
        stream->sending.swap(stream->ready);
        stream->ready.clear();
        stream->readyFilled = false;
        stream->sent = 0;
        if (!stream->last && !stream->failed && !stream->reading) ReadNextPiece(stream);
    }

    // The library is done with the stream: its statement, snapshot and connection are let
    // go on an action thread, at once or when the job reading for it ends.
    void LetGo(const std::shared_ptr<Streaming>& stream) noexcept {
        stream->cancelled = true;
        try {
            Job job;
            job.kind = Job::Kind::Release;
            job.stream = stream;
            Enqueue(std::move(job));
        } catch (const std::exception&) {
            // Out of memory: let go here rather than never.
            const std::lock_guard<std::mutex> lock(stream->mutex);
            if (!stream->reading) Release(std::move(stream->rest));
        }
    }

    void Release(std::unique_ptr<ReplyStream> rest) noexcept {
        if (!rest) return;
        rest.reset();
        --openStreams;
    }

    // Called by the library on the thread serving the connection whenever the socket can take
    // more: copies what is ready, and never reads the database. A failure after the first
    // bytes cannot become a refusal any more: the connection is closed without the closing
    // chunk, so the client sees a broken reply, never a short one.
    static ssize_t ReadStream(void* cls, std::uint64_t, char* buffer, std::size_t max) {
        auto* handle = static_cast<StreamHandle*>(cls);
        Streaming& streaming = *handle->stream;
        try {
            const std::lock_guard<std::mutex> lock(streaming.mutex);
            while (streaming.sent == streaming.sending.size()) {
                if (streaming.readyFilled) {
                    handle->http.SendReadyPiece(handle->stream);
                    continue;
                }
                if (streaming.failed) return MHD_CONTENT_READER_END_WITH_ERROR;
                if (streaming.last) return MHD_CONTENT_READER_END_OF_STREAM;
                // Not read yet: the job resumes the connection when its piece is in. Zero
                // with the connection suspended is no busy loop; the library asks again then.
                streaming.suspended = true;
                MHD_suspend_connection(streaming.connection);
                return 0;
            }
            const std::size_t count = std::min(max, streaming.sending.size() - streaming.sent);
            std::memcpy(buffer, streaming.sending.data() + streaming.sent, count);
            streaming.sent += count;
            if (streaming.sentBytes) *streaming.sentBytes += count;
            return static_cast<ssize_t>(count);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "kaz-server: a streamed reply failed: %s\n", error.what());
            return MHD_CONTENT_READER_END_WITH_ERROR;
        }
    }

    static void FreeStream(void* cls) {
        auto* handle = static_cast<StreamHandle*>(cls);
        handle->http.LetGo(handle->stream);
        delete handle;
    }

    // An action thread reads one piece of a stream and ends, so that other requests are served
    // between pieces; with `detach` it first spools all that is left of the stream, ending its
    // snapshot, and reads a piece only if the client has taken the one before. The stream is
    // read outside the lock: while `reading`, the rest is this job's alone.
    void ReadPiece(const std::shared_ptr<Streaming>& shared, bool detach = false) {
        Streaming& stream = *shared;
        std::string piece;
        bool wantPiece = false;
        {
            const std::lock_guard<std::mutex> lock(stream.mutex);
            wantPiece = !stream.readyFilled;
            if (wantPiece) piece = std::move(stream.ready);  // the buffer of a piece already sent
        }
        piece.clear();
        bool read = false;
        bool more = false;
        if (!stream.cancelled && !Stopping() && stream.rest) {
            try {
                if (detach) stream.rest->Detach();
                if (wantPiece) more = stream.rest->More(piece, PieceBytes());
                read = true;
            } catch (const std::exception& error) {
                std::fprintf(stderr, "kaz-server: a streamed reply was cut: %s\n", error.what());
            }
        }
        std::unique_ptr<ReplyStream> done;
        {
            const std::lock_guard<std::mutex> lock(stream.mutex);
            stream.reading = false;
            if (detach) stream.detached = true;
            if (!read) {
                stream.failed = true;
            } else if (wantPiece) {
                stream.ready = std::move(piece);
                stream.readyFilled = true;
                stream.last = !more;
            }
            // A suspended connection has sent all it had: the ready piece goes out at once.
            if (stream.suspended && stream.readyFilled) SendReadyPiece(shared);
            // The next piece is read from here, so that a free action thread goes on reading
            // without waiting for the connection's thread.
            if (!stream.reading && !stream.readyFilled && !stream.last && !stream.failed &&
                !stream.cancelled)
                ReadNextPiece(shared);
            if (stream.cancelled || stream.failed || stream.last) done = std::move(stream.rest);
            // A suspended connection is never closed, so it is still there to resume; a
            // cancelled one was never left suspended. When it has nothing to send yet, the job
            // reading its next piece resumes it.
            const bool waits =
                stream.sent == stream.sending.size() && !stream.readyFilled && stream.reading;
            if (stream.suspended && !waits) {
                stream.suspended = false;
                MHD_resume_connection(stream.connection);
            }
        }
        Release(std::move(done));
    }

    void ReleaseStream(Streaming& stream) {
        std::unique_ptr<ReplyStream> done;
        {
            const std::lock_guard<std::mutex> lock(stream.mutex);
            // A job still reading lets go itself when it finds the stream cancelled.
            if (!stream.reading) done = std::move(stream.rest);
        }
        Release(std::move(done));
    }

    // The first piece in hand, the rest read on the action threads while it is sent (chunked:
    // the length is unknown). The library frees its handle when the reply is done or the
    // client has gone; the stream lives on until no job needs it.
    MHD_Result AnswerStream(MHD_Connection* connection, std::string first,
                            std::unique_ptr<ReplyStream> rest, Clock::time_point since,
                            std::shared_ptr<std::atomic<std::size_t>> sentBytes = nullptr) {
        std::shared_ptr<Streaming> stream;
        StreamHandle* handle = nullptr;
        try {
            stream =
                std::make_shared<Streaming>(connection, std::move(first), std::move(rest), since);
            stream->sentBytes = std::move(sentBytes);
            {
                const std::lock_guard<std::mutex> lock(liveMutex);
                live.push_back(stream);
            }
            handle = new StreamHandle{*this, stream};
        } catch (const std::exception&) {
            if (stream) {
                LetGo(stream);
            } else {
                Release(std::move(rest));
            }
            return MHD_NO;
        }
        MHD_Response* response = MHD_create_response_from_callback(
            MHD_SIZE_UNKNOWN, PieceBytes(), &ReadStream, handle, &FreeStream);
        if (!response) {
            delete handle;
            LetGo(stream);
            return MHD_NO;
        }
        {
            const std::lock_guard<std::mutex> lock(stream->mutex);
            ReadNextPiece(stream);
        }
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/plain");
        const MHD_Result queued = MHD_queue_response(connection, MHD_HTTP_OK, response);
        MHD_destroy_response(response);
        return queued;
    }

    MHD_Result AnswerAndClose(MHD_Connection* connection, unsigned status, const char* text) {
        SetBusy(connection, true);
        MHD_Response* response = MHD_create_response_from_buffer(
            std::strlen(text), const_cast<char*>(text), MHD_RESPMEM_PERSISTENT);
        if (!response) return MHD_NO;
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/plain");
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
        const MHD_Result queued = MHD_queue_response(connection, status, response);
        MHD_destroy_response(response);
        return queued;
    }

    // Answers at once, from the thread serving the connection.
    MHD_Result AnswerNow(MHD_Connection* connection, unsigned status, std::string text) {
        SetBusy(connection, true);
        NoteReply(connection, status, text);
        return Answer(connection, status, std::move(text));
    }

    MHD_Result Access(MHD_Connection* connection, const char* url, const char* method,
                      const char* upload, std::size_t* uploadSize, void** context) {
        auto* exchange = static_cast<Exchange*>(*context);
        if (!exchange) {
            exchange = new Exchange;
            *context = exchange;
            if (HeadIsMalformed(connection, url, method)) {
                // The bytes after this head cannot be trusted to start a request.
                return AnswerAndClose(connection, MHD_HTTP_BAD_REQUEST, refusal::kMalformed);
            }
            if (const auto answered = AnswerOperations(connection, url, method, *exchange)) {
                return *answered;
            }
            if (std::strcmp(url, kScript) != 0) {
                return AnswerNow(connection, MHD_HTTP_NOT_FOUND, "Not found");
            }
            if (std::strcmp(method, "POST") != 0) {
                return AnswerNow(connection, MHD_HTTP_METHOD_NOT_ALLOWED, "POST only");
            }
            if (MHD_get_connection_values(connection, MHD_HEADER_KIND, nullptr, nullptr) >
                static_cast<int>(kMaxHeaderLines)) {
                return AnswerNow(connection, MHD_HTTP_REQUEST_HEADER_FIELDS_TOO_LARGE,
                                 "Request head too large");
            }
            // The program never compresses its forms; inflating one would cost before any limit.
            const char* encoding = MHD_lookup_connection_value(connection, MHD_HEADER_KIND,
                                                               MHD_HTTP_HEADER_CONTENT_ENCODING);
            if (encoding && !EqualsNoCase(encoding, "identity")) {
                return AnswerNow(connection, MHD_HTTP_UNSUPPORTED_MEDIA_TYPE,
                                 "Compressed requests are not accepted");
            }
            const char* type = MHD_lookup_connection_value(connection, MHD_HEADER_KIND,
                                                           MHD_HTTP_HEADER_CONTENT_TYPE);
            if (type && StartsWithNoCase(type, "multipart/")) {
                return AnswerNow(connection, MHD_HTTP_OK, refusal::kMalformed);
            }
            const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND,
                                                             MHD_HTTP_HEADER_CONTENT_LENGTH);
            // Up to the hard limit a body too large is read and dropped, so that the program
            // still reads a refusal; beyond it the connection is not worth reading.
            if (length && std::strtoull(length, nullptr, 10) >
                              server.options_.maxBodyBytes * kHardBodyFactor) {
                return MHD_NO;
            }
            return MHD_YES;
        }
        if (*uploadSize != 0) {
            exchange->received += *uploadSize;
            if (exchange->received > server.options_.maxBodyBytes * kHardBodyFactor) return MHD_NO;
            if (exchange->received > server.options_.maxBodyBytes) {
                exchange->tooLarge = true;
                exchange->body.clear();
                exchange->body.shrink_to_fit();
            } else if (!exchange->tooLarge) {
                exchange->body.append(upload, *uploadSize);
            }
            *uploadSize = 0;
            return MHD_YES;
        }
        // The whole body has arrived: only now is anything acted on.
        if (exchange->answered) {
            exchange->answered = false;  // queue once
            auto sentBytes =
                NoteReply(connection, exchange->status, exchange->reply, exchange->rest != nullptr);
            if (exchange->rest) {
                return AnswerStream(connection, std::move(exchange->reply),
                                    std::move(exchange->rest), exchange->restSince,
                                    std::move(sentBytes));
            }
            return Answer(connection, exchange->status, std::move(exchange->reply));
        }
        if (exchange->handedOn) return MHD_YES;
        if (exchange->tooLarge) return AnswerNow(connection, MHD_HTTP_OK, refusal::kTooLarge);
        if (exchange->health) return HandOn(connection, *exchange, Job::Kind::Health);

        std::string address = ClientAddress(connection, server.trustedProxies_,
                                            !server.options_.trustedProxies.empty());
        // Short reads by callers already verified are answered here from an SQLite file: a
        // hand-over to an action thread and back would cost more than the answer. A
        // PostgreSQL server is another process that may be slow or far away, and a loop
        // waiting for it would keep every connection it serves waiting too.
        if (server.quickOnLoops_) {
            try {
                if (auto reply = server.dispatcher_.HandleQuick(exchange->body,
                                                                server.options_.clock(), address)) {
                    return AnswerNow(connection, MHD_HTTP_OK, std::move(*reply));
                }
            } catch (const std::exception&) {
                return AnswerNow(connection, MHD_HTTP_OK, refusal::kServerError);
            }
        }
        Job job;
        job.connection = connection;
        job.exchange = exchange;
        job.address = std::move(address);
        {
            const std::lock_guard<std::mutex> lock(jobsMutex);
            if (stopping)
                return AnswerNow(connection, MHD_HTTP_SERVICE_UNAVAILABLE, "Server stopping");
            SetBusy(connection, true);
            exchange->handedOn = true;
            MHD_suspend_connection(connection);
            jobs.push_back(std::move(job));
        }
        jobsChanged.notify_one();
        return MHD_YES;
    }

    // Keeps what the request's log line and metrics need of its reply; a streamed reply counts
    // its bytes as they go out.
    std::shared_ptr<std::atomic<std::size_t>> NoteReply(MHD_Connection* connection, unsigned status,
                                                        std::string_view text,
                                                        bool streamed = false) {
        std::shared_ptr<std::atomic<std::size_t>> counter;
        if (streamed) counter = std::make_shared<std::atomic<std::size_t>>(0);
        const std::lock_guard<std::mutex> lock(trackedMutex);
        const auto found = tracked.find(connection);
        if (found != tracked.end()) {
            found->second.status = status;
            found->second.bytes = text.size();
            found->second.outcome = OutcomeOf(status, text);
            found->second.streamed = counter;
        }
        return counter;
    }

    // One log line and the metrics of a request that ends, answered or not.
    void Account(MHD_Connection* connection, const Exchange& exchange,
                 MHD_RequestTerminationCode code) {
        unsigned status = 0;
        std::size_t bytes = 0;
        Outcome outcome = Outcome::Aborted;
        {
            const std::lock_guard<std::mutex> lock(trackedMutex);
            const auto found = tracked.find(connection);
            if (found != tracked.end()) {
                Tracked& state = found->second;
                status = state.status;
                bytes = state.streamed ? state.streamed->load() : state.bytes;
                outcome = state.outcome;
                state.status = 0;
                state.bytes = 0;
                state.outcome = Outcome::Aborted;
                state.streamed.reset();
            }
        }
        if (exchange.operations && status != 0) {
            outcome = status == MHD_HTTP_OK ? Outcome::Ok
                                            : (status >= 500 ? Outcome::Error : Outcome::Rejected);
        }
        // A reply the client did not get whole is no answer.
        if (code != MHD_REQUEST_TERMINATED_COMPLETED_OK) outcome = Outcome::Aborted;
        const double seconds =
            std::chrono::duration<double>(Clock::now() - exchange.started).count();
        RequestLabels labels;
        if (exchange.operations) {
            labels.action = exchange.health ? "health" : "metrics";
        } else {
            labels = LabelsOf(exchange.body);
            server.metrics_.Record(labels.action, outcome, seconds);
        }
        const LogLevel level = server.options_.logLevel;
        if (level == LogLevel::Quiet || (exchange.operations && level != LogLevel::Debug)) return;
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        server.Log(RequestLine(AddressText(info ? info->client_addr : nullptr), labels, outcome,
                               status, seconds, bytes));
    }

    // GET /health (any client) and GET /metrics (the allowed addresses); nothing for any other
    // path.
    std::optional<MHD_Result> AnswerOperations(MHD_Connection* connection, const char* url,
                                               const char* method, Exchange& exchange) {
        const bool health = std::strcmp(url, kHealth) == 0;
        if (!health && std::strcmp(url, kMetrics) != 0) return std::nullopt;
        exchange.operations = true;
        exchange.health = health;
        if (!health) {
            const MHD_ConnectionInfo* info =
                MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
            if (!server.metricsAllow_.Allows(AddressText(info ? info->client_addr : nullptr)))
                return AnswerNow(connection, MHD_HTTP_FORBIDDEN, "Forbidden");
        }
        if (!EqualsNoCase(method, "GET") && !EqualsNoCase(method, "HEAD")) {
            exchange.health = false;
            return AnswerNow(connection, MHD_HTTP_METHOD_NOT_ALLOWED, "GET only");
        }
        // The health check reads the database, never on this thread: it is answered by an
        // action thread once the request has arrived whole.
        if (health) return MHD_YES;
        Metrics::Gauges gauges;
        {
            const std::lock_guard<std::mutex> lock(trackedMutex);
            gauges.openConnections = tracked.size();
        }
        gauges.openStreams = openStreams;
        gauges.databaseFile = !IsPostgresAddress(server.options_.dbPath);
        struct stat info {};
        if (gauges.databaseFile && ::stat(server.options_.dbPath.c_str(), &info) == 0)
            gauges.databaseBytes = info.st_size;
        if (::stat((server.options_.dbPath + "-wal").c_str(), &info) == 0)
            gauges.walBytes = info.st_size;
        std::string text = server.metrics_.Text(gauges);
        SetBusy(connection, true);
        NoteReply(connection, MHD_HTTP_OK, text);
        return Answer(connection, MHD_HTTP_OK, std::move(text),
                      "text/plain; version=0.0.4; charset=utf-8");
    }

    // Suspends the connection while an action thread answers.
    MHD_Result HandOn(MHD_Connection* connection, Exchange& exchange, Job::Kind kind) {
        Job job;
        job.kind = kind;
        job.connection = connection;
        job.exchange = &exchange;
        {
            const std::lock_guard<std::mutex> lock(jobsMutex);
            if (stopping)
                return AnswerNow(connection, MHD_HTTP_SERVICE_UNAVAILABLE, "Server stopping");
            SetBusy(connection, true);
            exchange.handedOn = true;
            MHD_suspend_connection(connection);
            jobs.push_back(std::move(job));
        }
        jobsChanged.notify_one();
        return MHD_YES;
    }

    // "ok" while the database answers a query, soon: a load balancer asks often and waits little.
    void AnswerHealth(Job& job) {
        bool ok = false;
        try {
            auto db = server.pool_.Acquire();
            if (db->Handle()) sqlite3_busy_timeout(db->Handle(), 1000);
            try {
                ok = db->Prepare("SELECT version FROM schema_version").Step();
            } catch (const DatabaseError&) {
            }
            if (db->Handle()) sqlite3_busy_timeout(db->Handle(), 10000);
        } catch (const std::exception&) {
        }
        job.exchange->status = ok ? MHD_HTTP_OK : MHD_HTTP_SERVICE_UNAVAILABLE;
        job.exchange->reply = ok ? "ok" : "database unavailable";
        job.exchange->answered = true;
        MHD_resume_connection(job.connection);
    }

    // Takes a long job while fewer than their cap run, else a short one; ends once the
    // server stops and nothing is left to run.
    void Work() {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(jobsMutex);
                for (;;) {
                    if (!longJobs.empty() && runningLong < maxLongJobs) {
                        job = std::move(longJobs.front());
                        longJobs.pop_front();
                        if (job.kind == Job::Kind::Request) --waitingLongActions;
                        ++runningLong;
                        break;
                    }
                    if (!jobs.empty()) {
                        job = std::move(jobs.front());
                        jobs.pop_front();
                        break;
                    }
                    if (stopping && longJobs.empty()) return;
                    jobsChanged.wait(lock);
                }
            }
            const bool wasLong = job.longLane;
            Run(job);
            if (wasLong) EndLongJob();
        }
    }

    void Run(Job& job) {
        switch (job.kind) {
            case Job::Kind::Request:
                AnswerRequest(job);
                break;
            case Job::Kind::ReadPiece:
                ReadPiece(job.stream);
                break;
            case Job::Kind::Detach:
                ReadPiece(job.stream, true);
                break;
            case Job::Kind::Release:
                ReleaseStream(*job.stream);
                break;
            case Job::Kind::Health:
                AnswerHealth(job);
                break;
        }
    }

    // A long action is first checked on a short job (device, password, level), then queued as
    // a long job under its verified user, which runs it.
    void AnswerRequest(Job& job) {
        Dispatcher::Reply reply;
        try {
            reply = server.dispatcher_.HandleStreamed(job.exchange->body, server.options_.clock(),
                                                      job.address, PieceBytes(), !job.longLane);
        } catch (const std::exception&) {
            reply = {refusal::kServerError, nullptr};
        }
        if (job.longLane) EndLongAction(job.user);
        if (reply.deferred) {
            const char* refused = QueueLong(job, reply.user);
            if (!refused) return;
            reply = {refused, nullptr};
        }
        if (reply.needsCheck) {
            // Checked, it comes back as a new request.
            job.longLane = false;
            job.user.clear();
            const char* refused = QueueCheck(job, reply.urgentCheck);
            if (!refused) return;
            reply.text = refused;
        }
        Finish(job, std::move(reply));
    }

    void Finish(Job& job, Dispatcher::Reply reply) {
        if (reply.rest) {
            if (TakeStreamSlot(reply.user)) {
                reply.rest = std::make_unique<SlottedStream>(
                    *this, reply.user,
                    std::make_unique<SpoolingStream>(std::move(reply.rest), spool));
            } else {
                reply.rest.reset();
                reply.text = kTooManyStreams;
            }
        }
        if (reply.rest) ++openStreams;
        job.exchange->reply = std::move(reply.text);
        job.exchange->rest = std::move(reply.rest);
        job.exchange->restSince = Clock::now();
        job.exchange->answered = true;
        MHD_resume_connection(job.connection);
    }

    // The refusal when the queue of checks is full or the server stops (the caller answers
    // it), else nothing: the job waits for its check.
    const char* QueueCheck(Job& job, bool urgent) {
        {
            const std::lock_guard<std::mutex> lock(checksMutex);
            if (checkersStopping) return kStoppingText;
            auto& queue = urgent ? urgentChecks : otherChecks;
            if (queue.size() >= (urgent ? kMaxWaitingUrgentChecks : kMaxWaitingOtherChecks))
                return refusal::kTooManyTries;
            queue.push_back(std::move(job));
        }
        checksChanged.notify_one();
        return nullptr;
    }

    // Runs password checks; a request whose password verified goes back to the action threads
    // ahead of new requests, a refused one is answered from here.
    void Check() {
        for (;;) {
            Job job;
            bool ending = false;
            {
                std::unique_lock<std::mutex> lock(checksMutex);
                checksChanged.wait(lock, [this] {
                    return checkersStopping || !urgentChecks.empty() || !otherChecks.empty();
                });
                auto& queue = !urgentChecks.empty() ? urgentChecks : otherChecks;
                if (queue.empty()) return;
                job = std::move(queue.front());
                queue.pop_front();
                ending = checkersStopping;
            }
            std::optional<std::string> refused;
            try {
                // Once the server stops, checks still waiting are not worth their hash.
                refused = ending
                              ? std::optional<std::string>(kStoppingText)
                              : server.dispatcher_.CheckPassword(job.exchange->body, job.address);
            } catch (const std::exception&) {
                refused = refusal::kServerError;
            }
            if (refused) {
                Finish(job, {std::move(*refused), nullptr});
                continue;
            }
            {
                // Checks end before the action threads do (Stop), so this job is still run.
                const std::lock_guard<std::mutex> lock(jobsMutex);
                jobs.push_front(std::move(job));
            }
            jobsChanged.notify_one();
        }
    }

    // Cuts connections whose request has not arrived whole in time, and those whose client
    // takes nothing of a reply for too long; spools the streams that held their snapshot too
    // long while their client took nothing. shutdown() leaves the descriptor to the library,
    // which closes it on its own thread; the entry is removed in the close notice, before the
    // descriptor is released, so it is never a reused one.
    void Sweep() {
        std::unique_lock<std::mutex> lock(runMutex);
        while (running) {
            runChanged.wait_for(lock, kSweepEvery);
            if (!running) break;
            lock.unlock();
            CutStalled();
            DetachDueStreams();
            lock.lock();
        }
    }

    // A connection that has bytes waiting for its client counts the client's progress: what
    // the peer acknowledged, which stops when its application stops reading. A moving reader,
    // however slow, is never cut; the next request's deadline starts once it has taken all.
    void CutStalled() {
        const auto deadline = std::chrono::seconds(server.options_.requestDeadlineSeconds);
        const auto stall = server.options_.replyStall;
        const auto now = Clock::now();
        const std::lock_guard<std::mutex> trackedLock(trackedMutex);
        for (auto& [connection, state] : tracked) {
            if (state.cut) continue;
            int waiting = 0;
            if (ioctl(state.fd, SIOCOUTQ, &waiting) != 0) waiting = 0;
            if (waiting > 0) {
                tcp_info info{};
                socklen_t size = sizeof info;
                if (getsockopt(state.fd, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 &&
                    info.tcpi_bytes_acked != state.taken) {
                    state.taken = info.tcpi_bytes_acked;
                    state.takingSince = now;
                }
                if (!state.busy) state.since = now;
                if (now - state.takingSince > stall) {
                    // What the client left in the socket is dropped with it: the library's
                    // close resets the connection rather than trickle it out.
                    const linger reset{1, 0};
                    setsockopt(state.fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                    state.cut = true;
                    shutdown(state.fd, SHUT_RDWR);
                }
                continue;
            }
            state.takingSince = now;
            if (!state.busy && now - state.since > deadline) {
                state.cut = true;
                shutdown(state.fd, SHUT_RDWR);
            }
        }
    }

    // Streams whose snapshot is due to end while no job reads for them (their client has not
    // taken the piece in hand) are spooled now, not when their client next moves.
    void DetachDueStreams() {
        std::vector<std::shared_ptr<Streaming>> streams;
        {
            const std::lock_guard<std::mutex> lock(liveMutex);
            std::size_t kept = 0;
            for (auto& weak : live) {
                auto stream = weak.lock();
                if (!stream) continue;
                live[kept++] = weak;
                streams.push_back(std::move(stream));
            }
            live.resize(kept);
        }
        const auto now = Clock::now();
        for (const auto& stream : streams) {
            const std::lock_guard<std::mutex> lock(stream->mutex);
            if (stream->reading || stream->cancelled || stream->failed || stream->last ||
                !stream->rest || !DetachDue(*stream, now))
                continue;
            try {
                Job job;
                job.kind = Job::Kind::Detach;
                job.stream = stream;
                stream->reading = Enqueue(std::move(job));
            } catch (const std::exception&) {
                stream->reading = false;
            }
        }
    }

    void Notify(MHD_Connection* connection, MHD_ConnectionNotificationCode code) {
        const std::lock_guard<std::mutex> lock(trackedMutex);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            const MHD_ConnectionInfo* info =
                MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
            Tracked state;
            state.fd = info ? info->connect_fd : MHD_INVALID_SOCKET;
            state.takingSince = Clock::now();
            const int sendBuffer = server.options_.sendBufferBytes;
            if (sendBuffer > 0 && state.fd != MHD_INVALID_SOCKET) {
                setsockopt(state.fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
            }
            state.since = Clock::now();
            if (state.fd != MHD_INVALID_SOCKET) tracked[connection] = state;
        } else {
            tracked.erase(connection);
        }
        if (server.options_.logLevel == LogLevel::Debug) {
            const MHD_ConnectionInfo* info =
                MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
            server.Log(std::string(code == MHD_CONNECTION_NOTIFY_STARTED ? "connection opened"
                                                                         : "connection closed") +
                       " address=" + AddressText(info ? info->client_addr : nullptr));
        }
    }

    void Completed(MHD_Connection* connection, void** context) {
        std::unique_ptr<Exchange> exchange(static_cast<Exchange*>(*context));
        *context = nullptr;
        // A stream whose reply never went out (the client left first) is let go like any.
        if (exchange && exchange->rest) {
            try {
                LetGo(std::make_shared<Streaming>(connection, std::string(),
                                                  std::move(exchange->rest)));
            } catch (const std::exception&) {
                Release(std::move(exchange->rest));
            }
        }
        // The next request on a kept-alive connection has its own deadline.
        SetBusy(connection, false);
    }

    static MHD_Result AccessThunk(void* cls, MHD_Connection* connection, const char* url,
                                  const char* method, const char*, const char* upload,
                                  std::size_t* uploadSize, void** context) {
        return static_cast<Http*>(cls)->Access(connection, url, method, upload, uploadSize,
                                               context);
    }
    static void CompletedThunk(void* cls, MHD_Connection* connection, void** context,
                               MHD_RequestTerminationCode code) {
        auto* http = static_cast<Http*>(cls);
        if (*context) http->Account(connection, *static_cast<Exchange*>(*context), code);
        http->Completed(connection, context);
    }
    static void NotifyThunk(void* cls, MHD_Connection* connection, void**,
                            MHD_ConnectionNotificationCode code) {
        static_cast<Http*>(cls)->Notify(connection, code);
    }
};

Server::Server(ServerOptions options)
    : options_(std::move(options)),
      pool_(options_.dbPath),
      dispatcher_(pool_, options_.hashStrength),
      http_(std::make_unique<Http>(*this)) {
    if (!metricsAllow_.Parse(options_.metricsAllow)) {
        throw std::invalid_argument("not a list of addresses: " + options_.metricsAllow);
    }
    if (!trustedProxies_.Parse(options_.trustedProxies)) {
        throw std::invalid_argument("not a list of addresses: " + options_.trustedProxies);
    }
    // Several instances on one PostgreSQL database count failed logins together.
    if (IsPostgresAddress(options_.dbPath)) {
        dispatcher_.ShareLoginFailures();
        quickOnLoops_ = false;
    }
    std::string backup;
    PrepareSchema(options_.dbPath, &backup);
    if (!backup.empty()) {
        std::fprintf(stderr,
                     "kaz-server: %s upgraded to schema version %d; the database as it was is "
                     "kept in %s\n",
                     ShownAddress(options_.dbPath).c_str(), kSchemaVersion, backup.c_str());
    }
    auto db = pool_.Acquire();
    if (IsEmpty(*db) && options_.demo) {
        DemoOptions demo;
        demo.today = RequestTime::FromTime(options_.clock()).date;
        demo.scale = options_.demoScale;
        demo.strength = options_.hashStrength;
        FillDemo(*db, demo);
        demoFilled_ = true;
    } else if (IsEmpty(*db)) {
        std::error_code ignored;
        const std::string path = IsPostgresAddress(options_.dbPath)
                                     ? ShownAddress(options_.dbPath)
                                     : std::filesystem::absolute(options_.dbPath, ignored).string();
        std::fprintf(stderr,
                     "kaz-server: %s holds no user yet, so every login is refused. Create the "
                     "first administrator with:\n  kaz-server init-admin --db %s USER\n",
                     path.c_str(), path.c_str());
    } else if (options_.demo) {
        std::fprintf(stderr,
                     "kaz-server: %s already holds data; the demo was not loaded (remove the "
                     "file to rebuild it)\n",
                     ShownAddress(options_.dbPath).c_str());
    }
}

Server::~Server() { Stop(); }

int Server::Bind(const std::string& host, int port) {
    Http& http = *http_;
    if (http.daemon) return -1;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    for (addrinfo* candidate = found; candidate; candidate = candidate->ai_next) {
        fd = socket(candidate->ai_family, candidate->ai_socktype | SOCK_CLOEXEC,
                    candidate->ai_protocol);
        if (fd < 0) continue;
        const int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (bind(fd, candidate->ai_addr, candidate->ai_addrlen) == 0 && listen(fd, 512) == 0) break;
        close(fd);
        fd = -1;
    }
    freeaddrinfo(found);
    if (fd < 0) return -1;
    sockaddr_storage bound{};
    socklen_t boundLength = sizeof bound;
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundLength);
    const int boundPort = bound.ss_family == AF_INET6
                              ? ntohs(reinterpret_cast<const sockaddr_in6*>(&bound)->sin6_port)
                              : ntohs(reinterpret_cast<const sockaddr_in*>(&bound)->sin_port);

    unsigned flags = MHD_USE_AUTO_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME;
    const bool tls = !options_.tlsCertPem.empty() && !options_.tlsKeyPem.empty();
    if (tls) flags |= MHD_USE_TLS;
    std::vector<MHD_OptionItem> items = {
        {MHD_OPTION_LISTEN_SOCKET, fd, nullptr},
        {MHD_OPTION_THREAD_POOL_SIZE, options_.connectionThreads, nullptr},
        {MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<intptr_t>(kConnectionMemory), nullptr},
        {MHD_OPTION_CONNECTION_LIMIT, options_.maxConnections, nullptr},
        {MHD_OPTION_PER_IP_CONNECTION_LIMIT, options_.maxConnectionsPerAddress, nullptr},
        // No inactivity timer of the library's: it counts the server's writes into the socket,
        // which a slow reader leaves apart by minutes. The sweep counts the client's progress.
        {MHD_OPTION_CONNECTION_TIMEOUT, 0, nullptr},
        {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&Http::CompletedThunk), &http},
        {MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(&Http::NotifyThunk), &http},
        {MHD_OPTION_UNESCAPE_CALLBACK, reinterpret_cast<intptr_t>(&NoUnescape), nullptr},
    };
    if (tls) {
        items.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, options_.tlsCertPem.data()});
        items.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, options_.tlsKeyPem.data()});
        items.push_back({MHD_OPTION_HTTPS_PRIORITIES, 0, const_cast<char*>(kTlsPriorities)});
    }
    items.push_back({MHD_OPTION_END, 0, nullptr});
    http.daemon = MHD_start_daemon(flags, 0, nullptr, nullptr, &Http::AccessThunk, &http,
                                   MHD_OPTION_ARRAY, items.data(), MHD_OPTION_END);
    if (!http.daemon) {
        close(fd);
        return -1;
    }
    http.listenFd = fd;
    http.maxStreams = StreamCap();
    // Beside the database file; a PostgreSQL server's files are not this machine's.
    std::error_code noTemp;
    http.spool.folder = IsPostgresAddress(options_.dbPath)
                            ? std::filesystem::temp_directory_path(noTemp).string()
                            : std::filesystem::path(options_.dbPath).parent_path().string();
    if (http.spool.folder.empty()) http.spool.folder = ".";
    http.spool.bytesPerStream = options_.spoolBytesPerStream;
    http.spool.bytesInAll = options_.spoolBytesInAll;
    http.running = true;
    http.stopping = false;
    const int threads = options_.actionThreads > 0 ? options_.actionThreads : 1;
    // Long jobs never take every action thread while there are two or more.
    http.maxLongJobs = std::max(1, std::min(options_.maxLongJobs, threads - 1));
    for (int i = 0; i < threads; ++i) http.workers.emplace_back([&http] { http.Work(); });
    http.checkersStopping = false;
    for (int i = 0; i < kCheckThreads; ++i) http.checkers.emplace_back([&http] { http.Check(); });
    http.sweeper = std::thread([&http] { http.Sweep(); });
    return boundPort;
}

// Streams allowed at once: the option, lowered to what the descriptor limit covers beside the
// connections (the soft limit is raised to the hard one first).
std::size_t Server::StreamCap() const {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return static_cast<std::size_t>(options_.maxStreams);
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    if (limit.rlim_cur == RLIM_INFINITY) return static_cast<std::size_t>(options_.maxStreams);
    const long spare = static_cast<long>(limit.rlim_cur) - options_.maxConnections -
                       kSpareDescriptors - 2 * static_cast<long>(ConnectionPool::kMaxIdle);
    // Two descriptors for each stream's database connection.
    const long covered = std::max(0L, spare / 2);
    const long cap = std::min<long>(options_.maxStreams, covered);
    if (cap < options_.maxStreams) {
        std::fprintf(stderr,
                     "kaz-server: the descriptor limit (%ld) allows %ld reports at once; raise "
                     "LimitNOFILE for more\n",
                     static_cast<long>(limit.rlim_cur), cap);
    }
    return static_cast<std::size_t>(std::max(0L, cap));
}

void Server::Run() {
    Http& http = *http_;
    std::unique_lock<std::mutex> lock(http.runMutex);
    http.runChanged.wait(lock, [&http] { return !http.running; });
}

void Server::Stop() {
    Http& http = *http_;
    if (!http.daemon) return;
    {
        // Password checks still waiting are answered; the action threads run on meanwhile.
        const std::lock_guard<std::mutex> lock(http.checksMutex);
        http.checkersStopping = true;
    }
    http.checksChanged.notify_all();
    for (auto& checker : http.checkers) checker.join();
    http.checkers.clear();
    {
        // Requests already handed on are answered; later ones are turned away. Streams in
        // flight get no further piece: their replies end broken, and each job still queued
        // for one resumes its connection, so none is left suspended. The action threads end
        // once nothing else is queued.
        const std::lock_guard<std::mutex> lock(http.jobsMutex);
        http.stopping = true;
    }
    http.jobsChanged.notify_all();
    for (auto& worker : http.workers) worker.join();
    http.workers.clear();
    {
        const std::lock_guard<std::mutex> lock(http.runMutex);
        http.running = false;
    }
    http.runChanged.notify_all();
    if (http.sweeper.joinable()) http.sweeper.join();
    // The library closes the listening socket it was given.
    MHD_stop_daemon(http.daemon);
    http.daemon = nullptr;
    http.listenFd = MHD_INVALID_SOCKET;
    // Streams closed by the stop are let go here, the action threads having ended.
    std::deque<Http::Job> left;
    {
        const std::lock_guard<std::mutex> lock(http.jobsMutex);
        left.swap(http.jobs);
        for (auto& job : http.longJobs) left.push_back(std::move(job));
        http.longJobs.clear();
        http.waitingLongActions = 0;
    }
    for (auto& job : left) http.Run(job);
}

bool Server::IsRunning() const { return http_->running; }

void Server::Log(const std::string& line) const {
    if (options_.logLine) {
        options_.logLine(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

std::size_t Server::OpenStreams() const { return http_->openStreams; }

std::uint64_t Server::SpooledBytes() const { return http_->spool.inUse; }

std::string Server::Handle(std::string_view body) {
    return dispatcher_.Handle(body, options_.clock());
}

}  // namespace kazserver
