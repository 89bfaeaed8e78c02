// Audit trail: the server's record of every change (when, who, from where, which action and
// record, what changed) over a date range, newest first, optionally of one user and one action.
#pragma once

#include <string>

#include "ReportWindow.h"

class QDateEdit;
class QLineEdit;

class fAuditTrail : public ReportWindow {
    Q_OBJECT
  public:
    explicit fAuditTrail(QWidget* parent = nullptr);

    QDateEdit* fFrom;
    QDateEdit* fTo;
    QLineEdit* fUser;    // optional: one user's changes
    QLineEdit* fAction;  // optional: one action's changes

  protected:
    void AddCriteria(ServerRequest& request) override;
    void BeginRows(RowList::Filler& rows) override;
    void AddRecord(std::string_view record, RowList::Filler& rows) override;
    void EndRows(RowList::Filler& rows) override;

  private:
    std::string UserCriterion() const;
    std::string ActionCriterion() const;

    std::size_t records_ = 0;
};
