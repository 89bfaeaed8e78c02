// Message boxes and Yes/No questions, behind a seam that tests replace with a recorder.
#pragma once

#include <memory>
#include <string>
#include <string_view>

class QWidget;

// The button that Enter presses in a question.
enum class DefaultButton { Yes, No };

class MessageSink {
  public:
    virtual ~MessageSink() = default;
    virtual void Warning(QWidget* owner, const std::string& text) = 0;
    virtual void Information(QWidget* owner, const std::string& text) = 0;
    virtual bool AskYesNo(QWidget* owner, const std::string& text, DefaultButton byDefault) = 0;
};

namespace Messages {
void Warning(QWidget* owner, std::string_view text);      // warning icon
void Information(QWidget* owner, std::string_view text);  // plain message
// Yes and No, no icon; true for Yes. Every question asks before stored data changes, so No is
// the default: Enter never confirms a change.
bool AskYesNo(QWidget* owner, std::string_view text);
// Replaces the message boxes (tests); nullptr restores them.
void Install(MessageSink* sink);
}  // namespace Messages
