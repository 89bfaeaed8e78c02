#include "SetupWindows.h"

#include "WindowRegistry.h"

void RegisterSetupWindows() {}
