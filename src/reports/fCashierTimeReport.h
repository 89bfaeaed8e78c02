// Cashier time report: the time records of all cashiers for a date range are kept in day and
// time order; choosing a cashier lists that cashier's days, In, Out and hours, with the total.
#pragma once

#include <string>

#include "ReportWindow.h"
#include "ReportsRecords.h"

class QComboBox;
class QDateEdit;

class fCashierTimeReport : public ReportWindow {
    Q_OBJECT
  public:
    explicit fCashierTimeReport(QWidget* parent = nullptr);

    // Click on fCode: the chosen cashier's days from the kept time records.
    void ListCashierTimes() { ListKept(); }

    QComboBox* fCode;
    QDateEdit* fStart;
    QDateEdit* fEnd;

  protected:
    void FirstActivation() override;
    void AddCriteria(ServerRequest& request) override;
    void BeginRows(RowList::Filler& rows) override;
    void AddRecord(std::string_view record, RowList::Filler& rows) override;
    void EndRows(RowList::Filler& rows) override;
    std::pair<std::size_t, std::size_t> ListedStretch() const override { return stretch_; }
    void WriteKeyedRow(std::uint64_t key, std::string& out) const override;

  private:
    void AddDayRow(const reports::times::DayRow& row, RowList::Filler& rows);
    void WriteDayRow(const reports::times::DayRow& row, std::string& out) const;

    std::string cashier_;
    std::pair<std::size_t, std::size_t> stretch_;  // the kept records that may be the cashier's
    reports::times::DayRows days_;
};
