// Sales activity: for one day, each writer's sales by line, the day's total and the watch list
// of numbers played above the thresholds typed per game.
#pragma once

#include <string>
#include <vector>

#include "ChartWindow.h"
#include "ChildWindow.h"
#include "ListExport.h"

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
    // Writes the records behind the shown rows of one of the three lists to a CSV file; false
    // when nothing was written (the user is told why).
    bool ExportCsv(RowList* list, const QString& path);
    // Chart: the day's sales per game, from the shown rows of the total list.
    void ChartSales();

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
    CommandLabel* bChart;
    CommandLabel* bExit;
    QPointer<ChartWindow> Chart;

  protected:
    void FirstActivation() override;

  private:
    // The records each list was made of, for its export.
    listExport::KeptRecords* KeptOf(RowList* list, const layout::Layout*& record);

    std::string lastWriter_;
    listExport::KeptRecords keptSales_;
    listExport::KeptRecords keptTotal_;
    listExport::KeptRecords keptWatch_;
    bool displaying_ = false;
};
