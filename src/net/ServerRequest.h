// One exchange with the application server: an ordered list of form fields in, one text out.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "FormCodec.h"

class QWidget;

class ServerRequest {
  public:
    // Begins with the four standard pairs, read from SysValues now.
    explicit ServerRequest(std::string_view action);
    // No standard pairs at all (tests and tools).
    static ServerRequest Empty();

    ServerRequest& Add(std::string_view name, std::string_view value);
    const form::Fields& Fields() const { return fields_; }

    // Sees a long reply's body as it arrives, the whole of it so far, after reads that added
    // to it: the reply can be put to use while the rest is on the wire. It is shown only once
    // its memory stays where it is until the reply is returned; the exchange may still fail.
    using BodyWatcher = std::function<void(std::string_view bodySoFar)>;
    ServerRequest& WatchBody(BodyWatcher watcher) {
        watcher_ = std::move(watcher);
        return *this;
    }
    const BodyWatcher& Watcher() const { return watcher_; }
    // A long reply is expected (a report's last was): it is read into room kept for one from
    // its first byte.
    ServerRequest& ExpectLongReply() {
        longReply_ = true;
        return *this;
    }
    bool LongReplyExpected() const { return longReply_; }

  private:
    ServerRequest() = default;
    form::Fields fields_;
    BodyWatcher watcher_;
    bool longReply_ = false;
};

// Shows the modal status window over the active window while the exchange runs and returns
// the reply: the body (at most two trailing line ends removed) or "NAK" + stage + error text.
std::string SendRequest(const std::string& serverAddress, const std::string& script,
                        const ServerRequest& request);

// SendRequest(SysServer, "do-it.php", request): what every window calls.
std::string Send(const ServerRequest& request);
