// The demo operation: a deterministic set of houses, writers, users, devices, accounts and
// two weeks of history up to a given day, so that every window has something to show.
#pragma once

#include <string>
#include <vector>

#include "Database.h"
#include "Passwords.h"
#include "vbUDF.h"

namespace kazserver {

struct DemoUser {
    const char* code;
    const char* password;
    const char* level;
    bool disabled;
};

// The staff logins of the demo (also listed in server/README.md).
const std::vector<DemoUser>& DemoUsers();

// Device codes the demo knows: the program's default configuration and the test device.
inline constexpr const char* kDemoDevice = "BRENLOW1";
inline constexpr const char* kTestDevice = "DEV00001";

struct DemoOptions {
    vbUDF::CivilDate today;  // the history runs up to this day (draw results up to the day before)
    int scale = 1;           // multiplies the number of tickets
    HashStrength strength = HashStrength::Interactive;
};

// Fills an empty database (schema in place) in one transaction. Same day and scale, same data.
void FillDemo(Database& db, const DemoOptions& options);

}  // namespace kazserver
