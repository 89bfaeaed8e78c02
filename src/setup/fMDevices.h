// Devices: the terminals known to the server, listed with their identifiers; names are edited here.
#pragma once

#include <string>

#include "ChildWindow.h"

class CommandLabel;
class MasterEditor;
class QLineEdit;
class RowList;

class fMDevices : public ChildWindow {
    Q_OBJECT
  public:
    explicit fMDevices(QWidget* parent = nullptr);
    // The editor's state: editing a record, or blank.
    bool Editing() const;

    void ClearDevice();
    void OpenDevice();
    void PostDevice();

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

    MasterEditor* editor_;
};
