// Betting limits of one game type: by writer (or writer group), house and number.
#pragma once

#include <string>
#include <string_view>

#include "ChildWindow.h"
#include "vbUDF.h"

class CommandLabel;
class QComboBox;
class QLineEdit;
class RowList;

class fMLimits : public ChildWindow {
    Q_OBJECT
  public:
    static constexpr std::size_t kRecordLength = 26;
    static constexpr std::size_t kKeyLength = 24;  // type, writer, house and number of a row

    explicit fMLimits(QWidget* parent = nullptr);

    void ClearLimit();
    void ShowLimits();
    void PostLimit();
    void DeleteLimit();

    // Type letter, writer (8), house (8), number (4), each followed by a blank, then the amount.
    static std::string LimitRow(std::string_view type, std::string_view writer,
                                std::string_view house, std::string_view number,
                                vbUDF::Money amount);
    // A "ListLimits" record of the given game type as a row.
    static std::string RowFromRecord(std::string_view type, std::string_view record);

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
    int FindKey(const std::string& key) const;
    void SaveClicked();
    void DeleteClicked();
    void RowClicked(int row);
};
