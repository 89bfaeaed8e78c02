/*
 * Shows a black, frameless, application-modal lock dialog that only a successful server login
 * dismisses: reject does nothing, close events are ignored and Escape is swallowed. Each show puts
 * the stored user ID back in its box and empties the password. Enter in the user box moves to the
 * password; Enter in the password box sends a LogMeIn request with the padded, upper-cased
 * credentials. A reply starting "999" closes the dialog and reports the level and whether another
 * user took over, in which case that user's ID, password and level go into SysValues.
 */
#include "fLock.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

#include "Artwork.h"
#include "Exchange.h"
#include "Fonts.h"
#include "Forms.h"
#include "Messages.h"
#include "QtText.h"
#include "ServerRequest.h"
#include "SysValues.h"
#include "vbUDF.h"

namespace {

// As the login keeps them: padded or cut to 8, upper case.
std::string Credential(const QString& typed) {
    return vbUDF::ToUpper(vbUDF::PadRight(ToStd(typed), 8));
}

// Overwrites a secret before its memory goes back.
void Wipe(std::string& secret) {
    // clear() alone can leave the old characters in the string's buffer, so they are overwritten
    // with zeros first.
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

}  // namespace

fLock::fLock(std::function<void(const std::string&, bool)> unlocked, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::Tool),
      unlocked_(std::move(unlocked)) {
    setObjectName(QStringLiteral("fLock"));
    setWindowModality(Qt::ApplicationModal);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);

    auto makeLabel = [this](const char* text, double size) {
        auto* label = new QLabel(QString::fromLatin1(text), this);
        label->setFont(fonts::FieldFont(size));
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
    auto* picture = new QLabel(this);
    picture->setPixmap(artwork::ProgramPicture(180));

    auto* layout = new QGridLayout(this);
    layout->addWidget(makeLabel("Locked", 20.25), 0, 0);
    layout->addWidget(makeLabel("Enter your password to go on, or log in as another user.", 10), 1,
                      0);
    layout->addWidget(makeLabel("User ID:", 20.25), 2, 0);
    layout->addWidget(fUserID, 3, 0);
    layout->addWidget(makeLabel("Password:", 20.25), 4, 0);
    layout->addWidget(fPassword, 5, 0);
    layout->addWidget(picture, 0, 1, 6, 1);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setHorizontalSpacing(24);
}

void fLock::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // SysUserID is kept padded to eight characters, so it is trimmed for display.
    fUserID->setText(ToQ(vbUDF::Trim(SysValues().SysUserID)));
    fPassword->clear();
    fPassword->setFocus();
}

bool fLock::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == fUserID) UserIdEntered();
            if (watched == fPassword) PasswordEntered();
            return true;
        }
        if (key->key() == Qt::Key_Escape) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void fLock::UserIdEntered() {
    if (vbUDF::Trim(ToStd(fUserID->text())).empty()) return;
    fPassword->setFocus();
}

// The typed password goes into the one login request and nowhere else: not into the
// SysValues unless another user logs in, and the box is emptied before the exchange.
void fLock::PasswordEntered() {
    if (vbUDF::Trim(ToStd(fUserID->text())).empty()) {
        fUserID->setFocus();
        return;
    }
    // Both take the stored form, e.g. "bob" becomes "BOB" plus five spaces, so the comparison with
    // SysUserID below matches what a login saved.
    const std::string user = Credential(fUserID->text());
    std::string password = Credential(fPassword->text());
    fPassword->clear();
    std::optional<std::string> reply;
    {
        ServerRequest request = ServerRequest::Empty();
        request.Add("akShun", "LogMeIn")
            .Add("deVice", SysValues().SysDevice)
            .Add("userId", user)
            .Add("passWord", password);
        reply = exchange::Send(this, request);
    }
    // A missing reply wipes the password and leaves the dialog up with an empty password box; a
    // reply without the "999" prefix is a refused login.
    if (!reply || reply->substr(0, 3) != "999") {
        Wipe(password);
        if (!reply) return;
        Messages::Warning(this, "Invalid User ID/Password Entered!");
        fPassword->setFocus();
        return;
    }
    // The fourth character is the level: "999M" gives "M", and a bare "999" gives an empty level.
    const std::string level = reply->substr(3, 1);
    // A changed level counts as another user too: the same ID coming back at level "M" instead of
    // "A" reports true.
    const bool otherUser = user != SysValues().SysUserID || level != SysValues().SysLevel;
    if (otherUser) {
        SysValues().SysUserID = user;
        SysValues().SysPassword = password;
        SysValues().SysLevel = level;
    }
    Wipe(password);
    // The dialog is accepted before the callback, so it is already hidden when unlocked_ runs.
    accept();
    if (unlocked_) unlocked_(level, otherUser);
}

void fLock::closeEvent(QCloseEvent* event) { event->ignore(); }
