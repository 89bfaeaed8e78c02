#include "CommandLabel.h"

#include <QMouseEvent>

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
        rect().contains(event->position().toPoint()) && isEnabled()) {
        emit Click();
    }
}
