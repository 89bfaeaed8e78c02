// What an action handler gets: the connection, the request's fields, the caller and the clock.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Database.h"
#include "FormCodec.h"
#include "Layout.h"
#include "Passwords.h"
#include "vbUDF.h"

namespace kazserver {

// Thrown by a handler (or by Context::Require) to answer with a one-line refusal.
// The text must not begin with "ACK" or "999"; Dispatch makes sure of it.
class Refusal : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The decoded form, in body order, with lookups by (case-sensitive) name.
class RequestFields {
  public:
    RequestFields() = default;
    explicit RequestFields(form::Fields fields) : fields_(std::move(fields)) {}

    const form::Fields& All() const { return fields_; }
    // The value of the field, or nullopt when the request does not carry it.
    std::optional<std::string_view> Find(std::string_view name) const;
    // The first name that occurs more than once, if any.
    std::optional<std::string> Duplicate() const;

  private:
    form::Fields fields_;
};

struct AuthenticatedUser {
    std::string code;     // trimmed user ID
    std::string level;    // level letter as stored
    std::string device;   // trimmed device code
    std::string address;  // client address, empty off the network
};

// Local wall-clock time of the request, in the forms the records use.
struct RequestTime {
    vbUDF::CivilDate date;
    int hour = 0;
    int minute = 0;
    int second = 0;

    static RequestTime FromTime(std::time_t t);
    std::string Ymd() const { return date.Ymd(); }
    std::string Hms() const;        // "hhnnss"
    std::string Timestamp() const;  // "yyyymmddhhnnss"
};

struct Context {
    std::string_view action;
    Database& db;
    const RequestFields& fields;
    const AuthenticatedUser& user;
    RequestTime now;
    HashStrength hashStrength;  // for handlers that store a new secret

    std::optional<std::string_view> Find(std::string_view name) const { return fields.Find(name); }
    // The field's value; refuses the request with "Missing field: NAME" when it is absent.
    std::string_view Require(std::string_view name) const;
    // As Require, and refuses "Field too long: NAME" above max_length characters.
    std::string_view Require(std::string_view name, std::size_t maxLength) const;
};

using Handler = std::string (*)(Context&);

// A reply too long to hold in memory: written out piece by piece as it is read. The first
// piece is asked for before anything is sent, so a failure there is still an ordinary refusal.
class ReplyStream {
  public:
    virtual ~ReplyStream() = default;
    // Appends the next part of the reply to out, at least `want` bytes while that many are
    // left; false once the reply is complete (the last bytes may come with the false).
    virtual bool More(std::string& out, std::size_t want) = 0;
    // Reads all that is left into storage of the stream's own, so that it holds no database
    // connection or snapshot any more; throws when it cannot (the reply then ends broken).
    // Streams that hold nothing of the database have nothing to do.
    virtual void Detach() {}
};

// The rows of one prepared statement, each written by `row`, after a fixed prefix ("ACK").
// Memory stays one piece however many rows the statement yields.
class StatementStream : public ReplyStream {
  public:
    using Row = std::function<void(const Statement&, std::string&)>;
    StatementStream(Statement statement, Row row, std::string prefix = "ACK");
    bool More(std::string& out, std::size_t want) override;

  private:
    Statement statement_;
    Row row_;
    std::string prefix_;
    bool done_ = false;
};

// One record of a layout written straight into a reply: the same bytes as layout::RecordWriter
// (blanks, each field cut to its width, amounts through FitMoney) without a string per field,
// for replies of a million records.
class RecordInPlace {
  public:
    RecordInPlace(std::string& out, const layout::Layout& layout)
        : out_(out), start_(out.size()), length_(layout.Length()) {
        out.append(length_, ' ');
    }
    RecordInPlace& Set(const layout::Field& field, std::string_view text) {
        if (field.pos == 0 || field.pos > length_) return *this;
        const std::size_t room = std::min(field.width, length_ - (field.pos - 1));
        text = text.substr(0, room);
        std::copy(text.begin(), text.end(),
                  out_.begin() + static_cast<std::ptrdiff_t>(start_ + field.pos - 1));
        return *this;
    }
    RecordInPlace& Set(const layout::Field& field, vbUDF::Money amount) {
        return Set(field, vbUDF::FitMoney(amount, field.width));
    }

  private:
    std::string& out_;
    std::size_t start_;
    std::size_t length_;
};

// What spooled streams may write to disk, each and all of them together.
struct SpoolLimits {
    std::string folder;  // where their unnamed files go (the database's folder)
    std::uint64_t bytesPerStream = 0;
    std::uint64_t bytesInAll = 0;
    std::atomic<std::uint64_t> inUse{0};  // written by the spools that are still open
};

// A stream that can let go of its source early: Detach reads the rest of the source into an
// unnamed file of its own (mode 0600, in the limits' folder, never visible under a name) and
// destroys the source, ending its statement, snapshot and connection; the rest of the reply is
// then read from the file, which goes when the stream does. A rest larger than the limits
// allow is refused (SpoolFull) and nothing of it is kept.
class SpoolingStream : public ReplyStream {
  public:
    class SpoolFull : public std::runtime_error {
      public:
        using std::runtime_error::runtime_error;
    };

    SpoolingStream(std::unique_ptr<ReplyStream> source, SpoolLimits& limits);
    ~SpoolingStream() override;
    SpoolingStream(const SpoolingStream&) = delete;
    SpoolingStream& operator=(const SpoolingStream&) = delete;

    bool More(std::string& out, std::size_t want) override;
    void Detach() override;
    bool Detached() const { return fd_ >= 0; }
    std::uint64_t SpooledBytes() const { return written_; }

  private:
    void Write(const std::string& bytes);
    void Close() noexcept;

    std::unique_ptr<ReplyStream> source_;
    SpoolLimits& limits_;
    bool sourceDone_ = false;
    bool broken_ = false;  // a Detach failed: what is left is neither in the source nor the file
    int fd_ = -1;
    std::uint64_t written_ = 0;
    std::uint64_t read_ = 0;
    std::uint64_t held_ = 0;  // what this stream counts in limits_.inUse
};

using StreamHandler = std::unique_ptr<ReplyStream> (*)(Context&);

// The whole of a stream as one text, for callers that want it at once.
std::string Collect(ReplyStream& stream);

// A string handler for a stream handler: the same reply, collected.
template <StreamHandler streamed>
std::string Collected(Context& ctx) {
    const std::unique_ptr<ReplyStream> stream = streamed(ctx);
    return Collect(*stream);
}

// The answer for actions that exist in the table but have no handler yet.
std::string NotImplemented(const Context& ctx);

}  // namespace kazserver
