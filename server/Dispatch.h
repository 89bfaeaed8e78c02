// The request pipeline: decode, authenticate, check the level, run the action's handler.
#pragma once

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Context.h"
#include "Database.h"
#include "LoginThrottle.h"
#include "Passwords.h"

namespace kazserver {

// Level letters allowed to run an action; "*" lets any enabled user in. An action whose reply
// may be long also has a stream handler: over HTTP its reply is then written as it is read.
struct ActionEntry {
    const char* name;
    const char* levels;
    Handler handler;
    StreamHandler stream = nullptr;
};

// The whole table, one entry per action the program sends.
const std::vector<ActionEntry>& ActionTable();
const ActionEntry* FindAction(std::string_view name);
bool LevelAllows(const ActionEntry& entry, std::string_view level);
// Whether the action's work grows with the data (the reports over a range of days): over HTTP
// these run on a few action threads of their own, bounded per user and in all.
bool IsLong(const ActionEntry& entry);

// Refusal texts that callers and tests compare against.
namespace refusal {
inline constexpr const char* kMalformed = "Malformed request";
inline constexpr const char* kTooLarge = "Request too large";
inline constexpr const char* kBadLogin = "Invalid User ID/Password";
inline constexpr const char* kUserDisabled = "User disabled";
inline constexpr const char* kUnknownDevice = "Unknown device";
inline constexpr const char* kServerError = "Server error, please try again";
inline constexpr const char* kTooManyTries = "Too many failed logins, try again shortly";
// Built with the offending name: "Missing field: X", "Unknown action: X",
// "Not allowed for your level: X", "Not implemented: X", "Field given twice: X".
}  // namespace refusal

// A request field name or value made safe to echo in a one-line refusal.
std::string Printable(std::string_view text);

class Dispatcher {
  public:
    Dispatcher(ConnectionPool& pool, HashStrength strength);

    // The complete answer to one posted body (application/x-www-form-urlencoded) from the
    // client address given (empty when not over the network).
    std::string Handle(std::string_view body, std::time_t now, std::string_view address = {});
    // The answer when it is quick to give: a refusal, or a short read by a caller whose
    // password verified before. Nothing when the request needs a hash, writes, or may read
    // long; Handle then answers it.
    std::optional<std::string> HandleQuick(std::string_view body, std::time_t now,
                                           std::string_view address);

    // A reply whose first part is in hand; the rest, when there is more, comes from `rest`,
    // which holds the request's own connection and read snapshot (never a write lock) until
    // it is destroyed. Drop it from any thread, but use it from one thread at a time.
    struct Reply {
        std::string text;
        std::unique_ptr<ReplyStream> rest;
        // The password has not verified before: CheckPassword must pass first, off the action
        // threads; urgentCheck when the user ID exists and nobody guesses at it.
        bool needsCheck = false;
        bool urgentCheck = false;
        // Whose reply `rest` is (streams are bounded per user), or whose long action waits.
        std::string user{};
        // A long action (IsLong) of a verified caller, not run: asked with deferLong.
        bool deferred = false;
    };
    // As Handle, but the reply of a streamed action stops after about firstPiece bytes, the
    // rest left in the stream; a password that never verified is not checked here (needsCheck).
    // With deferLong, a long action is checked up to its handler and answered `deferred`.
    Reply HandleStreamed(std::string_view body, std::time_t now, std::string_view address,
                         std::size_t firstPiece, bool deferLong = false);
    // Checks the password of a request that needed it (the memory-hard hash, throttled): nothing
    // once it verified (HandleStreamed then answers it without a hash), else the refusal.
    std::optional<std::string> CheckPassword(std::string_view body, std::string_view address);

    // Failed logins are counted in the database, with every other instance on it.
    void ShareLoginFailures() { throttle_.ShareThrough(pool_); }

  private:
    enum class Mode { Whole, Quick, Streamed };
    std::optional<Reply> HandleFields(const RequestFields& fields, std::time_t now,
                                      std::string_view address, Mode mode,
                                      std::size_t firstPiece = 0, bool deferLong = false);
    // Whether the password is the user's; an unknown user costs the same hash as a known one.
    bool PasswordMatches(bool known, const std::string& user, const std::string& storedHash,
                         std::string_view password);

    ConnectionPool& pool_;
    HashStrength strength_;
    VerifiedCache verified_;
    LoginThrottle throttle_;
    std::string dummyHash_;
};

}  // namespace kazserver
