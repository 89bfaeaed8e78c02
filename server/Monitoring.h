// What operators see of the running server: the Prometheus metrics, the request log lines and
// who may read the metrics. Neither holds business data or user IDs in the metrics; the log
// names the user ID, never a password, PIN or other field value.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kazserver {

enum class Outcome {
    Ok,        // "ACK" or "999"
    Refused,   // the action refused (a check on its fields or data)
    Denied,    // device, user, password or level not accepted
    Held,      // a failed login held back: answered at once, without a hash
    Rejected,  // not a request the program sends: malformed, too large, unknown path or action
    Error,     // the server failed
    Aborted,   // never answered whole: the client left, the deadline passed, the server stopped
};
const char* OutcomeName(Outcome outcome);

// The outcome of a reply, from its HTTP status and text.
Outcome OutcomeOf(unsigned status, std::string_view reply);

// The action and user ID a posted body names, for the log and the metrics: the action only as
// the table spells it ("unknown" for any other, "-" when missing); the user ID trimmed, in upper
// case, printable, "-" when missing and "?" when longer than a user ID can be.
struct RequestLabels {
    std::string action = "-";
    std::string user = "-";
};
RequestLabels LabelsOf(std::string_view body);

// One log line: "request address=... user=... action=... outcome=... status=... ms=... bytes=...".
std::string RequestLine(std::string_view address, const RequestLabels& labels, Outcome outcome,
                        unsigned status, double seconds, std::size_t bytes);

// Client addresses, or networks as ADDRESS/BITS, IPv4 or IPv6; an IPv4 client seen as an
// IPv4-mapped IPv6 address matches its IPv4 entries.
class AddressList {
  public:
    // False (and nothing kept) when an entry is no address.
    bool Parse(std::string_view commaSeparated);
    bool Allows(std::string_view address) const;

  private:
    struct Entry {
        int family = 0;
        std::array<unsigned char, 16> bytes{};
        int bits = 0;
    };
    std::vector<Entry> entries_;
};

class Metrics {
  public:
    // Upper bounds of the duration histogram, in seconds.
    static constexpr std::array<double, 12> kBuckets = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                        0.1,   0.25,   0.5,   1,    2.5,   10};

    void Record(std::string_view action, Outcome outcome, double seconds);

    struct Gauges {
        std::size_t openConnections = 0;
        std::size_t openStreams = 0;
        // False on PostgreSQL, whose sizes its own monitoring reports.
        bool databaseFile = true;
        std::int64_t databaseBytes = 0;
        std::int64_t walBytes = 0;
    };
    // The Prometheus text exposition format (version 0.0.4).
    std::string Text(const Gauges& gauges) const;

  private:
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, Outcome>, std::uint64_t> requests_;
    std::array<std::uint64_t, kBuckets.size()> buckets_{};
    std::uint64_t count_ = 0;
    double sum_ = 0;
    std::uint64_t held_ = 0;
};

}  // namespace kazserver
