// Holds back password guessing: after a few failed logins for one user ID, or from one client
// address, further guesses for that ID or from that address are answered at once, without a
// hash, for a short and growing time. Every ID and address has its own record, so guessing
// never shuts out the operation's other logins.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kazserver {

class LoginThrottle {
  public:
    using Clock = std::chrono::steady_clock;

    // True while guesses for the user ID or from the address are held back.
    bool Blocked(std::string_view user, std::string_view address, Clock::time_point now);
    void Failed(std::string_view user, std::string_view address, Clock::time_point now);
    // A correct password clears the user ID's record (not the address's: one valid login must
    // not reset an address that guesses at others).
    void Succeeded(std::string_view user);

    // Failures allowed before the first hold; each further one doubles the hold up to the cap.
    static constexpr int kFreeFailures = 5;
    static constexpr std::chrono::seconds kFirstHold{1};
    static constexpr std::chrono::seconds kLongestHold{60};
    // A record with no failure for this long is forgotten.
    static constexpr std::chrono::minutes kForgetAfter{15};

  private:
    struct Record {
        int failures = 0;
        Clock::time_point lastFailure;
        Clock::time_point heldUntil;
    };
    using Records = std::unordered_map<std::string, Record>;

    static bool Held(const Records& records, std::string_view key, Clock::time_point now);
    static void Count(Records& records, std::string_view key, Clock::time_point now);

    std::mutex mutex_;
    Records users_;
    Records addresses_;
};

}  // namespace kazserver
