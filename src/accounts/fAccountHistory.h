// Account history: the dated entries of one account, filled by the accounts editor before it
// shows; it loads nothing itself and prints its list.
#pragma once

#include <string>
#include <string_view>

#include "ChildWindow.h"
#include "ListExport.h"

class CommandLabel;
class QLabel;
class RowList;

class fAccountHistory : public ChildWindow {
    Q_OBJECT
  public:
    explicit fAccountHistory(QWidget* parent = nullptr);

    // The caption of lCode and one row per history record of the reply's data.
    void Fill(const std::string& codeAndName, std::string_view replyData);
    void PrintHistory();
    // The listed entries as a CSV file of the history record's columns; false when nothing was
    // written (the user is told why).
    bool ExportCsv(const QString& path);

    QLabel* lCode;
    RowList* List1;
    CommandLabel* bPrint;

  protected:
    void FirstActivation() override {}

  private:
    listExport::KeptRecords kept_;  // the entries listed, one row each
};
