/*
 * Checks what a ticket still pays and pays an amount up to that. ShowPayState switches the window
 * between two states. In the check state only the ticket fields and Check show. Once a check finds
 * positive winnings, the Amount row and Pay replace Check. CheckTicket writes the winnings into
 * fWinnings, and PayTicket parses them back as the ceiling for the amount. ResetPayout returns the
 * window to empty fields in the check state, and a successful payment closes the window.
 */
#include "fPayout.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "CommandLabel.h"
#include "EventPump.h"
#include "Exchange.h"
#include "Forms.h"
#include "Messages.h"
#include "QtText.h"
#include "Record.h"
#include "ServerRequest.h"
#include "WritersRecords.h"
#include "vbUDF.h"

using vbUDF::Money;
using vbUDF::ParseAmount;
using vbUDF::Trim;

fPayout::fPayout(QWidget* parent)
    : ChildWindow(QStringLiteral("fPayout"), QStringLiteral("Payout"), parent) {
    // A window of its own, of fixed size: no maximise button.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    fUserID = forms::TextBox(this, "fUserID");
    fTransNo = forms::TextBox(this, "fTransNo");
    fWinnings = forms::TextBox(this, "fWinnings");
    fAmount = forms::TextBox(this, "fAmount");
    for (QLineEdit* box : {fUserID, fTransNo}) box->setAlignment(Qt::AlignCenter);
    for (QLineEdit* box : {fWinnings, fAmount}) box->setAlignment(Qt::AlignRight);
    fWinnings->setReadOnly(true);
    bCheck = forms::Command(this, "bCheck", QStringLiteral("Check"));
    bPay = forms::Command(this, "bPay", QStringLiteral("Pay"));
    bExit = forms::Command(this, "bExit", QStringLiteral("Exit"));

    auto* layout = new QGridLayout(this);
    forms::AddRow(layout, 0, QStringLiteral("User ID:"), fUserID);
    forms::AddRow(layout, 1, QStringLiteral("Receipt No:"), fTransNo);
    forms::AddRow(layout, 2, QStringLiteral("Winnings:"), fWinnings);
    amountCaption_ = forms::Label(this, QStringLiteral("Amount:"));
    layout->addWidget(amountCaption_, 3, 0, Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(fAmount, 3, 1);
    layout->addWidget(forms::Commands(this, {bCheck, bPay, bExit}), 4, 0, 1, 2);
    // The window keeps its size when the amount comes and goes.
    for (QWidget* keep : {static_cast<QWidget*>(fAmount), static_cast<QWidget*>(amountCaption_),
                          static_cast<QWidget*>(bCheck), static_cast<QWidget*>(bPay)}) {
        QSizePolicy policy = keep->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        keep->setSizePolicy(policy);
    }
    forms::FixSize(this);
    // The window starts in the check state; the amount row and Pay stay hidden until a check finds
    // winnings.
    ShowPayState(false);

    connect(bCheck, &CommandLabel::Click, this, &fPayout::CheckTicket);
    connect(bPay, &CommandLabel::Click, this, &fPayout::PayTicket);
    connect(bExit, &CommandLabel::Click, this, &ChildWindow::CloseWindow);
}

// On its first activation the window starts from empty fields in the check state.
void fPayout::FirstActivation() { ResetPayout(); }

void fPayout::ShowPayState(bool pay) {
    bCheck->setVisible(!pay);
    bPay->setVisible(pay);
    fAmount->setVisible(pay);
    amountCaption_->setVisible(pay);
}

void fPayout::ResetPayout() {
    for (QLineEdit* box : {fUserID, fTransNo, fWinnings, fAmount}) box->clear();
    ShowPayState(false);
    fUserID->setFocus();
}

// Once trimmed, the writer must be four characters and the receipt eight, or the click does
// nothing. The untrimmed texts are what the server receives. For example, a writer typed as " 123"
// trims to three characters, so nothing is sent.
void fPayout::CheckTicket() {
    const std::string writer = ToStd(fUserID->text());
    const std::string transNo = ToStd(fTransNo->text());
    if (Trim(writer).size() != 4 || Trim(transNo).size() != 8) return;

    ServerRequest request("CheckTicket");
    request.Add("Writer", writer);
    request.Add("TransNo", transNo);
    const std::optional<std::string> reply = exchange::Send(this, request);
    // With no reply, or with a reply that is not acknowledged, the fields stay as they are and the
    // window stays in the check state.
    if (!reply || !record::IsAck(*reply)) return;

    // Pending events run during the walk, so the window may be closed by the time it ends.
    const QPointer<fPayout> self(this);
    EventPump pump;
    const Money winnings =
        writers::check::Winnings(record::ReplyData(*reply), [&] { pump.Pump(); });
    if (!self) return;
    fWinnings->setText(ToQ(writers::check::WinningsText(winnings)));
    // Winnings of zero or less are still shown, but Pay stays hidden.
    if (winnings <= Money()) return;
    ShowPayState(true);
    fAmount->setFocus();
}

// The amount must be above zero and no more than the winnings parsed back from fWinnings. With
// 150.00 shown, 200 is ignored silently and 150 goes on.
void fPayout::PayTicket() {
    const Money amount = ParseAmount(ToStd(fAmount->text()));
    if (amount <= Money()) return;
    if (amount > ParseAmount(ToStd(fWinnings->text()))) return;

    ServerRequest request("PayTicket");
    request.Add("Writer", ToStd(fUserID->text()));
    request.Add("TransNo", ToStd(fTransNo->text()));
    request.Add("Amount", vbUDF::NumberText(amount));
    // The server's reason goes with it: an amount refused is told apart from a transport fault.
    if (!exchange::Post(this, request, "Ticket Not Paid!", exchange::ShowReply::Yes)) return;
    // Only a payment the server accepted reaches this line. Because the window then closes,
    // another payment needs a new check.
    Messages::Warning(this, "Ticket Paid!");
    CloseWindow();
}
