/*
 * Maps each menu code to the window it opens. Each entry pairs the code with the window's object
 * name, how it is shown (a child in the workspace, top level or modal), a factory lambda and, for
 * two of them, a fixed size. The lambdas build nothing until called, so registering creates no
 * windows.
 */
#include "WritersWindows.h"

#include "CasinoGameStats.h"
#include "WindowRegistry.h"
#include "fCashBack.h"
#include "fListBets.h"
#include "fMSystem.h"
#include "fMWriters.h"
#include "fPayout.h"
#include "fSalesActivityReport.h"
#include "fTransReview.h"
#include "formCommissions.h"
#include "rProviderTransactions.h"

void RegisterWritersWindows() {
    RegisterWindow({"mmc", "fMWriters", WindowKind::Child, [] { return new fMWriters; }});
    RegisterWindow({"matr", "fTransReview", WindowKind::Child, [] { return new fTransReview; }});
    // The payout window stands on its own outside the workspace, at a fixed size.
    RegisterWindow(
        {"mapay", "fPayout", WindowKind::TopLevel, [] { return new fPayout; }, WindowSize::Fixed});
    RegisterWindow({"masa", "fSalesActivityReport", WindowKind::Child,
                    [] { return new fSalesActivityReport; }});
    RegisterWindow({"menuProcessCommissions", "formCommissions", WindowKind::Child,
                    [] { return new formCommissions; }});
    RegisterWindow({"malb", "fListBets", WindowKind::Child, [] { return new fListBets; }});
    RegisterWindow({"mssi", "fMSystem", WindowKind::Child, [] { return new fMSystem; }});
    RegisterWindow({"mrcbp", "fCashBack", WindowKind::Child, [] { return new fCashBack; }});
    RegisterWindow(
        {"rcgs", "CasinoGameStats", WindowKind::Child, [] { return new CasinoGameStats; }});
    // The provider transactions window is modal at a fixed size, unlike the other child windows
    // here.
    RegisterWindow({"mrhc", "rProviderTransactions", WindowKind::Modal,
                    [] { return new rProviderTransactions; }, WindowSize::Fixed});
}
