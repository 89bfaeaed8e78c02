/*
 * Base window: sets its name, caption, application icon and delete-on-close. FirstActivation runs
 * once, either deferred until after the first show or immediately through ActivateNow. CloseWindow
 * closes the enclosing MDI frame when there is one.
 */
#include "ChildWindow.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

ChildWindow::ChildWindow(const QString& objectName, const QString& caption, QWidget* parent)
    : QWidget(parent) {
    setObjectName(objectName);
    setWindowTitle(caption);
    setWindowIcon(QApplication::windowIcon());
    setAttribute(Qt::WA_DeleteOnClose);
}

void ChildWindow::ActivateNow() {
    // The flag is cleared before FirstActivation runs, so a re-entrant call, or the deferred call
    // arriving later, does nothing.
    if (!firstActivation_) return;
    firstActivation_ = false;
    FirstActivation();
}

// The load runs once the window is on screen, so the status window shows over it.
void ChildWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!firstActivation_ || scheduled_) return;
    scheduled_ = true;
    // The window may be deleted before the timer fires; the QPointer then makes the call a no-op.
    QTimer::singleShot(0, this, [self = QPointer<ChildWindow>(this)] {
        if (self) self->ActivateNow();
    });
}

void ChildWindow::CloseWindow() {
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        frame->close();
    } else {
        close();
    }
}
