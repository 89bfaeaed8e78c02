// A command: a bordered label with a bold italic caption that acts on a click and takes no focus.
// It also acts on Alt and a letter of its caption, underlined: the first letter of a word not
// taken by another command of its window, else any free letter, chosen when the window shows.
// Either way the focus first leaves the window's control, so what that control does on losing
// it (apply, reformat, check) comes before the command. A hidden command keeps its place, so
// the others do not move under the mouse.
#pragma once

#include <QLabel>

class CommandLabel : public QLabel {
    Q_OBJECT
  public:
    CommandLabel(const QString& caption, QWidget* parent = nullptr, double pointSize = 19.5,
                 const QColor& background = QColor(0xC0, 0xE0, 0xFF));

    // The Alt shortcut's letter (upper case), or 0 when the caption leaves none free.
    QChar ShortcutLetter() const { return letter_; }

  signals:
    void Click();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void TakeLetter(const QString& taken);
    void Act();

    bool pressed_ = false;
    bool lettered_ = false;
    QChar letter_;
    int letterAt_ = -1;
};

// The window a widget's commands belong to: its business window (the widget inside an MDI
// frame, or a window of its own).
QWidget* CommandScope(QWidget* widget);
