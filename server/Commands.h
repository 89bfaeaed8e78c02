// The operator's commands of kaz-server beside serving: init-admin and backup.
#pragma once

namespace kazserver {

// Exit codes shared by the server and its commands.
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
// The database was written by a newer server; it was left as it is. The service does not
// restart on it (RestartPreventExitStatus).
inline constexpr int kExitSchemaTooNew = 3;

// Whether argv[1] names a command rather than an option of the server.
bool IsCommand(const char* word);
// Runs the command named by argv[1]; returns the exit code.
int RunCommand(int argc, char** argv);

}  // namespace kazserver
