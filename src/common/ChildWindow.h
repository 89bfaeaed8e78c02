// A business window inside the main window: captioned, with the main icon, loading what it
// needs once at its first activation and kept until closed.
#pragma once

#include <QWidget>

class ChildWindow : public QWidget {
    Q_OBJECT
  public:
    ChildWindow(const QString& objectName, const QString& caption, QWidget* parent = nullptr);

    bool FirstActivationPending() const { return firstActivation_; }
    // Runs the first activation now if it has not run yet.
    void ActivateNow();
    // Unload: the next opening starts afresh.
    void CloseWindow();

  protected:
    // Requests the window's data; a failed load leaves the lists empty and shows nothing.
    virtual void FirstActivation() = 0;
    void showEvent(QShowEvent* event) override;

  private:
    bool firstActivation_ = true;
    bool scheduled_ = false;
};
