/*
 * Runs one form post to the server inside a modal, frameless status window. Showing it schedules
 * RunExchange, which opens the link, starts the form, adds the field pairs, submits, and then
 * stores either the trimmed body in lReceive or a NAK failure text. It then closes the link and
 * ends the dialog as Accepted or Rejected. While running_ is set, close requests and Escape are
 * ignored.
 */
#include "fStatus.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "ReplyPieces.h"
#include "Settings.h"

namespace {

// A function-local static, so the hook exists before any window and is shared by all fStatus
// instances.
fStatus::CaptionHook& Hook() {
    static fStatus::CaptionHook hook;
    return hook;
}

}  // namespace

void fStatus::SetCaptionHook(CaptionHook hook) { Hook() = std::move(hook); }

fStatus::fStatus(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName("fStatus");
    setWindowModality(Qt::ApplicationModal);
    setAutoFillBackground(true);
    QPalette window = palette();
    window.setColor(QPalette::Window, Qt::black);
    setPalette(window);

    lStatus = new QLabel(this);
    lStatus->setObjectName("lStatus");
    lStatus->setAlignment(Qt::AlignCenter);
    QFont font("Arial");
    font.setPointSizeF(20.25);
    font.setBold(true);
    font.setItalic(true);
    lStatus->setFont(font);
    lStatus->setAutoFillBackground(true);
    QPalette label = lStatus->palette();
    label.setColor(QPalette::Window, Qt::blue);
    label.setColor(QPalette::WindowText, Qt::white);
    lStatus->setPalette(label);
    lStatus->setMinimumHeight(lStatus->fontMetrics().height() + 16);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(lStatus);
    setFixedWidth(500);

    // The limit is read once, at construction, so a test's SetTransferTimeoutMsForTesting must
    // come before the window is built.
    host.SetTimeoutMs(settings::TransferTimeoutMs());
}

fStatus::~fStatus() = default;

std::string fStatus::Reply() const { return failed_ ? failure_ : lReceive.Text(); }

std::string fStatus::TakeReply() { return failed_ ? failure_ : lReceive.Take(); }

void fStatus::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // The exchange starts once the window is up, from inside its own modal loop.
    if (!started_) {
        // started_ stops a later show from running the exchange again; running_ is set before the
        // timer fires, so close and Escape are already refused.
        started_ = true;
        running_ = true;
        QTimer::singleShot(0, this, &fStatus::RunExchange);
    }
}

void fStatus::closeEvent(QCloseEvent* event) {
    if (running_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void fStatus::reject() {
    if (!running_) QDialog::reject();
}

void fStatus::ShowCaption(const char* caption) {
    lStatus->setText(QString::fromLatin1(caption));
    // processEvents lets the new caption paint before the next step of the exchange runs in this
    // same call.
    if (Hook()) Hook()(caption);
    QCoreApplication::processEvents();
}

void fStatus::FailWith(const char* stage) {
    failed_ = true;
    // Example: a failed Open gives "NAKError Connecting....." followed by the client's LastError
    // text.
    failure_ = std::string("NAK") + stage + host.LastError();
    lReceive.clear();
}

void fStatus::RunExchange() {
    // An address written "https://HOST:PORT" asks for the secure link; any other is plain HTTP.
    const bool secure = ServerAddress.compare(0, 8, "https://") == 0;
    const std::string url = (secure ? "" : "http://") + ServerAddress + "/" + ServerScript;
    failed_ = false;
    failure_.clear();

    ShowCaption("Processing...Trying to Connect");
    const int opened = host.Open(url);
    // The Connected caption shows even when Open failed; the check comes after it.
    ShowCaption("Processing...Connected");
    if (opened != 0) {
        FailWith("Error Connecting.....");
    } else {
        const int begun = host.BeginForm();
        ShowCaption("Processing...Creating");
        if (begun != 0) {
            FailWith("Error processing information.....");
        } else {
            // Pairs beyond the shorter list are dropped.
            const std::size_t count = std::min(FieldName.size(), FieldData.size());
            for (std::size_t i = 0; i < count; ++i) host.AddField(FieldName[i], FieldData[i]);

            ShowCaption("Processing...Submitting");
            setCursor(Qt::WaitCursor);
            std::string body;
            host.ExpectLongReply(LongReply);
            const int submitted = host.Submit(body, BodyWatcher);
            unsetCursor();
            if (submitted != 0) {
                FailWith("Error receiving information.....");
            } else {
                ShowCaption("Processing...Got Response");
                reply::TrimLineEnds(body);
                lReceive.Assign(std::move(body));
            }
        }
    }
    host.Close();
    running_ = false;
    // Rejected on failure, Accepted otherwise; running_ is cleared first so the window can be
    // closed afterwards.
    done(failed_ ? QDialog::Rejected : QDialog::Accepted);
}
