#include "WritersWindows.h"

#include "WindowRegistry.h"
#include "fPayout.h"

void RegisterWritersWindows() {
    RegisterWindow({"mapay", "fPayout", WindowKind::TopLevel, [] { return new fPayout; }});
}
