// The one way a window talks to the server. The status window's loop runs while an exchange
// is under way, so the window may be closed meanwhile: every call here then returns "nothing
// happened" and the caller touches nothing — no message, no list change.
#pragma once

#include <QWidget>
#include <optional>
#include <string>
#include <string_view>

#include "Record.h"
#include "RowList.h"
#include "ServerRequest.h"

namespace exchange {

// The reply, or nothing when the window was closed during the exchange.
std::optional<std::string> Send(QWidget* window, const ServerRequest& request);

enum class ShowReply { No, Yes };

// Saves and deletes: true on "ACK". Any other reply shows the window's own warning (with a
// line feed and the reply when asked); a window closed meanwhile shows nothing.
bool Post(QWidget* window, const ServerRequest& request, std::string_view failureText,
          ShowReply showReply = ShowReply::No);

// A list load: on "ACK" the list is cleared and each record is handed to
// each(record, filler) to become rows, shown in one batch. On any other reply, or with the
// window closed, the list stays as it was and false is returned.
template <class EachRecord>
bool LoadList(QWidget* window, const ServerRequest& request, RowList& list,
              std::size_t recordLength, record::StopRule rule, EachRecord&& each) {
    const std::optional<std::string> reply = Send(window, request);
    if (!reply || !record::IsAck(*reply)) return false;
    list.Clear();
    RowList::Filler filler(list);
    record::WalkRecords(record::ReplyData(*reply), recordLength, rule,
                        [&](std::string_view one) { each(one, filler); });
    return true;
}

}  // namespace exchange
