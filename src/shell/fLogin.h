// The login: user ID and password checked by the server, then the menus of the user's level.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

class CommandLabel;
class QLineEdit;

class fLogin : public QDialog {
    Q_OBJECT
  public:
    // accepted receives the level letter (possibly empty) after a successful login.
    explicit fLogin(std::function<void(const std::string& level)> accepted,
                    QWidget* parent = nullptr);

    void UserIdEntered();
    void PasswordEntered();
    void LogIn();

    QLineEdit* fUserID;
    QLineEdit* fPassword;
    CommandLabel* bCancel;

    // There is no way past the login but a login or ending the program.
    void reject() override {}

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<void(const std::string&)> accepted_;
};
