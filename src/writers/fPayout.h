// Ticket payout: what a winning ticket still pays, and a payment of up to that much. A
// separate window of its own, not inside the main window.
#pragma once

#include "ChildWindow.h"

class CommandLabel;
class QLabel;
class QLineEdit;

class fPayout : public ChildWindow {
    Q_OBJECT
  public:
    explicit fPayout(QWidget* parent = nullptr);

    void ResetPayout();
    void CheckTicket();
    void PayTicket();

    QLineEdit* fUserID;
    QLineEdit* fTransNo;
    QLineEdit* fWinnings;
    QLineEdit* fAmount;
    CommandLabel* bCheck;
    CommandLabel* bPay;
    CommandLabel* bExit;

  protected:
    void FirstActivation() override;

  private:
    void ShowPayState(bool pay);

    QLabel* amountCaption_;
};
