// Writers: the sales agents with their four-digit codes, commission, balance and top-up right.
// A save goes to the server first and the list is reloaded from it, never patched here. Each
// row of List1 keeps its record as its data: the row masks the password, a click restores it.
#pragma once

#include "ChildWindow.h"

class CommandLabel;
class MasterEditor;
class QCheckBox;
class QComboBox;
class QLineEdit;
class RowList;

class fMWriters : public ChildWindow {
    Q_OBJECT
  public:
    explicit fMWriters(QWidget* parent = nullptr);

    void LoadWriters();
    void OpenWriter();
    void SaveWriter();

    QLineEdit* fCode;
    QLineEdit* fName;
    QLineEdit* fPassword;
    QLineEdit* fRate;
    QComboBox* fType;
    QLineEdit* fBalance;
    QLineEdit* fPLimit;
    QLineEdit* fCLimit;
    QCheckBox* fDisable;
    QCheckBox* fTopUp;
    RowList* List1;
    CommandLabel* bSave;
    CommandLabel* bClose;

  protected:
    void FirstActivation() override;

  private:
    void ResetFields();
    void RowClicked(int row);
    void CloseClicked();

    MasterEditor* editor_;
};
