// Writers: the sales agents with their four-digit codes, commission, balance and top-up right.
// A save goes to the server first and the list is reloaded from it, never patched here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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
    static constexpr std::size_t kRecordLength = 86;
    static constexpr std::size_t kRowLength = 92;

    explicit fMWriters(QWidget* parent = nullptr);

    void LoadWriters();
    void OpenWriter();
    void SaveWriter();

    // A "ListWritersV4" record as its row: the password masked, the basis as a word.
    static std::string RowFromRecord(std::string_view record);
    // The whole records of a reply's data; a short remainder is no writer.
    static std::vector<std::string> RecordsOf(std::string_view replyData);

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
    // The record behind each row of List1, in the same order: the row masks the password.
    std::vector<std::string> records_;
};
