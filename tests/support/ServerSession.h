// Window tests against the real reference server: point the program at it, logged in on the demo
// device as one of the demo users.
#pragma once

#include <string_view>

#include "TestServer.h"

void UseServer(const kazserver::TestServer& server, std::string_view user = "SYSTEM",
               std::string_view password = "SYS123", std::string_view level = "S");
