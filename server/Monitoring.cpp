/*
 * Turns answered requests into log lines and metrics. It sorts a status and reply text into an
 * outcome, pulls action and user labels out of a raw form body without a full decode, and formats
 * one log line per request. AddressList matches client addresses against listed addresses and
 * prefixes. Metrics keeps counters and a duration histogram under one mutex, which Record updates
 * and Text renders in the Prometheus text format.
 */
#include "Monitoring.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>

#include "Checks.h"
#include "Dispatch.h"
#include "FormCodec.h"

namespace kazserver {

namespace {

// User codes longer than this are logged as "?".
constexpr std::size_t kMaxUserId = 8;

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// A value of a log line: no blank, quote or equals sign may split it.
std::string LogWord(std::string_view text) {
    // Empty text becomes "-", so every key in a log line has a value.
    std::string out = Printable(text);
    for (char& c : out) {
        if (c == ' ' || c == '"' || c == '=') c = '?';
    }
    return out.empty() ? "-" : out;
}

// bytes is zeroed first, so an IPv4 address fills the first 4 bytes and leaves the other 12 at
// zero, the same layout as a parsed IPv4 list entry; inet_pton returns 1 only on success.
bool ParseAddress(std::string_view text, int& family, std::array<unsigned char, 16>& bytes) {
    const std::string address(text);
    bytes.fill(0);
    if (inet_pton(AF_INET, address.c_str(), bytes.data()) == 1) {
        family = AF_INET;
        return true;
    }
    if (inet_pton(AF_INET6, address.c_str(), bytes.data()) != 1) return false;
    // An IPv4 client of a socket listening on IPv6 shows as ::ffff:a.b.c.d.
    static constexpr unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::memcmp(bytes.data(), kMapped, sizeof kMapped) == 0) {
        std::memmove(bytes.data(), bytes.data() + 12, 4);
        std::memset(bytes.data() + 4, 0, 12);
        family = AF_INET;
    } else {
        family = AF_INET6;
    }
    return true;
}

}  // namespace

const char* OutcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::Ok:
            return "ok";
        case Outcome::Refused:
            return "refused";
        case Outcome::Denied:
            return "denied";
        case Outcome::Held:
            return "held";
        case Outcome::Rejected:
            return "rejected";
        case Outcome::Error:
            return "error";
        case Outcome::Aborted:
            return "aborted";
    }
    // Reached only for a value outside the enumerators.
    return "error";
}

// Any status other than 200 decides alone: 500 and above is Error, the rest Rejected. A 200 reply
// starting with ACK or 999 is Ok; known refusal texts are sorted next, and any other text counts
// as Refused. Example: "Unknown action: X" gives Rejected.
Outcome OutcomeOf(unsigned status, std::string_view reply) {
    if (status != 200) return status >= 500 ? Outcome::Error : Outcome::Rejected;
    if (StartsWith(reply, "ACK") || StartsWith(reply, "999")) return Outcome::Ok;
    if (reply == refusal::kServerError) return Outcome::Error;
    if (reply == refusal::kTooManyTries) return Outcome::Held;
    if (reply == refusal::kBadLogin || reply == refusal::kUnknownDevice ||
        reply == refusal::kUserDisabled || StartsWith(reply, "Not allowed for your level: "))
        return Outcome::Denied;
    if (reply == refusal::kMalformed || reply == refusal::kTooLarge ||
        StartsWith(reply, "Missing field: ") || StartsWith(reply, "Field given twice: ") ||
        StartsWith(reply, "Unknown action: "))
        return Outcome::Rejected;
    return Outcome::Refused;
}

// Scans the body's pieces only until both labels are found; the first occurrence of each name
// wins. The action label is a name from the action table or "unknown", so request text never
// becomes a metric label; a value that does not decode gives "unknown" or "?".
RequestLabels LabelsOf(std::string_view body) {
    RequestLabels labels;
    bool action = false;
    bool user = false;
    while (!body.empty() && !(action && user)) {
        const std::size_t end = body.find('&');
        const std::string_view piece = body.substr(0, end);
        body = end == std::string_view::npos ? std::string_view() : body.substr(end + 1);
        const std::size_t equals = piece.find('=');
        if (equals == std::string_view::npos) continue;
        const auto name = form::PercentDecode(piece.substr(0, equals));
        if (!name || (*name != "akShun" && *name != "userId")) continue;
        const auto value = form::PercentDecode(piece.substr(equals + 1));
        if (*name == "akShun" && !action) {
            action = true;
            const ActionEntry* entry = value ? FindAction(*value) : nullptr;
            labels.action = entry ? entry->name : "unknown";
        } else if (*name == "userId" && !user) {
            user = true;
            const std::string code = value ? CodeOf(*value) : std::string("?");
            labels.user = code.size() > kMaxUserId ? "?" : LogWord(code);
        }
    }
    return labels;
}

// Example: seconds 0.0123 gives ms=12.3.
std::string RequestLine(std::string_view address, const RequestLabels& labels, Outcome outcome,
                        unsigned status, double seconds, std::size_t bytes) {
    char figures[96];
    std::snprintf(figures, sizeof figures, " status=%u ms=%.1f bytes=%zu", status, seconds * 1000,
                  bytes);
    return "request address=" + LogWord(address) + " user=" + labels.user +
           " action=" + labels.action + " outcome=" + OutcomeName(outcome) + figures;
}

// Items are trimmed of blanks, and empty ones are skipped. Entries are built in a local vector, so
// a bad item rejects the whole list and keeps the previous one. Without a slash an entry takes the
// full length, 32 or 128 bits.
bool AddressList::Parse(std::string_view commaSeparated) {
    std::vector<Entry> entries;
    while (!commaSeparated.empty()) {
        const std::size_t comma = commaSeparated.find(',');
        std::string_view item = commaSeparated.substr(0, comma);
        commaSeparated =
            comma == std::string_view::npos ? std::string_view() : commaSeparated.substr(comma + 1);
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        if (item.empty()) continue;
        Entry entry;
        const std::size_t slash = item.find('/');
        if (!ParseAddress(item.substr(0, slash), entry.family, entry.bytes)) return false;
        const int most = entry.family == AF_INET ? 32 : 128;
        entry.bits = most;
        if (slash != std::string_view::npos) {
            const std::string digits(item.substr(slash + 1));
            // Checked before stoi, so stoi sees only one to three digits and cannot throw.
            if (digits.empty() || digits.size() > 3 ||
                digits.find_first_not_of("0123456789") != std::string::npos)
                return false;
            entry.bits = std::stoi(digits);
            if (entry.bits > most) return false;
        }
        entries.push_back(entry);
    }
    entries_ = std::move(entries);
    return true;
}

// An address that does not parse, or an empty list, matches nothing. Example for /20: whole = 2
// bytes compared in full, rest = 4, so the mask 0xf0 compares the top half of the third byte.
bool AddressList::Allows(std::string_view address) const {
    int family = 0;
    std::array<unsigned char, 16> bytes{};
    if (!ParseAddress(address, family, bytes)) return false;
    for (const Entry& entry : entries_) {
        if (entry.family != family) continue;
        const int whole = entry.bits / 8;
        const int rest = entry.bits % 8;
        if (std::memcmp(entry.bytes.data(), bytes.data(), static_cast<std::size_t>(whole)) != 0)
            continue;
        if (rest != 0) {
            // 0xff << 4 is 0xff0, and the cast keeps 0xf0.
            const auto mask = static_cast<unsigned char>(0xff << (8 - rest));
            if ((entry.bytes[whole] & mask) != (bytes[whole] & mask)) continue;
        }
        return true;
    }
    return false;
}

// The buckets are cumulative, as the histogram format requires: a request counts in every bucket
// whose bound is at least its duration.
void Metrics::Record(std::string_view action, Outcome outcome, double seconds) {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++requests_[{std::string(action), outcome}];
    for (std::size_t i = 0; i < kBuckets.size(); ++i) {
        if (seconds <= kBuckets[i]) ++buckets_[i];
    }
    ++count_;
    sum_ += seconds;
    if (outcome == Outcome::Held) ++held_;
}

// The mutex is held while all counters are written, so the counts, sum and buckets come from one
// moment.
std::string Metrics::Text(const Gauges& gauges) const {
    std::string out;
    char line[160];
    auto add = [&out](const char* name, const char* type, const char* help) {
        out += "# HELP ";
        out += name;
        out += ' ';
        out += help;
        out += "\n# TYPE ";
        out += name;
        out += ' ';
        out += type;
        out += '\n';
    };
    const std::lock_guard<std::mutex> lock(mutex_);
    add("kaz_requests_total", "counter", "Requests answered (or given up), by action and outcome.");
    for (const auto& [key, count] : requests_) {
        std::snprintf(line, sizeof line, "kaz_requests_total{action=\"%s\",outcome=\"%s\"} %llu\n",
                      key.first.c_str(), OutcomeName(key.second),
                      static_cast<unsigned long long>(count));
        out += line;
    }
    add("kaz_request_duration_seconds", "histogram",
        "Time from a request's head to the end of its reply.");
    for (std::size_t i = 0; i < kBuckets.size(); ++i) {
        std::snprintf(line, sizeof line, "kaz_request_duration_seconds_bucket{le=\"%g\"} %llu\n",
                      kBuckets[i], static_cast<unsigned long long>(buckets_[i]));
        out += line;
    }
    // The +Inf bucket equals count_, since every request falls under it.
    std::snprintf(line, sizeof line,
                  "kaz_request_duration_seconds_bucket{le=\"+Inf\"} %llu\n"
                  "kaz_request_duration_seconds_sum %.6f\n"
                  "kaz_request_duration_seconds_count %llu\n",
                  static_cast<unsigned long long>(count_), sum_,
                  static_cast<unsigned long long>(count_));
    out += line;
    add("kaz_open_connections", "gauge", "Client connections open now.");
    out += "kaz_open_connections " + std::to_string(gauges.openConnections) + "\n";
    add("kaz_open_streams", "gauge",
        "Long replies under way, each holding a database connection and snapshot.");
    out += "kaz_open_streams " + std::to_string(gauges.openStreams) + "\n";
    add("kaz_failed_logins_held_total", "counter",
        "Logins answered at once, without a hash, because their user ID or address is held "
        "back after failed logins.");
    out += "kaz_failed_logins_held_total " + std::to_string(held_) + "\n";
    // The database size lines appear only when gauges.databaseFile is set.
    if (gauges.databaseFile) {
        add("kaz_database_bytes", "gauge", "Size of the database file.");
        out += "kaz_database_bytes " + std::to_string(gauges.databaseBytes) + "\n";
        add("kaz_database_wal_bytes", "gauge", "Size of the database's write-ahead log.");
        out += "kaz_database_wal_bytes " + std::to_string(gauges.walBytes) + "\n";
    }
    return out;
}

}  // namespace kazserver
