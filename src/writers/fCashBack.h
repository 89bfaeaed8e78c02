// Cash back promotion: for one day, the tickets that earned cash back with their totals; a
// writer filter narrows the rows without asking the server again.
#pragma once

#include <string>
#include <vector>

#include "CodeSet.h"
#include "ReportWindow.h"
#include "vbUDF.h"

class QComboBox;
class QDateEdit;

class fCashBack : public ReportWindow {
    Q_OBJECT
  public:
    explicit fCashBack(QWidget* parent = nullptr);

    void DisplayCashBack() { Display(); }
    // The rows of the chosen writer (or all) and their totals.
    void ShowCashBack();

    QDateEdit* fStart;
    QComboBox* fWriter;

  protected:
    void AddCriteria(ServerRequest& request) override;
    void BeginRows(RowList::Filler& rows) override;
    void AddRecord(std::string_view record, RowList::Filler& rows) override;
    void EndRows(RowList::Filler& rows) override;
    void WriteRow(std::string_view record, std::string& out) const override;
    void RowsShown() override;
    std::vector<std::string> MakeClosingRows() const override;

  private:
    // A record of the day that the choice lists.
    bool Shows(std::string_view record) const;

    // The choice and sums of the listing under way.
    std::string chosen_;
    // A new reply's writers, in the order they first appear (voided tickets aside).
    bool gathering_ = false;
    CodeSet codes_;
    std::vector<std::string> writers_;
};
