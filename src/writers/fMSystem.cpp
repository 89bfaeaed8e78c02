/*
 * Edits the one system record. FirstActivation fetches it with GetSys and fills each box from its
 * field in the reply. Save posts every box's trimmed text as a named PutSys field and closes the
 * window once the server accepts. RecordBoxes pairs boxes with record fields. It sets the maximum
 * lengths in the constructor and drives the fill. The two cash-back rates stay out of it and are
 * filled through RateText instead.
 */
#include "fMSystem.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "CommandLabel.h"
#include "Exchange.h"
#include "Forms.h"
#include "Messages.h"
#include "QtText.h"
#include "Record.h"
#include "SalesRecords.h"
#include "ServerRequest.h"

namespace sys = sales::sysRecord;

namespace {

// Stacks the header or footer boxes in one column. The zero margins keep them flush with the
// single boxes in the grid's field column.
QWidget* Column(QWidget* parent, std::initializer_list<QWidget*> boxes) {
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* box : boxes) layout->addWidget(box);
    return column;
}

}  // namespace

fMSystem::fMSystem(QWidget* parent)
    : ChildWindow(QStringLiteral("fMSystem"), QStringLiteral("System:Receipt Configuration"),
                  parent) {
    fName = forms::TextBox(this, "fName");
    fH1 = forms::TextBox(this, "fH1");
    fH2 = forms::TextBox(this, "fH2");
    fH3 = forms::TextBox(this, "fH3");
    fH4 = forms::TextBox(this, "fH4");
    fH5 = forms::TextBox(this, "fH5");
    fF1 = forms::TextBox(this, "fF1");
    fF2 = forms::TextBox(this, "fF2");
    fF3 = forms::TextBox(this, "fF3");
    fF4 = forms::TextBox(this, "fF4");
    fF5 = forms::TextBox(this, "fF5");
    fscRate = forms::TextBox(this, "fscRate");
    fcbrMin = forms::TextBox(this, "fcbrMin");
    fcbrRate = forms::TextBox(this, "fcbrRate");
    fcbwMin = forms::TextBox(this, "fcbwMin");
    fcbwRate = forms::TextBox(this, "fcbwRate");
    // Room for the 40 characters a receipt line holds.
    for (QLineEdit* box : {fName, fH1, fH2, fH3, fH4, fH5, fF1, fF2, fF3, fF4, fF5}) {
        // Forty characters plus two for the frame: with an average character width of 7 pixels,
        // the box is at least 294 pixels wide.
        box->setMinimumWidth(box->fontMetrics().averageCharWidth() * 42);
    }
    // The rates and minimums are numbers, so they are right-aligned and kept narrow.
    for (QLineEdit* box : {fscRate, fcbrMin, fcbrRate, fcbwMin, fcbwRate}) {
        box->setAlignment(Qt::AlignRight);
        box->setMaximumWidth(140);
    }
    // A box takes no more than its place in the record holds: the server refuses anything
    // longer, and what was typed past it would be lost.
    for (const auto& [box, field] : RecordBoxes())
        box->setMaxLength(static_cast<int>(field->width));
    bSave = forms::Command(this, "bSave", QStringLiteral("Save"));
    bExit = forms::Command(this, "bExit", QStringLiteral("Exit"));

    auto* layout = new QGridLayout(this);
    forms::AddRow(layout, 0, QStringLiteral("Name:"), fName);
    forms::AddRow(layout, 1, QStringLiteral("Receipt Header:"),
                  Column(this, {fH1, fH2, fH3, fH4, fH5}));
    forms::AddRow(layout, 2, QStringLiteral("Receipt Footer:"),
                  Column(this, {fF1, fF2, fF3, fF4, fF5}));
    forms::AddRow(layout, 3, QStringLiteral("2nd Chance Rate:"), fscRate);
    // A nested grid puts the Minimum and Rate headings in columns 1 and 2, above each promotion's
    // pair of boxes. It spans both columns of the outer row 4.
    auto* cashBack = new QGridLayout;
    cashBack->addWidget(forms::Label(this, QStringLiteral("Minimum")), 0, 1, Qt::AlignCenter);
    cashBack->addWidget(forms::Label(this, QStringLiteral("Rate")), 0, 2, Qt::AlignCenter);
    forms::AddRow(cashBack, 1, QStringLiteral("Cash Back/Writer:"), {fcbrMin, fcbrRate});
    forms::AddRow(cashBack, 2, QStringLiteral("Cash Back/Web:"), {fcbwMin, fcbwRate});
    layout->addLayout(cashBack, 4, 0, 1, 2);
    layout->addWidget(forms::Commands(this, {bSave, bExit}), 5, 0, 1, 2);

    connect(bSave, &CommandLabel::Click, this, &fMSystem::SaveSystem);
    connect(bExit, &CommandLabel::Click, this, &ChildWindow::CloseWindow);
}

// The rate boxes are left out because their record text goes through RateText rather than being
// shown trimmed.
std::vector<std::pair<QLineEdit*, const layout::Field*>> fMSystem::RecordBoxes() const {
    return {{fName, &sys::kName},
            {fH1, &sys::kH1},
            {fH2, &sys::kH2},
            {fH3, &sys::kH3},
            {fH4, &sys::kH4},
            {fH5, &sys::kH5},
            {fF1, &sys::kF1},
            {fF2, &sys::kF2},
            {fF3, &sys::kF3},
            {fF4, &sys::kF4},
            {fF5, &sys::kF5},
            {fscRate, &sys::kScRate},
            {fcbrMin, &sys::kWriterMinimum},
            {fcbwMin, &sys::kWebMinimum}};
}

void fMSystem::FirstActivation() {
    const std::optional<std::string> reply = exchange::Send(this, ServerRequest("GetSys"));
    // With no reply the window stays open with empty boxes.
    if (!reply) return;
    // A reply that is not an acknowledgement carries no record to edit, so the user is warned and
    // the window closes.
    if (!record::IsAck(*reply)) {
        Messages::Warning(this, "Error Communicating with Server!");
        CloseWindow();
        return;
    }
    const std::string_view values = record::ReplyData(*reply);
    // Each box gets its field's text from the reply data, trimmed.
    for (const auto& [box, field] : RecordBoxes()) box->setText(ToQ(field->Trimmed(values)));
    // The rates are formatted from the raw field text by RateText, not shown as stored.
    fcbrRate->setText(ToQ(sys::RateText(sys::kWriterRate.Of(values))));
    fcbwRate->setText(ToQ(sys::RateText(sys::kWebRate.Of(values))));
}

void fMSystem::SaveSystem() {
    ServerRequest request("PutSys");
    // These are the sixteen names PutSys is sent, in this order. Every box goes, including the two
    // rates that have no length limit set.
    const std::vector<std::pair<const char*, QLineEdit*>> fields = {{"Name", fName},
                                                                    {"H1", fH1},
                                                                    {"H2", fH2},
                                                                    {"H3", fH3},
                                                                    {"H4", fH4},
                                                                    {"H5", fH5},
                                                                    {"F1", fF1},
                                                                    {"F2", fF2},
                                                                    {"F3", fF3},
                                                                    {"F4", fF4},
                                                                    {"F5", fF5},
                                                                    {"scrate", fscRate},
                                                                    {"cbrMinimum", fcbrMin},
                                                                    {"cbrRate", fcbrRate},
                                                                    {"cbwMinimum", fcbwMin},
                                                                    {"cbwRate", fcbwRate}};
    for (const auto& [name, box] : fields) request.Add(name, vbUDF::Trim(ToStd(box->text())));
    // The refusal names the field at fault, so it is shown with the message.
    if (exchange::Post(this, request, "Information Not Updated!", exchange::ShowReply::Yes)) {
        // The window closes only when the post succeeds. After a refusal it stays open with what
        // was typed, so the field named in the shown reply can be corrected.
        CloseWindow();
    }
}
