/*
 * Shows the black, frameless, application-modal login that nothing closes but a successful login
 * or Cancel, which ends the program. Enter in the user box stores the padded, upper-cased ID in
 * SysValues and moves to the password; Enter in the password box stores the password the same way
 * and calls LogIn. LogIn sends a LogMeIn request and, on a reply starting "999", saves the level,
 * reports it and accepts.
 */
#include "fLogin.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "Artwork.h"
#include "CommandLabel.h"
#include "Exchange.h"
#include "Fonts.h"
#include "Forms.h"
#include "Messages.h"
#include "ProgramEnd.h"
#include "QtText.h"
#include "ServerRequest.h"
#include "SysValues.h"
#include "vbUDF.h"

namespace {
std::string Credential(const QString& typed) {
    return vbUDF::ToUpper(vbUDF::PadRight(ToStd(typed), 8));
}
}  // namespace

fLogin::fLogin(std::function<void(const std::string&)> accepted, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::Tool),
      accepted_(std::move(accepted)) {
    setObjectName(QStringLiteral("fLogin"));
    setWindowModality(Qt::ApplicationModal);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);

    auto makeLabel = [this](const char* text) {
        auto* label = new QLabel(QString::fromLatin1(text), this);
        label->setFont(fonts::FieldFont(20.25));
        return label;
    };
    fUserID = new QLineEdit(this);
    fUserID->setObjectName(QStringLiteral("fUserID"));
    fPassword = new QLineEdit(this);
    fPassword->setObjectName(QStringLiteral("fPassword"));
    forms::MaskWithStars(fPassword);
    for (QLineEdit* box : {fUserID, fPassword}) {
        box->setFont(fonts::FieldFont(20.25));
        box->installEventFilter(this);
    }
    bCancel = new CommandLabel(QStringLiteral("Cancel"), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    auto* picture = new QLabel(this);
    picture->setPixmap(artwork::ProgramPicture(180));

    auto* layout = new QGridLayout(this);
    layout->addWidget(makeLabel("User ID:"), 0, 0);
    layout->addWidget(fUserID, 1, 0);
    layout->addWidget(makeLabel("Password:"), 2, 0);
    layout->addWidget(fPassword, 3, 0);
    layout->addWidget(bCancel, 4, 0);
    layout->addWidget(picture, 0, 1, 5, 1);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setHorizontalSpacing(24);

    connect(bCancel, &CommandLabel::Click, this, [] { program::End(); });
}

void fLogin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The same dialog is shown again after Log Off, so both boxes are emptied on every show.
    fUserID->clear();
    fPassword->clear();
    fUserID->setFocus();
}

// Enter is handled here rather than through returnPressed so a dialog default never takes it.
bool fLogin::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == fUserID) UserIdEntered();
            if (watched == fPassword) PasswordEntered();
            return true;
        }
        if (key->key() == Qt::Key_Escape) return true;  // only Cancel leaves the login
    }
    return QDialog::eventFilter(watched, event);
}

void fLogin::UserIdEntered() {
    if (vbUDF::Trim(ToStd(fUserID->text())).empty()) {
        fUserID->setFocus();
        return;
    }
    // Stored at once, so the ID is in SysValues before the password's Enter leads to LogIn.
    SysValues().SysUserID = Credential(fUserID->text());
    fPassword->setFocus();
}

void fLogin::PasswordEntered() {
    if (vbUDF::Trim(ToStd(fUserID->text())).empty()) {
        fUserID->setFocus();
        return;
    }
    // The password is written to SysValues before LogIn, whose request is built from the action
    // name alone.
    SysValues().SysPassword = Credential(fPassword->text());
    LogIn();
}

void fLogin::LogIn() {
    const std::optional<std::string> reply = exchange::Send(this, ServerRequest("LogMeIn"));
    // With no reply the boxes keep their text and focus is not moved, so Enter can try again.
    if (!reply) return;
    if (reply->substr(0, 3) != "999") {
        Messages::Warning(this, "Invalid User ID/Password Entered!");
        fUserID->clear();
        fPassword->clear();
        fUserID->setFocus();
        return;
    }
    // The fourth character is the level; "999S" gives "S", and a bare "999" gives an empty level,
    // which opens no business menu.
    SysValues().SysLevel = reply->substr(3, 1);
    // Unlike the lock screen, the callback runs before accept(), while the dialog is still
    // visible.
    if (accepted_) accepted_(SysValues().SysLevel);
    accept();
}

// Closing through the window manager is refused, so the window cannot be dismissed without logging
// in.
void fLogin::closeEvent(QCloseEvent* event) { event->ignore(); }
