/*
 * Registers eight report windows with the window registry. Each is registered as the Child kind
 * under a short key and its object name, with a lambda that builds a new instance when one is
 * asked for.
 */
#include "ReportsWindows.h"

#include "WindowRegistry.h"
#include "fAccountingReport.h"
#include "fAuditTrail.h"
#include "fCashierSalesReport.h"
#include "fCashierTimeReport.h"
#include "fGameSummary.h"
#include "fTopUpReport.h"
#include "fWinnings.h"

// Each lambda makes a fresh window per call; the second text equals the objectName that the shown
// setups give, such as fAuditTrail's.
void RegisterReportsWindows() {
    RegisterWindow(
        {"mrdpr", "fDetailedWinnings", WindowKind::Child, [] { return new fDetailedWinnings; }});
    RegisterWindow({"msscw", "fSecondChance", WindowKind::Child, [] { return new fSecondChance; }});
    RegisterWindow({"mrgs", "fGameSummary", WindowKind::Child, [] { return new fGameSummary; }});
    RegisterWindow({"mrcsr", "fCashierSalesReport", WindowKind::Child,
                    [] { return new fCashierSalesReport; }});
    RegisterWindow(
        {"mrar", "fAccountingReport", WindowKind::Child, [] { return new fAccountingReport; }});
    RegisterWindow({"mrtur", "fTopUpReport", WindowKind::Child, [] { return new fTopUpReport; }});
    RegisterWindow(
        {"mrctr", "fCashierTimeReport", WindowKind::Child, [] { return new fCashierTimeReport; }});
    RegisterWindow({"msat", "fAuditTrail", WindowKind::Child, [] { return new fAuditTrail; }});
}
