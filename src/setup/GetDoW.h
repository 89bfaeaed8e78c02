// Picks the play days of one game: seven weekdays, Sunday first, several at once.
#pragma once

#include <QDialog>
#include <array>
#include <string>
#include <string_view>

class CommandLabel;
class QLineEdit;
class RowList;

class GetDoW : public QDialog {
    Q_OBJECT
  public:
    static constexpr std::size_t kDays = 7;

    explicit GetDoW(QWidget* parent = nullptr);

    // The play-day string the dialog works on: "Y" marks a day played, Sunday first.
    // Missing days at the end count as not played.
    static std::string NormalizedDays(std::string_view text);
    static std::string DaysText(const std::array<bool, kDays>& played);

    RowList* List1;
    CommandLabel* bAll;
    CommandLabel* bNone;
    CommandLabel* bSave;
    QLineEdit* fCode;  // hidden: carries the play-day string in and out

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void SelectAll(bool selected);
    void SaveDays();
};
