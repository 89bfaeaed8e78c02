#include "HttpResponseParser.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "LargePages.h"

namespace {

constexpr std::size_t kMaxHead = 64 * 1024;
constexpr std::size_t kMaxChunkLine = 1024;
// Reserve for a declared length at most this much up front; beyond it the string grows
// geometrically.
constexpr std::size_t kMaxReserve = std::size_t{256} << 20;
// A body of unknown length (chunked, or until the close) past a small reply's size takes room
// for the largest body at once: the pages are only taken as the body is written, and the body
// is never moved (a move copies it and holds both copies at once). Where the system refuses
// that much address space, it grows in steps of at least this much instead.
constexpr std::size_t kFirstStep = std::size_t{16} << 20;
// Fresh pages cost a fault each on first touch; large pages cost one per 2 MB. A body of two
// large pages or more is advised for them (the kernel's default here gives them only where
// asked).
constexpr std::size_t kLargePage = largePages::kSize;

// A body larger than this is a report's: it grows in large steps and may take the spare.
constexpr std::size_t kSmallBody = std::size_t{1} << 20;

std::mutex& SpareMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& Spare() {
    static std::string spare;
    return spare;
}

#if defined(__linux__) && !defined(MADV_POPULATE_WRITE)
constexpr int MADV_POPULATE_WRITE = 23;  // Linux 5.14 on; older kernels refuse it
#endif

// Prepared ahead at most, and only while free memory is several times that.
constexpr std::size_t kMostPrepared = std::size_t{256} << 20;
constexpr std::size_t kFreeTimesPrepared = 4;

#if defined(__linux__)
// What the system could give without swapping (its free memory and the caches it can drop);
// 0 when unknown.
std::size_t AvailableMemory() {
    std::FILE* info = std::fopen("/proc/meminfo", "r");
    if (!info) return 0;
    char line[128];
    unsigned long long kb = 0;
    while (std::fgets(line, sizeof line, info)) {
        if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) break;
    }
    std::fclose(info);
    return static_cast<std::size_t>(kb) * 1024;
}
#endif

// One buffer prepared at a time, on a thread of its own; joined before the next or at exit.
class SparePreparer {
  public:
    ~SparePreparer() {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (thread_.joinable()) thread_.join();
    }

    void Start(std::size_t bytes) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (thread_.joinable()) {
            if (!done_) return;
            thread_.join();
        }
        done_ = false;
        try {
            thread_ = std::thread([this, bytes] {
                Prepare(bytes);
                done_ = true;
            });
        } catch (const std::system_error&) {
        }
    }

  private:
    static void Prepare(std::size_t bytes) {
#if defined(__linux__)
        std::string room;
        try {
            // As much room as a body of unknown length takes, so that any reply can use it.
            room.reserve(HttpResponseParser::kMaxBody);
        } catch (const std::bad_alloc&) {
            return;
        }
        largePages::Advise(room.data(), room.capacity());
        const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        const auto start = reinterpret_cast<std::uintptr_t>(room.data()) & ~(page - 1);
        const std::size_t length = std::min(bytes, room.capacity());
        madvise(reinterpret_cast<void*>(start), length, MADV_POPULATE_WRITE);
        // Written once here, so that a reply read into it need not clear each read's room.
        room.resize(length);
        const std::lock_guard<std::mutex> lock(SpareMutex());
        // A reply's own buffer kept meanwhile has its pages already.
        if (Spare().capacity() < HttpResponseParser::kLongBody) Spare().swap(room);
#else
        (void)bytes;
#endif
    }

    std::mutex mutex_;
    std::thread thread_;
    std::atomic<bool> done_{false};
};

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool ParseDecimal(std::string_view text, std::size_t& value) {
    if (text.empty() || text.size() > 18) return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    return true;
}

bool ParseHex(std::string_view text, std::size_t& value) {
    if (text.empty() || text.size() > 15) return false;
    value = 0;
    for (const char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0) return false;
        value = value * 16 + static_cast<std::size_t>(digit);
    }
    return true;
}

// Collects one line into `line`; returns the bytes consumed and sets `complete` at the line feed.
std::size_t CollectLine(std::string_view data, std::string& line, bool& complete) {
    const std::size_t lf = data.find('\n');
    complete = lf != std::string_view::npos;
    const std::size_t take = complete ? lf : data.size();
    line.append(data.data(), take);
    return complete ? take + 1 : take;
}

}  // namespace

// A large body's first touch of each fresh page costs the kernel a zeroed page (several
// milliseconds for tens of megabytes on a virtual machine). A second thread takes those faults
// a few megabytes ahead of the bytes arriving (MADV_POPULATE_WRITE: the pages are made present
// and writable, their contents untouched), so that the reading thread only copies. Where the
// kernel lacks the advice the thread ends and the reader takes its faults itself, as before.
class HttpResponseParser::PagesAhead {
  public:
    PagesAhead(const char* base, std::size_t limit)
        : begin_(reinterpret_cast<std::uintptr_t>(base)), end_(begin_ + limit) {
        thread_ = std::thread([this] { Run(); });
    }
    ~PagesAhead() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
        ReleaseUnused();
    }
    PagesAhead(const PagesAhead&) = delete;
    PagesAhead& operator=(const PagesAhead&) = delete;

    void Written(std::size_t bytes) {
        written_.store(bytes, std::memory_order_relaxed);
        // A wake-up only when the sleeping thread has work again: one per large page at most,
        // not one per read.
        if (bytes >= wakeAt_.load(std::memory_order_relaxed)) wake_.notify_one();
    }

  private:
    // How far ahead of the bytes pages are made present: bytes come in bursts faster than
    // pages are made, so a long body is worked further ahead, never more than an eighth of it
    // (what lies past the end when the body ends is handed back then).
    static std::size_t Ahead(std::size_t written) {
        return std::clamp(written / 8, kLargePage, std::size_t{8} << 20);
    }
    // A smaller body faults its own pages: a page made present past its end (handed back only
    // once the body is whole) would weigh more than the time it saves.
    static constexpr std::size_t kQuiet = std::size_t{4} << 20;
    static constexpr std::uintptr_t kStep = kLargePage;

    static std::uintptr_t StepAfter(std::uintptr_t at) { return (at + kStep) & ~(kStep - 1); }

    void Run() {
#if defined(__linux__)
        std::unique_lock<std::mutex> lock(mutex_);
        const auto sleepUntilWritten = [&](std::size_t bytes) {
            wakeAt_.store(bytes, std::memory_order_relaxed);
            // A wake-up that comes between the test and the sleep is not waited for long.
            wake_.wait_for(lock, std::chrono::milliseconds(5), [&] {
                return stop_ || written_.load(std::memory_order_relaxed) >= bytes;
            });
            wakeAt_.store(kNever, std::memory_order_relaxed);
        };
        while (!stop_) {
            const std::size_t written = written_.load(std::memory_order_relaxed);
            if (written < kQuiet) {
                sleepUntilWritten(kQuiet);
                continue;
            }
            // From the large page after the one being written: the reader takes the fault of a
            // page it reaches first, and the two never wait on the same page.
            const std::uintptr_t writtenTo = begin_ + written;
            const std::uintptr_t next = std::max(touchedTo_, StepAfter(writtenTo));
            if (next >= end_) break;
            const std::size_t ahead = Ahead(written);
            if (next >= std::min(end_, writtenTo + ahead)) {
                // Work again once the bytes come within reach of the next page.
                sleepUntilWritten(static_cast<std::size_t>(next - begin_) - ahead + 1);
                continue;
            }
            lock.unlock();
            const std::uintptr_t to = std::min(end_, next + kStep);
            const bool done =
                madvise(reinterpret_cast<void*>(next), to - next, MADV_POPULATE_WRITE) == 0;
            lock.lock();
            if (!done) break;
            touchedTo_ = to;
        }
#endif
    }

    // Pages made present past the body's end hold nothing: they go back to the system.
    void ReleaseUnused() {
#if defined(__linux__)
        const std::uintptr_t from = StepAfter(begin_ + written_.load(std::memory_order_relaxed));
        if (touchedTo_ > from)
            madvise(reinterpret_cast<void*>(from), touchedTo_ - from, MADV_DONTNEED);
#endif
    }

    const std::uintptr_t begin_;
    const std::uintptr_t end_;
    static constexpr std::size_t kNever = ~std::size_t{0};
    std::atomic<std::size_t> written_{0};
    std::atomic<std::size_t> wakeAt_{kNever};  // the bytes written that wake the thread
    std::uintptr_t touchedTo_ = 0;             // under mutex_ once the thread runs
    bool stop_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
};

HttpResponseParser::HttpResponseParser(std::string into) : body_(std::move(into)) {}

HttpResponseParser::~HttpResponseParser() { StopPagesAhead(); }

void HttpResponseParser::StartPagesAhead(std::size_t limit) {
    StopPagesAhead();
    try {
        ahead_ = std::make_unique<PagesAhead>(body_.data(), limit);
    } catch (const std::system_error&) {
        // No thread to be had: the reader takes its own faults.
    }
}

void HttpResponseParser::StopPagesAhead() { ahead_.reset(); }

void HttpResponseParser::Reserve(std::size_t bytes) {
    if (bytes <= body_.capacity()) return;
    // The body is about to move: nothing may touch the old room any more.
    StopPagesAhead();
    if (bytes >= kLongBody) {
        // The buffer of an earlier large reply has its pages already: filling it costs no fault.
        const std::lock_guard<std::mutex> lock(SpareMutex());
        std::string& spare = Spare();
        if (spare.capacity() >= bytes) {
            // The spare keeps its size: its room was written before and needs no clearing.
            if (spare.size() < length_) spare.resize(length_);
            std::copy_n(body_.data(), length_, spare.begin());
            body_.swap(spare);
            spare = std::string();
            return;
        }
    }
    body_.reserve(bytes);
    if (body_.capacity() >= 2 * kLargePage) largePages::Advise(body_.data(), body_.capacity());
    if (bytes >= kLongBody) StartPagesAhead(bytes);
}

std::string HttpResponseParser::TakeBody() {
    StopPagesAhead();
    if (length_ >= kLongBody || body_.capacity() < kLongBody) return std::move(Body());
    std::string copy(body_.data(), length_);
    // Kept whole: past the short body lie pages an earlier reply wrote.
    KeepForNextReply(std::move(body_));
    return copy;
}

void HttpResponseParser::KeepForNextReply(std::string buffer) {
    if (buffer.capacity() < kLongBody) return;
    // Its size is kept: the next reply overwrites the old bytes without clearing them first.
    const std::lock_guard<std::mutex> lock(SpareMutex());
    std::string& spare = Spare();
    // One buffer is kept, the one with the most written (its pages present), the larger room
    // between equals: it serves the next reply of any size below it.
    if (std::make_pair(buffer.size(), buffer.capacity()) >
        std::make_pair(spare.size(), spare.capacity()))
        spare.swap(buffer);
}

void HttpResponseParser::PrepareSpare(std::size_t bytes) {
#if defined(__linux__)
    if (bytes < kLongBody || SpareCapacity() >= kLongBody) return;
    bytes = std::min(bytes, kMostPrepared);
    if (AvailableMemory() / kFreeTimesPrepared < bytes) return;
    // Made after the spare and its lock, so that it is joined before they go at exit.
    static SparePreparer preparer;
    preparer.Start(bytes);
#else
    (void)bytes;
#endif
}

std::size_t HttpResponseParser::SpareCapacity() {
    const std::lock_guard<std::mutex> lock(SpareMutex());
    return Spare().capacity();
}

std::size_t HttpResponseParser::DirectRoom() const {
    if (state_ != State::Body) return 0;
    switch (framing_) {
        case Framing::Length:
            return remaining_;
        case Framing::Chunked:
            return chunkStep_ == ChunkStep::Data ? remaining_ : 0;
        case Framing::UntilClose:
            return kMaxBody - std::min(kMaxBody, length_);
    }
    return 0;
}

char* HttpResponseParser::BodySpace(std::size_t count) {
    const std::size_t size = length_;
    if (size + count > body_.capacity()) {
        // Small bodies grow as strings do; a large one of unknown length takes its whole room.
        const bool large =
            (expectLong_ || size + count > kSmallBody) && framing_ != Framing::Length;
        bool roomTaken = false;
        if (large && size + count <= kMaxBody) {
            try {
                Reserve(kMaxBody);
                roomTaken = stays_ = true;
            } catch (const std::bad_alloc&) {
            }
        }
        if (!roomTaken)
            Reserve(size + std::max({count, size, large ? kFirstStep : std::size_t{0}}));
    }
    if (body_.size() < size + count) body_.resize(size + count);
    if (ahead_) ahead_->Written(size + count);
    return body_.data() + size;
}

void HttpResponseParser::CopyToBody(const char* data, std::size_t count) {
    std::copy_n(data, count, BodySpace(count));
    length_ += count;
}

void HttpResponseParser::BodyWritten(std::size_t count, std::size_t used) {
    used = std::min(used, count);
    length_ += used;
    if (used == 0) return;
    if (framing_ == Framing::UntilClose) return;
    remaining_ -= used;
    if (remaining_ > 0) return;
    if (framing_ == Framing::Length) {
        state_ = State::Done;
    } else {
        chunkStep_ = ChunkStep::DataEnd;
    }
}

void HttpResponseParser::Fail(std::string message) {
    state_ = State::Failed;
    error_ = std::move(message);
}

void HttpResponseParser::Feed(std::string_view data) {
    while (!data.empty() && (state_ == State::Headers || state_ == State::Body)) {
        if (state_ == State::Headers) {
            data.remove_prefix(FeedHeaders(data));
        } else {
            FeedBody(data);
            return;
        }
    }
}

std::size_t HttpResponseParser::FeedHeaders(std::string_view data) {
    const std::size_t before = head_.size();
    const std::size_t room = kMaxHead + 4 - std::min(before, kMaxHead + 4);
    head_.append(data.data(), std::min(data.size(), room));
    // The blank line may straddle two reads: look back a few characters.
    for (std::size_t i = before >= 3 ? before - 3 : 0; i < head_.size(); ++i) {
        if (head_[i] != '\n') continue;
        std::size_t end = 0;
        if (i + 1 < head_.size() && head_[i + 1] == '\n')
            end = i + 2;
        else if (i + 2 < head_.size() && head_[i + 1] == '\r' && head_[i + 2] == '\n')
            end = i + 3;
        if (end == 0) continue;
        const std::string head = head_.substr(0, end);
        head_.clear();
        if (ParseHead(head)) StartBodyOrFinish();
        return end - before;
    }
    if (head_.size() > kMaxHead) {
        Fail("The server's answer has malformed or oversized headers");
    }
    return data.size();
}

bool HttpResponseParser::ParseHead(std::string_view head) {
    std::size_t lineEnd = head.find('\n');
    const std::string_view statusLine = Trim(head.substr(0, lineEnd));
    // "HTTP/1.x NNN reason"
    if (statusLine.size() < 12 || statusLine.substr(0, 7) != "HTTP/1." || statusLine[8] != ' ' ||
        !std::isdigit(static_cast<unsigned char>(statusLine[9])) ||
        !std::isdigit(static_cast<unsigned char>(statusLine[10])) ||
        !std::isdigit(static_cast<unsigned char>(statusLine[11])) ||
        (statusLine.size() > 12 && statusLine[12] != ' ')) {
        Fail("The server's answer is not HTTP (bad status line)");
        return false;
    }
    status_ = (statusLine[9] - '0') * 100 + (statusLine[10] - '0') * 10 + (statusLine[11] - '0');

    bool chunked = false;
    bool haveLength = false;
    std::size_t length = 0;
    while (lineEnd != std::string_view::npos) {
        const std::size_t start = lineEnd + 1;
        lineEnd = head.find('\n', start);
        const std::string_view line = Trim(
            head.substr(start, lineEnd == std::string_view::npos ? head.npos : lineEnd - start));
        if (line.empty()) continue;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) {
            Fail("The server's answer has a malformed header line");
            return false;
        }
        const std::string_view name = line.substr(0, colon);
        const std::string_view value = Trim(line.substr(colon + 1));
        if (EqualsNoCase(name, "Transfer-Encoding")) {
            // Only the last coding frames the message; it must be chunked, the only one we accept.
            const std::size_t comma = value.rfind(',');
            const std::string_view last =
                Trim(comma == std::string_view::npos ? value : value.substr(comma + 1));
            if (!EqualsNoCase(last, "chunked") || comma != std::string_view::npos) {
                Fail("The server used an unsupported transfer encoding: " + std::string(value));
                return false;
            }
            chunked = true;
        } else if (EqualsNoCase(name, "Content-Length")) {
            std::size_t parsed = 0;
            if (!ParseDecimal(value, parsed) || (haveLength && parsed != length)) {
                Fail("The server's answer has an invalid Content-Length");
                return false;
            }
            haveLength = true;
            length = parsed;
        } else if (EqualsNoCase(name, "Content-Encoding")) {
            if (!value.empty() && !EqualsNoCase(value, "identity")) {
                Fail("The server used an unsupported content encoding: " + std::string(value));
                return false;
            }
        }
    }

    if (status_ >= 100 && status_ < 200) {
        if (status_ == 101) {
            Fail("The server switched protocols");
            return false;
        }
        // An interim answer (100 Continue): the real one follows.
        status_ = 0;
        return false;
    }
    if (status_ == 204 || status_ == 304) {
        framing_ = Framing::Length;
        remaining_ = 0;
    } else if (chunked) {
        framing_ = Framing::Chunked;
        chunkStep_ = ChunkStep::Size;
    } else if (haveLength) {
        if (length > kMaxBody) {
            Fail("The server's answer is too large (" + std::to_string(length) + " bytes)");
            return false;
        }
        framing_ = Framing::Length;
        remaining_ = length;
        Reserve(std::min(length, kMaxReserve));
        stays_ = length <= kMaxReserve;
    } else {
        framing_ = Framing::UntilClose;
    }
    return true;
}

void HttpResponseParser::StartBodyOrFinish() {
    state_ = (framing_ == Framing::Length && remaining_ == 0) ? State::Done : State::Body;
}

bool HttpResponseParser::AppendBody(std::string_view data) {
    if (length_ + data.size() > kMaxBody) {
        Fail("The server's answer is too large");
        return false;
    }
    CopyToBody(data.data(), data.size());
    return true;
}

void HttpResponseParser::FeedBody(std::string_view data) {
    switch (framing_) {
        case Framing::Length: {
            // Bytes beyond the declared length are not part of this answer.
            const std::size_t take = std::min(remaining_, data.size());
            CopyToBody(data.data(), take);
            remaining_ -= take;
            if (remaining_ == 0) state_ = State::Done;
            break;
        }
        case Framing::UntilClose:
            AppendBody(data);
            break;
        case Framing::Chunked:
            while (!data.empty() && state_ == State::Body) data.remove_prefix(FeedChunked(data));
            break;
    }
}

std::size_t HttpResponseParser::FeedChunked(std::string_view data) {
    bool complete = false;
    switch (chunkStep_) {
        case ChunkStep::Size: {
            const std::size_t used = CollectLine(data, line_, complete);
            if (line_.size() > kMaxChunkLine) {
                Fail("The server's chunked answer is malformed (chunk size line too long)");
                return used;
            }
            if (!complete) return used;
            std::string_view size = line_;
            size = Trim(size.substr(0, size.find(';')));
            std::size_t chunk = 0;
            if (!ParseHex(size, chunk)) {
                Fail("The server's chunked answer is malformed (bad chunk size)");
                return used;
            }
            line_.clear();
            if (chunk == 0) {
                chunkStep_ = ChunkStep::Trailer;
            } else if (length_ + chunk > kMaxBody) {
                Fail("The server's answer is too large");
            } else {
                remaining_ = chunk;
                chunkStep_ = ChunkStep::Data;
            }
            return used;
        }
        case ChunkStep::Data: {
            const std::size_t take = std::min(remaining_, data.size());
            CopyToBody(data.data(), take);
            remaining_ -= take;
            if (remaining_ == 0) chunkStep_ = ChunkStep::DataEnd;
            return take;
        }
        case ChunkStep::DataEnd: {
            const std::size_t used = CollectLine(data, line_, complete);
            if (!line_.empty() && line_ != "\r") {
                Fail("The server's chunked answer is malformed (missing line end after a chunk)");
                return used;
            }
            if (complete) {
                line_.clear();
                chunkStep_ = ChunkStep::Size;
            }
            return used;
        }
        case ChunkStep::Trailer: {
            const std::size_t used = CollectLine(data, line_, complete);
            if (line_.size() > kMaxHead) {
                Fail("The server's chunked answer is malformed (trailer too long)");
                return used;
            }
            if (complete) {
                if (Trim(line_).empty()) state_ = State::Done;
                line_.clear();
            }
            return used;
        }
    }
    return data.size();
}

void HttpResponseParser::FinishAtClose() {
    switch (state_) {
        case State::Headers:
            Fail(head_.empty()
                     ? "The server closed the connection without answering"
                     : "The server closed the connection in the middle of the answer's headers");
            break;
        case State::Body:
            if (framing_ == Framing::UntilClose) {
                state_ = State::Done;
            } else if (framing_ == Framing::Length) {
                Fail("The server closed the connection after " + std::to_string(length_) + " of " +
                     std::to_string(length_ + remaining_) + " bytes");
            } else {
                Fail("The server closed the connection in the middle of a chunked answer (" +
                     std::to_string(length_) + " bytes received)");
            }
            break;
        case State::Done:
        case State::Failed:
            break;
    }
}
