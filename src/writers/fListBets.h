// Bet listing: the bets of one house's draw on one day as the server writes them, and their
// export to a comma-separated file in the working folder.
#pragma once

#include "ChildWindow.h"

class CommandLabel;
class QComboBox;
class QDateEdit;
class RowList;

class fListBets : public ChildWindow {
    Q_OBJECT
  public:
    explicit fListBets(QWidget* parent = nullptr);

    void DisplayBets();
    // Writes the shown lines; true when the whole file is in place.
    bool ExportBets();
    // Where the export of the chosen house and day goes.
    QString ExportPath() const;
    // The shown lines as a CSV file of the bet record's columns (the context menu's export);
    // false when nothing was written (the user is told why).
    bool ExportCsv(const QString& path);

    QComboBox* fHouse;
    QDateEdit* fDate;
    RowList* List1;
    CommandLabel* bDisplay;
    CommandLabel* bExport;

  protected:
    void FirstActivation() override;
};
