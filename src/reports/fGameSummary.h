// Game summary: the money of every house by game type over a date range, with the derived
// gross, net and unclaimed columns, a subtotal per house and a grand total, all computed from
// the exact amounts. House names come from the house list loaded once.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "ChartWindow.h"
#include "ReportWindow.h"
#include "ReportsRecords.h"

class QComboBox;
class QDateEdit;

class fGameSummary : public ReportWindow {
    Q_OBJECT
  public:
    explicit fGameSummary(QWidget* parent = nullptr);

    void ShowGameSummary() { Display(); }
    // Chart: sales, winnings and net of each house and of all houses, from the shown rows.
    void ChartSummary();

    QDateEdit* fFrom;
    QDateEdit* fTo;
    QComboBox* fHouse;  // hidden: house name and code, one item per house
    CommandLabel* bChart;
    QPointer<ChartWindow> Chart;

  protected:
    void FirstActivation() override;
    void AddCriteria(ServerRequest& request) override;
    void BeginRows(RowList::Filler& rows) override;
    void AddRecord(std::string_view record, RowList::Filler& rows) override;
    void EndRows(RowList::Filler& rows) override;
    std::vector<std::string> MakeClosingRows() const override;
    void WriteRow(std::string_view record, std::string& out) const override;
    void WriteKeyedRow(std::uint64_t key, std::string& out) const override;
    // A row's first upTo characters, at least: the game's name alone when that is enough.
    void WriteKeyedRowStart(std::uint64_t key, std::size_t upTo, std::string& out) const override;

  private:
    void AddSubtotal(RowList::Filler& rows);

    // House code -> name row, from the first fHouse item of that code; built once per Display.
    std::unordered_map<std::string, std::string> names_;
    std::string house_;
    bool anyRows_ = false;
    reports::summary::Figures houseSums_;
    std::uint64_t houseFirst_ = 0;  // the place of the house's first record in the kept reply
    std::size_t houseRecords_ = 0;
    // The sums of the houses of many records, in listing order.
    std::vector<reports::summary::Figures> subtotals_;
};
