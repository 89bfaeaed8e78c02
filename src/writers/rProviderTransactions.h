// The top-up import tool: the provider's file "vlt2.csv" in the working folder becomes the
// insert statements of "vlt2.sql" beside it, each time the window becomes active.
#pragma once

#include <QWidget>

class rProviderTransactions : public QWidget {
    Q_OBJECT
  public:
    explicit rProviderTransactions(QWidget* parent = nullptr);
    ~rProviderTransactions() override;

    // Reads, converts and writes; true when the output file is in place. A missing or
    // unreadable input, or an output that cannot be written, replaces nothing and is told.
    bool Import();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void ScheduleImport();
    bool importing_ = false;
    bool scheduled_ = false;
};
