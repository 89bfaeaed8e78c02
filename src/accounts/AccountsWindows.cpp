#include "AccountsWindows.h"

#include "WindowRegistry.h"
#include "fAccountListing.h"
#include "fListBalances.h"

void RegisterAccountsWindows() {
    RegisterWindow(
        {"mrabr", "fAccountListing", WindowKind::Child, [] { return new fAccountListing; }});
    RegisterWindow({"mrwb", "fListBalances", WindowKind::Child, [] { return new fListBalances; }});
}
