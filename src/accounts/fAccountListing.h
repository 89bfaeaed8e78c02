// Account balance listing: every account with its balance and card, a grand total, printable.
#pragma once

#include "ReportWindow.h"
#include "vbUDF.h"

class fAccountListing : public ReportWindow {
    Q_OBJECT
  public:
    explicit fAccountListing(QWidget* parent = nullptr);

  protected:
    void BeginRows(RowList::Filler& rows) override;
    void AddRecord(std::string_view record, RowList::Filler& rows) override;
    void EndRows(RowList::Filler& rows) override;
    std::vector<std::string> MakeClosingRows() const override;
    void WriteRow(std::string_view record, std::string& out) const override;
};
