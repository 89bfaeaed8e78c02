// Writer commissions: one writer's day settled. The server gives each writer's balance forward
// and the day's figures; the manager adds lines and saves the summary and the new balance.
// Each line keeps its exact amount beside its text, and the new balance is always the sum of
// those amounts, whatever the 10-character column can show.
#pragma once

#include "ChildWindow.h"
#include "vbUDF.h"

class CommandLabel;
class QComboBox;
class QDateEdit;
class QLineEdit;
class RowList;

class formCommissions : public ChildWindow {
    Q_OBJECT
  public:
    explicit formCommissions(QWidget* parent = nullptr);

    void LoadForwardBalances();
    void ClearCommission();
    void ShowWriterBalance();
    void AddCommissionLine();
    void RemoveCommissionLine(int row);
    void ReplaceBalanceForward();
    void SaveCommission();
    // The sum of the lines' amounts.
    vbUDF::Money RunningBalance() const;
    // The shown lines, each with its exact amount, as a CSV file; false when nothing was
    // written (the user is told why).
    bool ExportCsv(const QString& path);

    QComboBox* fCode;
    QLineEdit* fBalanceForward;
    QLineEdit* fCellular;
    QLineEdit* fAmount;
    QComboBox* fType;
    QLineEdit* fNewBalance;
    QDateEdit* fDate;
    RowList* List1;
    CommandLabel* bSave;

  protected:
    void FirstActivation() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void AddLine(vbUDF::Money amount, std::string_view caption);
    void ShowBalance();
    bool busy_ = false;
};
