// Winning numbers of one house and draw date: shows what is stored and saves new numbers.
#pragma once

#include <string>
#include <string_view>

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

    // The three boxes from a "GetWinningNumbers" reply: the 2 ball number is the last two
    // characters of the 3 ball field.
    struct Shown {
        std::string ball2, ball3, ball4;
    };
    static Shown NumbersFromReply(std::string_view reply);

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
