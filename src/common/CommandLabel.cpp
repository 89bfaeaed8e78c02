#include "CommandLabel.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QShortcut>

#include "Fonts.h"

CommandLabel::CommandLabel(const QString& caption, QWidget* parent, double pointSize,
                           const QColor& background)
    : QLabel(caption, parent) {
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
    setAlignment(Qt::AlignCenter);
    setFont(fonts::CommandFont(pointSize));
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, background);
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    setCursor(Qt::PointingHandCursor);
    setMargin(4);
    QSizePolicy keepPlace = sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    setSizePolicy(keepPlace);
}

void CommandLabel::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

// Act on release inside the label, like a click anywhere else in the system.
void CommandLabel::mouseReleaseEvent(QMouseEvent* event) {
    const bool wasPressed = pressed_;
    pressed_ = false;
    event->accept();
    if (wasPressed && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint())) {
        Act();
    }
}

// The focus goes where a click on a bare part of the window puts it: the window's frame inside
// the main window, else the window itself. A control that reacts to losing the focus has then
// done so when the command runs, whether the command came by the mouse or by its letter.
void CommandLabel::Act() {
    if (!isEnabled() || !isVisible()) return;
    const QPointer<CommandLabel> self(this);
    QWidget* scope = CommandScope(this);
    QWidget* focused = QApplication::focusWidget();
    if (focused && focused != scope && scope->isAncestorOf(focused)) {
        auto* frame = qobject_cast<QMdiSubWindow*>(scope->parentWidget());
        (frame ? static_cast<QWidget*>(frame) : scope)->setFocus(Qt::OtherFocusReason);
    }
    if (self && isEnabled() && isVisible()) emit Click();
}

QWidget* CommandScope(QWidget* widget) {
    while (widget->parentWidget() && !widget->isWindow() &&
           !qobject_cast<QMdiSubWindow*>(widget->parentWidget()))
        widget = widget->parentWidget();
    return widget;
}

namespace {

// Where the letter sits in the caption: a word's first letter first, then any letter.
int LetterPosition(const QString& caption, const QString& taken) {
    const auto free = [&](int i) {
        const QChar c = caption[i].toUpper();
        return c.isLetterOrNumber() && c.unicode() < 128 && !taken.contains(c);
    };
    for (int i = 0; i < caption.size(); ++i) {
        if ((i == 0 || caption[i - 1].isSpace()) && free(i)) return i;
    }
    for (int i = 0; i < caption.size(); ++i) {
        if (free(i)) return i;
    }
    return -1;
}

}  // namespace

// Every command of the window takes its letter at the window's first showing, in the order the
// window built them, so the letters are unique within the window and the same each time.
void CommandLabel::showEvent(QShowEvent* event) {
    QLabel::showEvent(event);
    if (lettered_) return;
    QWidget* scope = CommandScope(this);
    const QList<CommandLabel*> commands = scope->findChildren<CommandLabel*>();
    QString taken;
    for (const CommandLabel* command : commands) {
        if (command->lettered_ && !command->letter_.isNull()) taken += command->letter_;
    }
    for (CommandLabel* command : commands) {
        if (command->lettered_ || CommandScope(command) != scope) continue;
        command->TakeLetter(taken);
        if (!command->letter_.isNull()) taken += command->letter_;
    }
}

void CommandLabel::TakeLetter(const QString& taken) {
    lettered_ = true;
    letterAt_ = LetterPosition(text(), taken);
    if (letterAt_ < 0) return;
    letter_ = text()[letterAt_].toUpper();
    // A window's shortcuts act while it is the active window; inside the main window, only
    // while it is the active child (others may use the same letter), wherever the focus is.
    QWidget* scope = CommandScope(this);
    auto* frame = qobject_cast<QMdiSubWindow*>(scope->parentWidget());
    auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key(letter_.unicode())),
                                   frame ? static_cast<QWidget*>(frame) : scope);
    shortcut->setContext(Qt::WindowShortcut);
    if (QMdiArea* area = frame ? frame->mdiArea() : nullptr) {
        shortcut->setEnabled(area->activeSubWindow() == frame);
        connect(
            area, &QMdiArea::subWindowActivated, shortcut,
            [shortcut, frame](QMdiSubWindow* active) { shortcut->setEnabled(active == frame); });
    }
    connect(this, &QObject::destroyed, shortcut, &QObject::deleteLater);
    connect(shortcut, &QShortcut::activated, this, &CommandLabel::Act);
    update();
}

void CommandLabel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (letterAt_ < 0 || letterAt_ >= text().size()) return;
    const QFontMetrics metrics(font());
    const QString caption = text();
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const int left = area.left() + (area.width() - metrics.horizontalAdvance(caption)) / 2;
    const int x = left + metrics.horizontalAdvance(caption.left(letterAt_));
    const int width = metrics.horizontalAdvance(caption[letterAt_]);
    const int baseline = area.top() + (area.height() - metrics.height()) / 2 + metrics.ascent();
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::WindowText), std::max(1, metrics.lineWidth())));
    const int y = baseline + std::max(1, metrics.underlinePos());
    painter.drawLine(x, y, x + width - 1, y);
}
