/*
 * Wraps the blocking server call so that a window closed during it yields nothing, and turns a
 * save's or delete's non-ACK reply into that window's warning.
 */
#include "Exchange.h"

#include <QPointer>

#include "Messages.h"

namespace exchange {

std::optional<std::string> Send(QWidget* window, const ServerRequest& request) {
    const QPointer<QWidget> alive(window);
    std::string reply = ::Send(request);
    // A null window is never tracked, so only a given window that vanished during the call counts
    // as closed.
    if (window && !alive) return std::nullopt;
    return std::optional<std::string>(std::move(reply));
}

bool Post(QWidget* window, const ServerRequest& request, std::string_view failureText,
          ShowReply showReply) {
    const std::optional<std::string> reply = Send(window, request);
    if (!reply) return false;
    if (record::IsAck(*reply)) return true;
    std::string text(failureText);
    if (showReply == ShowReply::Yes) text += "\n" + *reply;
    Messages::Warning(window, text);
    return false;
}

}  // namespace exchange
