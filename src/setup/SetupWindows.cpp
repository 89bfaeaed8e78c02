#include "SetupWindows.h"

#include "WindowRegistry.h"
#include "fMDevices.h"

void RegisterSetupWindows() {
    RegisterWindow({"msd", "fMDevices", WindowKind::Child, [] { return new fMDevices; }});
}
