#include "LoginThrottle.h"

#include <algorithm>
#include <vector>

namespace kazserver {

namespace {

// Bounds the memory a flood of made-up user IDs can take.
constexpr std::size_t kMaxRecords = 20000;

}  // namespace

const LoginThrottle::Record* LoginThrottle::Find(const Records& records, const std::string& key,
                                                 Clock::time_point now) {
    const auto found = records.find(key);
    if (found == records.end() || found->second.failures == 0 ||
        now - found->second.lastFailure > kForgetAfter)
        return nullptr;
    return &found->second;
}

bool LoginThrottle::Held(const Records& records, const std::string& key, Clock::time_point now) {
    const Record* record = Find(records, key, now);
    return record && now < record->heldUntil;
}

LoginThrottle::Record& LoginThrottle::At(Records& records, const std::string& key,
                                         Clock::time_point now) {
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
    return records[key];
}

void LoginThrottle::Count(Records& records, const std::string& key, Clock::time_point now) {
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

std::string LoginThrottle::PairKey(std::string_view user, std::string_view address) {
    std::string key(user);
    key += '\n';
    key += address;
    return key;
}

bool LoginThrottle::TryBegin(std::string_view user, std::string_view address,
                             Clock::time_point now) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (Held(addresses_, std::string(address), now)) return false;
    return !(Held(users_, std::string(user), now) &&
             Find(pairs_, PairKey(user, address), now) != nullptr);
}

void LoginThrottle::Finish(std::string_view user, std::string_view address, bool matched,
                           Clock::time_point now) {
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

bool LoginThrottle::HasFailures(std::string_view user, Clock::time_point now) {
    const std::lock_guard<std::mutex> lock(mutex_);
    return Find(users_, std::string(user), now) != nullptr;
}

}  // namespace kazserver
