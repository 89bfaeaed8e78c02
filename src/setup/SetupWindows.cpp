/*
 * Registers five setup windows, each under its short key and object name as a fixed-size child
 * window that its lambda creates.
 */
#include "SetupWindows.h"

#include "WindowRegistry.h"
#include "fEnterNumbers.h"
#include "fMDevices.h"
#include "fMHouses.h"
#include "fMLimits.h"
#include "fMUsers.h"

void RegisterSetupWindows() {
    RegisterWindow(
        {"mmh", "fMHouses", WindowKind::Child, [] { return new fMHouses; }, WindowSize::Fixed});
    RegisterWindow(
        {"mml", "fMLimits", WindowKind::Child, [] { return new fMLimits; }, WindowSize::Fixed});
    RegisterWindow(
        {"msd", "fMDevices", WindowKind::Child, [] { return new fMDevices; }, WindowSize::Fixed});
    RegisterWindow({"maewn", "fEnterNumbers", WindowKind::Child, [] { return new fEnterNumbers; },
                    WindowSize::Fixed});
    RegisterWindow(
        {"msu", "fMUsers", WindowKind::Child, [] { return new fMUsers; }, WindowSize::Fixed});
}
