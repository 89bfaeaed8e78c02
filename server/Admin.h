// What an operation does to a database beside the running server: add the first administrator
// and take an online copy. Both work on the file while a server uses it.
#pragma once

#include <ctime>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Passwords.h"

namespace kazserver {

// A refusal of the command, in words for the operator.
class AdminError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The device code of the program's built-in configuration.
inline constexpr const char* kProgramDevice = "BRENLOW1";

struct NewAdministrator {
    std::string user;
    std::string password;
    // Made known when missing: every request names its device, and a new database knows none.
    std::string device = kProgramDevice;
    HashStrength strength = HashStrength::Interactive;
    std::time_t now = std::time(nullptr);
};

// The user code as stored, under the rules of "PutUsers": blanks around it dropped, upper case,
// 1 to 8 characters. Throws AdminError.
std::string AdministratorCode(std::string_view typed);
// The password under the rules of "PutUsers": blanks around it dropped, 1 to 8 characters.
// Throws AdminError.
std::string AdministratorPassword(std::string_view typed);

// Adds a level-S user, and the device when it is unknown, in one transaction with their audit
// rows; refuses a user that exists. The schema is prepared first, as a server start does.
void CreateAdministrator(const std::string& dbPath, const NewAdministrator& admin);

// Writes a consistent copy of the database while servers read and write it: the copy is read in
// one snapshot (writers go on meanwhile), written under a temporary name beside the target,
// checked, synced and only then renamed to it, readable by its owner only. Refuses a missing
// database and a target that is the database or one of its journal files.
void BackupDatabase(const std::string& dbPath, const std::string& copyPath);

}  // namespace kazserver
