/*
 * Modal day-of-week picker that works through the hidden fCode box: the caller sets the play-day
 * string before showing and reads it after the dialog closes. Each showing refills the seven day
 * names, normalizes the string to seven characters and selects the days marked 'Y'. Save turns the
 * selection back into a string of seven Y/N characters, Sunday first, stores it in fCode and
 * accepts the dialog; All and None only change the selection.
 */
#include "GetDoW.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

#include "CommandLabel.h"
#include "Fonts.h"
#include "Forms.h"
#include "QtText.h"
#include "RowList.h"
#include "vbUDF.h"

namespace {
// The order matches the positions in the play-day string: index 0 is Sunday.
constexpr std::array<const char*, GetDoW::kDays> kDayNames = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
}

GetDoW::GetDoW(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("GetDoW"));
    setWindowTitle(QStringLiteral("Select Day(s) of the Week"));
    setModal(true);

    List1 = forms::List(this, "List1", forms::kFieldSize);
    List1->setFont(fonts::FieldFont(forms::kFieldSize));
    List1->SetMultiSelect(true);
    bAll = forms::Command(this, "bAll", QStringLiteral("All"));
    bNone = forms::Command(this, "bNone", QStringLiteral("None"));
    bSave = forms::Command(this, "bSave", QStringLiteral("Save"));
    fCode = forms::TextBox(forms::HiddenStorage(this), "fCode");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(List1);
    layout->addWidget(forms::Commands(this, {bAll, bNone, bSave}));
    const QFontMetrics metrics(List1->font());
    // Two widths of "Wednesday", the longest name, and the height of eight lines plus the frame,
    // so all seven days show without scrolling.
    List1->setMinimumSize(metrics.horizontalAdvance(QStringLiteral("Wednesday")) * 2,
                          metrics.height() * static_cast<int>(kDays + 1) + 2 * List1->frameWidth());
    forms::FixSize(this);

    connect(bAll, &CommandLabel::Click, this, [this] { SelectAll(true); });
    connect(bNone, &CommandLabel::Click, this, [this] { SelectAll(false); });
    connect(bSave, &CommandLabel::Click, this, &GetDoW::SaveDays);
}

std::string GetDoW::NormalizedDays(std::string_view text) {
    // Trims, pads with 'N' and cuts to seven: "YNY" becomes "YNYNNNN", and nine Y's become seven.
    return (vbUDF::Trim(text) + std::string(kDays, 'N')).substr(0, kDays);
}

std::string GetDoW::DaysText(const std::array<bool, kDays>& played) {
    std::string days;
    for (const bool day : played) days += day ? 'Y' : 'N';
    return days;
}

// Each showing starts from the string the caller put in fCode.
void GetDoW::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Each showing centres the dialog on the primary screen when one exists.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // Clearing first keeps repeated showings from piling up duplicate day names.
    List1->Clear();
    for (const char* day : kDayNames) List1->AddItem(day);
    const std::string days = NormalizedDays(ToStd(fCode->text()));
    // The normalized string is written back, so a dialog closed without Save still leaves seven
    // characters in fCode.
    fCode->setText(ToQ(days));
    // Only an uppercase 'Y' selects a day; any other character leaves it unselected.
    for (std::size_t i = 0; i < kDays; ++i) List1->SetSelected(static_cast<int>(i), days[i] == 'Y');
}

void GetDoW::SelectAll(bool selected) {
    for (int i = 0; i < List1->ListCount(); ++i) List1->SetSelected(i, selected);
}

void GetDoW::SaveDays() {
    std::array<bool, kDays> played{};
    for (std::size_t i = 0; i < kDays; ++i) played[i] = List1->Selected(static_cast<int>(i));
    fCode->setText(ToQ(DaysText(played)));
    accept();
}
