// The small HTTP client the status window drives: connect, form, submit, close.
// Each call waits in a local event loop, so repaints and timers keep running meanwhile.
#pragma once

#include <QSslError>
#include <QTcpSocket>
#include <functional>
#include <memory>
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
    // watch, if given, sees the body received so far after each read that added to it.
    int Submit(std::string& body, const std::function<void(std::string_view)>& watch = nullptr);
    void Close();
    const std::string& LastError() const { return lastError_; }

    // Inactivity limit for connecting and receiving, in milliseconds.
    void SetTimeoutMs(int milliseconds) { timeoutMs_ = milliseconds; }
    // The next answer is expected to be long (a report's): see HttpResponseParser.
    void ExpectLongReply(bool expected) { expectLong_ = expected; }

    // "http://host[:port]/path" or "https://..." split into its parts; false for anything else.
    struct Url {
        bool secure = false;
        std::string host;
        quint16 port = 80;
        std::string hostHeader;  // host[:port] as written
        std::string path;        // starts with '/'
    };
    static bool ParseUrl(const std::string& url, Url& parts, std::string& error);

  private:
    // Runs a local event loop until stop() is true, the socket fails or nothing happens
    // for the inactivity limit; the caller's handlers run from the socket's signals meanwhile.
    enum class WaitResult { Finished, TimedOut };
    WaitResult WaitFor(const std::function<bool()>& stop);
    int Fail(std::string message);
    int OpenSecure(const std::string& where);

    std::unique_ptr<QTcpSocket> socket_;
    Url url_;
    form::Fields form_;
    bool formOpen_ = false;
    std::string lastError_;
    QList<QSslError> sslErrors_;
    int timeoutMs_ = 60000;
    bool expectLong_ = false;
};
