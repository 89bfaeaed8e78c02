// Window tests against the real reference server, logged in as the demo system user.
#pragma once

#include "SysValues.h"
#include "TestServer.h"

inline void UseServer(const kazserver::TestServer& server) {
    SysValuesData& values = SysValues();
    values.SysServer = server.Address();
    values.SysDevice = "DEV00001";
    values.SysUserID = kazserver::WireCredential("SYSTEM");
    values.SysPassword = kazserver::WireCredential("SYS123");
    values.SysLevel = "S";
}
