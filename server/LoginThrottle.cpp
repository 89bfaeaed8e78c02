#include "LoginThrottle.h"

#include <algorithm>

namespace kazserver {

namespace {

// Bounds the memory a flood of made-up user IDs can take.
constexpr std::size_t kMaxRecords = 20000;

}  // namespace

bool LoginThrottle::Held(const Records& records, std::string_view key, Clock::time_point now) {
    const auto found = records.find(std::string(key));
    return found != records.end() && now < found->second.heldUntil;
}

void LoginThrottle::Count(Records& records, std::string_view key, Clock::time_point now) {
    if (records.size() >= kMaxRecords) {
        for (auto it = records.begin(); it != records.end();) {
            const bool stale = now - it->second.lastFailure > kForgetAfter;
            it = stale ? records.erase(it) : std::next(it);
        }
        if (records.size() >= kMaxRecords) records.clear();
    }
    Record& record = records[std::string(key)];
    if (record.failures > 0 && now - record.lastFailure > kForgetAfter) record = Record{};
    ++record.failures;
    record.lastFailure = now;
    const int over = record.failures - kFreeFailures;
    if (over > 0) {
        const int doublings = std::min(over - 1, 6);
        const auto hold = std::min<Clock::duration>(kFirstHold * (1 << doublings), kLongestHold);
        record.heldUntil = now + hold;
    }
}

bool LoginThrottle::Blocked(std::string_view user, std::string_view address,
                            Clock::time_point now) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return Held(users_, user, now) || Held(addresses_, address, now);
}

void LoginThrottle::Failed(std::string_view user, std::string_view address, Clock::time_point now) {
    const std::lock_guard<std::mutex> lock(mutex_);
    Count(users_, user, now);
    Count(addresses_, address, now);
}

void LoginThrottle::Succeeded(std::string_view user) {
    const std::lock_guard<std::mutex> lock(mutex_);
    users_.erase(std::string(user));
}

}  // namespace kazserver
