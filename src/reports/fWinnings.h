// The winnings reports: one line per winning ticket of a date range with what it won and what
// was paid, and a totals line; a ticket line opens the ticket in the recall window. The
// detailed report also narrows its kept reply by writer and paid state without a request.
#pragma once

#include <string>

#include "ReportWindow.h"
#include "ReportsRecords.h"

class QComboBox;
class QDateEdit;

// What tells the two reports apart.
struct WinningsKind {
    QString objectName;
    QString caption;
    std::string action;
    std::string title;
    reports::winnings::Amounts amounts;
    int daysBeforeToday;  // where the date pickers start
    bool filters;         // writer and paid-state boxes over a kept reply
};

class WinningsReport : public ReportWindow {
    Q_OBJECT
  public:
    // Click on a row of List1: the ticket of a ticket row in the recall window.
    void RecallTicket(int row);

    QDateEdit* fFrom;
    QDateEdit* fTo;

  protected:
    WinningsReport(const WinningsKind& kind, QWidget* parent);

    void AddCriteria(ServerRequest& request) override;
    void BeginRows(RowList::Filler& rows) override;
    void AddRecord(std::string_view record, RowList::Filler& rows) override;
    void EndRows(RowList::Filler& rows) override;
    std::vector<std::string> MakeClosingRows() const override;
    void WriteRow(std::string_view record, std::string& out) const override;
    void WriteRowStart(std::string_view record, std::size_t upTo, std::string& out) const override;
    // The filter boxes' texts while the rows are listed; "*ALL" passes everything.
    virtual std::string WriterChoice() const { return "*ALL"; }
    virtual std::string PaidChoice() const { return "*ALL"; }

  private:
    // A record the boxes read at the listing's start let through.
    bool Shows(std::string_view record) const;
    const WinningsKind kind_;
    std::string writerChoice_;
    std::string paidChoice_;
};

class fDetailedWinnings : public WinningsReport {
    Q_OBJECT
  public:
    explicit fDetailedWinnings(QWidget* parent = nullptr);

    void FetchWinnings() { Display(); }
    // Lists the kept reply again through the filters.
    void ListWinnings() { ListKept(); }

    QComboBox* fType;
    QComboBox* fCode;

  protected:
    void FirstActivation() override;
    std::string WriterChoice() const override;
    std::string PaidChoice() const override;
};

class fSecondChance : public WinningsReport {
    Q_OBJECT
  public:
    explicit fSecondChance(QWidget* parent = nullptr);

    void ShowSecondChance() { Display(); }
};
