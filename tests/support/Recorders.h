// Test stand-ins for the message boxes and the printer, and small drivers for windows.
#pragma once

#include <QPointer>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FormCodec.h"
#include "Messages.h"
#include "PrintJob.h"

class CommandLabel;
class MasterEditor;
class QTimer;
class QWidget;
class RowList;

// Keeps every message; answers questions from a script (Yes when the script runs out).
class MessageRecorder : public MessageSink {
  public:
    struct Entry {
        std::string kind;  // "warning", "information", "question"
        std::string text;
        std::string defaultButton;  // questions: "Yes" or "No", the button Enter presses
    };
    MessageRecorder();
    ~MessageRecorder() override;

    void Warning(QWidget* owner, const std::string& text) override;
    void Information(QWidget* owner, const std::string& text) override;
    bool AskYesNo(QWidget* owner, const std::string& text, DefaultButton byDefault) override;

    std::vector<Entry> entries;
    std::deque<bool> answers;
    std::vector<std::string> Texts() const;
};

// Keeps every print job as pages of lines.
class PrintRecorder {
  public:
    struct Job {
        std::string title;
        std::string fontName;
        double fontSize = 0;
        std::vector<std::vector<std::string>> pages;
        bool ended = false;
        // What the walk asked the job to fit on a page (FitPages).
        std::size_t widestLine = 0;
        std::size_t linesPerPage = 0;
    };
    PrintRecorder();
    ~PrintRecorder();
    std::vector<Job> jobs;
};

// Drivers: what a user does, through the real widgets.
void Click(CommandLabel* label);
void ClickRow(RowList* list, int row);
void PressEnter(QWidget* widget);
// Processes events until the condition holds or the time runs out.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// Opens a new window as its menu item does and lets its first activation (the opening exchanges)
// run; null when that did not happen in time (the window is then gone).
template <class Window>
QPointer<Window> ShowLoaded() {
    QPointer<Window> window = new Window;
    window->show();
    if (WaitUntil([&] { return window && !window->FirstActivationPending(); })) return window;
    delete window.data();
    return nullptr;
}

// The first row whose leading `width` characters are the code (padded to the width); -1 if none.
int RowOf(const RowList& list, std::string_view code, std::size_t width = 8);

// The shown rows of a list, and every row of its last fill whatever a filter shows.
std::vector<std::string> Rows(const RowList* list);
std::vector<std::string> FullRows(const RowList* list);
// The value of the first posted field of that name; "<missing NAME>" when none was posted.
std::string PostedField(const form::Fields& fields, std::string_view name);

// Answers the next modal window: while alive, a short repeating timer finds the active modal
// window and, when answer(window) returns true, counts it as answered.
class ModalAnswerer {
  public:
    explicit ModalAnswerer(std::function<bool(QWidget* modal)> answer);
    ~ModalAnswerer();
    ModalAnswerer(const ModalAnswerer&) = delete;
    ModalAnswerer& operator=(const ModalAnswerer&) = delete;
    int answered = 0;

  private:
    std::unique_ptr<QTimer> timer_;
};
