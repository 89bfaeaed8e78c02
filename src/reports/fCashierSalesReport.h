// Cashier sales report: one writer's sales and commission per day and transaction type over a
// date range, in day and type order, with totals.
#pragma once

#include "ReportWindow.h"
#include "ReportsRecords.h"

class QComboBox;
class QDateEdit;

class fCashierSalesReport : public ReportWindow {
    Q_OBJECT
  public:
    explicit fCashierSalesReport(QWidget* parent = nullptr);

    QComboBox* fCode;
    QDateEdit* fStart;
    QDateEdit* fEnd;

  protected:
    void FirstActivation() override;
    bool ReadyToSend() const override;
    void AddCriteria(ServerRequest& request) override;
    void BeginRows(RowList::Filler& rows) override;
    void AddRecord(std::string_view record, RowList::Filler& rows) override;
    void EndRows(RowList::Filler& rows) override;
    std::vector<std::string> MakeClosingRows() const override;
    void WriteRow(std::string_view record, std::string& out) const override;
    void WriteRowStart(std::string_view record, std::size_t upTo, std::string& out) const override;
};
