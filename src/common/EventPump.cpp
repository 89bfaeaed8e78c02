/*
 * Runs pending events, then restarts the timer so Due() counts from here.
 */
#include "EventPump.h"

#include <QCoreApplication>

void EventPump::Run() {
    QCoreApplication::processEvents();
    timer_.restart();
}
