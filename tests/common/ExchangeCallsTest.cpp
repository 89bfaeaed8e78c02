// The one set of exchange calls every window uses: a window closed during its exchange is left
// alone, a failed post says the window's own words once, a list load replaces rows only on "ACK".
#include <gtest/gtest.h>

#include <QPointer>
#include <QWidget>

#include "DeleteDuringExchange.h"
#include "Exchange.h"
#include "Recorders.h"
#include "RowList.h"
#include "ScriptedPeer.h"

namespace {

// Each test starts from a shown window whose RowList holds two old rows, so a load that replaced
// them is visible. TearDown deletes through the QPointer, which is null when a test has already
// deleted the window.
class ExchangeCalls : public ::testing::Test {
  protected:
    void SetUp() override {
        UsePeer(peer);
        window = new QWidget;
        list = new RowList(window);
        list->AddItems({"old 1", "old 2"});
        window->show();
    }
    void TearDown() override { delete window.data(); }

    // Appends "!" to each record, so the rows show exactly how the reply was cut into records.
    std::function<void(std::string_view, RowList::Filler&)> TwoCharacterRows() {
        return [](std::string_view record, RowList::Filler& rows) {
            rows.Add(std::string(record) + "!");
        };
    }

    ScriptedPeer peer;
    MessageRecorder messages;
    QPointer<QWidget> window;
    RowList* list = nullptr;
};

TEST_F(ExchangeCalls, ClosedDuringTheExchangeTouchesNothing) {
    peer.Queue("ACKabcd");
    {
        // The window is deleted while the exchange runs, and Send then gives no value even though
        // the peer answered ACK.
        DeleteDuringNextExchange closer(window);
        EXPECT_FALSE(exchange::Send(window, ServerRequest("ListDev")).has_value());
    }
    EXPECT_TRUE(window.isNull());

    // The same for a failed save: the window is gone, so no warning is shown for it.
    auto* second = new QWidget;
    second->show();
    peer.Queue("Field too long: Name");
    {
        DeleteDuringNextExchange closer(second);
        EXPECT_FALSE(exchange::Post(second, ServerRequest("PutDev"), "Information Not Updated!"));
    }
    EXPECT_TRUE(messages.entries.empty());
}

// On failure Post warns with the caller's text alone. Only with ShowReply::Yes does it add the
// peer's reply after a newline.
TEST_F(ExchangeCalls, PostWarnsWithTheWindowsTextOnlyOnFailure) {
    peer.Queue("ACK");
    EXPECT_TRUE(exchange::Post(window, ServerRequest("PutDev"), "Information Not Updated!"));
    EXPECT_TRUE(messages.entries.empty());

    peer.Queue("Field too long: Name");
    EXPECT_FALSE(exchange::Post(window, ServerRequest("PutDev"), "Information Not Updated!"));
    peer.Queue("Unknown device");
    EXPECT_FALSE(exchange::Post(window, ServerRequest("PutDev"), "Information Not Updated!",
                                exchange::ShowReply::Yes));
    ASSERT_EQ(messages.entries.size(), 2u);
    EXPECT_EQ(messages.entries[0].kind, "warning");
    EXPECT_EQ(messages.entries[0].text, "Information Not Updated!");
    EXPECT_EQ(messages.entries[1].text, "Information Not Updated!\nUnknown device");
}

TEST_F(ExchangeCalls, ListLoadReplacesRowsOnlyOnAck) {
    using record::StopRule;
    struct Case {
        std::string reply;
        StopRule rule;
        bool loaded;
        std::vector<std::string> rows;
    };
    // With a record size of 2, "aabbc" splits into "aa", "bb" and "c", and WhileFullRecord drops
    // the short "c". A bare "ACK" loads and empties the list. A NAK or a lowercase "ack" returns
    // false and keeps the old rows.
    const std::vector<Case> cases = {
        {"ACKaabbc", StopRule::WhileAnyLeft, true, {"aa!", "bb!", "c!"}},
        {"ACKaabbc", StopRule::WhileFullRecord, true, {"aa!", "bb!"}},
        {"ACK", StopRule::WhileAnyLeft, true, {}},
        {"NAKError Connecting.....refused", StopRule::WhileAnyLeft, false, {"old 1", "old 2"}},
        {"ack", StopRule::WhileAnyLeft, false, {"old 1", "old 2"}},
    };
    for (const Case& c : cases) {
        // Each case is reset to the two old rows, so a failed load can be seen to keep them.
        list->Clear();
        list->AddItems({"old 1", "old 2"});
        peer.Queue(c.reply);
        EXPECT_EQ(exchange::LoadList(window, ServerRequest("ListDev"), *list, 2, c.rule,
                                     TwoCharacterRows()),
                  c.loaded)
            << c.reply;
        EXPECT_EQ(Rows(list), c.rows) << c.reply;
    }
    EXPECT_TRUE(messages.entries.empty()) << "list loads fail silently";
}

}  // namespace
