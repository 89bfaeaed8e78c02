#include "SetupWindows.h"

#include "WindowRegistry.h"
#include "fEnterNumbers.h"
#include "fMDevices.h"
#include "fMUsers.h"

void RegisterSetupWindows() {
    RegisterWindow({"msd", "fMDevices", WindowKind::Child, [] { return new fMDevices; }});
    RegisterWindow({"maewn", "fEnterNumbers", WindowKind::Child, [] { return new fEnterNumbers; }});
    RegisterWindow({"msu", "fMUsers", WindowKind::Child, [] { return new fMUsers; }});
}
