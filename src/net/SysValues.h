// The six texts every request reads; set at startup and by the login, never written to disk.
#pragma once

#include <string>

struct SysValuesData {
    std::string SysDevice;
    std::string SysServer;
    std::string SysPrinter;
    std::string SysUserID;    // upper case, padded to 8
    std::string SysPassword;  // upper case, padded to 8
    std::string SysLevel;     // level letter
};

SysValuesData& SysValues();
