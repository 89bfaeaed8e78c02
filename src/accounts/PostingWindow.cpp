/*
 * Builds one posting form whose captions, list request, record length, post request and field
 * formatting all come from the posting::Kind it is given, so a derived window only chooses a kind.
 * The first activation fills the code combo from the server's list reply, one entry per
 * fixed-length record. Choosing a type fills a blank description with that kind's default. Post
 * checks the amount and the description, sends one request, and clears the entry once the server
 * acknowledges it. kind_ is held by reference, so the Kind passed in must outlive the window.
 */
#include "PostingWindow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>

#include "BusyWhile.h"
#include "CommandLabel.h"
#include "Exchange.h"
#include "Forms.h"
#include "Messages.h"
#include "QtText.h"
#include "Record.h"
#include "ServerRequest.h"
#include "vbUDF.h"

namespace posting = accounts::posting;

PostingWindow::PostingWindow(const posting::Kind& kind, QWidget* parent)
    : ChildWindow(QString::fromLatin1(kind.objectName), QString::fromLatin1(kind.caption), parent),
      kind_(kind) {
    fCode = forms::ComboBox(this, "fCode", false);
    fCode->setMinimumContentsLength(40);
    fAmount = forms::TextBox(this, "fAmount");
    fAmount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fType = forms::ComboBox(this, "fType", false);
    fDescription = forms::TextBox(this, "fDescription");
    bPost = forms::Command(this, "bPost", QStringLiteral("Post"));
    bClear = forms::Command(this, "bClear", QStringLiteral("Clear"));
    bExit = forms::Command(this, "bExit", QStringLiteral("Exit"));

    auto* layout = new QGridLayout(this);
    forms::AddRow(layout, 0, QString::fromLatin1(kind.codeCaption), fCode);
    forms::AddRow(layout, 1, QStringLiteral("Amount:"), fAmount);
    forms::AddRow(layout, 2, QStringLiteral("Type:"), fType);
    forms::AddRow(layout, 3, QStringLiteral("Description:"), fDescription);
    layout->addWidget(forms::Commands(this, {bPost, bClear, bExit}), 4, 0, 1, 2);
    forms::FixSize(this);

    // The type list is the kind's own first entry followed by Adjustment, with nothing selected,
    // so KindChosen only runs once the user actually picks one.
    fType->addItems({QString::fromLatin1(kind.firstEntry), QStringLiteral("Adjustment")});
    fType->setCurrentIndex(-1);

    // Picking another code empties the amount and the description, so figures typed for one code
    // are not posted under another.
    connect(fCode, &QComboBox::activated, this, &PostingWindow::ClearEntry);
    connect(fType, &QComboBox::activated, this, &PostingWindow::KindChosen);
    connect(bPost, &CommandLabel::Click, this, &PostingWindow::PostEntry);
    connect(bClear, &CommandLabel::Click, this, &PostingWindow::ClearEntry);
    connect(bExit, &CommandLabel::Click, this, &PostingWindow::CloseWindow);
}

void PostingWindow::FirstActivation() {
    ClearEntry();
    const std::optional<std::string> reply = exchange::Send(this, ServerRequest(kind_.listAction));
    // Without an acknowledged reply the code list is left as it was; the entry has already been
    // cleared.
    if (!reply || !record::IsAck(*reply)) return;
    QStringList entries;
    // The reply data is cut into pieces of kind_.recordLength for as long as any remain, and each
    // piece becomes one combo line through posting::Entry.
    record::WalkRecords(record::ReplyData(*reply), kind_.recordLength,
                        record::StopRule::WhileAnyLeft,
                        [&](std::string_view one) { entries << ToQ(posting::Entry(kind_, one)); });
    fCode->clear();
    fCode->addItems(entries);
    fCode->setCurrentIndex(-1);
}

void PostingWindow::ClearEntry() {
    fAmount->clear();
    fDescription->clear();
    fAmount->setFocus();
}

void PostingWindow::KindChosen() {
    // A description the user typed is kept even when a type is chosen afterwards; only one that is
    // empty after trimming takes the default.
    if (!vbUDF::Trim(ToStd(fDescription->text())).empty()) return;
    fDescription->setText(ToQ(posting::DefaultDescription(kind_, ToStd(fType->currentText()))));
}

void PostingWindow::PostEntry() {
    if (posting_) return;
    // A post that cannot go says which entry it lacks: after a booking the entry is empty
    // again, and a silent second Post would look like a second booking.
    const vbUDF::Money amount = vbUDF::ParseAmount(ToStd(fAmount->text()));
    // Only an amount equal to a default Money is refused here; unlike fAuths, which also refuses
    // anything below it, a negative amount goes on to AmountText.
    if (amount == vbUDF::Money()) {
        Messages::Warning(this, "Invalid Amount Entered!");
        fAmount->setFocus();
        return;
    }
    const std::string description = ToStd(fDescription->text());
    if (vbUDF::Trim(description).empty()) {
        Messages::Warning(this, "No Description Entered!");
        fDescription->setFocus();
        return;
    }
    // posting_ is held through BusyWhile for the rest of this call, and that is what makes the
    // check at the top ignore a click that arrives while Send is waiting.
    const BusyWhile busy(this, posting_);
    ServerRequest request(kind_.postAction);
    // Each field goes through a posting helper, so the kind decides the sign and layout of the
    // amount and the form of the user code.
    request.Add("Amount", posting::AmountText(kind_, ToStd(fType->currentText()), amount));
    request.Add("TrxUser", posting::TrxUser(kind_, ToStd(fCode->currentText())));
    request.Add("Description", posting::DescriptionText(description));
    const std::optional<std::string> reply = exchange::Send(this, request);
    // With no reply at all, the entry stays as typed so it can be posted again.
    if (!reply) return;
    if (record::IsAck(*reply)) {
        // The movement is booked: the entry clears, so the same click cannot post it again.
        ClearEntry();
    } else {
        // The refusal names the field at fault (an amount its listings cannot show exactly).
        Messages::Warning(this, "Error Updating!\n" + *reply);
    }
}
