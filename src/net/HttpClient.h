// The small HTTP client the status window drives: connect, form, submit, close.
// Each call waits in a local event loop, so repaints and timers keep running meanwhile.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <string>

#include "FormCodec.h"

class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Status 0 on success, as the status window expects; LastError() tells the rest.
    int Open(const std::string& url);
    int BeginForm();
    void AddField(const std::string& name, const std::string& value);
    int Submit(std::string& body);
    void Close();
    const std::string& LastError() const { return lastError_; }

    // Inactivity limit for connecting and receiving, in milliseconds.
    void SetTimeoutMs(int milliseconds) { timeoutMs_ = milliseconds; }

private:
    bool WaitFor(const std::function<bool()>& done);

    std::unique_ptr<QTcpSocket> socket_;
    std::string host_;
    quint16 port_ = 80;
    std::string path_;
    form::Fields form_;
    bool formOpen_ = false;
    std::string lastError_;
    int timeoutMs_ = 60000;
};
