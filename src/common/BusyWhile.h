// Marks a window busy for the length of one exchange. The status window's loop lets clicks and
// timers run meanwhile, so a command that must not start twice tests the mark first; the mark is
// cleared afterwards only when the window is still there (it may be closed during the exchange).
#pragma once

#include <QObject>
#include <QPointer>

class BusyWhile {
  public:
    BusyWhile(QObject* owner, bool& flag) : owner_(owner), flag_(flag) { flag_ = true; }
    ~BusyWhile() {
        if (owner_) flag_ = false;
    }
    BusyWhile(const BusyWhile&) = delete;
    BusyWhile& operator=(const BusyWhile&) = delete;

  private:
    QPointer<QObject> owner_;
    bool& flag_;
};
