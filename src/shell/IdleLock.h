// Locks the screen after a spell without keyboard or mouse input ("security/idleLockMinutes"):
// every window's contents go behind a black cover and the lock screen asks for a login. A
// screen left open never shows the previous user's rows to the next person at the desk.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "fLock.h"

class QTimer;
class QWidget;

class IdleLock : public QObject {
    Q_OBJECT
  public:
    struct Hooks {
        std::function<bool()> mayLock;           // someone is logged in, no login showing
        std::function<void()> closeEveryWindow;  // as Log Off closes them
        std::function<void(const std::string&)> applyLevel;  // the menus of a new login
    };
    IdleLock(QWidget* mainWindow, Hooks hooks);
    ~IdleLock() override;

    // Reads the setting again and starts counting from now (at every login).
    void Restart();
    void Lock();
    bool IsLocked() const { return !lockScreen_.isNull(); }
    fLock* LockScreen() const { return lockScreen_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void TimedOut();
    void Unlocked(const std::string& level, bool otherUser);
    void Cover(QWidget* window);
    void Uncover();

    QWidget* mainWindow_;
    Hooks hooks_;
    QTimer* timer_;
    int intervalMs_ = 0;  // 0: off
    QPointer<fLock> lockScreen_;
    std::vector<QPointer<QWidget>> covers_;
};
