// Account transaction report: the ledger's movements of a date range, narrowed by writer and by
// type without asking the server again, each amount signed by its type, with a signed total
// and a count.
#pragma once

#include <string>
#include <vector>

#include "ReportWindow.h"
#include "vbUDF.h"

class QComboBox;
class QDateEdit;

class fListTrans : public ReportWindow {
    Q_OBJECT
  public:
    explicit fListTrans(QWidget* parent = nullptr);

    void LoadAccountTransactions() { Display(); }
    // Lists the records of the last Display again through both filters.
    void ShowAccountTransactions();

    QDateEdit* fFrom;
    QDateEdit* fTo;
    QComboBox* fCode;
    QComboBox* fType;

  protected:
    void FirstActivation() override;
    void AddCriteria(ServerRequest& request) override;
    void BeginRows(RowList::Filler& rows) override;
    void AddRecord(std::string_view record, RowList::Filler& rows) override;
    void EndRows(RowList::Filler& rows) override;
    std::vector<std::string> MakeClosingRows() const override;
    void WriteRow(std::string_view record, std::string& out) const override;

  private:
    // A record the writer and type chosen list.
    bool Shows(std::string_view record) const;
    // The choices and count of the listing under way.
    std::string writer_;
    std::string type_;
    std::int64_t count_ = 0;
};
