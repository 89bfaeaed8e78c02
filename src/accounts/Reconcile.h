// Writer deposit reconciliation: the deposits of a date range with their reconciliation,
// narrowed by writer without asking the server again, totalled and printed; a double-click
// flags one deposit as reconciled.
#pragma once

#include <string>
#include <vector>

#include "ReportWindow.h"
#include "vbUDF.h"

class QComboBox;
class QDateEdit;

class Reconcile : public ReportWindow {
    Q_OBJECT
  public:
    explicit Reconcile(QWidget* parent = nullptr);

    void LoadDeposits() { Display(); }
    // Lists the deposits of the last Display again through the writer filter.
    void ShowDeposits();
    void FlagDeposit(int row);

    QDateEdit* fFrom;
    QDateEdit* fTo;
    QComboBox* fCode;

  protected:
    void FirstActivation() override;
    void AddCriteria(ServerRequest& request) override;
    void BeginRows(RowList::Filler& rows) override;
    void AddRecord(std::string_view record, RowList::Filler& rows) override;
    void EndRows(RowList::Filler& rows) override;
    void WriteRow(std::string_view record, std::string& out) const override;

  private:
    // The choice and sum of the listing under way.
    std::string writer_;
    vbUDF::Money total_;
};
