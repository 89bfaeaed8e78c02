// Users: the staff who log in to this program, with their level, limits and password.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "ChildWindow.h"

class CommandLabel;
class MasterEditor;
class QCheckBox;
class QComboBox;
class QLineEdit;
class RowList;

class fMUsers : public ChildWindow {
    Q_OBJECT
  public:
    static constexpr std::size_t kRecordLength = 78;
    static constexpr std::size_t kShortestRecord = 58;  // up to the disabled flag

    explicit fMUsers(QWidget* parent = nullptr);

    void ClearUser();
    void OpenUser();
    void PostUser();
    // The first level entry whose first letter is the letter; empty for an unknown letter.
    static std::string LevelName(std::string_view letter);

    // A "ListUsers2" record as a row; the password column is masked.
    static std::string RowFromRecord(std::string_view record);
    // A row from what the boxes hold (limits as typed, read as amounts).
    static std::string RowFromFields(std::string_view code, std::string_view name,
                                     std::string_view level, bool disabled, std::string_view addOn,
                                     std::string_view withdraw);
    // A limit box's text as posted: read as an amount (empty or unreadable is 0), plain digits.
    static std::string PostedLimit(std::string_view text);

    QLineEdit* fCode;
    QLineEdit* fName;
    QLineEdit* fPassword;
    QComboBox* fLevel;
    QLineEdit* fPLimit;
    QLineEdit* fCLimit;
    QCheckBox* fDisable;
    RowList* List1;
    CommandLabel* bSave;
    CommandLabel* bClose;

  protected:
    void FirstActivation() override;

  private:
    void FillFromRow(const std::string& row);
    std::string BuildRow();

    MasterEditor* editor_;
    // Each row's password (8 characters) by the row's code: kept with the row, never shown.
    std::map<std::string, std::string> passwords_;
};
