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

    // Whether a password for the user ID from the address may be checked now: not while either
    // is held back, nor while either has kMaxInFlight checks running (a burst of guesses must
    // not take every action thread). When true, Finish must follow.
    bool TryBegin(std::string_view user, std::string_view address, Clock::time_point now);
    // A correct password clears the user ID's record (not the address's: one valid login must
    // not reset an address that guesses at others); a wrong one counts against both.
    void Finish(std::string_view user, std::string_view address, bool matched,
                Clock::time_point now);

    // Failures allowed before the first hold; each further one doubles the hold up to the cap.
    static constexpr int kFreeFailures = 5;
    static constexpr std::chrono::seconds kFirstHold{1};
    static constexpr std::chrono::seconds kLongestHold{60};
    // A record with no failure for this long is forgotten.
    static constexpr std::chrono::minutes kForgetAfter{15};
    static constexpr int kMaxInFlight = 2;

  private:
    struct Record {
        int failures = 0;
        Clock::time_point lastFailure;
        Clock::time_point heldUntil;
        int inFlight = 0;
    };
    using Records = std::unordered_map<std::string, Record>;

    static bool Held(const Records& records, std::string_view key, Clock::time_point now);
    static Record& At(Records& records, std::string_view key, Clock::time_point now);
    static void Count(Records& records, std::string_view key, Clock::time_point now);

    std::mutex mutex_;
    Records users_;
    Records addresses_;
};

}  // namespace kazserver
