// The exchange end to end: SendRequest and fStatus against the scripted peer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTcpServer>
#include <QTimer>

#include "ReplyPieces.h"
#include "ScriptedPeer.h"
#include "ServerRequest.h"
#include "Settings.h"
#include "SysValues.h"
#include "fStatus.h"

namespace {

// A failed exchange's reply starts with one of these, chosen by stage: the first when the
// connection cannot be made, the second for anything that goes wrong after it.
const char* const kConnectFailure = "NAKError Connecting.....";
const char* const kReceiveFailure = "NAKError receiving information.....";

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Every test here sends through the scripted peer; the caption hook records each status caption in
// order, so a test can check the whole sequence of stages.
class Exchange : public ::testing::Test {
  protected:
    void SetUp() override {
        UsePeer(peer);
        fStatus::SetCaptionHook(
            [this](const std::string& caption) { captions.push_back(caption); });
    }
    void TearDown() override {
        // Clearing the hook and the shortened transfer timeout keeps one test's settings out of
        // the next.
        fStatus::SetCaptionHook(nullptr);
        settings::SetTransferTimeoutMsForTesting(0);
    }

    // An address where nothing listens: a port that was free a moment ago.
    static std::string ClosedAddress() {
        QTcpServer probe;
        // Port 0 lets the system pick a free port; once the probe closes, nothing listens there.
        probe.listen(QHostAddress::LocalHost, 0);
        const auto port = probe.serverPort();
        probe.close();
        return "127.0.0.1:" + std::to_string(port);
    }

    ScriptedPeer peer;
    std::vector<std::string> captions;
};

// The four standard fields come first, with the user and password exactly as set in SysValues,
// blanks and form characters included, then each request field in the order added. The peer's
// decoded fields must equal the raw values, so + & = %, non-ASCII and control bytes, an empty
// value and CR LF must all survive the form encoding.
TEST_F(Exchange, PostsStandardFieldsThenTheActionsInOrderByteExact) {
    SysValues().SysUserID = " AD+MIN ";
    SysValues().SysPassword = "P&SS=W%D";
    peer.Queue("ACK");
    const std::string awkward[] = {"  lead and trail  ", "a+b",      "x&y=z", "100%",
                                   "caf\xc3\xa9",        "\xff\x01", "",      "line\r\nend"};
    ServerRequest request("PutHouses3");
    for (std::size_t i = 0; i < std::size(awkward); ++i)
        request.Add("F" + std::to_string(i), awkward[i]);
    request.Add("Code", "Code");  // a repeated value, a case-sensitive name

    EXPECT_EQ(Send(request), "ACK");

    form::Fields expected = {{"akShun", "PutHouses3"},
                             {"deVice", "DEV00001"},
                             {"userId", " AD+MIN "},
                             {"passWord", "P&SS=W%D"}};
    for (std::size_t i = 0; i < std::size(awkward); ++i)
        expected.emplace_back("F" + std::to_string(i), awkward[i]);
    expected.emplace_back("Code", "Code");
    EXPECT_EQ(peer.LastPosted(), expected);
    EXPECT_EQ(peer.Paths(), std::vector<std::string>{"/do-it.php"});
}

TEST_F(Exchange, RequestWithoutOwnFieldsPostsJustTheFourStandardOnes) {
    peer.Queue("ACK");
    // With no fields of its own the request still posts action, device, user and password, the
    // last two padded with blanks to eight characters.
    Send(ServerRequest("ListHouses"));
    const form::Fields expected = {{"akShun", "ListHouses"},
                                   {"deVice", "DEV00001"},
                                   {"userId", "ADMIN   "},
                                   {"passWord", "SECRET  "}};
    EXPECT_EQ(peer.LastPosted(), expected);
}

TEST_F(Exchange, SuccessShowsEveryStageAndTrimsTheBody) {
    // The trailing CR LF is trimmed from the reply, and the captions show all five stages in
    // order.
    peer.Queue("ACK\r\n");
    EXPECT_EQ(Send(ServerRequest("ListHouses")), "ACK");
    const std::vector<std::string> stages = {
        "Processing...Trying to Connect", "Processing...Connected", "Processing...Creating",
        "Processing...Submitting", "Processing...Got Response"};
    EXPECT_EQ(captions, stages);
}

// fStatus run on its own posts FieldName and FieldData, paired by position, and keeps the body
// less its last two characters in lReceive in pieces of 1000. A 2502-character body gives 1000,
// 1000, 500; a body of exactly 1000 after trimming still opens an empty last piece, and an empty
// body gives one empty piece.
TEST_F(Exchange, StatusWindowKeepsTheBodyInThousandCharacterPieces) {
    struct Case {
        std::string body;
        std::vector<std::size_t> pieces;
    };
    const Case cases[] = {
        {std::string(2500, 'R') + "\r\n", {1000, 1000, 500}},
        {std::string(1000, 'R') + "\n\r", {1000, 0}},
        {"", {0}},
    };
    for (const auto& c : cases) {
        peer.Queue(c.body);
        fStatus status;
        status.ServerAddress = peer.Address();
        status.ServerScript = "do-it.php";
        status.FieldName = {"akShun"};
        status.FieldData = {"ListHouses"};
        status.exec();

        std::vector<std::size_t> sizes;
        for (const auto& piece : status.lReceive) sizes.push_back(piece.size());
        EXPECT_EQ(sizes, c.pieces) << c.body.size();
        // Reply drops the last two characters whatever they are, and is empty for a body shorter
        // than two.
        EXPECT_EQ(status.Reply(), c.body.substr(0, c.body.size() >= 2 ? c.body.size() - 2 : 0));
        EXPECT_FALSE(status.isVisible());
    }
}

// errorPart is a fragment of the client's own description that the reply must contain;
// lastCaptions are the captions the exchange must end with.
struct FailureCase {
    const char* name;
    std::function<void(ScriptedPeer&)> script;
    std::string replyStart;
    std::string errorPart;
    std::vector<std::string> lastCaptions;
};

TEST_F(Exchange, TransportFaultsBecomeTheStageFailureText) {
    const FailureCase cases[] = {
        {"peer drops the connection",
         [](ScriptedPeer& p) { p.QueueClose(); },
         kReceiveFailure,
         "closed",
         {"Processing...Creating", "Processing...Submitting"}},
        {"reset in the middle of the body",
         [](ScriptedPeer& p) {
             // Content-Length promises 5000, but only 3 + 1000 = 1003 body bytes arrive before the
             // peer stops, which the error text reports.
             p.QueueRaw("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\nACK" +
                        std::string(1000, 'x'));
         },
         kReceiveFailure,
         "after 1003 of 5000 bytes",
         {"Processing...Submitting"}},
        {"not an HTTP answer",
         [](ScriptedPeer& p) { p.QueueRaw("ACK without any headers\r\n\r\n"); },
         kReceiveFailure,
         "status line",
         {"Processing...Submitting"}},
        {"chunked answer cut",
         [](ScriptedPeer& p) {
             // The chunk size 40 is hexadecimal, 64 bytes, of which only 3 arrive.
             p.QueueRaw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n40\r\nACK");
         },
         kReceiveFailure,
         "chunked",
         {"Processing...Submitting"}},
    };
    for (const auto& c : cases) {
        captions.clear();
        c.script(peer);
        const std::string reply = Send(ServerRequest("ListHouses"));
        EXPECT_TRUE(StartsWith(reply, c.replyStart)) << c.name << ": " << reply;
        EXPECT_NE(reply.find(c.errorPart), std::string::npos) << c.name << ": " << reply;
        ASSERT_GE(captions.size(), c.lastCaptions.size()) << c.name;
        // Reverse iterators compare the tail of the captions with lastCaptions, so the earlier
        // stages may differ between cases.
        EXPECT_TRUE(std::equal(c.lastCaptions.rbegin(), c.lastCaptions.rend(), captions.rbegin()))
            << c.name;
    }
}

TEST_F(Exchange, UnreachableServerFailsAtConnecting) {
    // A port nothing listens on, a port above 65535 and an empty address must all fail at
    // connecting, and none of them may reach the peer.
    for (const std::string& address :
         {ClosedAddress(), std::string("127.0.0.1:99999"), std::string("")}) {
        captions.clear();
        const std::string reply = SendRequest(address, "do-it.php", ServerRequest("ListHouses"));
        EXPECT_TRUE(StartsWith(reply, kConnectFailure)) << address << ": " << reply;
        // The client's own description follows the stage text.
        EXPECT_GT(reply.size(), std::string(kConnectFailure).size()) << address;
        const std::vector<std::string> stages = {"Processing...Trying to Connect",
                                                 "Processing...Connected"};
        EXPECT_EQ(captions, stages) << address;
    }
    EXPECT_TRUE(peer.Posted().empty());
}

TEST_F(Exchange, ErrorPageIsDeliveredUnchanged) {
    // A 500 answer is not turned into failure text: its body comes back as the reply, with the
    // trailing line feed trimmed.
    peer.QueueStatus(500, "<html>Internal error</html>\n");
    EXPECT_EQ(Send(ServerRequest("ListHouses")), "<html>Internal error</html>");
}

TEST_F(Exchange, AnswerWithoutLengthRunsUntilClose) {
    // With neither a length nor chunking, the body runs until the peer closes.
    peer.QueueRaw("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nACKuntil close\n");
    EXPECT_EQ(Send(ServerRequest("ListHouses")), "ACKuntil close");
}

TEST_F(Exchange, ChunkedBodyArrivesIntact) {
    std::string body = "ACK";
    for (int i = 0; i < 300000; ++i) body += static_cast<char>('0' + i % 10);
    peer.QueueChunked(body, 777);
    EXPECT_EQ(Send(ServerRequest("ListBets")), body);
}

TEST_F(Exchange, LargeBodyWithAnyBytesArrivesIntact) {
    const std::size_t kBigBody = 5u << 20;
    std::string body = "ACK";
    body.reserve(kBigBody);
    // 131 is odd, so (i * 131) % 256 runs through all 256 byte values every 256 steps, NUL, CR and
    // LF among them.
    for (std::size_t i = 0; body.size() < kBigBody; ++i) body += static_cast<char>((i * 131) % 256);
    body += "X";  // not a line end, so nothing is trimmed
    peer.Queue(body);
    const std::string reply = Send(ServerRequest("ListBets"));
    // Sizes are compared first so a mismatch is reported as a length; == inside EXPECT_TRUE keeps
    // a failure from printing megabytes twice.
    EXPECT_EQ(reply.size(), body.size());
    EXPECT_TRUE(reply == body);
}

TEST_F(Exchange, LargeFormIsPostedWhole) {
    // Form bodies over 8 KiB once were refused before reaching the script.
    const std::string big(20000, '&');
    peer.Queue("ACK");
    EXPECT_EQ(Send(ServerRequest("PutWinningNumbers2").Add("Data", big)), "ACK");
    // Five fields are the four standard ones and Data, whose 20,000 ampersands must each be
    // encoded and decoded back.
    ASSERT_EQ(peer.LastPosted().size(), 5u);
    EXPECT_EQ(peer.LastPosted().back().second, big);
}

TEST_F(Exchange, HangingServerTimesOutWhileTheInterfaceKeepsRunning) {
    settings::SetTransferTimeoutMsForTesting(1000);
    peer.QueueHang();
    peer.Queue("ACK");  // must never be used: a second exchange is refused while one runs

    int ticks = 0;
    bool sawModalStatus = false;
    bool sawWaitCursor = false;
    std::string nested;
    // The 50 ms timer fires only while the event loop keeps running during Send; at least five
    // ticks, the modal fStatus and its wait cursor show the interface is live while waiting.
    QTimer clock;
    clock.setInterval(50);
    QObject::connect(&clock, &QTimer::timeout, [&] {
        ++ticks;
        auto* status = qobject_cast<fStatus*>(QApplication::activeModalWidget());
        if (status) {
            sawModalStatus = true;
            sawWaitCursor = sawWaitCursor || status->cursor().shape() == Qt::WaitCursor;
            // A second Send while the first runs must come back with NAK at once; it is tried
            // once, since nested is no longer empty afterwards.
            if (nested.empty() && status->Running()) nested = Send(ServerRequest("ListHouses"));
        }
    });
    clock.start();
    const std::string reply = Send(ServerRequest("ListHouses"));
    clock.stop();

    EXPECT_TRUE(StartsWith(reply, kReceiveFailure)) << reply;
    EXPECT_NE(reply.find("Timed out"), std::string::npos) << reply;
    EXPECT_GE(ticks, 5);
    EXPECT_TRUE(sawModalStatus);
    EXPECT_TRUE(sawWaitCursor);
    EXPECT_TRUE(StartsWith(nested, "NAK")) << nested;
    // Only the first exchange was posted, so the refused one never reached the peer and the queued
    // ACK went unused.
    EXPECT_EQ(peer.Posted().size(), 1u);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(Exchange, StatusWindowLooksAsSpecified) {
    fStatus status;
    const auto* label = status.findChild<QLabel*>("lStatus");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->font().family(), "Arial");
    EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 20.25);
    EXPECT_TRUE(label->font().bold());
    EXPECT_TRUE(label->font().italic());
    EXPECT_EQ(label->alignment(), Qt::AlignCenter);
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(Qt::blue));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(status.palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_TRUE(status.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(status.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_EQ(status.windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(status.width(), 500);
}

TEST_F(Exchange, EscapeDoesNotAbandonARunningExchange) {
    settings::SetTransferTimeoutMsForTesting(1000);
    peer.QueueHang();
    bool rejectedEarly = false;
    // After 100 ms, while the hanging exchange runs, the modal status window is rejected and
    // closed as Escape would; rejectedEarly records whether that hid it.
    QTimer::singleShot(100, [&] {
        if (auto* status = qobject_cast<fStatus*>(QApplication::activeModalWidget())) {
            status->reject();
            status->close();
            rejectedEarly = !status->isVisible();
        }
    });
    const std::string reply = Send(ServerRequest("ListHouses"));
    // The window must stay up, and the exchange runs on to its timeout and receive failure.
    EXPECT_FALSE(rejectedEarly);
    EXPECT_TRUE(StartsWith(reply, kReceiveFailure)) << reply;
}

}  // namespace
