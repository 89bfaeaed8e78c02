/*
 * Counts failed password checks per user ID, per client address and per user-address pair, and
 * decides whether a new check may run. The in-memory records sit under one mutex on the steady
 * clock; after ShareThrough the same counts are also kept in the login_failures table in
 * wall-clock milliseconds, so every instance on the database sees them. TryBegin reads the local
 * records, then the shared ones; Finish writes the shared ones, then the local. A database error
 * is only logged, and the local records then decide alone.
 */
#include "LoginThrottle.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Database.h"

namespace kazserver {

namespace {

// Bounds the memory a flood of made-up user IDs can take.
constexpr std::size_t kMaxRecords = 20000;

// Milliseconds since the epoch of the system clock; the shared records need it because
// steady_clock readings mean nothing to another process.
std::int64_t WallMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

template <typename Duration>
std::int64_t Milliseconds(Duration duration) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
}

}  // namespace

// A stale record stays in the map until At prunes it or Count restarts it; meanwhile it counts as
// no record at all.
const LoginThrottle::Record* LoginThrottle::Find(const Records& records, const std::string& key,
                                                 Clock::time_point now) {
    const auto found = records.find(key);
    if (found == records.end() || found->second.failures == 0 ||
        now - found->second.lastFailure > kForgetAfter)
        return nullptr;
    return &found->second;
}

// heldUntil stays at the clock's epoch until a failure past the free ones sets it, so a record
// with few failures is never held.
bool LoginThrottle::Held(const Records& records, const std::string& key, Clock::time_point now) {
    const Record* record = Find(records, key, now);
    return record && now < record->heldUntil;
}

LoginThrottle::Record& LoginThrottle::At(Records& records, const std::string& key,
                                         Clock::time_point now) {
    // Pruning runs only when the map is full and the key is new, so a key already present is
    // always updated. Example: with 20000 records, first every record quiet for 15 minutes goes;
    // if 20000 remain, nth_element finds the median last failure and every record at or before it
    // is erased, half or more when times tie.
    if (records.size() >= kMaxRecords && records.find(key) == records.end()) {
        for (auto it = records.begin(); it != records.end();) {
            it = now - it->second.lastFailure > kForgetAfter ? records.erase(it) : std::next(it);
        }
        // Still full of recent failures: the oldest half goes.
        if (records.size() >= kMaxRecords) {
            std::vector<Clock::time_point> times;
            times.reserve(records.size());
            for (const auto& entry : records) times.push_back(entry.second.lastFailure);
            auto middle = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2);
            std::nth_element(times.begin(), middle, times.end());
            const Clock::time_point cut = *middle;
            for (auto it = records.begin(); it != records.end();) {
                it = it->second.lastFailure <= cut ? records.erase(it) : std::next(it);
            }
        }
    }
    // operator[] makes a zeroed record for a new key.
    return records[key];
}

void LoginThrottle::Count(Records& records, const std::string& key, Clock::time_point now) {
    Record& record = At(records, key, now);
    // A count resumed after 15 quiet minutes starts again from one, with no hold.
    if (record.failures > 0 && now - record.lastFailure > kForgetAfter) {
        record.failures = 0;
        record.heldUntil = {};
    }
    ++record.failures;
    record.lastFailure = now;
    // Example with 5 free failures and a first hold of 1 s: the 6th failure gives over 1 and a 1 s
    // hold, the 7th 2 s, the 8th 4 s; from the 11th, 64 s is capped to 60 s, and doublings stops
    // at 6 so the shift stays small.
    const int over = record.failures - kFreeFailures;
    if (over > 0) {
        const int doublings = std::min(over - 1, 6);
        const auto hold = std::min<Clock::duration>(kFirstHold * (1 << doublings), kLongestHold);
        record.heldUntil = now + hold;
    }
}

// User and address joined by a newline into one key, used for pairs_ and for the shared 'p' rows.
std::string LoginThrottle::PairKey(std::string_view user, std::string_view address) {
    std::string key(user);
    key += '\n';
    key += address;
    return key;
}

// A held address is refused outright; a held user ID refuses only an address whose pair has a live
// failure record, held or not. The database is asked after the lock is released, so its wait
// blocks no other thread.
bool LoginThrottle::TryBegin(std::string_view user, std::string_view address,
                             Clock::time_point now) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (Held(addresses_, std::string(address), now)) return false;
        if (Held(users_, std::string(user), now) &&
            Find(pairs_, PairKey(user, address), now) != nullptr)
            return false;
    }
    bool userFailed = false;
    return !shared_ || !SharedHolds(user, address, userFailed);
}

// Reads only rows whose last failure falls inside the forget window. A failing query reports
// nothing held, so an unreachable database never refuses a check.
bool LoginThrottle::SharedHolds(std::string_view user, std::string_view address, bool& userFailed) {
    userFailed = false;
    try {
        const std::int64_t now = WallMilliseconds();
        const std::int64_t forgotten = now - Milliseconds(kForgetAfter);
        auto db = shared_->Acquire();
        auto records = db->Prepare(
            "SELECT scope, held_until FROM login_failures WHERE last_failure >= ?4 AND ("
            " (scope = 'a' AND key = ?1) OR (scope = 'u' AND key = ?2) OR"
            " (scope = 'p' AND key = ?3))");
        records.Bind(1, address).Bind(2, user).Bind(3, PairKey(user, address)).Bind(4, forgotten);
        bool addressHeld = false;
        bool userHeld = false;
        bool pairFailed = false;
        while (records.Step()) {
            const std::string_view scope = records.View(0);
            // held_until is 0 for rows still within the free failures, so these are never held.
            const bool held = now < records.Int(1);
            if (scope == "a") addressHeld = held;
            if (scope == "u") {
                userFailed = true;
                userHeld = held;
            }
            if (scope == "p") pairFailed = true;
        }
        return addressHeld || (userHeld && pairFailed);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kaz-server: shared login records unreadable: %s\n", error.what());
        return false;
    }
}

void LoginThrottle::SharedFinish(std::string_view user, std::string_view address, bool matched) {
    try {
        auto db = shared_->Acquire();
        // As in Finish, a match clears the user and pair rows but keeps the address's.
        if (matched) {
            db->Prepare(
                  "DELETE FROM login_failures WHERE (scope = 'u' AND key = ?1) OR "
                  "(scope = 'p' AND key = ?2)")
                .Bind(1, user)
                .Bind(2, PairKey(user, address))
                .Run();
            return;
        }
        const std::int64_t now = WallMilliseconds();
        const std::int64_t forgotten = now - Milliseconds(kForgetAfter);
        // The three counts in one statement (instances counting at once never lose one), by
        // the rules of Count: a count forgotten starts again, and each failure past the free
        // ones doubles the hold up to the longest.
#define KAZ_FAILURES                                                                       \
    "(CASE WHEN login_failures.last_failure < ?5 THEN 1 ELSE login_failures.failures + 1 " \
    "END)"
        // Inserts the three rows with count 1 and no hold; on conflict it applies the rules of
        // Count in SQL. The new count is written out in each place because SET expressions see the
        // row's old values. Example: a recent row at 6 becomes 7, which is over 5, so held_until =
        // now + min(1000 << 1, 60000) = now + 2000.
        db->Prepare(
              "INSERT INTO login_failures (scope, key, failures, last_failure, held_until) "
              "VALUES ('u', ?1, 1, ?4, 0), ('a', ?2, 1, ?4, 0), ('p', ?3, 1, ?4, 0) "
              "ON CONFLICT (scope, key) DO UPDATE SET failures = " KAZ_FAILURES
              ", held_until = CASE WHEN " KAZ_FAILURES
              " > ?6 THEN ?4 + LEAST(CAST(?7 AS BIGINT) << "
              "LEAST(" KAZ_FAILURES
              " - ?6 - 1, 6)::INTEGER, ?8) ELSE 0 END, "
              "last_failure = ?4")
            .Bind(1, user)
            .Bind(2, address)
            .Bind(3, PairKey(user, address))
            .Bind(4, now)
            .Bind(5, forgotten)
            .Bind(6, kFreeFailures)
            .Bind(7, Milliseconds(kFirstHold))
            .Bind(8, Milliseconds(kLongestHold))
            .Run();
#undef KAZ_FAILURES
        // Records nobody failed for in a while go, now and then, so a flood leaves no table.
        if (++sharedFailures_ % 256 == 0) {
            // Every 256th failure this instance records deletes the forgotten rows; the counter is
            // atomic because Finish updates it outside the mutex.
            db->Prepare("DELETE FROM login_failures WHERE last_failure < ?1")
                .Bind(1, forgotten)
                .Run();
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kaz-server: shared login records not kept: %s\n", error.what());
    }
}

void LoginThrottle::Finish(std::string_view user, std::string_view address, bool matched,
                           Clock::time_point now) {
    // The database is written before the lock is taken, so its latency holds up no other thread.
    if (shared_) SharedFinish(user, address, matched);
    const std::lock_guard<std::mutex> lock(mutex_);
    if (matched) {
        users_.erase(std::string(user));
        pairs_.erase(PairKey(user, address));
        return;
    }
    Count(users_, std::string(user), now);
    Count(addresses_, std::string(address), now);
    Count(pairs_, PairKey(user, address), now);
}

// Local records answer first; otherwise the shared query runs with an empty address, and only its
// userFailed result is used.
bool LoginThrottle::HasFailures(std::string_view user, Clock::time_point now) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (Find(users_, std::string(user), now) != nullptr) return true;
    }
    bool userFailed = false;
    if (shared_) SharedHolds(user, "", userFailed);
    return userFailed;
}

}  // namespace kazserver
