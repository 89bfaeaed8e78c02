// Users: the staff who log in to this program, with their level, limits and password.
#pragma once

#include <string>

#include "ChildWindow.h"
#include "SetupRecords.h"

class CommandLabel;
class MasterEditor;
class QCheckBox;
class QComboBox;
class QLineEdit;
class RowList;

class fMUsers : public ChildWindow {
    Q_OBJECT
  public:
    explicit fMUsers(QWidget* parent = nullptr);
    // The editor's state: editing a record, or blank.
    bool Editing() const;

    void ClearUser();
    void OpenUser();
    void PostUser();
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
    void FillFromListed(int index);
    setup::users::User EditedUser() const;

    // List1's rows carry each user's password (8 characters): kept with the row, never shown.
    MasterEditor* editor_;
};
