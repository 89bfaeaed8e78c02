// One exchange with the application server: an ordered list of form fields in, one text out.
#pragma once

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

  private:
    ServerRequest() = default;
    form::Fields fields_;
};

// Shows the modal status window over the active window while the exchange runs and returns
// the reply: the body (at most two trailing line ends removed) or "NAK" + stage + error text.
std::string SendRequest(const std::string& serverAddress, const std::string& script,
                        const ServerRequest& request);

// SendRequest(SysServer, "do-it.php", request): what every window calls.
std::string Send(const ServerRequest& request);
