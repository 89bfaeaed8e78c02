#include "ServerRequest.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <memory>

#include "SysValues.h"
#include "fStatus.h"

namespace {

// The status window's loop lets timers run; one of them must not start a second exchange.
bool exchangeRunning = false;

class ExchangeGuard {
  public:
    ExchangeGuard() { exchangeRunning = true; }
    ~ExchangeGuard() { exchangeRunning = false; }
    ExchangeGuard(const ExchangeGuard&) = delete;
    ExchangeGuard& operator=(const ExchangeGuard&) = delete;
};

}  // namespace

ServerRequest::ServerRequest(std::string_view action) {
    const SysValuesData& values = SysValues();
    Add("akShun", action);
    Add("deVice", values.SysDevice);
    Add("userId", values.SysUserID);
    Add("passWord", values.SysPassword);
}

ServerRequest ServerRequest::Empty() { return ServerRequest(); }

ServerRequest& ServerRequest::Add(std::string_view name, std::string_view value) {
    fields_.emplace_back(std::string(name), std::string(value));
    return *this;
}

std::string SendRequest(const std::string& serverAddress, const std::string& script,
                        const ServerRequest& request) {
    if (exchangeRunning) {
        return "NAKError Connecting.....Another exchange with the server is still running";
    }
    const ExchangeGuard guard;

    // Owned here, not by a parent window: a window closed during the exchange must not take
    // the running status window with it. The active window is only its transient parent.
    const auto status = std::make_unique<fStatus>();
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner) owner = QApplication::activeWindow();
    if (owner && owner->windowHandle()) {
        status->winId();
        if (QWindow* window = status->windowHandle())
            window->setTransientParent(owner->windowHandle());
    }

    status->ServerAddress = serverAddress;
    status->ServerScript = script;
    for (const auto& [name, value] : request.Fields()) {
        status->FieldName.push_back(name);
        status->FieldData.push_back(value);
    }
    status->BodyWatcher = request.Watcher();
    status->LongReply = request.LongReplyExpected();
    status->exec();
    return status->TakeReply();
}

std::string Send(const ServerRequest& request) {
    return SendRequest(SysValues().SysServer, "do-it.php", request);
}
