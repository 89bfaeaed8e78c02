// Casino game statistics: per game over a period, wins, losses and pushes with their averages,
// the highest and lowest round and the net result.
#pragma once

#include "ReportWindow.h"

class QDateEdit;

class CasinoGameStats : public ReportWindow {
    Q_OBJECT
  public:
    explicit CasinoGameStats(QWidget* parent = nullptr);

    QDateEdit* fStart;
    QDateEdit* fEnd;

  protected:
    void AddCriteria(ServerRequest& request) override;
    void BeginRows(RowList::Filler& rows) override;
    void AddRecord(std::string_view record, RowList::Filler& rows) override;
    void WriteKeyedRow(std::uint64_t key, std::string& out) const override;
};
