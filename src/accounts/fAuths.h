// Generate Authorizations: add-on and withdrawal authorizations for the account the accounts
// editor names; each click creates one and shows its approval number.
#pragma once

#include <QDialog>

class CommandLabel;
class QComboBox;
class QLineEdit;

class fAuths : public QDialog {
    Q_OBJECT
  public:
    explicit fAuths(QWidget* parent = nullptr);

    // "PAuth" for an add-on, "CAuth" for a withdrawal.
    void CreateAuthorization(const char* action);

    QLineEdit* fAccount;
    QComboBox* fWriter;
    QLineEdit* fAmount;
    QLineEdit* fApproval;
    CommandLabel* bPayment;
    CommandLabel* bCashOut;

    bool FirstActivationPending() const { return firstActivation_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void Activated();

    bool firstActivation_ = true;
    bool busy_ = false;
};
