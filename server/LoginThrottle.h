// Holds back password guessing: after a few failed logins from one client address, further
// guesses from it are answered at once, without a hash, for a short and growing time; after a
// few failed logins for one user ID, addresses that failed for that ID are held back the same
// way. An address with no failure for the ID still gets its password checked, so guessing
// never shuts out the right password nor the operation's other logins.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kazserver {

class ConnectionPool;

class LoginThrottle {
  public:
    using Clock = std::chrono::steady_clock;

    // From now on failures are also kept in the database (login_failures), so that every
    // server instance on it holds back the same guessers: adding an instance adds no tries.
    // The rules are the same; the shared records run on the wall clock.
    void ShareThrough(ConnectionPool& pool) { shared_ = &pool; }

    // Whether a password for the user ID from the address may be checked now: not while the
    // address is held back, nor while the ID is and this address has failed for it. Finish
    // gives the outcome. Checks at once are bounded by the server's queue of checks, not here:
    // a check still running is no failure.
    bool TryBegin(std::string_view user, std::string_view address, Clock::time_point now);
    // A correct password clears the user ID's record and the pair's (not the address's: one
    // valid login must not reset an address that guesses at others); a wrong one counts
    // against the ID, the address and the pair.
    void Finish(std::string_view user, std::string_view address, bool matched,
                Clock::time_point now);
    // Whether the user ID has failed logins not yet forgotten (its checks then wait behind
    // those of IDs nobody guesses at).
    bool HasFailures(std::string_view user, Clock::time_point now);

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

    static const Record* Find(const Records& records, const std::string& key,
                              Clock::time_point now);
    static bool Held(const Records& records, const std::string& key, Clock::time_point now);
    static Record& At(Records& records, const std::string& key, Clock::time_point now);
    static void Count(Records& records, const std::string& key, Clock::time_point now);
    static std::string PairKey(std::string_view user, std::string_view address);

    // The shared records (see ShareThrough); a failing database leaves the local ones.
    bool SharedHolds(std::string_view user, std::string_view address, bool& userFailed);
    void SharedFinish(std::string_view user, std::string_view address, bool matched);

    ConnectionPool* shared_ = nullptr;
    std::atomic<unsigned> sharedFailures_{0};
    std::mutex mutex_;
    Records users_;
    Records addresses_;
    Records pairs_;
};

}  // namespace kazserver
