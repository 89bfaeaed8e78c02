// Installation settings: built-in values that a settings file (INI) may override.
#pragma once

#include <QString>
#include <cstddef>
#include <string>
#include <vector>

namespace settings {

struct ConfigRow {
    int number = 0;
    std::string device;
    std::string server;
};

struct StartupConfig {
    std::vector<ConfigRow> rows;       // the built-in table, rows 1..3
    std::vector<std::string> devices;  // the default offered at startup
    std::vector<std::string> servers;
    std::string printer = "USB";
};

StartupConfig LoadStartupConfig();
// Command-line overrides (--server, --device) replace the default lists.
void SetCommandLineOverrides(const std::string& server, const std::string& device);

// Inactivity limit of one exchange: "net/timeoutSeconds" in the settings file, default 60 s.
int TransferTimeoutMs();
// Tests shorten the limit; 0 or less goes back to the settings file's value.
void SetTransferTimeoutMsForTesting(int milliseconds);
// CA certificates (PEM) that an https:// server's certificate must chain to: "net/caFile" in
// the settings file; empty means the system's store.
std::string TlsCaFile();
// Tests name their own CA file; empty goes back to the settings file's value.
void SetTlsCaFileForTesting(const std::string& path);

// Folder for files the program writes (PDF print jobs, exports); created when first needed.
QString WorkingFolder();

// Minutes without keyboard or mouse input before the screen locks: "security/idleLockMinutes"
// in the settings file, default 15; 0 turns the lock off. Fractions are allowed.
double IdleLockMinutes();

// What the program remembers between runs, in a file of its own beside the settings file (so
// that the operator's file is never rewritten): the size of the last reply to an action, to
// megabytes; 0 when none is known.
std::size_t LastReplyBytes(const std::string& action);
void RememberReplyBytes(const std::string& action, std::size_t bytes);

}  // namespace settings
