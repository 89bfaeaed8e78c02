/*
 * Routes message boxes and Yes/No questions through one sink. Install sets it; when none is set, a
 * function-static BoxSink shows modal QMessageBoxes titled after the owner's window and carrying
 * its icon. The public functions copy the text into a std::string and give every question No as
 * its default button.
 */
#include "Messages.h"

#include <QApplication>
#include <QMessageBox>

namespace {

QString Caption(QWidget* owner) {
    // Without an owner, or without a window for it, the caption falls back to the fixed system
    // name.
    if (owner && owner->window()) return owner->window()->windowTitle();
    return QStringLiteral("Tarvona Administration System");
}

QString Text(const std::string& text) {
    // Latin-1 maps each byte to exactly one character.
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

class BoxSink : public MessageSink {
  public:
    void Warning(QWidget* owner, const std::string& text) override {
        QMessageBox box(QMessageBox::Warning, Caption(owner), Text(text), QMessageBox::Ok, owner);
        if (owner) box.setWindowIcon(owner->windowIcon());
        box.exec();
    }
    void Information(QWidget* owner, const std::string& text) override {
        QMessageBox box(QMessageBox::NoIcon, Caption(owner), Text(text), QMessageBox::Ok, owner);
        if (owner) box.setWindowIcon(owner->windowIcon());
        box.exec();
    }
    bool AskYesNo(QWidget* owner, const std::string& text, DefaultButton byDefault) override {
        QMessageBox box(QMessageBox::NoIcon, Caption(owner), Text(text),
                        QMessageBox::Yes | QMessageBox::No, owner);
        box.setDefaultButton(byDefault == DefaultButton::Yes ? QMessageBox::Yes : QMessageBox::No);
        if (owner) box.setWindowIcon(owner->windowIcon());
        // Any result but Yes, including a box closed another way, counts as No.
        return box.exec() == QMessageBox::Yes;
    }
};

BoxSink& DefaultSink() {
    static BoxSink sink;
    return sink;
}

MessageSink* installed = nullptr;

MessageSink& Sink() { return installed ? *installed : DefaultSink(); }

}  // namespace

namespace Messages {

void Warning(QWidget* owner, std::string_view text) { Sink().Warning(owner, std::string(text)); }
void Information(QWidget* owner, std::string_view text) {
    Sink().Information(owner, std::string(text));
}
bool AskYesNo(QWidget* owner, std::string_view text) {
    return Sink().AskYesNo(owner, std::string(text), DefaultButton::No);
}
void Install(MessageSink* sink) { installed = sink; }

}  // namespace Messages
