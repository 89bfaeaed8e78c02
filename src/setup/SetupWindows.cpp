#include "SetupWindows.h"

#include "WindowRegistry.h"
#include "fEnterNumbers.h"
#include "fMDevices.h"
#include "fMHouses.h"
#include "fMLimits.h"
#include "fMUsers.h"

void RegisterSetupWindows() {
    RegisterWindow({"mmh", "fMHouses", WindowKind::Child, [] { return new fMHouses; }});
    RegisterWindow({"mml", "fMLimits", WindowKind::Child, [] { return new fMLimits; }});
    RegisterWindow({"msd", "fMDevices", WindowKind::Child, [] { return new fMDevices; }});
    RegisterWindow({"maewn", "fEnterNumbers", WindowKind::Child, [] { return new fEnterNumbers; }});
    RegisterWindow({"msu", "fMUsers", WindowKind::Child, [] { return new fMUsers; }});
}
