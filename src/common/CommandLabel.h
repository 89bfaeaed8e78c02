// A command: a bordered label with a bold italic caption that acts on a click and takes no focus.
#pragma once

#include <QLabel>

class CommandLabel : public QLabel {
    Q_OBJECT
  public:
    CommandLabel(const QString& caption, QWidget* parent = nullptr, double pointSize = 19.5,
                 const QColor& background = QColor(0xC0, 0xE0, 0xFF));

  signals:
    void Click();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    bool pressed_ = false;
};
