// Devices: the terminals known to the server, listed with their identifiers; names are edited here.
#pragma once

#include <string>
#include <string_view>

#include "ChildWindow.h"

class CommandLabel;
class MasterEditor;
class QLineEdit;
class RowList;

class fMDevices : public ChildWindow {
    Q_OBJECT
public:
    static constexpr std::size_t kRecordLength = 108;

    explicit fMDevices(QWidget* parent = nullptr);

    void ClearDevice();
    void OpenDevice();
    void PostDevice();

    // A "ListDev" record as a row: code, a blank, then name and identifiers.
    static std::string RowFromRecord(std::string_view record);

    QLineEdit* fCode;
    QLineEdit* fName;
    QLineEdit* fIMEI;
    QLineEdit* fSIM;
    QLineEdit* fMAC;
    RowList* List1;
    CommandLabel* bSave;
    CommandLabel* bClose;

protected:
    void FirstActivation() override;

private:
    void FillFromRow(const std::string& row);
    std::string EditedStart() const;

    MasterEditor* editor_;
};
