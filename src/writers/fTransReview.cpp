#include "fTransReview.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QPointer>
#include <algorithm>
#include <cctype>

#include "Clock.h"
#include "CommandLabel.h"
#include "Fonts.h"
#include "Forms.h"
#include "Messages.h"
#include "QtText.h"
#include "Record.h"
#include "RowList.h"
#include "ServerRequest.h"
#include "fRekall.h"
#include "vbUDF.h"

using record::Mid;
using vbUDF::PadRight;

namespace {

const QString kAll = QStringLiteral("*ALL");

QDateEdit* DatePicker(QWidget* parent, const char* objectName) {
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(QString::fromLatin1(objectName));
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("dd-MMM-yyyy"));
    picker->setFont(fonts::FieldFont(forms::kFieldSize));
    const vbUDF::CivilDate today = Clock::Today();
    picker->setDate(QDate(today.year, today.month, today.day));
    return picker;
}

std::string Ymd(const QDateEdit* picker) {
    const QDate date = picker->date();
    return vbUDF::CivilDate{date.year(), date.month(), date.day()}.Ymd();
}

bool LessIgnoringCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) <
               std::toupper(static_cast<unsigned char>(y));
    });
}

}  // namespace

fTransReview::fTransReview(QWidget* parent)
    : ChildWindow(QStringLiteral("fTransReview"), QStringLiteral("Admin:Transaction Review"),
                  parent) {
    fStart = DatePicker(this, "fStart");
    fEnd = DatePicker(this, "fEnd");
    fRunna = forms::ComboBox(this, "fRunna", false);
    List1 = forms::List(this, "List1", 12);
    bDisplay = forms::Command(this, "bDisplay", QStringLiteral("Display"));
    bClose = forms::Command(this, "bClose", QStringLiteral("Close"));

    auto* layout = new QGridLayout(this);
    forms::AddRow(layout, 0, QStringLiteral("From:"), fStart);
    forms::AddRow(layout, 1, QStringLiteral("To:"), fEnd);
    forms::AddRow(layout, 2, QStringLiteral("Writer:"), fRunna);
    forms::AddCommandsAndList(layout, 3, 2, {bDisplay, bClose}, List1, 56, 400);
    forms::FixSize(this);

    List1->Clear();
    fRunna->addItem(kAll);
    fRunna->setCurrentIndex(0);

    connect(bDisplay, &CommandLabel::Click, this, &fTransReview::DisplayTransactions);
    connect(bClose, &CommandLabel::Click, this, &fTransReview::CloseWindow);
    connect(fRunna, &QComboBox::activated, this, &fTransReview::FilterTransactions);
    connect(List1, &RowList::Click, this, &fTransReview::RowClicked);
}

std::string fTransReview::TimeText(std::string_view sixDigits) {
    const std::string number = vbUDF::Trim(sixDigits);
    if (number.empty() || number.size() > 6 || vbUDF::DigitsOnly(number) != number)
        return std::string(8, ' ');
    const std::string digits = std::string(6 - number.size(), '0') + number;
    return digits.substr(0, 2) + ":" + digits.substr(2, 2) + ":" + digits.substr(4, 2);
}

std::string fTransReview::RowFromRecord(std::string_view record) {
    // Each column keeps its width even in a short trailing record, so a click reads the
    // writer and the number from their own places.
    std::string row = PadRight(Mid(record, 1, 4), 4);
    row += ' ';
    row += PadRight(Mid(record, 5, 8), 8);
    row += ' ';
    row += vbUDF::FormatShortDate(vbUDF::ParseYmdDate(Mid(record, 13, 8)));
    row += ' ';
    row += TimeText(Mid(record, 21, 6));
    row += ' ';
    row += PadRight(Mid(record, 27, 8), 8);
    row += ' ';
    if (Mid(record, 35, 1) == "V") row += "*** Voided";
    return row;
}

int fTransReview::SortedPosition(const std::vector<std::string>& items, std::string_view text) {
    const auto after = std::upper_bound(
        items.begin(), items.end(), text,
        [](std::string_view a, const std::string& b) { return LessIgnoringCase(a, b); });
    return static_cast<int>(after - items.begin());
}

// fRunna is a sorted list: each new code goes to its place, so "*ALL" stays first.
void fTransReview::AddWriter(std::string_view code) {
    std::vector<std::string> items;
    items.reserve(static_cast<std::size_t>(fRunna->count()));
    for (int i = 0; i < fRunna->count(); ++i) items.push_back(ToStd(fRunna->itemText(i)));
    const std::string_view key = Mid(code, 1, 4);
    for (const std::string& item : items) {
        if (Mid(item, 1, 4) == key) return;
    }
    fRunna->insertItem(SortedPosition(items, code), ToQ(code));
}

void fTransReview::DisplayTransactions() {
    ServerRequest request("TransactionReview");
    request.Add("From", Ymd(fStart));
    request.Add("To", Ymd(fEnd));
    QPointer<fTransReview> alive(this);
    const std::string reply = Send(request);
    if (!alive) return;
    if (!record::IsAck(reply)) {
        Messages::Information(this, "Error:\n" + reply);
        return;
    }
    List2.clear();
    record::WalkRecords(record::ReplyData(reply), kRecordLength, record::StopRule::WhileAnyLeft,
                        [&](std::string_view one) {
                            AddWriter(Mid(one, 1, 4));
                            List2.push_back(RowFromRecord(one));
                        });
    FilterTransactions();
}

void fTransReview::FilterTransactions() {
    const std::string chosen = ToStd(fRunna->currentText());
    const bool all = chosen == ToStd(kAll);
    List1->Clear();
    RowList::Filler filler(*List1);
    for (const std::string& row : List2) {
        if (all || Mid(row, 1, 4) == chosen) filler.Add(row);
    }
}

void fTransReview::RowClicked(int index) {
    if (index < 0 || index >= List1->ListCount()) return;
    const std::string row = List1->List(index);
    if (vbUDF::Trim(Mid(row, 1, 8)).size() < 8) return;
    OpenRekall(this, Mid(row, 1, 4), Mid(row, 6, 8));
}
