/*
 * Request-side helpers and the streamed replies. Fields are looked up by name, and missing or
 * overlong ones are refused. StatementStream turns a statement's rows into reply bytes on demand.
 * SpoolingStream wraps any stream and, on Detach, drains it into an unnamed file so the database
 * can be let go, charging every byte against a per-stream limit and a shared one. Collect drains a
 * stream into one string.
 */
#include "Context.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "Dispatch.h"

namespace kazserver {

std::optional<std::string_view> RequestFields::Find(std::string_view name) const {
    // A linear scan; when a name occurs more than once, the first in body order wins.
    for (const auto& [key, value] : fields_) {
        if (key == name) return std::string_view(value);
    }
    return std::nullopt;
}

std::optional<std::string> RequestFields::Duplicate() const {
    std::set<std::string_view> seen;
    for (const auto& field : fields_) {
        if (!seen.insert(field.first).second) return field.first;
    }
    return std::nullopt;
}

RequestTime RequestTime::FromTime(std::time_t t) {
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, hence the corrections.
    localtime_r(&t, &local);
    RequestTime result;
    result.date = vbUDF::CivilDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
    result.hour = local.tm_hour;
    result.minute = local.tm_min;
    result.second = local.tm_sec;
    return result;
}

std::string RequestTime::Hms() const {
    char text[16];
    // Each part is kept to two digits, so 9:05:07 gives "090507" and the text always fits the
    // buffer.
    std::snprintf(text, sizeof text, "%02d%02d%02d", hour % 100, minute % 100, second % 100);
    return text;
}

std::string RequestTime::Timestamp() const { return Ymd() + Hms(); }

std::string_view Context::Require(std::string_view name) const {
    const auto value = fields.Find(name);
    if (!value) throw Refusal("Missing field: " + Printable(name));
    return *value;
}

std::string_view Context::Require(std::string_view name, std::size_t maxLength) const {
    const std::string_view value = Require(name);
    // Absence is refused before length, so a missing field never reads as too long.
    if (value.size() > maxLength) throw Refusal("Field too long: " + Printable(name));
    return value;
}

StatementStream::StatementStream(Statement statement, Row row, std::string prefix)
    : statement_(std::move(statement)), row_(std::move(row)), prefix_(std::move(prefix)) {
    statement_.ReadInBatches();
}

bool StatementStream::More(std::string& out, std::size_t want) {
    // The target is taken before the prefix is added, so the prefix counts toward want. Whole rows
    // are then added until the target is reached: with 30-byte rows and want 100, four rows give
    // 120 bytes.
    const std::size_t target = out.size() + want;
    if (!prefix_.empty()) {
        out += prefix_;
        prefix_.clear();
    }
    while (!done_ && out.size() < target) {
        if (!statement_.Step()) {
            done_ = true;
            break;
        }
        row_(statement_, out);
    }
    return !done_;
}

namespace {

// A spool is written this much at a time.
constexpr std::size_t kSpoolChunk = 256 * 1024;

std::runtime_error SpoolError(const char* what) {
    return std::runtime_error(std::string("report spool: ") + what + ": " + std::strerror(errno));
}

// An unnamed file in the folder, readable by this user only. Where the file system has no
// unnamed files, a named one is removed at once, before anything is written to it.
int OpenSpool(const std::string& folder) {
    const std::string where = folder.empty() ? "." : folder;
    int fd = open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    // mkostemp replaces the six X's with a unique name; unlinking at once leaves the file
    // reachable only through fd.
    std::string path = where + "/.kaz-spool-XXXXXX";
    fd = mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) throw SpoolError("cannot create a file");
    unlink(path.c_str());
    fchmod(fd, 0600);
    return fd;
}

}  // namespace

SpoolingStream::SpoolingStream(std::unique_ptr<ReplyStream> source, SpoolLimits& limits)
    : source_(std::move(source)), limits_(limits) {}

SpoolingStream::~SpoolingStream() { Close(); }

void SpoolingStream::Close() noexcept {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    // Gives this stream's share back to the shared counter; held_ and fd_ are reset so a second
    // Close, as from the destructor, changes nothing.
    limits_.inUse -= held_;
    held_ = 0;
}

void SpoolingStream::Write(const std::string& bytes) {
    if (bytes.empty()) return;
    const std::uint64_t size = bytes.size();
    if (written_ + size > limits_.bytesPerStream) {
        throw SpoolFull("the rest of a report is larger than a spool may be (" +
                        std::to_string(limits_.bytesPerStream) + " bytes)");
    }
    // fetch_add reserves the bytes before the test, so concurrent spools cannot both pass it. With
    // bytesInAll 1000, inUse 900 and 200 bytes, fetch_add returns 900; 1100 exceeds the limit, and
    // the reservation is undone.
    if (limits_.inUse.fetch_add(size) + size > limits_.bytesInAll) {
        limits_.inUse -= size;
        throw SpoolFull("the spools of the reports under way would pass their limit (" +
                        std::to_string(limits_.bytesInAll) + " bytes)");
    }
    // Counted before writing, so after a failed pwrite Close still gives the reservation back.
    held_ += size;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = pwrite(fd_, bytes.data() + done, bytes.size() - done,
                                 static_cast<off_t>(written_ + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw SpoolError("cannot write");
        done += static_cast<std::size_t>(n);
    }
    written_ += size;
}

void SpoolingStream::Detach() {
    if (fd_ >= 0 || broken_ || !source_) return;
    if (sourceDone_) {
        source_.reset();
        return;
    }
    try {
        fd_ = OpenSpool(limits_.folder);
        std::string chunk;
        bool more = true;
        while (more) {
            chunk.clear();
            more = source_->More(chunk, kSpoolChunk);
            // The chunk that comes with the final false is written too.
            Write(chunk);
        }
    } catch (...) {
        // Rows already taken from the source are lost with the file: nothing more may be sent.
        broken_ = true;
        source_.reset();
        Close();
        throw;
    }
    source_.reset();
}

bool SpoolingStream::More(std::string& out, std::size_t want) {
    if (broken_) throw std::runtime_error("report spool: the reply was cut before");
    if (fd_ < 0) {
        if (!source_ || sourceDone_) return false;
        sourceDone_ = !source_->More(out, want);
        return !sourceDone_;
    }
    const std::uint64_t left = written_ - read_;
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(std::max<std::size_t>(want, 1), left));
    const std::size_t start = out.size();
    out.resize(start + count);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n =
            pread(fd_, out.data() + start + done, count - done, static_cast<off_t>(read_ + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            out.resize(start);
            throw SpoolError("cannot read");
        }
        done += static_cast<std::size_t>(n);
    }
    read_ += count;
    return read_ < written_;
}

std::string Collect(ReplyStream& stream) {
    constexpr std::size_t kPiece = 1 << 16;
    std::string reply;
    // A call may append bytes even when it returns false, so the loop body has nothing to do.
    while (stream.More(reply, kPiece)) {
    }
    return reply;
}

std::string NotImplemented(const Context& ctx) {
    return "Not implemented: " + Printable(ctx.action);
}

}  // namespace kazserver
