// The request pipeline: decode, authenticate, check the level, run the action's handler.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Context.h"
#include "Database.h"
#include "LoginThrottle.h"
#include "Passwords.h"

namespace kazserver {

// Level letters allowed to run an action; "*" lets any enabled user in.
struct ActionEntry {
    const char* name;
    const char* levels;
    Handler handler;
};

// The whole table, one entry per action the program sends.
const std::vector<ActionEntry>& ActionTable();
const ActionEntry* FindAction(std::string_view name);
bool LevelAllows(const ActionEntry& entry, std::string_view level);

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

  private:
    std::optional<std::string> HandleFields(const RequestFields& fields, std::time_t now,
                                            std::string_view address, bool quickOnly);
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
