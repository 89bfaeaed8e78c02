// The lock screen: shown over every window after a spell without input. The same user's
// password opens it again; another user's login closes the first user's windows and goes on
// as that user. Both are checked with the server's login.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;

class fLock : public QDialog {
    Q_OBJECT
  public:
    // unlocked receives the level letter of whoever unlocked and whether that was another
    // user (or the same user at another level) than the one who was locked out.
    explicit fLock(std::function<void(const std::string& level, bool otherUser)> unlocked,
                   QWidget* parent = nullptr);

    void UserIdEntered();
    void PasswordEntered();

    QLineEdit* fUserID;
    QLineEdit* fPassword;

    // Only a login opens the lock.
    void reject() override {}

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<void(const std::string&, bool)> unlocked_;
};
