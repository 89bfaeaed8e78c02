/*
 * Points the shared SysValues at a reference server, logged in on device "DEV00001". User and
 * password pass through WireCredential before they are stored, and the level is kept as given.
 */
#include "ServerSession.h"

#include <string>

#include "SysValues.h"

void UseServer(const kazserver::TestServer& server, std::string_view user,
               std::string_view password, std::string_view level) {
    SysValuesData& values = SysValues();
    values.SysServer = server.Address();
    values.SysDevice = "DEV00001";
    values.SysUserID = kazserver::WireCredential(std::string(user));
    values.SysPassword = kazserver::WireCredential(std::string(password));
    values.SysLevel = std::string(level);
}
