// The main window: the menus, the child windows, the caption clock and the login.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <map>
#include <string>

#include "fLogin.h"

class IdleLock;

class QAction;
class QMdiArea;
class QMenu;
class QTimer;

class fMain : public QMainWindow {
    Q_OBJECT
  public:
    explicit fMain(QWidget* parent = nullptr);

    // Opens the window of a menu item, or brings it forward if it is open.
    void OpenWindow(const std::string& menuCode);
    void LogOff();
    void ApplyLevel(const std::string& level);
    QString CaptionText() const;

    QMdiArea* Workspace() const { return workspace_; }
    QAction* MenuItem(const std::string& code) const;
    QMenu* Menu(const std::string& code) const;
    fLogin* LoginWindow() const { return login_; }
    IdleLock* ScreenLock() const { return idleLock_; }
    QTimer* Timer1;

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildMenus();
    void Activated();
    void ShowLogin();
    void CloseEveryWindow();
    void FillWindowMenu();
    QWidget* FindChildWindow(const std::string& windowName) const;
    void RestoreMaximised();

    QMdiArea* workspace_;
    std::map<std::string, QAction*> items_;
    std::map<std::string, QMenu*> menus_;
    std::map<std::string, QPointer<QWidget>> separateWindows_;
    QPointer<fLogin> login_;
    IdleLock* idleLock_;
    bool firstActivation_ = true;
};
