/*
 * Records what the program would show or print, and drives windows the way a user would.
 * MessageRecorder and PrintRecorder each install themselves on construction and clear the
 * installation on destruction, so they only see messages and print jobs raised while they live.
 * PrintRecorder appends a Job per print and hands the printing code a RecordingJob that fills that
 * Job. The drivers send real mouse and key events through QTest, and WaitUntil and ModalAnswerer
 * keep the event loop turning while a test waits.
 */
#include "Recorders.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "CommandLabel.h"
#include "RowList.h"
#include "vbUDF.h"

MessageRecorder::MessageRecorder() { Messages::Install(this); }
// Installs null rather than whatever sink came before, so recorders should not nest.
MessageRecorder::~MessageRecorder() { Messages::Install(nullptr); }

void MessageRecorder::Warning(QWidget*, const std::string& text) {
    entries.push_back({"warning", text, ""});
}
void MessageRecorder::Information(QWidget*, const std::string& text) {
    entries.push_back({"information", text, ""});
}
// Questions are answered from the front of the script; once it is empty every question gets true
// (Yes).
bool MessageRecorder::AskYesNo(QWidget*, const std::string& text, DefaultButton byDefault) {
    entries.push_back({"question", text, byDefault == DefaultButton::No ? "No" : "Yes"});
    if (answers.empty()) return true;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}
std::vector<std::string> MessageRecorder::Texts() const {
    std::vector<std::string> texts;
    for (const auto& entry : entries) texts.push_back(entry.text);
    return texts;
}

namespace {
// Holds an index rather than a reference to its Job, because a later print's push_back can
// reallocate the jobs vector.
class RecordingJob : public PrintJob {
  public:
    RecordingJob(PrintRecorder& recorder, std::size_t index) : recorder_(recorder), index_(index) {}
    PrintRecorder::Job& job() { return recorder_.jobs[index_]; }
    void SetFont(const std::string& name, double pointSize) override {
        job().fontName = name;
        job().fontSize = pointSize;
    }
    void FitPages(std::size_t widestLine, std::size_t linesPerPage) override {
        job().widestLine = widestLine;
        job().linesPerPage = linesPerPage;
    }
    void PrintLine(std::string_view line) override {
        // A line printed before any NewPage opens the first page, so a job that prints nothing has
        // no pages.
        if (job().pages.empty()) job().pages.emplace_back();
        job().pages.back().emplace_back(line);
    }
    void NewPage() override { job().pages.emplace_back(); }
    void EndDoc() override { job().ended = true; }

  private:
    PrintRecorder& recorder_;
    std::size_t index_;
};
}  // namespace

PrintRecorder::PrintRecorder() {
    // Each print appends a Job with its title and returns a recorder pointing at that Job's index.
    Printing::Install([this](QWidget*, const std::string& title) -> std::unique_ptr<PrintJob> {
        Job job;
        job.title = title;
        jobs.push_back(job);
        return std::make_unique<RecordingJob>(*this, jobs.size() - 1);
    });
}
PrintRecorder::~PrintRecorder() { Printing::Install({}); }

void Click(CommandLabel* label) {
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, label->rect().center());
}

// The row is scrolled into view first, so that its visualRect lies inside the viewport where the
// click lands.
void ClickRow(RowList* list, int row) {
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(index).center());
}

void PressEnter(QWidget* widget) { QTest::keyClick(widget, Qt::Key_Return); }

// The condition is checked before any events are processed, so a condition that already holds
// returns true at once; each round then handles up to 20 ms of events and sleeps 1 ms.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

// Example: code "AB" with width 8 matches the first shown row whose first eight characters are
// "AB" followed by six spaces.
int RowOf(const RowList& list, std::string_view code, std::size_t width) {
    const std::string wanted = vbUDF::PadRight(code, width);
    for (int i = 0; i < list.ListCount(); ++i) {
        if (list.List(i).substr(0, width) == wanted) return i;
    }
    return -1;
}

std::vector<std::string> Rows(const RowList* list) {
    std::vector<std::string> rows;
    for (int i = 0; i < list->ListCount(); ++i) rows.push_back(list->List(i));
    return rows;
}

std::vector<std::string> FullRows(const RowList* list) {
    std::vector<std::string> rows;
    for (int i = 0; i < list->FullCount(); ++i) rows.emplace_back(list->FullRow(i));
    return rows;
}

// Only the first field of that name counts; later duplicates are ignored.
std::string PostedField(const form::Fields& fields, std::string_view name) {
    for (const auto& [fieldName, value] : fields) {
        if (fieldName == name) return value;
    }
    return "<missing " + std::string(name) + ">";
}

ModalAnswerer::ModalAnswerer(std::function<bool(QWidget* modal)> answer)
    : timer_(std::make_unique<QTimer>()) {
    timer_->setInterval(10);
    QObject::connect(timer_.get(), &QTimer::timeout, [this, answer = std::move(answer)] {
        QWidget* modal = QApplication::activeModalWidget();
        // Only an accepted modal is counted; one the callback declines is offered again on the
        // next 10 ms tick.
        if (modal && modal->isVisible() && answer(modal)) ++answered;
    });
    timer_->start();
}

// Defined here, where QTimer is a complete type, so that the unique_ptr can delete it; destroying
// the timer stops the polling.
ModalAnswerer::~ModalAnswerer() = default;
