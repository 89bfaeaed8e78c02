/*
 * Edits houses in a window whose blank, open, save and close flow is run by a MasterEditor; the
 * constructor builds the fields and hands the editor callbacks that clear the fields, fill them
 * from a listed row, build a row, tag the placed row and post. FirstActivation blanks the editor
 * and loads the house list, attaching to each row the rates parsed from its record. Opening a row
 * prefers those attached rates over the row text and records in kept_ what each rate box showed,
 * so EditedHouse can post the exact loaded rate for any box left as shown. Play-day boxes are
 * read-only; a left click on one opens a GetDoW dialog while a house is being edited.
 */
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
#include "Exchange.h"
#include "Fonts.h"
#include "Forms.h"
#include "GetDoW.h"
#include "MasterEditor.h"
#include "QtText.h"
#include "RowList.h"
#include "ServerRequest.h"

namespace houses = setup::houses;
using houses::kGames;
using houses::kRates;
using vbUDF::ParseAmount;

namespace {

// ClearFields puts this string into every play-day box, so a new house starts with it.
const char* const kNewPlayDays = "YYYYYYY";

// Rate boxes right-align their numbers; only fWeb2 is given a point size other than the default.
QLineEdit* RateBox(QWidget* parent, const char* name, double pointSize = forms::kFieldSize) {
    QLineEdit* box = forms::TextBox(parent, name, pointSize);
    box->setAlignment(Qt::AlignRight);
    return box;
}

// Play-day boxes cannot be typed in; the pointing cursor marks that a click, caught in
// eventFilter, opens the picker instead.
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
    // The cut-off is shown as hours and minutes; FillFromListed and EditedHouse convert it from
    // and to the "HHmm" text the rows use.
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
    // Lays one game on a grid row: caption in column 0, up to three rate boxes in columns 1 to 3,
    // where a null box leaves its cell empty, and the play-day box always in column 4.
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

    // The filter lets eventFilter turn a left click on a play-day box into the picker dialog.
    for (QLineEdit* box : PlayDayBoxes()) box->installEventFilter(this);

    // The code box is handed to the editor on its own as the key; every other input is listed
    // here, rate and play-day boxes included.
    std::vector<QWidget*> fields = {fName, fDisable, fCutOff};
    for (QLineEdit* box : RateBoxes()) fields.push_back(box);
    for (QLineEdit* box : PlayDayBoxes()) fields.push_back(box);
    const auto parts = MasterEditor::Parts::For(fCode, fields, bSave, bClose, List1);
    MasterEditor::Steps steps;
    steps.clearFields = [this] { ClearFields(); };
    steps.fillFromListed = [this](int index) { FillFromListed(index); };
    steps.buildRow = [this] { return houses::Row(EditedHouse()); };
    // The saved row carries the rates exactly as posted.
    steps.rowPlaced = [this](int index) {
        List1->SetRowData(index, RowRates(EditedHouse().rates));
    };
    steps.post = [this] { PostHouse(); };
    steps.closeWindow = [this] { CloseWindow(); };
    editor_ = new MasterEditor(this, parts, steps);
}

// The order matters: index i of this array pairs with listed.rates[i], kept_[i] and house.rates[i]
// everywhere in this window.
std::array<QLineEdit*, kRates> fMHouses::RateBoxes() const {
    return {fPay2, fPay3, fPay4, fBor1, fBor2, fBor3, fMar1, fWeb2, fWeb3, fWeb4};
}

// Index i pairs with listed.playDays[i] and house.playDays[i], as with the rate boxes.
std::array<QLineEdit*, kGames> fMHouses::PlayDayBoxes() const {
    return {fPlay2, fPlay3, fPlay4, fPlayB, fPlayM};
}

// Each listed record becomes a row whose data is the rates parsed from that record, so opening it
// later does not depend on how the row text shows them.
void fMHouses::FirstActivation() {
    ClearHouse();
    exchange::LoadList(this, ServerRequest("ListHouses3"), *List1, houses::Record().Length(),
                       record::StopRule::WhileAnyLeft,
                       [](std::string_view rec, RowList::Filler& filler) {
                           filler.Pump();
                           filler.Add(rec, RowRates(houses::RatesOf(rec)));
                       });
}

bool fMHouses::Editing() const { return editor_->Editing(); }

void fMHouses::ClearHouse() { editor_->Blank(); }

void fMHouses::OpenHouse() { editor_->Open(); }

// Clearing kept_ forgets every remembered rate, so a new house posts only what is typed; the
// cut-off defaults to 12:00 and the house to enabled.
void fMHouses::ClearFields() {
    fName->clear();
    for (QLineEdit* box : RateBoxes()) box->clear();
    for (QLineEdit* box : PlayDayBoxes()) box->setText(QString::fromLatin1(kNewPlayDays));
    fDisable->setChecked(false);
    fCutOff->setTime(QTime(12, 0));
    kept_ = {};
}

void fMHouses::FillFromListed(int index) {
    const std::string row = List1->List(index);
    // A row placed without its rates (none of this window's own) reads them from its text.
    const RowRates* carried = List1->RowData<RowRates>(index);
    // The attached rates are used only when the row has data and that optional holds a value;
    // otherwise the rates are parsed from the row text.
    const Rates exact = carried && *carried ? **carried : houses::RatesOf(row);
    const houses::Listed listed = houses::FromRow(row);

    // A field the row does not wholly hold is skipped: a cut-off number or play-day string
    // would read as another value. Skipped fields show the defaults, never the values of a
    // house opened before.
    ClearFields();
    if (listed.name) fName->setText(ToQ(*listed.name));
    if (listed.cutOff) {
        const QTime cutOff = QTime::fromString(ToQ(*listed.cutOff), QStringLiteral("HHmm"));
        if (cutOff.isValid()) fCutOff->setTime(cutOff);
    }
    const std::array<QLineEdit*, kRates> rates = RateBoxes();
    // Only rates the row holds are shown and kept; kept_ stores the text the box holds after
    // setText, so the later comparison is against what the box really shows, e.g. a box showing
    // "50" for an exact 50.25 posts 50.25 while it still reads "50".
    for (std::size_t i = 0; i < kRates; ++i) {
        if (!listed.rates[i]) continue;
        rates[i]->setText(ToQ(*listed.rates[i]));
        kept_[i] = KeptRate{rates[i]->text(), exact[i], true};
    }
    const std::array<QLineEdit*, kGames> days = PlayDayBoxes();
    // A play-day box the row does not hold keeps the default string set by ClearFields.
    for (std::size_t i = 0; i < kGames; ++i) {
        if (listed.playDays[i]) days[i]->setText(ToQ(*listed.playDays[i]));
    }
    if (listed.disabled) fDisable->setChecked(*listed.disabled);
}

fMHouses::House fMHouses::EditedHouse() const {
    House house;
    house.code = ToStd(fCode->text());
    house.name = ToStd(fName->text());
    // The time is written back in the row's form, e.g. 12:00 becomes "1200".
    house.cutOff = ToStd(fCutOff->time().toString(QStringLiteral("HHmm")));
    const std::array<QLineEdit*, kRates> rates = RateBoxes();
    for (std::size_t i = 0; i < kRates; ++i) {
        // Typing the same text back counts as untouched, since only the text is compared; any
        // other text, or a box never filled from a row, is parsed afresh with ParseAmount.
        const bool untouched = kept_[i].kept && rates[i]->text() == kept_[i].shown;
        house.rates[i] = untouched ? kept_[i].exact : ParseAmount(ToStd(rates[i]->text()));
    }
    const std::array<QLineEdit*, kGames> days = PlayDayBoxes();
    for (std::size_t i = 0; i < kGames; ++i) house.playDays[i] = ToStd(days[i]->text());
    house.disabled = fDisable->isChecked();
    return house;
}

// Sends the edited house's fields as a PutHouses3 request; exchange::Post gets the failure text
// and is asked to show the server's reply.
void fMHouses::PostHouse() {
    ServerRequest request("PutHouses3");
    for (const auto& [name, value] : houses::PostFields(EditedHouse())) request.Add(name, value);
    exchange::Post(this, request, "Information Not Updated!", exchange::ShowReply::Yes);
}

// Does nothing while the editor is blank; exec runs a nested event loop, so both the dialog and
// the box are held by QPointer and checked before use afterwards.
void fMHouses::PickPlayDays(QLineEdit* box) {
    if (!box || !Editing()) return;
    QPointer<QLineEdit> target(box);
    QPointer<GetDoW> dialog(new GetDoW(this));
    dialog->fCode->setText(box->text());
    const int result = dialog->exec();
    // Closing the dialog without Save keeps the string the box had.
    if (dialog && target && result == QDialog::Accepted) target->setText(dialog->fCode->text());
    // The dialog, parented to the window, is freed after use rather than kept until the window
    // goes.
    if (dialog) dialog->deleteLater();
}

// Only a left-button release inside a play-day box's own rectangle opens the picker, and returning
// true consumes that release; every other event goes on to ChildWindow.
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
