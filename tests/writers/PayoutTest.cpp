/*
 * Tests the payout window against a scripted peer and once against the reference server. Check
 * posts CheckTicket with the typed writer and receipt, sums won less paid over the reply's
 * records, and on a positive total shows the winnings and switches to the pay controls. Pay posts
 * PayTicket with the typed amount and closes the window once the server accepts. Tests read the
 * window's state through PayoutWindow and the requests through the peer's records, so UsePeer or
 * UseServer must run before a window opens.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>

#include "CommandLabel.h"
#include "Database.h"
#include "DeleteDuringExchange.h"
#include "Recorders.h"
#include "ScriptedPeer.h"
#include "ServerSession.h"
#include "WritersRecords.h"
#include "fPayout.h"
#include "vbUDF.h"

namespace {

using vbUDF::Money;
using vbUDF::PadLeft;
namespace check = writers::check;

// A "CheckTicket" record with each amount right-justified in its field.
std::string Record(const std::string& won, const std::string& paid) {
    return layout::RecordWriter(check::Record())
        .Set(check::kWon, PadLeft(won, check::kWon.width))
        .Set(check::kPaid, PadLeft(paid, check::kPaid.width))
        .Text();
}

// isHidden tells whether the control itself was hidden, regardless of whether its window is on
// screen.
bool Shown(const QWidget* control) { return !control->isHidden(); }

// Owns one payout window: Open shows it loaded, the destructor deletes it unless it is already
// gone, and the state checks read which controls are hidden.
class PayoutWindow {
  public:
    void Open() {
        // Nothing is queued here; the first test shows that opening posts nothing.
        window = ShowLoaded<fPayout>();
        // ASSERT_TRUE leaves only this function, so a caller goes on with a null window if it
        // failed.
        ASSERT_TRUE(window);
    }
    // window is null once the window closed itself, and deleting null does nothing.
    ~PayoutWindow() { delete window.data(); }

    void Type(const std::string& writer, const std::string& transNo) {
        window->fUserID->setText(QString::fromStdString(writer));
        window->fTransNo->setText(QString::fromStdString(transNo));
    }
    // Check hidden with Pay and the amount box shown; InCheckState is the exact opposite, so a
    // window in between counts as neither.
    bool InPayState() const {
        return !Shown(window->bCheck) && Shown(window->bPay) && Shown(window->fAmount);
    }
    bool InCheckState() const {
        return Shown(window->bCheck) && !Shown(window->bPay) && !Shown(window->fAmount);
    }
    std::string Winnings() const { return window->fWinnings->text().toStdString(); }

    QPointer<fPayout> window;
};

// The fixture is itself a PayoutWindow, so tests call Type, Open and the state checks directly.
class Payout : public ::testing::Test, public PayoutWindow {
  protected:
    void SetUp() override {
        UsePeer(peer);
        // UsePeer comes first so that the window opens already pointed at the peer.
        Open();
    }
    // A check that reaches the pay state with winnings of 1250.
    void CheckWinner() {
        Type("1001", "10000042");
        peer.Queue("ACK" + Record("1250", "0"));
        Click(window->bCheck);
        ASSERT_TRUE(InPayState());
        EXPECT_EQ(window->focusWidget(), window->fAmount);
        // Forgets the check's request so that later Posted() calls see only pay requests.
        peer.Clear();
    }

    ScriptedPeer peer;
    MessageRecorder messages;
};

TEST_F(Payout, OpensAsItsOwnWindowReadyForATicket) {
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->windowTitle(), "Payout");
    EXPECT_TRUE(InCheckState());
    EXPECT_EQ(window->focusWidget(), window->fUserID);
    EXPECT_TRUE(window->fWinnings->isReadOnly());
    for (QLineEdit* box : {window->fUserID, window->fTransNo, window->fWinnings, window->fAmount})
        EXPECT_TRUE(box->text().isEmpty());
    EXPECT_TRUE(peer.Posted().empty());
}

TEST_F(Payout, CheckNeedsAFourCharacterWriterAndAnEightCharacterReceipt) {
    // Lengths are judged without surrounding blanks: " 1001 " and " 10000042 " are sent, while 3
    // or 5 characters, 7 or 9, or empty fields are not.
    struct Case {
        const char* writer;
        const char* transNo;
        bool sent;
    } const cases[] = {
        {"1001", "10000042", true},
        {" 1001 ", " 10000042 ", true},
        {"100", "10000042", false},
        {"10011", "10000042", false},
        {"1001", "1000004", false},
        {"1001", "100000421", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        // Clearing first also drops the ACK left queued by a case that sent nothing.
        peer.Clear();
        peer.Queue("ACK");
        Type(c.writer, c.transNo);
        Click(window->bCheck);
        ASSERT_EQ(peer.Posted().size(), c.sent ? 1u : 0u) << c.writer << "/" << c.transNo;
        if (!c.sent) continue;
        // Posted as typed, blanks and all.
        const form::Fields expected = {{"akShun", "CheckTicket"}, {"deVice", "DEV00001"},
                                       {"userId", "ADMIN   "},    {"passWord", "SECRET  "},
                                       {"Writer", c.writer},      {"TransNo", c.transNo}};
        // The whole form is compared, including the device and login fields UsePeer set.
        EXPECT_EQ(peer.LastPosted(), expected);
    }
}

TEST_F(Payout, CheckSumsWonLessPaidOverEveryRecord) {
    // Shown is won less paid, summed: "1,000.00" less "250.00" gives 750.00; a total of zero or
    // below, as 40 less 50, shows 0.00 and keeps the check state.
    struct Case {
        std::string reply;
        const char* shown;
        bool pay;
    } const cases[] = {
        {"ACK", "0.00", false},
        {"ACK" + Record("1250", "0"), "1,250.00", true},
        {"ACK" + Record("1,000.00", "250.00"), "750.00", true},
        {"ACK" + Record("40", "40") + Record("10.5", "10.5"), "0.00", false},
        {"ACK" + Record("40", "50"), "0.00", false},
        // A trailing piece shorter than a record is read all the same.
        {"ACK" + Record("100", "20") + "        12", "92.00", true},
        {"ACK" + Record("100", "0") + "   5      3", "102.00", true},
        // Exact parts of a prize too large for one field; the total is shown in full.
        {"ACK" + Record("1234567", "0") + Record("0.5", "0"), "1,234,567.50", true},
        {"ACK" + Record("$abc 7.25", "x"), "7.25", true},
    };
    // A fresh window for each case, since a check that reaches the pay state leaves the window
    // there; the fixture's own window stays untouched.
    for (const Case& c : cases) {
        PayoutWindow fresh;
        fresh.Open();
        fresh.Type("1001", "10000042");
        peer.Queue(c.reply);
        Click(fresh.window->bCheck);
        // The trailing pieces add 12, and 5 less 3; "$abc 7.25" reads as 7.25 and "x" as nothing.
        EXPECT_EQ(fresh.Winnings(), c.shown) << c.reply;
        EXPECT_EQ(fresh.InPayState(), c.pay) << c.reply;
        EXPECT_EQ(fresh.InCheckState(), !c.pay) << c.reply;
    }
    // None of these cases, not even a reply with no records, shows a message.
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(Payout, FailedCheckChangesNothingAndSaysNothing) {
    Type("1001", "10000042");
    // A NAK, a text that does not start with ACK and an empty reply are all failures.
    for (const char* reply : {"NAKError Connecting.....refused", "Unknown ticket", ""}) {
        peer.Queue(reply);
        Click(window->bCheck);
        EXPECT_EQ(Winnings(), "") << reply;
        EXPECT_TRUE(InCheckState()) << reply;
    }
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(Payout, AmountsOutsideTheWinningsAreIgnored) {
    CheckWinner();
    // Empty, zero, negative, non-numeric, 1250.01 just above the winnings of 1250, and 2,000: none
    // is posted.
    for (const char* amount : {"", "0", "-5", "abc", "1250.01", "2,000"}) {
        window->fAmount->setText(amount);
        Click(window->bPay);
        EXPECT_TRUE(peer.Posted().empty()) << amount;
    }
    EXPECT_TRUE(messages.entries.empty());
    EXPECT_TRUE(InPayState());
}

TEST_F(Payout, PaymentPostsTheAmountWithItsLeadingBlank) {
    struct Case {
        const char* typed;
        const char* posted;
    } const cases[] = {
        {"1250", " 1250"}, {"1,250.00", " 1250"}, {"25.50", " 25.5"}, {"0.75", " .75"}};
    // Amounts go out with one leading blank and no separators or trailing zeros: 1,250.00 as "
    // 1250", 25.50 as " 25.5", 0.75 as " .75".
    for (const Case& c : cases) {
        CheckWinner();
        // The fields stay editable; what they hold when Pay is clicked goes out.
        window->fUserID->setText(" 1002");
        window->fAmount->setText(c.typed);
        peer.Queue("ACK");
        Click(window->bPay);
        const form::Fields expected = {{"akShun", "PayTicket"}, {"deVice", "DEV00001"},
                                       {"userId", "ADMIN   "},  {"passWord", "SECRET  "},
                                       {"Writer", " 1002"},     {"TransNo", "10000042"},
                                       {"Amount", c.posted}};
        EXPECT_EQ(peer.LastPosted(), expected) << c.typed;
        // The success notice is shown as a warning.
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Ticket Paid!"});
        EXPECT_EQ(messages.entries.back().kind, "warning");
        // The window may close after Click returns, so the test waits for its pointer to clear.
        EXPECT_TRUE(WaitUntil([&] { return window.isNull(); }))
            << "a paid ticket closes the window";
        messages.entries.clear();
        // A new window for the next case, since this one is gone.
        Open();
    }
}

TEST_F(Payout, RefusedPaymentStaysReadyForAnotherAmount) {
    CheckWinner();
    window->fAmount->setText("100");
    // The refusal's text is shown after "Ticket Not Paid!" on a new line.
    peer.Queue("Amount above what is left to pay (50.00)");
    Click(window->bPay);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{
                                    "Ticket Not Paid!\nAmount above what is left to pay (50.00)"});
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(InPayState());
    window->fAmount->setText("50");
    peer.Queue("ACK");
    Click(window->bPay);
    // Two posts: CheckWinner cleared the check, leaving the refused payment and the accepted one.
    EXPECT_EQ(peer.Posted().size(), 2u);
    EXPECT_EQ(peer.LastPosted().back(), (form::Field{"Amount", " 50"}));
}

// A window closed while it checks or pays is left alone: no message, nothing touched.
TEST_F(Payout, AWindowClosedDuringAnExchangeIsLeftAlone) {
    Type("1001", "10000042");
    peer.Queue("ACK" + Record("1250", "0"));
    {
        // The closer deletes the window during the exchange the click starts; nothing is shown
        // afterwards.
        const DeleteDuringNextExchange closer(window);
        Click(window->bCheck);
    }
    EXPECT_TRUE(window.isNull());

    Open();
    CheckWinner();
    window->fAmount->setText("100");
    peer.Queue("Amount above what is left to pay (50.00)");
    {
        const DeleteDuringNextExchange closer(window);
        Click(window->bPay);
    }
    EXPECT_TRUE(window.isNull());
    // The pay request did go out before the window was deleted.
    EXPECT_EQ(peer.LastPosted().front(), (form::Field{"akShun", "PayTicket"}));
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(Payout, ExitClosesAtAnyTime) {
    CheckWinner();
    Click(window->bExit);
    EXPECT_TRUE(WaitUntil([&] { return window.isNull(); }));
    // Exit in the pay state posts nothing.
    EXPECT_TRUE(peer.Posted().empty());
}

// Against the reference server: a winning ticket checked and paid in two parts.
TEST(PayoutEndToEnd, PaidInTwoPartsThenCheckedAgainShowsWhatIsLeft) {
    // A fresh reference server; UseServer logs in as the demo manager at level M.
    kazserver::TestServer server;
    UseServer(server, "MANAGER", "MGR123", "M");
    MessageRecorder messages;

    std::string writer;
    std::string transNo;
    Money won;
    {
        // Picks the first live ticket by trans_no with no payments and winnings of at least 20000
        // ticks, so something is left after paying 1.
        kazserver::Database db(server.DatabasePath());
        auto query = db.Prepare(
            "SELECT t.writer, t.trans_no, SUM(b.won) FROM tickets t JOIN bets b USING (trans_no) "
            "WHERE t.voided = 0 AND NOT EXISTS (SELECT 1 FROM ticket_payments p "
            "WHERE p.trans_no = t.trans_no) GROUP BY t.trans_no HAVING SUM(b.won) >= 20000 "
            "ORDER BY t.trans_no LIMIT 1");
        ASSERT_TRUE(query.Step()) << "the demo holds unpaid winners";
        writer = query.Text(0);
        transNo = query.Text(1);
        // The summed won column is a tick count, turned into Money as the ticket's full winnings.
        won = Money::FromTicks(query.Int(2));
    }
    const Money first = Money::FromWhole(1);
    // Formatted in width 20 and trimmed to match the winnings box text, such as "1,250.00".
    const std::string wonText = vbUDF::Trim(vbUDF::FormatMoney(won, 20));
    const std::string leftText = vbUDF::Trim(vbUDF::FormatMoney(won - first, 20));

    // Each call opens a new window and checks; an empty amount stops after the winnings are
    // compared, any other amount is paid and the window must close.
    auto checkAndPay = [&](const std::string& expectShown, const std::string& amount) {
        PayoutWindow payout;
        payout.Open();
        payout.Type(writer, transNo);
        Click(payout.window->bCheck);
        EXPECT_EQ(payout.Winnings(), expectShown);
        if (amount.empty()) return;
        ASSERT_TRUE(payout.InPayState());
        payout.window->fAmount->setText(QString::fromStdString(amount));
        Click(payout.window->bPay);
        EXPECT_EQ(messages.Texts().back(), "Ticket Paid!");
        EXPECT_TRUE(WaitUntil([&] { return payout.window.isNull(); }));
    };
    // Paying 1 leaves the winnings less 1 for the next check.
    checkAndPay(wonText, "1");
    checkAndPay(leftText, "");
    // The rest, in full.
    checkAndPay(leftText, leftText);
    // With everything paid, the check shows 0.00.
    checkAndPay("0.00", "");
    // Only the two payments produced messages.
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Ticket Paid!", "Ticket Paid!"}));
}

}  // namespace
