#include "LoginThrottle.h"

#include <algorithm>

namespace kazserver {

namespace {

// Bounds the memory a flood of made-up user IDs can take.
constexpr std::size_t kMaxRecords = 20000;

}  // namespace

bool LoginThrottle::Held(const Records& records, std::string_view key, Clock::time_point now) {
    const auto found = records.find(std::string(key));
    return found != records.end() &&
           (now < found->second.heldUntil || found->second.inFlight >= kMaxInFlight);
}

LoginThrottle::Record& LoginThrottle::At(Records& records, std::string_view key,
                                         Clock::time_point now) {
    if (records.size() >= kMaxRecords) {
        for (auto it = records.begin(); it != records.end();) {
            const bool stale =
                it->second.inFlight == 0 && now - it->second.lastFailure > kForgetAfter;
            it = stale ? records.erase(it) : std::next(it);
        }
    }
    return records[std::string(key)];
}

void LoginThrottle::Count(Records& records, std::string_view key, Clock::time_point now) {
    Record& record = At(records, key, now);
    if (record.failures > 0 && now - record.lastFailure > kForgetAfter) {
        record.failures = 0;
        record.heldUntil = {};
    }
    ++record.failures;
    record.lastFailure = now;
    const int over = record.failures - kFreeFailures;
    if (over > 0) {
        const int doublings = std::min(over - 1, 6);
        const auto hold = std::min<Clock::duration>(kFirstHold * (1 << doublings), kLongestHold);
        record.heldUntil = now + hold;
    }
}

bool LoginThrottle::TryBegin(std::string_view user, std::string_view address,
                             Clock::time_point now) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (Held(users_, user, now) || Held(addresses_, address, now)) return false;
    ++At(users_, user, now).inFlight;
    ++At(addresses_, address, now).inFlight;
    return true;
}

void LoginThrottle::Finish(std::string_view user, std::string_view address, bool matched,
                           Clock::time_point now) {
    const std::lock_guard<std::mutex> lock(mutex_);
    --At(users_, user, now).inFlight;
    --At(addresses_, address, now).inFlight;
    if (matched) {
        Record& record = At(users_, user, now);
        record.failures = 0;
        record.heldUntil = {};
        return;
    }
    Count(users_, user, now);
    Count(addresses_, address, now);
}

}  // namespace kazserver
