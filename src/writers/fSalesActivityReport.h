// Sales activity: for one day, each writer's sales by line, the day's total and the watch list
// of numbers played above the thresholds typed per game.
#pragma once

#include <string>
#include <vector>

#include "ChildWindow.h"

class CommandLabel;
class QDateEdit;
class QLineEdit;
class RowList;

class fSalesActivityReport : public ChildWindow {
    Q_OBJECT
  public:
    explicit fSalesActivityReport(QWidget* parent = nullptr);

    // Display: the writers' sales; only when they came does it go on to the other two lists.
    void DisplaySales();
    bool ShowWriterSales();
    bool ShowTotalSales();
    bool ShowWatchList();
    std::string WriterName(const std::string& code) const;

    QDateEdit* fDate;
    QLineEdit* f2;
    QLineEdit* f3;
    QLineEdit* f4;
    QLineEdit* fb;
    QLineEdit* fm;
    RowList* List1;
    RowList* List2;
    RowList* List3;
    // The "ListWritersV2" records, whole and in server order: only for the writers' names.
    std::vector<std::string> WritersList;
    CommandLabel* bDisplay;
    CommandLabel* bExit;

  protected:
    void FirstActivation() override;

  private:
    std::string lastWriter_;
    bool displaying_ = false;
};
