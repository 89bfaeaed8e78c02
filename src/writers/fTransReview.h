// Transaction review: the tickets sold in a date range, narrowed by writer without asking the
// server again; a row opens the ticket in the recall window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "CodeSet.h"
#include "ReportWindow.h"

class QComboBox;
class QDateEdit;

class fTransReview : public ReportWindow {
    Q_OBJECT
  public:
    explicit fTransReview(QWidget* parent = nullptr);

    void DisplayTransactions() { Display(); }
    // Shows the rows of the last display that pass the writer filter; the full set stays in
    // List1's rows (the hidden list of old), chosen by index.
    void FilterTransactions();

    // Where a text goes in a list kept ascending without regard to case; equal texts keep
    // the order they came in.
    static int SortedPosition(const std::vector<std::string>& items, std::string_view text);

    QDateEdit* fStart;
    QDateEdit* fEnd;
    QComboBox* fRunna;

  protected:
    void AddCriteria(ServerRequest& request) override;
    void BeginRows(RowList::Filler& rows) override;
    void AddRecord(std::string_view record, RowList::Filler& rows) override;
    void WriteRow(std::string_view record, std::string& out) const override;
    void RowsShown() override;

  private:
    void RowClicked(int row);
    std::vector<std::string> RunnaItems() const;

    CodeSet knownKeys_;               // first four characters of every item
    std::vector<std::string> found_;  // codes of this display not yet in fRunna
};
