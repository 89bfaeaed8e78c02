#include "WritersWindows.h"

#include "WindowRegistry.h"
#include "fMWriters.h"
#include "fPayout.h"
#include "fTransReview.h"

void RegisterWritersWindows() {
    RegisterWindow({"mmc", "fMWriters", WindowKind::Child, [] { return new fMWriters; }});
    RegisterWindow({"matr", "fTransReview", WindowKind::Child, [] { return new fTransReview; }});
    RegisterWindow(
        {"mapay", "fPayout", WindowKind::TopLevel, [] { return new fPayout; }, WindowSize::Fixed});
}
