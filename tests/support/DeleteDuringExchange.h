// Closing a window while its exchange runs: the reply then comes back to a window that is gone.
#pragma once

#include <QPointer>
#include <QWidget>
#include <string>

#include "fStatus.h"

// Deletes the window as the next exchange starts (at its first status caption).
class DeleteDuringNextExchange {
  public:
    explicit DeleteDuringNextExchange(QWidget* window) {
        fStatus::SetCaptionHook(
            [gone = QPointer<QWidget>(window)](const std::string&) { delete gone.data(); });
    }
    ~DeleteDuringNextExchange() { fStatus::SetCaptionHook(nullptr); }
    DeleteDuringNextExchange(const DeleteDuringNextExchange&) = delete;
    DeleteDuringNextExchange& operator=(const DeleteDuringNextExchange&) = delete;
};
