/*
 * Registers eight accounts windows with the window registry, each under a key string and its
 * object name as a child window, with a lambda that builds a fresh instance whenever the registry
 * asks for one. Only fMAccounts, fPayments and fAdjustments pass WindowSize::Fixed; the other five
 * are registered without a size argument.
 */
#include "AccountsWindows.h"

#include "Reconcile.h"
#include "WindowRegistry.h"
#include "fAccountListing.h"
#include "fAdjustments.h"
#include "fListAuths.h"
#include "fListBalances.h"
#include "fListTrans.h"
#include "fMAccounts.h"
#include "fPayments.h"

void RegisterAccountsWindows() {
    RegisterWindow(
        {"mrabr", "fAccountListing", WindowKind::Child, [] { return new fAccountListing; }});
    RegisterWindow({"mrwb", "fListBalances", WindowKind::Child, [] { return new fListBalances; }});
    RegisterWindow(
        {"mma", "fMAccounts", WindowKind::Child, [] { return new fMAccounts; }, WindowSize::Fixed});
    RegisterWindow({"mala", "fListAuths", WindowKind::Child, [] { return new fListAuths; }});
    RegisterWindow(
        {"maapa", "fPayments", WindowKind::Child, [] { return new fPayments; }, WindowSize::Fixed});
    RegisterWindow({"mawd", "fAdjustments", WindowKind::Child, [] { return new fAdjustments; },
                    WindowSize::Fixed});
    RegisterWindow({"msrwd", "Reconcile", WindowKind::Child, [] { return new Reconcile; }});
    RegisterWindow({"mratr", "fListTrans", WindowKind::Child, [] { return new fListTrans; }});
}
