// Accounts: the player accounts with their holder, card, PIN, limits and disable flag. Each row
// of List1 keeps the exact amounts and the typed secrets it stands for as its data, so a row
// restored and saved again posts what the server holds.
#pragma once

#include <QPointer>

#include "AccountsRecords.h"
#include "ChildWindow.h"
#include "fAccountHistory.h"

class CommandLabel;
class MasterEditor;
class QCheckBox;
class QLineEdit;
class RowList;

class fMAccounts : public ChildWindow {
    Q_OBJECT
  public:
    explicit fMAccounts(QWidget* parent = nullptr);
    bool Editing() const;

    void ClearAccount();
    void OpenAccount();
    void PostAccount();
    void ShowHistory();
    void ShowAuths();

    QLineEdit* fCode;
    QLineEdit* fName;
    QLineEdit* fPassword;
    QLineEdit* fBalance;
    QLineEdit* fCardNo;
    QLineEdit* fPIN;
    QLineEdit* fPLimit;
    QLineEdit* fCLimit;
    QCheckBox* fDisable;
    RowList* List1;
    CommandLabel* bSave;
    CommandLabel* bClose;
    CommandLabel* bHistory;
    CommandLabel* bAuths;

    // The history window last opened from here, while it is open.
    fAccountHistory* History() const { return history_; }

  protected:
    void FirstActivation() override;

  private:
    accounts::account::Fields EditedFields() const;
    void FillFromListed(int index);

    MasterEditor* editor_;
    QPointer<fAccountHistory> history_;
};
