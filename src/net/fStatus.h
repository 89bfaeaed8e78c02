// The modal status window of one server exchange: shows the stage in lStatus, posts the form
// through `host` when shown, keeps the body in lReceive pieces and hides itself when done.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "HttpClient.h"
#include "ReplyPieces.h"

class QLabel;

class fStatus : public QDialog {
    Q_OBJECT

  public:
    explicit fStatus(QWidget* parent = nullptr);
    ~fStatus() override;

    // The request, as parallel lists in wire order.
    std::vector<std::string> FieldName;
    std::vector<std::string> FieldData;
    // The response body in pieces of 1000 characters (filled on success).
    reply::Pieces lReceive;
    std::string ServerAddress;
    std::string ServerScript;
    // Sees the body as it arrives (may be empty).
    std::function<void(std::string_view)> BodyWatcher;
    // The answer is expected to be long (a report's).
    bool LongReply = false;

    // After the window has hidden itself: the joined body, or the failure text.
    std::string Reply() const;
    // The same, moved out: a large body is not copied again.
    std::string TakeReply();
    bool Failed() const { return failed_; }
    bool Running() const { return running_; }

    // Test seam: sees every caption shown in lStatus, in order.
    using CaptionHook = std::function<void(const std::string&)>;
    static void SetCaptionHook(CaptionHook hook);

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  public slots:
    // Escape must not abandon a running exchange.
    void reject() override;

  private:
    void RunExchange();
    void ShowCaption(const char* caption);
    void FailWith(const char* stage);

    QLabel* lStatus = nullptr;
    HttpClient host;
    bool started_ = false;
    bool running_ = false;
    bool failed_ = false;
    std::string failure_;
};
