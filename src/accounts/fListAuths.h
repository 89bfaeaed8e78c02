// List Authorizations: the authorizations of a date range, printed or cancelled one by one.
#pragma once

#include "ReportWindow.h"

class QDateEdit;

class fListAuths : public ReportWindow {
    Q_OBJECT
  public:
    explicit fListAuths(QWidget* parent = nullptr);

    void DisplayAuthorizations() { Display(); }
    // Asks about the clicked authorization and cancels it on Yes.
    void CancelAuthorization(int row);

    QDateEdit* fFrom;
    QDateEdit* fTo;

  protected:
    void AddCriteria(ServerRequest& request) override;
    void BeginRows(RowList::Filler& rows) override;
    void AddRecord(std::string_view record, RowList::Filler& rows) override;
    void WriteRow(std::string_view record, std::string& out) const override;
};
