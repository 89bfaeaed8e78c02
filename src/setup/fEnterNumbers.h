// Winning numbers of one house and draw date: shows what is stored and saves new numbers.
#pragma once

#include <string>

#include "ChildWindow.h"

class CommandLabel;
class QComboBox;
class QDateEdit;
class QLineEdit;

class fEnterNumbers : public ChildWindow {
    Q_OBJECT
  public:
    explicit fEnterNumbers(QWidget* parent = nullptr);

    void ShowWinningNumbers();
    void SaveWinningNumbers();

    QDateEdit* fDate;
    QComboBox* fHouse;
    QLineEdit* f2;
    QLineEdit* f3;
    QLineEdit* f4;
    CommandLabel* bSave;
    CommandLabel* bExit;

  protected:
    void FirstActivation() override;

  private:
    bool HouseChosen() const;
    std::string DrawDate() const;
    std::string HouseCode() const;
};
