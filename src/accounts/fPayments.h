// Account payments: a payment or an adjustment to a player account.
#pragma once

#include "PostingWindow.h"

class fPayments : public PostingWindow {
    Q_OBJECT
  public:
    explicit fPayments(QWidget* parent = nullptr);
};
