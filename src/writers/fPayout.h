// Ticket payout: what a winning ticket still pays, and a payment of up to that much. A
// separate window of its own, not inside the main window.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "ChildWindow.h"
#include "vbUDF.h"

class CommandLabel;
class QLabel;
class QLineEdit;

class fPayout : public ChildWindow {
    Q_OBJECT
  public:
    static constexpr std::size_t kRecordLength = 20;

    explicit fPayout(QWidget* parent = nullptr);

    void ResetPayout();
    void CheckTicket();
    void PayTicket();

    // The winnings a "CheckTicket" reply gives: per record, the first 10 characters added and
    // the next 10 subtracted, a short last record read the same way. eachRecord runs per record.
    static vbUDF::Money WinningsFromReply(std::string_view reply,
                                          const std::function<void()>& eachRecord = {});
    // The winnings as fWinnings shows them: "0.00" when nothing is owed.
    static std::string WinningsText(vbUDF::Money winnings);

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
