#include "fEnterNumbers.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLineEdit>

#include "Clock.h"
#include "CommandLabel.h"
#include "Exchange.h"
#include "Fonts.h"
#include "Forms.h"
#include "Lookups.h"
#include "Messages.h"
#include "QtText.h"
#include "Record.h"
#include "ServerRequest.h"
#include "SetupRecords.h"
#include "vbUDF.h"

// Window for one house's winning numbers on one draw date. The house list comes from the server on
// first activation; after that, every date change or house choice fetches the stored numbers into
// the boxes. Save sends the 3- and 4-ball boxes for the same date and house. Both requests are
// skipped while no house is chosen.
fEnterNumbers::fEnterNumbers(QWidget* parent)
    : ChildWindow(QStringLiteral("fEnterNumbers"), QStringLiteral("System:Enter Winning Numbers"),
                  parent) {
    fDate = new QDateEdit(this);
    fDate->setObjectName(QStringLiteral("fDate"));
    fDate->setCalendarPopup(true);
    fDate->setDisplayFormat(QStringLiteral("dd-MMM-yyyy"));
    fDate->setFont(fonts::FieldFont(forms::kFieldSize));
    const vbUDF::CivilDate today = Clock::Today();
    fDate->setDate(QDate(today.year, today.month, today.day));
    fHouse = forms::ComboBox(this, "fHouse", false);
    f2 = forms::TextBox(this, "f2");
    f2->setReadOnly(true);
    f3 = forms::TextBox(this, "f3");
    // The lengths match the 3-ball and 4-ball numbers; the 2-ball box is read-only and never sent.
    f3->setMaxLength(3);
    f4 = forms::TextBox(this, "f4");
    f4->setMaxLength(4);
    for (QLineEdit* box : {f2, f3, f4}) box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bSave = forms::Command(this, "bSave", QStringLiteral("Save"));
    bExit = forms::Command(this, "bExit", QStringLiteral("Exit"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(fDate, 0, 0, 1, 2);
    layout->addWidget(fHouse, 1, 0, 1, 2);
    forms::AddRow(layout, 2, QStringLiteral("2 Ball:"), f2);
    forms::AddRow(layout, 3, QStringLiteral("3 Ball:"), f3);
    forms::AddRow(layout, 4, QStringLiteral("4 Ball:"), f4);
    layout->addWidget(forms::Commands(this, {bSave, bExit}), 5, 0, 1, 2);
    forms::FixSize(this);

    // Connected after the initial date, so that opening the window sends nothing by itself.
    connect(fDate, &QDateEdit::dateChanged, this, [this] { ShowWinningNumbers(); });
    connect(fHouse, &QComboBox::activated, this, [this] { ShowWinningNumbers(); });
    connect(bSave, &CommandLabel::Click, this, &fEnterNumbers::SaveWinningNumbers);
    connect(bExit, &CommandLabel::Click, this, [this] { CloseWindow(); });
}

void fEnterNumbers::FirstActivation() {
    const std::optional<std::string> reply = exchange::Send(this, ServerRequest("ListHouses"));
    // If there is no reply or it is not an acknowledgement, the house box keeps whatever it held
    // before.
    if (!reply || !record::IsAck(*reply)) return;
    fHouse->clear();
    FillLookupFromReply(
        fHouse, {"ListHouses", lookup::ComboForm::HouseNameFirst, record::StopRule::WhileAnyLeft},
        *reply);
    // No house is selected after loading, so no numbers are fetched until the user picks one.
    fHouse->setCurrentIndex(-1);
}

bool fEnterNumbers::HouseChosen() const {
    // A blank or all-space house text counts as no house chosen.
    return !vbUDF::Trim(ToStd(fHouse->currentText())).empty();
}

std::string fEnterNumbers::DrawDate() const {
    // The draw date goes out as eight digits: year, month, day.
    return ToStd(fDate->date().toString(QStringLiteral("yyyyMMdd")));
}

std::string fEnterNumbers::HouseCode() const {
    // The code is read with the same HouseNameFirst form the list was filled with, so the
    // name-then-code layout of each item matches.
    return ChosenCode(fHouse, lookup::ComboForm::HouseNameFirst);
}

void fEnterNumbers::ShowWinningNumbers() {
    if (!HouseChosen()) return;
    ServerRequest request("GetWinningNumbers");
    request.Add("Date", DrawDate());
    request.Add("House", HouseCode());
    const std::optional<std::string> reply = exchange::Send(this, request);
    // Without a reply nothing changes, not even the boxes.
    if (!reply) return;
    if (!record::IsAck(*reply)) {
        Messages::Warning(this, "Error Retrieving Information\n" + *reply);
        return;
    }
    // "ACK" alone (no result yet) empties the boxes.
    const setup::numbers::Shown shown = setup::numbers::NumbersOf(record::ReplyData(*reply));
    f2->setText(ToQ(shown.ball2));
    f3->setText(ToQ(shown.ball3));
    f4->setText(ToQ(shown.ball4));
}

void fEnterNumbers::SaveWinningNumbers() {
    if (!HouseChosen()) return;
    ServerRequest request("PutWinningNumbers2");
    request.Add("Date", DrawDate());
    request.Add("House", HouseCode());
    // The boxes' texts go as typed; the 2-ball number is not part of the save.
    request.Add("Ball3", ToStd(f3->text()));
    request.Add("Ball4", ToStd(f4->text()));
    const std::optional<std::string> reply = exchange::Send(this, request);
    if (!reply) return;
    // Both outcomes carry the warning icon, the failure the reply as well.
    if (record::IsAck(*reply)) {
        Messages::Warning(this, "Information Saved!");
    } else {
        Messages::Warning(this, "Error Retrieving Information\n" + *reply);
    }
}
