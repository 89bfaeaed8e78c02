// Transaction review: the tickets sold in a date range, narrowed by writer without asking the
// server again; a row opens the ticket in the recall window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ChildWindow.h"

class CommandLabel;
class QComboBox;
class QDateEdit;
class RowList;

class fTransReview : public ChildWindow {
    Q_OBJECT
  public:
    static constexpr std::size_t kRecordLength = 35;

    explicit fTransReview(QWidget* parent = nullptr);

    void DisplayTransactions();
    void FilterTransactions();

    // A "TransactionReview" record as its row: writer, number, date, time, detail, void mark.
    static std::string RowFromRecord(std::string_view record);
    // The sale time "hhnnss" through the mask "00:00:00" (a shorter number gains leading
    // zeros); eight blanks when the text is not a number of at most six digits.
    static std::string TimeText(std::string_view sixDigits);
    // Where a text goes in a list kept ascending without regard to case; equal texts keep
    // the order they came in.
    static int SortedPosition(const std::vector<std::string>& items, std::string_view text);

    QDateEdit* fStart;
    QDateEdit* fEnd;
    QComboBox* fRunna;
    RowList* List1;
    std::vector<std::string> List2;  // every row of the last display
    CommandLabel* bDisplay;
    CommandLabel* bClose;

  protected:
    // The list fills on Display only.
    void FirstActivation() override {}

  private:
    void AddWriter(std::string_view code);
    void RowClicked(int row);
};
