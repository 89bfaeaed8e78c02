/*
 * Reads the program's settings from a per-user INI store, layering built-in defaults, stored
 * values and command-line or test overrides held in one shared static record. LoadStartupConfig
 * starts from fixed rows, devices, servers and printer, replaces each where the store holds a
 * non-empty value, then lets non-empty overrides win. Timeout, CA file, working folder and idle
 * lock are read again at each call, falling back to defaults on missing or out-of-range values. A
 * second store keeps, per action, the last reply's size in whole megabytes, which LastReplyBytes
 * gives back in bytes.
 */
#include "Settings.h"

#include <QDir>
#include <QSettings>
#include <QStringList>
#include <cctype>
#include <optional>

namespace settings {

namespace {

// Values set from the command line or by tests; empty vectors, a zero timeout and an empty path
// all mean unset.
struct Overrides {
    std::vector<std::string> servers;
    std::vector<std::string> devices;
    int timeoutMs = 0;
    std::string caFile;
};

// Function-local static, built on first use; every reader and setter here shares this one record.
Overrides& CurrentOverrides() {
    static Overrides overrides;
    return overrides;
}

QSettings OpenSettings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("kaz"),
                     QStringLiteral("kaz"));
}

// A value may be one text or a comma list; an absent or empty one gives nothing.
std::optional<std::vector<std::string>> ReadList(const QSettings& store, const QString& key) {
    if (!store.contains(key)) return std::nullopt;
    std::vector<std::string> items;
    for (const QString& item : store.value(key).toStringList()) {
        if (!item.isEmpty()) items.push_back(item.toStdString());
    }
    // A key whose items are all empty counts as absent, so the caller keeps its default.
    if (items.empty()) return std::nullopt;
    return items;
}

std::optional<std::string> ReadText(const QSettings& store, const QString& key) {
    auto items = ReadList(store, key);
    if (!items) return std::nullopt;
    // Only the first item of a list is taken: a stored list of two servers gives the first.
    return items->front();
}

std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    // Runs while start is at most the size so the text after the last comma is visited; empty
    // pieces are skipped, so "a,,b," gives a and b, and an empty text gives nothing.
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) items.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

}  // namespace

StartupConfig LoadStartupConfig() {
    StartupConfig config;
    config.rows = {
        {1, "BRENLOW1", "kaz.brenlow.example:80"},
        {2, "BRENLOW2", "kaz2.brenlow.example:80"},
        {3, "BRENTEST", "127.0.0.1:8765"},
    };
    // Copied from the built-in first row before stored row values are read, so a stored row1
    // device does not change it.
    config.devices = {config.rows.front().device};
    config.servers = {"127.0.0.1:8765"};
    config.printer = "USB";

    const QSettings store = OpenSettings();
    for (ConfigRow& row : config.rows) {
        // Each row reads its keys from the group named by its number, e.g. row2/server.
        const QString group = QStringLiteral("row%1/").arg(row.number);
        if (auto device = ReadText(store, group + "device")) row.device = *device;
        if (auto server = ReadText(store, group + "server")) row.server = *server;
    }
    if (auto devices = ReadList(store, QStringLiteral("config/device"))) config.devices = *devices;
    if (auto servers = ReadList(store, QStringLiteral("config/server"))) config.servers = *servers;
    if (auto printer = ReadText(store, QStringLiteral("config/printer"))) config.printer = *printer;

    // Command-line lists win over stored ones, but only when they produced at least one item.
    const Overrides& overrides = CurrentOverrides();
    if (!overrides.devices.empty()) config.devices = overrides.devices;
    if (!overrides.servers.empty()) config.servers = overrides.servers;
    return config;
}

void SetCommandLineOverrides(const std::string& server, const std::string& device) {
    Overrides& overrides = CurrentOverrides();
    // An argument with no non-empty piece gives an empty list, which leaves the stored value in
    // force.
    overrides.servers = SplitCommas(server);
    overrides.devices = SplitCommas(device);
}

int TransferTimeoutMs() {
    constexpr int kDefaultSeconds = 60;
    // A positive test override beats the store.
    if (CurrentOverrides().timeoutMs > 0) return CurrentOverrides().timeoutMs;
    bool valid = false;
    // Stored 90 gives 90000; zero, a negative, non-numeric text or more than 86400 seconds gives
    // 60000.
    const int seconds =
        OpenSettings().value(QStringLiteral("net/timeoutSeconds"), kDefaultSeconds).toInt(&valid);
    // A day is far beyond any useful exchange; anything out of range falls back to the default.
    if (!valid || seconds <= 0 || seconds > 24 * 60 * 60) return kDefaultSeconds * 1000;
    return seconds * 1000;
}

void SetTransferTimeoutMsForTesting(int milliseconds) {
    CurrentOverrides().timeoutMs = milliseconds;
}

std::string TlsCaFile() {
    // A non-empty override wins; otherwise the stored path is returned as it is.
    if (!CurrentOverrides().caFile.empty()) return CurrentOverrides().caFile;
    return OpenSettings().value(QStringLiteral("net/caFile")).toString().toStdString();
}

void SetTlsCaFileForTesting(const std::string& path) { CurrentOverrides().caFile = path; }

QString WorkingFolder() {
    const QString folder =
        OpenSettings()
            .value(QStringLiteral("files/workingFolder"), QDir::homePath() + QStringLiteral("/kaz"))
            .toString();
    // Created with its parents on each call; a failure is not reported and the path is still
    // returned.
    QDir().mkpath(folder);
    return folder;
}

double IdleLockMinutes() {
    constexpr double kDefaultMinutes = 15;
    bool valid = false;
    const double minutes = OpenSettings()
                               .value(QStringLiteral("security/idleLockMinutes"), kDefaultMinutes)
                               .toDouble(&valid);
    // A week is beyond any shift; anything unreadable or out of range keeps the default, so a
    // typing error never turns the lock off.
    if (!valid || minutes < 0 || minutes > 7 * 24 * 60) return kDefaultMinutes;
    return minutes;
}

namespace {

constexpr std::size_t kMegabyte = std::size_t{1} << 20;
// More than any reply is taken to be a damaged file.
constexpr qulonglong kMostMegabytes = 1024;

// A separate INI file from the settings, for values the program writes itself.
QSettings OpenState() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("kaz"),
                     QStringLiteral("kaz-state"));
}

// Action names are letters and digits; anything else is not remembered.
std::optional<QString> ReplyKey(const std::string& action) {
    // Up to 64 letters or digits only, so the action never adds a group separator or other
    // character to the key.
    if (action.empty() || action.size() > 64) return std::nullopt;
    for (const char c : action) {
        if (!std::isalnum(static_cast<unsigned char>(c))) return std::nullopt;
    }
    return QStringLiteral("replyMegabytes/") + QString::fromLatin1(action.c_str());
}

}  // namespace

std::size_t LastReplyBytes(const std::string& action) {
    const auto key = ReplyKey(action);
    if (!key) return 0;
    bool valid = false;
    const qulonglong megabytes = OpenState().value(*key).toULongLong(&valid);
    // A missing, unreadable or over-1024 value gives 0, meaning no size is known.
    if (!valid || megabytes > kMostMegabytes) return 0;
    return static_cast<std::size_t>(megabytes) * kMegabyte;
}

void RememberReplyBytes(const std::string& action, std::size_t bytes) {
    const auto key = ReplyKey(action);
    if (!key) return;
    // Rounded up: 1 byte gives 1, exactly 4 MiB gives 4, 4 MiB plus one byte gives 5, and 0 bytes
    // gives 0.
    const qulonglong megabytes = (bytes + kMegabyte - 1) / kMegabyte;
    // Written only when it changes: most Displays of a report bring about the same.
    if (LastReplyBytes(action) == megabytes * kMegabyte) return;
    // The comparison above is exact since LastReplyBytes returns whole megabytes; a missing value
    // equals a 0-byte reply, so that is never written.
    QSettings state = OpenState();
    state.setValue(*key, megabytes);
}

}  // namespace settings
