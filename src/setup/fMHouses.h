// Houses: the draws with their cut-off time, pay rates, play days per game and disabled flag.
#pragma once

#include <QString>
#include <array>
#include <optional>
#include <string>

#include "ChildWindow.h"
#include "SetupRecords.h"

class CommandLabel;
class MasterEditor;
class QCheckBox;
class QLineEdit;
class QTimeEdit;
class RowList;

class fMHouses : public ChildWindow {
    Q_OBJECT
  public:
    using Rates = setup::houses::Rates;
    using House = setup::houses::House;
    // A row's data: its rates exactly as loaded or saved.
    using RowRates = std::optional<Rates>;

    explicit fMHouses(QWidget* parent = nullptr);
    // The editor's state: editing a record, or blank.
    bool Editing() const;

    void ClearHouse();
    void OpenHouse();
    void PostHouse();
    void PickPlayDays(QLineEdit* box);

    QLineEdit* fCode;
    QLineEdit* fName;
    QLineEdit* fPay2;
    QLineEdit* fWeb2;
    QLineEdit* fPlay2;
    QLineEdit* fPay3;
    QLineEdit* fWeb3;
    QLineEdit* fPlay3;
    QLineEdit* fPay4;
    QLineEdit* fWeb4;
    QLineEdit* fPlay4;
    QLineEdit* fBor1;
    QLineEdit* fBor2;
    QLineEdit* fBor3;
    QLineEdit* fPlayB;
    QLineEdit* fMar1;
    QLineEdit* fPlayM;
    QCheckBox* fDisable;
    QTimeEdit* fCutOff;
    RowList* List1;
    CommandLabel* bSave;
    CommandLabel* bClose;

  protected:
    void FirstActivation() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // A rate box filled from a row remembers the rate the row was loaded with, so that a rate
    // the row cannot show (decimals, 100,000 and more) is posted unchanged unless retyped.
    struct KeptRate {
        QString shown;
        vbUDF::Money exact;
        bool kept = false;
    };

    std::array<QLineEdit*, setup::houses::kRates> RateBoxes() const;
    std::array<QLineEdit*, setup::houses::kGames> PlayDayBoxes() const;
    void ClearFields();
    void FillFromListed(int index);
    House EditedHouse() const;

    // List1's rows carry the exact rates each house was loaded or saved with.
    MasterEditor* editor_;
    std::array<KeptRate, setup::houses::kRates> kept_{};
};
