/*
 * Shows one recalled ticket in a modal dialog and lets a system user void it. OpenRekall asks the
 * server for the ticket, builds a fresh fRekall, hands the reply to ShowTicket and runs the dialog
 * modally. ShowTicket keeps the writer and ticket number in hidden text boxes, and VoidTicket
 * sends them with "TransactionVoid". The dialog ends by accept after a void or by reject on Exit,
 * and OpenRekall deletes it afterwards.
 */
#include "fRekall.h"

#include <QApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>

#include "CommandLabel.h"
#include "Exchange.h"
#include "Forms.h"
#include "Messages.h"
#include "QtText.h"
#include "Record.h"
#include "RowList.h"
#include "ServerRequest.h"
#include "SysValues.h"
#include "WritersRecords.h"

fRekall::fRekall(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("fRekall"));
    setWindowTitle(QStringLiteral("Admin:Transaction Review:Details"));
    setWindowIcon(QApplication::windowIcon());

    List1 = forms::List(this, "List1", 15.75);
    // The list is wide enough for one recall line at its layout width and is 420 pixels high.
    List1->setMinimumSize(
        forms::ListWidthFor(List1, static_cast<int>(writers::recall::kLine.width)), 420);
    // These boxes are never shown; they carry the ticket identity from ShowTicket to VoidTicket.
    QWidget* storage = forms::HiddenStorage(this);
    fTransNo = forms::TextBox(storage, "fTransNo");
    lWriter = forms::TextBox(storage, "lWriter");
    bVoid = forms::Command(this, "bVoid", QStringLiteral("Void"));
    bExit = forms::Command(this, "bExit", QStringLiteral("Exit"));
    // Only system users may void; the server refuses everyone else as well.
    bVoid->setVisible(SysValues().SysLevel == "S");

    auto* layout = new QGridLayout(this);
    layout->addWidget(List1, 0, 0);
    layout->addWidget(forms::Commands(this, {bVoid, bExit}), 1, 0);
    forms::FixSize(this);

    connect(bVoid, &CommandLabel::Click, this, &fRekall::VoidTicket);
    connect(bExit, &CommandLabel::Click, this, &QDialog::reject);

    // The dialog is sized before centring so that rect() holds its final size. It is centred on
    // the parent's screen, or on the primary screen when there is no parent.
    adjustSize();
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void fRekall::ShowTicket(std::string_view writer, std::string_view transNo,
                         std::string_view reply) {
    List1->Clear();
    fTransNo->setText(ToQ(transNo));
    lWriter->setText(ToQ(writer));
    List1->AddItems(writers::recall::Lines(record::ReplyData(reply)));
}

void fRekall::VoidTicket() {
    ServerRequest request("TransactionVoid");
    request.Add("TransNo", ToStd(fTransNo->text()));
    request.Add("Writer", ToStd(lWriter->text()));
    if (!exchange::Post(this, request, "Error:", exchange::ShowReply::Yes)) return;
    Messages::Warning(this, "Transaction Voided!");
    // Accepting ends the exec in OpenRekall. A refused void leaves the dialog open after the
    // server's reply is shown.
    accept();
}

bool OpenRekall(QWidget* parent, std::string_view writer, std::string_view transNo) {
    ServerRequest request("Rekall");
    request.Add("TrxUser", writer);
    request.Add("TransNo", transNo);
    // A caller closed while the exchange runs leaves nothing to open over.
    const std::optional<std::string> reply = exchange::Send(parent, request);
    if (!reply || !record::IsAck(*reply)) return false;

    // A fresh window each time; it goes with its owner should the owner go first.
    const QPointer<fRekall> window(new fRekall(parent));
    window->ShowTicket(writer, transNo, *reply);
    // The result of exec is not read, so OpenRekall returns true whether or not the ticket was
    // voided.
    window->exec();
    // The QPointer turns null if the parent destroyed the dialog during exec, and deleting null
    // does nothing.
    delete window.data();
    return true;
}
