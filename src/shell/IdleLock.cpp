/*
 * Locks the program after a set number of minutes without input. An application-wide event filter
 * sees every event, and each input event restarts a single-shot timer; counting starts only when
 * Restart reads the setting. On timeout, unless the mayLock hook refuses or the fStatus window is
 * the active modal, every visible top-level window is covered by a black child and an fLock screen
 * is shown. Unlocking removes the covers and restarts the count; for another user it first closes
 * every window and applies the new level.
 */
#include "IdleLock.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cmath>

#include "Settings.h"

namespace {

constexpr const char* kCoverName = "lockCover";

// Only these kinds count as activity; paints, timers and other events never reset the count.
bool IsInput(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TabletPress:
            return true;
        default:
            return false;
    }
}

}  // namespace

IdleLock::IdleLock(QWidget* mainWindow, Hooks hooks)
    : QObject(mainWindow), mainWindow_(mainWindow), hooks_(std::move(hooks)) {
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &IdleLock::TimedOut);
    qApp->installEventFilter(this);
}

IdleLock::~IdleLock() { qApp->removeEventFilter(this); }

void IdleLock::Restart() {
    const double minutes = settings::IdleLockMinutes();
    // Minutes become milliseconds, rounded and at least 1, e.g. 2.5 gives 150000; zero or less
    // turns the lock off and stops the timer.
    intervalMs_ = minutes > 0 ? std::max(1, static_cast<int>(std::lround(minutes * 60000))) : 0;
    if (intervalMs_ > 0) {
        timer_->start(intervalMs_);
    } else {
        timer_->stop();
    }
}

bool IdleLock::eventFilter(QObject* watched, QEvent* event) {
    // The base result is returned, so the filter never swallows an event.
    if (intervalMs_ > 0 && !IsLocked() && IsInput(event->type())) timer_->start(intervalMs_);
    return QObject::eventFilter(watched, event);
}

void IdleLock::TimedOut() {
    if (IsLocked() || intervalMs_ == 0) return;
    // An exchange under way is left to end: the lock comes at the next count.
    const QWidget* modal = QApplication::activeModalWidget();
    // A missing mayLock hook counts as a refusal; a refused lock is tried again after a full
    // interval.
    if (!hooks_.mayLock || !hooks_.mayLock() ||
        (modal && modal->objectName() == QLatin1String("fStatus"))) {
        timer_->start(intervalMs_);
        return;
    }
    Lock();
}

void IdleLock::Lock() {
    if (IsLocked()) return;
    timer_->stop();
    // An open menu would stay above the cover.
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) Cover(window);
    }
    lockScreen_ =
        new fLock([this](const std::string& level, bool otherUser) { Unlocked(level, otherUser); },
                  mainWindow_);
    // The lock screen is not freed on close; Unlocked frees it with deleteLater.
    lockScreen_->setAttribute(Qt::WA_DeleteOnClose, false);
    lockScreen_->show();
    lockScreen_->raise();
    lockScreen_->activateWindow();
}

// A plain black child over the whole window, kept over it as the window changes size.
void IdleLock::Cover(QWidget* window) {
    auto* cover = new QWidget(window);
    cover->setObjectName(QString::fromLatin1(kCoverName));
    cover->setAutoFillBackground(true);
    QPalette colours = cover->palette();
    colours.setColor(QPalette::Window, Qt::black);
    cover->setPalette(colours);
    cover->setGeometry(window->rect());
    cover->raise();
    cover->show();
    // Follow is parented to the cover, so it is destroyed with it; it returns false so the window
    // still handles its own resize.
    struct Follow : QObject {
        explicit Follow(QWidget* owner) : QObject(owner) {}
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Resize) {
                auto* cover = static_cast<QWidget*>(parent());
                cover->setGeometry(static_cast<QWidget*>(watched)->rect());
                cover->raise();
            }
            return false;
        }
    };
    window->installEventFilter(new Follow(cover));
    covers_.emplace_back(cover);
}

void IdleLock::Uncover() {
    // A cover already gone reads null through QPointer, and deleting null does nothing.
    for (const QPointer<QWidget>& cover : covers_) delete cover.data();
    covers_.clear();
}

void IdleLock::Unlocked(const std::string& level, bool otherUser) {
    // Another user's windows were never theirs to see: closed before the cover goes.
    if (otherUser) {
        if (hooks_.closeEveryWindow) hooks_.closeEveryWindow();
        if (hooks_.applyLevel) hooks_.applyLevel(level);
    }
    Uncover();
    if (lockScreen_) lockScreen_->deleteLater();
    lockScreen_ = nullptr;
    // The count starts again from the current setting.
    Restart();
}
