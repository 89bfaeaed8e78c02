#include "WritersWindows.h"

#include "WindowRegistry.h"

void RegisterWritersWindows() {}
