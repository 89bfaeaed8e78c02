// Betting limits of one game type: by writer (or writer group), house and number.
#pragma once

#include <string>

#include "ChildWindow.h"
#include "FormCodec.h"

class CommandLabel;
class QComboBox;
class QLineEdit;
class RowList;

class fMLimits : public ChildWindow {
    Q_OBJECT
  public:
    explicit fMLimits(QWidget* parent = nullptr);

    // Both false when the window was closed during the listing.
    bool ClearLimit();
    bool ShowLimits();
    // True when the server took the limit.
    bool PostLimit();
    void DeleteLimit();

    QComboBox* fType;
    QComboBox* fWriter;
    QComboBox* fHouse;
    QComboBox* fNumber;
    QLineEdit* fAmount;
    RowList* List1;
    CommandLabel* bSave;
    CommandLabel* bDelete;
    CommandLabel* bClose;

  protected:
    void FirstActivation() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::string TypeLetter() const;
    std::string EnteredRow() const;
    form::Fields KeyFields() const;
    int FindKey(const std::string& key) const;
    void SaveClicked();
    void DeleteClicked();
    void RowClicked(int row);
};
