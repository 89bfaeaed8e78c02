#include "HttpClient.h"

#include <QEventLoop>
#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <vector>

#include "HttpResponseParser.h"
#include "Settings.h"

namespace {

std::string SecondsText(int milliseconds) {
    const int seconds = (milliseconds + 999) / 1000;
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

}  // namespace

HttpClient::HttpClient() = default;

HttpClient::~HttpClient() { Close(); }

bool HttpClient::ParseUrl(const std::string& url, Url& parts, std::string& error) {
    constexpr std::string_view plain = "http://";
    constexpr std::string_view secure = "https://";
    std::string_view rest = url;
    parts.secure = rest.substr(0, secure.size()) == secure;
    if (!parts.secure && rest.substr(0, plain.size()) != plain) {
        error = "The server address is not an http:// or https:// address: " + url;
        return false;
    }
    rest.remove_prefix(parts.secure ? secure.size() : plain.size());
    const std::size_t slash = rest.find('/');
    const std::string_view authority = rest.substr(0, slash);
    parts.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
    parts.hostHeader = std::string(authority);

    std::string_view host = authority;
    parts.port = parts.secure ? 443 : 80;
    const std::size_t colon = authority.rfind(':');
    // A bracketed IPv6 literal has colons of its own; only a colon after "]" starts a port.
    const std::size_t bracket = authority.rfind(']');
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        const std::string_view portText = authority.substr(colon + 1);
        unsigned long port = 0;
        bool valid = !portText.empty() && portText.size() <= 5;
        for (const char c : portText) {
            if (c < '0' || c > '9')
                valid = false;
            else
                port = port * 10 + static_cast<unsigned long>(c - '0');
        }
        if (!valid || port == 0 || port > 65535) {
            error = "The server address has an invalid port: " + std::string(authority);
            return false;
        }
        parts.port = static_cast<quint16>(port);
        host = authority.substr(0, colon);
    }
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    if (host.empty() || host.find_first_of(" \t\r\n@") != std::string_view::npos) {
        error = "The server address has no valid host name: " + std::string(authority);
        return false;
    }
    parts.host = std::string(host);
    return true;
}

int HttpClient::Fail(std::string message) {
    lastError_ = std::move(message);
    return 1;
}

HttpClient::WaitResult HttpClient::WaitFor(const std::function<bool()>& stop) {
    if (stop()) return WaitResult::Finished;

    QEventLoop loop;
    QTimer inactivity;
    inactivity.setSingleShot(true);
    inactivity.setTimerType(Qt::PreciseTimer);
    inactivity.setInterval(timeoutMs_);
    bool timedOut = false;
    const auto check = [&] {
        inactivity.start();
        if (stop()) loop.quit();
    };
    QTcpSocket* const socket = socket_.get();
    QObject::connect(socket, &QTcpSocket::readyRead, &loop, check);
    QObject::connect(socket, &QTcpSocket::bytesWritten, &loop, check);
    QObject::connect(socket, &QTcpSocket::stateChanged, &loop, check);
    QObject::connect(socket, &QTcpSocket::errorOccurred, &loop, check);
    // The end of a TLS handshake shows only in these.
    if (auto* secure = qobject_cast<QSslSocket*>(socket)) {
        QObject::connect(secure, &QSslSocket::encrypted, &loop, check);
        QObject::connect(secure, &QSslSocket::sslErrors, &loop, check);
    }
    QObject::connect(&inactivity, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    inactivity.start();
    loop.exec();
    return timedOut ? WaitResult::TimedOut : WaitResult::Finished;
}

int HttpClient::Open(const std::string& url) {
    Close();
    lastError_.clear();
    std::string error;
    if (!ParseUrl(url, url_, error)) return Fail(error);

    const std::string where = " (" + url_.hostHeader + ")";
    if (url_.secure) return OpenSecure(where);
    socket_ = std::make_unique<QTcpSocket>();
    // The server is reached directly; a proxy from the environment must not intercept it.
    socket_->setProxy(QNetworkProxy::NoProxy);
    // Unbuffered: a reply's bytes go from the system straight into the reply being read, not
    // through a buffer of the socket's own first.
    socket_->connectToHost(QString::fromStdString(url_.host), url_.port,
                           QIODevice::ReadWrite | QIODevice::Unbuffered);
    const WaitResult result = WaitFor([this] {
        return socket_->state() == QAbstractSocket::ConnectedState ||
               socket_->state() == QAbstractSocket::UnconnectedState ||
               socket_->error() != QAbstractSocket::UnknownSocketError;
    });
    if (socket_->state() == QAbstractSocket::ConnectedState) return 0;

    if (result == WaitResult::TimedOut) {
        Close();
        return Fail("Timed out connecting to the server after " + SecondsText(timeoutMs_) + where);
    }
    const std::string reason = socket_->errorString().toStdString();
    Close();
    return Fail(reason + where);
}

// The secure link is open once the server's certificate has been verified, against the CA
// file named in the settings or else the system's store; a failed verification fails here,
// at the connecting stage, with the TLS library's own words.
int HttpClient::OpenSecure(const std::string& where) {
    if (!QSslSocket::supportsSsl()) return Fail("No TLS library is available for https://" + where);
    auto socket = std::make_unique<QSslSocket>();
    QSslSocket* const secure = socket.get();
    socket->setProxy(QNetworkProxy::NoProxy);
    const std::string caFile = settings::TlsCaFile();
    if (!caFile.empty()) {
        const QList<QSslCertificate> authorities =
            QSslCertificate::fromPath(QString::fromStdString(caFile), QSsl::Pem);
        if (authorities.isEmpty())
            return Fail("No certificate could be read from the CA file " + caFile);
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setCaCertificates(authorities);
        socket->setSslConfiguration(configuration);
    }
    socket->setPeerVerifyMode(QSslSocket::VerifyPeer);
    sslErrors_.clear();
    QObject::connect(secure, &QSslSocket::sslErrors,
                     [this](const QList<QSslError>& errors) { sslErrors_ = errors; });
    socket_ = std::move(socket);
    secure->connectToHostEncrypted(QString::fromStdString(url_.host), url_.port);
    const WaitResult result = WaitFor([secure] {
        return secure->isEncrypted() || secure->state() == QAbstractSocket::UnconnectedState ||
               secure->error() != QAbstractSocket::UnknownSocketError;
    });
    if (secure->isEncrypted()) return 0;

    std::string reason;
    for (const QSslError& error : sslErrors_) {
        if (!reason.empty()) reason += "; ";
        reason += error.errorString().toStdString();
    }
    if (reason.empty()) reason = secure->errorString().toStdString();
    if (result == WaitResult::TimedOut && sslErrors_.isEmpty()) {
        reason = "Timed out connecting to the server after " + SecondsText(timeoutMs_);
    }
    Close();
    return Fail(reason + where);
}

int HttpClient::BeginForm() {
    form_.clear();
    formOpen_ = true;
    return 0;
}

void HttpClient::AddField(const std::string& name, const std::string& value) {
    form_.emplace_back(name, value);
}

int HttpClient::Submit(std::string& body, const std::function<void(std::string_view)>& watch) {
    body.clear();
    if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState) {
        return Fail("Not connected to the server");
    }
    if (!formOpen_) return Fail("No form to submit");

    const std::string payload = form::Encode(form_);
    std::string request;
    request.reserve(payload.size() + 256);
    request += "POST " + url_.path + " HTTP/1.1\r\n";
    request += "Host: " + url_.hostHeader + "\r\n";
    request += "Content-Type: application/x-www-form-urlencoded\r\n";
    request += "Content-Length: " + std::to_string(payload.size()) + "\r\n";
    request += "Connection: close\r\n";
    // A compressed answer would be held back to the end by some servers and starve the time-out.
    request += "Accept-Encoding: identity\r\n";
    request += "\r\n";
    request += payload;
    if (socket_->write(request.data(), static_cast<qint64>(request.size())) !=
        static_cast<qint64>(request.size())) {
        const std::string reason = socket_->errorString().toStdString();
        return Fail("Sending the request failed: " + reason);
    }

    HttpResponseParser parser;
    if (expectLong_) parser.ExpectLongBody();
    // The head and the chunk size lines are read through this; body bytes go straight into the
    // body, read once.
    std::vector<char> buffer(16 * 1024);
    constexpr std::size_t kProbe = 64 * 1024;  // a read's size when the socket tells none
    bool socketFailed = false;
    // The body is shown to the watcher at least this much at a time while the bytes keep
    // coming (and whatever is new whenever the socket runs dry).
    constexpr std::size_t kWatchStep = 256 * 1024;
    std::size_t watched = 0;
    const auto show = [&](std::size_t least) {
        // Only a body that is no longer moved as it grows is shown.
        if (!watch || parser.Done() || parser.Failed() || !parser.BodyStays()) return;
        const std::string_view soFar = parser.BodySoFar();
        if (soFar.size() < watched + least) return;
        watched = soFar.size();
        watch(soFar);
    };
    const auto step = [&] {
        // Read until the socket has nothing more now: an unbuffered socket says it has ended
        // only to a read.
        while (!parser.Done() && !parser.Failed()) {
            qint64 got = 0;
            if (parser.DirectRoom() > 0) {
                const qint64 ready = socket_->bytesAvailable();
                const std::size_t most = ready > 0 ? static_cast<std::size_t>(ready) : kProbe;
                got = parser.ReadDirect(most, [this](char* where, std::size_t count) {
                    return socket_->read(where, static_cast<qint64>(count));
                });
                if (got > 0) show(kWatchStep);
            } else {
                // Between chunks only their size lines are read this way: a few bytes, so
                // that the next chunk's bytes go straight into the body.
                const std::size_t most =
                    parser.state() == HttpResponseParser::State::Headers ? buffer.size() : 16;
                got = socket_->read(buffer.data(), static_cast<qint64>(most));
                if (got > 0)
                    parser.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
            }
            if (got <= 0) break;
        }
        if (parser.Done() || parser.Failed()) return true;
        show(1);
        const auto error = socket_->error();
        if (error == QAbstractSocket::RemoteHostClosedError ||
            socket_->state() == QAbstractSocket::UnconnectedState) {
            parser.FinishAtClose();
            return true;
        }
        if (error != QAbstractSocket::UnknownSocketError) {
            socketFailed = true;
            return true;
        }
        return false;
    };
    const WaitResult result = WaitFor(step);

    if (parser.Done()) {
        body = parser.TakeBody();
        return 0;
    }
    if (parser.Failed()) return Fail(parser.Error());
    if (socketFailed) return Fail(socket_->errorString().toStdString());
    if (result == WaitResult::TimedOut) {
        return Fail("Timed out waiting for the server: nothing received for " +
                    SecondsText(timeoutMs_));
    }
    return Fail("The exchange with the server ended unexpectedly");
}

void HttpClient::Close() {
    formOpen_ = false;
    form_.clear();
    if (socket_) {
        socket_->abort();
        socket_.reset();
    }
}
