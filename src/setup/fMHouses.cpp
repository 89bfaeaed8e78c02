#include "fMHouses.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTime>
#include <QTimeEdit>

#include "CommandLabel.h"
#include "Fonts.h"
#include "Forms.h"
#include "GetDoW.h"
#include "MasterEditor.h"
#include "Messages.h"
#include "QtText.h"
#include "Record.h"
#include "RowList.h"
#include "ServerRequest.h"

using record::Mid;
using record::MidTrim;
using vbUDF::Money;
using vbUDF::PadRight;
using vbUDF::ParseAmount;
using vbUDF::Trim;

namespace {

// Row positions of the rates (in the order of fMHouses::Rates) and of the play-day strings.
constexpr std::array<std::size_t, fMHouses::kRates> kRatePositions = {53, 59, 65,  71,  77,
                                                                      83, 89, 131, 137, 143};
constexpr std::size_t kRateWidth = 6;
constexpr std::array<std::size_t, fMHouses::kGames> kPlayDayPositions = {95, 102, 109, 116, 123};
constexpr std::size_t kPlayDaysWidth = 7;
constexpr std::size_t kCutOffPosition = 49;
constexpr std::size_t kDisabledPosition = 130;

// "PutHouses3" names, and where each rate sits in fMHouses::Rates, in the order posted.
struct PostedRate {
    const char* name;
    std::size_t index;
};
constexpr std::array<PostedRate, fMHouses::kRates> kPostedRates = {{{"Pay2", 0},
                                                                    {"Pay3", 1},
                                                                    {"Pay4", 2},
                                                                    {"Web2", 7},
                                                                    {"Web3", 8},
                                                                    {"Web4", 9},
                                                                    {"Bor1", 3},
                                                                    {"Bor2", 4},
                                                                    {"Bor3", 5},
                                                                    {"Mar1", 6}}};
constexpr std::array<const char*, fMHouses::kGames> kPlayDayNames = {"Play2", "Play3", "Play4",
                                                                     "PlayB", "PlayM"};
const char* const kNewPlayDays = "YYYYYYY";

// The whole part of the rate with thousands commas, right-justified in 6 characters.
std::string RateText(Money rate) { return vbUDF::FormatMoney(rate, 9).substr(0, kRateWidth); }

QLineEdit* RateBox(QWidget* parent, const char* name, double pointSize = forms::kFieldSize) {
    QLineEdit* box = forms::TextBox(parent, name, pointSize);
    box->setAlignment(Qt::AlignRight);
    return box;
}

QLineEdit* PlayDayBox(QWidget* parent, const char* name) {
    QLineEdit* box = forms::TextBox(parent, name);
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignCenter);
    box->setCursor(Qt::PointingHandCursor);
    return box;
}

}  // namespace

fMHouses::fMHouses(QWidget* parent)
    : ChildWindow(QStringLiteral("fMHouses"), QStringLiteral("System:Houses"), parent) {
    fCode = forms::TextBox(this, "fCode", 19.5);
    fName = forms::TextBox(this, "fName");
    fName->setMinimumWidth(420);
    fPay2 = RateBox(this, "fPay2");
    fWeb2 = RateBox(this, "fWeb2", 19.5);
    fPlay2 = PlayDayBox(this, "fPlay2");
    fPay3 = RateBox(this, "fPay3");
    fWeb3 = RateBox(this, "fWeb3");
    fPlay3 = PlayDayBox(this, "fPlay3");
    fPay4 = RateBox(this, "fPay4");
    fWeb4 = RateBox(this, "fWeb4");
    fPlay4 = PlayDayBox(this, "fPlay4");
    fBor1 = RateBox(this, "fBor1");
    fBor2 = RateBox(this, "fBor2");
    fBor3 = RateBox(this, "fBor3");
    fPlayB = PlayDayBox(this, "fPlayB");
    fMar1 = RateBox(this, "fMar1");
    fPlayM = PlayDayBox(this, "fPlayM");
    fDisable = forms::CheckBox(this, "fDisable");
    fCutOff = new QTimeEdit(this);
    fCutOff->setObjectName(QStringLiteral("fCutOff"));
    fCutOff->setFont(fonts::FieldFont(forms::kFieldSize));
    fCutOff->setDisplayFormat(QStringLiteral("HH:mm"));
    List1 = forms::List(this, "List1", 12);
    bSave = forms::Command(this, "bSave", QStringLiteral("Save"));
    bClose = forms::Command(this, "bClose", QStringLiteral("Close"));

    // Rate columns: writer rate, online rate (or the further borlette rates), play days last.
    auto* layout = new QGridLayout(this);
    forms::AddRow(layout, 0, QStringLiteral("Code:"), fCode);
    layout->addWidget(forms::Label(this, QStringLiteral("Name:")), 1, 0, Qt::AlignRight);
    layout->addWidget(fName, 1, 1, 1, 4);
    const auto addGame = [&](int row, const QString& caption, QLineEdit* first, QLineEdit* second,
                             QLineEdit* third, QLineEdit* days) {
        layout->addWidget(forms::Label(this, caption), row, 0, Qt::AlignRight);
        layout->addWidget(first, row, 1);
        if (second) layout->addWidget(second, row, 2);
        if (third) layout->addWidget(third, row, 3);
        layout->addWidget(days, row, 4);
    };
    addGame(2, QStringLiteral("Pay 2 Ball:"), fPay2, fWeb2, nullptr, fPlay2);
    addGame(3, QStringLiteral("Pay 3 Ball:"), fPay3, fWeb3, nullptr, fPlay3);
    addGame(4, QStringLiteral("Pay 4 Ball:"), fPay4, fWeb4, nullptr, fPlay4);
    addGame(5, QStringLiteral("Borlette:"), fBor1, fBor2, fBor3, fPlayB);
    addGame(6, QStringLiteral("Marriage:"), fMar1, nullptr, nullptr, fPlayM);
    forms::AddRow(layout, 7, QStringLiteral("Disable:"), fDisable);
    layout->addWidget(forms::Label(this, QStringLiteral("Cut Off:")), 7, 2, Qt::AlignRight);
    layout->addWidget(fCutOff, 7, 3);
    forms::AddCommandsAndList(layout, 8, 5, {bSave, bClose}, List1, 100);
    forms::FixSize(this);

    for (QLineEdit* box : PlayDayBoxes()) box->installEventFilter(this);
    // Connected before the editor's handler, so the row's kept rates are known when it fills.
    connect(List1, &RowList::Click, this, [this](int row) { clickedRow_ = row; });

    std::vector<QWidget*> fields = {fName, fDisable, fCutOff};
    for (QLineEdit* box : RateBoxes()) fields.push_back(box);
    for (QLineEdit* box : PlayDayBoxes()) fields.push_back(box);
    const auto parts = MasterEditor::Parts::For(fCode, fields, bSave, bClose, List1);
    MasterEditor::Steps steps;
    steps.clearFields = [this] { ClearFields(); };
    steps.fillFromRow = [this](const std::string& row) { FillFromRow(row); };
    steps.buildRow = [this] { return BuildRow(); };
    steps.post = [this] { PostHouse(); };
    steps.closeWindow = [this] { CloseWindow(); };
    editor_ = new MasterEditor(this, parts, steps);
}

std::array<QLineEdit*, fMHouses::kRates> fMHouses::RateBoxes() const {
    return {fPay2, fPay3, fPay4, fBor1, fBor2, fBor3, fMar1, fWeb2, fWeb3, fWeb4};
}

std::array<QLineEdit*, fMHouses::kGames> fMHouses::PlayDayBoxes() const {
    return {fPlay2, fPlay3, fPlay4, fPlayB, fPlayM};
}

std::string fMHouses::RowFromHouse(const House& house) {
    std::string row =
        PadRight(house.code, 8) + PadRight(house.name, 40) + PadRight(house.cutOff, 4);
    for (std::size_t i = 0; i < 7; ++i) row += RateText(house.rates[i]);
    // Play days are listed as they stand; the padding only keeps the columns in place.
    for (const std::string& days : house.playDays) row += PadRight(days, kPlayDaysWidth);
    row += house.disabled ? "1" : "0";
    for (std::size_t i = 7; i < kRates; ++i) row += RateText(house.rates[i]);
    return row;
}

fMHouses::Rates fMHouses::RatesFromRow(std::string_view row) {
    Rates rates{};
    for (std::size_t i = 0; i < kRates; ++i)
        rates[i] = ParseAmount(MidTrim(row, kRatePositions[i], kRateWidth));
    return rates;
}

form::Fields fMHouses::PostFields(const House& house) {
    form::Fields fields = {
        {"Code", Trim(house.code)}, {"Name", Trim(house.name)}, {"CutOff", house.cutOff}};
    for (const PostedRate& rate : kPostedRates) {
        fields.emplace_back(rate.name, Trim(vbUDF::NumberText(house.rates[rate.index])));
    }
    for (std::size_t i = 0; i < kGames; ++i)
        fields.emplace_back(kPlayDayNames[i], house.playDays[i]);
    fields.emplace_back("Disable", house.disabled ? "1" : "0");
    return fields;
}

void fMHouses::FirstActivation() {
    ClearHouse();
    QPointer<fMHouses> alive(this);
    const std::string reply = Send(ServerRequest("ListHouses3"));
    if (!alive || !record::IsAck(reply)) return;
    List1->Clear();
    rowRates_.clear();
    RowList::Filler filler(*List1);
    record::WalkRecords(record::ReplyData(reply), kRecordLength, record::StopRule::WhileAnyLeft,
                        [&](std::string_view rec) {
                            filler.Pump();
                            filler.Add(rec);
                            rowRates_.push_back(RatesFromRow(rec));
                        });
}

void fMHouses::ClearHouse() { editor_->Blank(); }

void fMHouses::OpenHouse() { editor_->Open(); }

void fMHouses::ClearFields() {
    fName->clear();
    for (QLineEdit* box : RateBoxes()) box->clear();
    for (QLineEdit* box : PlayDayBoxes()) box->setText(QString::fromLatin1(kNewPlayDays));
    fDisable->setChecked(false);
    fCutOff->setTime(QTime(12, 0));
    kept_ = {};
}

void fMHouses::FillFromRow(const std::string& row) {
    const bool rowKnown = clickedRow_ >= 0 &&
                          static_cast<std::size_t>(clickedRow_) < rowRates_.size() &&
                          List1->List(clickedRow_) == row;
    const Rates exact =
        rowKnown ? rowRates_[static_cast<std::size_t>(clickedRow_)] : RatesFromRow(row);
    clickedRow_ = -1;

    // A field the row does not wholly hold is skipped: a cut-off number or play-day string
    // would read as another value. Skipped fields show the defaults, never the values of a
    // house opened before.
    ClearFields();
    if (record::Has(row, 9, 40)) fName->setText(ToQ(MidTrim(row, 9, 40)));
    const QTime cutOff =
        QTime::fromString(ToQ(Mid(row, kCutOffPosition, 4)), QStringLiteral("HHmm"));
    if (record::Has(row, kCutOffPosition, 4) && cutOff.isValid()) fCutOff->setTime(cutOff);
    const std::array<QLineEdit*, kRates> rates = RateBoxes();
    for (std::size_t i = 0; i < kRates; ++i) {
        if (!record::Has(row, kRatePositions[i], kRateWidth)) continue;
        rates[i]->setText(ToQ(MidTrim(row, kRatePositions[i], kRateWidth)));
        kept_[i] = KeptRate{rates[i]->text(), exact[i], true};
    }
    const std::array<QLineEdit*, kGames> days = PlayDayBoxes();
    for (std::size_t i = 0; i < kGames; ++i) {
        if (!record::Has(row, kPlayDayPositions[i], kPlayDaysWidth)) continue;
        days[i]->setText(ToQ(MidTrim(row, kPlayDayPositions[i], kPlayDaysWidth)));
    }
    if (record::Has(row, kDisabledPosition, 1)) {
        fDisable->setChecked(ParseAmount(Mid(row, kDisabledPosition, 1)) == Money::FromWhole(1));
    }
}

fMHouses::House fMHouses::EditedHouse() const {
    House house;
    house.code = ToStd(fCode->text());
    house.name = ToStd(fName->text());
    house.cutOff = ToStd(fCutOff->time().toString(QStringLiteral("HHmm")));
    const std::array<QLineEdit*, kRates> rates = RateBoxes();
    for (std::size_t i = 0; i < kRates; ++i) {
        const bool untouched = kept_[i].kept && rates[i]->text() == kept_[i].shown;
        house.rates[i] = untouched ? kept_[i].exact : ParseAmount(ToStd(rates[i]->text()));
    }
    const std::array<QLineEdit*, kGames> days = PlayDayBoxes();
    for (std::size_t i = 0; i < kGames; ++i) house.playDays[i] = ToStd(days[i]->text());
    house.disabled = fDisable->isChecked();
    return house;
}

// The editor places the row where FindRow says; the kept rates go to the same place.
std::string fMHouses::BuildRow() {
    const House house = EditedHouse();
    KeepRates(editor_->FindRow(PadRight(house.code, 8)), house.rates);
    return RowFromHouse(house);
}

void fMHouses::KeepRates(int row, const Rates& rates) {
    if (row < 0) {
        rowRates_.resize(static_cast<std::size_t>(List1->ListCount()));
        rowRates_.push_back(rates);
        return;
    }
    if (rowRates_.size() <= static_cast<std::size_t>(row))
        rowRates_.resize(static_cast<std::size_t>(row) + 1);
    rowRates_[static_cast<std::size_t>(row)] = rates;
}

void fMHouses::PostHouse() {
    ServerRequest request("PutHouses3");
    for (const auto& [name, value] : PostFields(EditedHouse())) request.Add(name, value);
    QPointer<fMHouses> alive(this);
    const std::string reply = Send(request);
    if (!record::IsAck(reply)) Messages::Warning(alive, "Information Not Updated!\n" + reply);
}

void fMHouses::PickPlayDays(QLineEdit* box) {
    if (!box || !box->isEnabled()) return;
    QPointer<QLineEdit> target(box);
    QPointer<GetDoW> dialog(new GetDoW(this));
    dialog->fCode->setText(box->text());
    const int result = dialog->exec();
    // Closing the dialog without Save keeps the string the box had.
    if (dialog && target && result == QDialog::Accepted) target->setText(dialog->fCode->text());
    if (dialog) dialog->deleteLater();
}

bool fMHouses::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        for (QLineEdit* box : PlayDayBoxes()) {
            if (watched == box && mouse->button() == Qt::LeftButton &&
                box->rect().contains(mouse->position().toPoint())) {
                PickPlayDays(box);
                return true;
            }
        }
    }
    return ChildWindow::eventFilter(watched, event);
}
