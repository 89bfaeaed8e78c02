// Writer balance listing: every writer with the balance, headed by the time of the listing.
#pragma once

#include "ReportWindow.h"
#include "vbUDF.h"

class fListBalances : public ReportWindow {
    Q_OBJECT
  public:
    explicit fListBalances(QWidget* parent = nullptr);

  protected:
    void BeginRows(RowList::Filler& rows) override;
    void AddRecord(std::string_view record, RowList::Filler& rows) override;
    void EndRows(RowList::Filler& rows) override;

  private:
    vbUDF::Money total_;
};
