// Houses: the draws with their cut-off time, pay rates, play days per game and disabled flag.
#pragma once

#include <QString>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "ChildWindow.h"
#include "FormCodec.h"
#include "vbUDF.h"

class CommandLabel;
class MasterEditor;
class QCheckBox;
class QLineEdit;
class QTimeEdit;
class RowList;

class fMHouses : public ChildWindow {
    Q_OBJECT
  public:
    static constexpr std::size_t kRecordLength = 148;
    // Rates in the order of the rows: Pay2, Pay3, Pay4, Bor1, Bor2, Bor3, Mar1, Web2, Web3, Web4.
    static constexpr std::size_t kRates = 10;
    static constexpr std::size_t kGames = 5;  // play days of 2, 3, 4 ball, borlette, marriage
    using Rates = std::array<vbUDF::Money, kRates>;

    struct House {
        std::string code;
        std::string name;
        std::string cutOff;  // "hhnn"
        Rates rates{};
        std::array<std::string, kGames> playDays;
        bool disabled = false;
    };

    explicit fMHouses(QWidget* parent = nullptr);

    void ClearHouse();
    void OpenHouse();
    void PostHouse();
    void PickPlayDays(QLineEdit* box);

    // A house as a row of List1; rates show their whole part only.
    static std::string RowFromHouse(const House& house);
    // The rates a row holds, read as amounts.
    static Rates RatesFromRow(std::string_view row);
    // The fields of "PutHouses3" after the standard ones, in order.
    static form::Fields PostFields(const House& house);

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

    std::array<QLineEdit*, kRates> RateBoxes() const;
    std::array<QLineEdit*, kGames> PlayDayBoxes() const;
    void ClearFields();
    void FillFromRow(const std::string& row);
    House EditedHouse() const;
    std::string BuildRow();
    void KeepRates(int row, const Rates& rates);

    MasterEditor* editor_;
    // In step with List1: the rates of each row exactly as loaded or saved.
    std::vector<Rates> rowRates_;
    int clickedRow_ = -1;
    std::array<KeptRate, kRates> kept_{};
};
