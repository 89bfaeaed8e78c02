/*
 * Closes every window and quits the event loop with code 0, unless SetEnd installed a replacement
 * ending.
 */
#include "ProgramEnd.h"

#include <QApplication>

namespace program {

namespace {
std::function<void()> replacement;
}

void End() {
    if (replacement) {
        replacement();
        return;
    }
    QApplication::closeAllWindows();
    QCoreApplication::exit(0);
}

void SetEnd(std::function<void()> end) { replacement = std::move(end); }

}  // namespace program
