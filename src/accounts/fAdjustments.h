// Writer deposits: a deposit or an adjustment to a writer's balance.
#pragma once

#include "PostingWindow.h"

class fAdjustments : public PostingWindow {
    Q_OBJECT
  public:
    explicit fAdjustments(QWidget* parent = nullptr);
};
