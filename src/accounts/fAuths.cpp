/*
 * A standalone dialog that creates authorizations for the account in its read-only fAccount, which
 * whoever opens the dialog must fill in. Each show schedules Activated for the next turn of the
 * event loop: a blank account closes the dialog, and only the first activation loads the writers
 * from ListWritersV3 into fWriter. The two commands send PAuth or CAuth with the padded writer,
 * the amount and the padded account. On acknowledgement, part of the reply is shown in fApproval.
 * busy_, held by BusyWhile, makes a click ignored while a request is still pending.
 */
#include "fAuths.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include "AccountsRecords.h"
#include "BusyWhile.h"
#include "CommandLabel.h"
#include "Exchange.h"
#include "Forms.h"
#include "Messages.h"
#include "QtText.h"
#include "Record.h"
#include "ServerRequest.h"
#include "vbUDF.h"

namespace authWriter = accounts::authWriter;
using vbUDF::Trim;

namespace {
// The size every field of the dialog is created with.
constexpr double kSize = 19.5;
}

fAuths::fAuths(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fAuths"));
    setWindowTitle(QStringLiteral("Generate Authorizations"));
    setWindowIcon(QApplication::windowIcon());
    fAccount = forms::TextBox(this, "fAccount", kSize);
    fAccount->setReadOnly(true);
    fAccount->setMinimumWidth(480);
    fWriter = forms::ComboBox(this, "fWriter", true, kSize);
    fAmount = forms::TextBox(this, "fAmount", kSize);
    fAmount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fApproval = forms::TextBox(this, "fApproval", kSize);
    fApproval->setReadOnly(true);
    fApproval->setAlignment(Qt::AlignCenter);
    bPayment = forms::Command(this, "bPayment", QStringLiteral("Add On"));
    bCashOut = forms::Command(this, "bCashOut", QStringLiteral("Withdraw"));

    auto* layout = new QGridLayout(this);
    forms::AddRow(layout, 0, QStringLiteral("Account:"), fAccount);
    forms::AddRow(layout, 1, QStringLiteral("Writer:"), fWriter);
    forms::AddRow(layout, 2, QStringLiteral("Amount:"), fAmount);
    forms::AddRow(layout, 3, QStringLiteral("Auth No:"), fApproval);
    layout->addWidget(forms::Commands(this, {bPayment, bCashOut}), 4, 0, 1, 2);
    forms::FixSize(this);

    connect(bPayment, &CommandLabel::Click, this, [this] { CreateAuthorization("PAuth"); });
    connect(bCashOut, &CommandLabel::Click, this, [this] { CreateAuthorization("CAuth"); });
}

// Every activation checks the account; the first also fills the writers. It runs once the
// dialog is on screen, so the status window shows over it.
void fAuths::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog of its own, centred on the screen rather than over the editor.
    if (firstActivation_ && screen()) {
        // firstActivation_ is still true on the first show because only the deferred Activated
        // clears it, so the dialog is centred once and later shows leave it where it is.
        move(screen()->availableGeometry().center() - rect().center());
    }
    // The QPointer drops the deferred call if the dialog is destroyed before the timer fires.
    QTimer::singleShot(0, this, [self = QPointer<fAuths>(this)] {
        if (self) self->Activated();
    });
}

void fAuths::Activated() {
    // This check repeats on every show, so a dialog reopened with an account that is blank or only
    // spaces closes at once.
    if (Trim(ToStd(fAccount->text())).empty()) {
        close();
        return;
    }
    if (!firstActivation_) return;
    // The flag is cleared before the request, so a failed writer load is not retried on later
    // shows.
    firstActivation_ = false;
    const std::optional<std::string> reply = exchange::Send(this, ServerRequest("ListWritersV3"));
    if (!reply || !record::IsAck(*reply)) return;
    QStringList entries;
    record::WalkRecords(record::ReplyData(*reply), authWriter::Record().Length(),
                        record::StopRule::WhileAnyLeft,
                        [&](std::string_view one) { entries << ToQ(authWriter::Entry(one)); });
    fWriter->clear();
    fWriter->addItems(entries);
    // No writer is preselected; fWriter stays empty until one is chosen.
    fWriter->setCurrentIndex(-1);
}

void fAuths::CreateAuthorization(const char* action) {
    // A second click while the first exchange runs would create a second authorization.
    if (busy_) return;
    const BusyWhile busy(this, busy_);
    if (Trim(ToStd(fAccount->text())).empty()) {
        close();
        return;
    }
    const vbUDF::Money amount = vbUDF::ParseAmount(ToStd(fAmount->text()));
    // Zero and negative amounts are refused, so -5 and 0 both stop here with a warning.
    if (amount <= vbUDF::Money()) {
        Messages::Warning(this, "Invalid Amount Entered!");
        return;
    }
    ServerRequest request(action);
    // Writer and account are each sent through PadRight with a width of 8.
    request.Add("Writer", vbUDF::PadRight(ToStd(fWriter->currentText()), 8));
    request.Add("Amount", vbUDF::NumberText(amount));
    request.Add("Account", vbUDF::PadRight(ToStd(fAccount->text()), 8));
    const std::optional<std::string> reply = exchange::Send(this, request);
    if (!reply) return;
    if (record::IsAck(*reply)) {
        // Writer and amount stay filled in, so another click creates another authorization with a
        // new approval number.
        fApproval->setText(ToQ(record::Mid(*reply, 4, 4)));
    } else {
        Messages::Information(this, *reply);
    }
}
