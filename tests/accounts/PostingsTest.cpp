// The account payments and writer deposits windows on the scripted peer: one behaviour, two
// configurations, and money posted once.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>

#include "CommandLabel.h"
#include "DeleteDuringExchange.h"
#include "Recorders.h"
#include "ScriptedPeer.h"
#include "fAdjustments.h"
#include "fPayments.h"
#include "fStatus.h"
#include "vbUDF.h"

namespace {

using vbUDF::PadRight;

// Picks by position and emits activated, which setCurrentIndex alone never does, so the window
// reacts as it would to a user's pick.
void Choose(QComboBox* box, int index) {
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Every test gets a fresh scripted peer, installed before any window is made so the windows
// exchange with it. It also gets a recorder for the message boxes they show.
class Postings : public ::testing::Test {
  protected:
    void SetUp() override { UsePeer(peer); }

    ScriptedPeer peer;
    MessageRecorder messages;
};

TEST_F(Postings, EachWindowListsPostsAndClearsItsOwnWay) {
    // One script is run against both posting windows. The fields hold what differs between them:
    // caption, list action, list reply, first box entry, post action, posted user, posted amount
    // and default description.
    struct Case {
        std::function<PostingWindow*()> create;
        std::string caption;
        std::string listAction;
        std::string records;
        std::string firstEntry;
        std::string postAction;
        std::string trxUser;
        std::string firstAmount;  // typed -25, first kind
        std::string firstDescription;
    };
    // The same typed -25 is posted as " 25" by the payments window and as "-25" by the deposits
    // window. The account records are 67 characters wide and the writer records 65, and the second
    // writer record is shorter than that.
    const std::vector<Case> cases = {
        {[] { return new fPayments; }, "Admin:Account Payments & Adjustments", "ListAccounts",
         PadRight("ACC1    Marie Noel", 67) + PadRight("ACC00002Jean", 67), "ACC1     Marie Noel",
         "AccountPayment", "ACC1    ", " 25", "Payment"},
        {[] { return new fAdjustments; }, "Admin:Writer Deposits & Adjustments", "ListWritersV2",
         PadRight("1003Lakay Borlette", 65) + "1004Short", "1003 Lakay Borlette", "WriterDeposit",
         "1003", "-25", "Deposit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // The peer is cleared for each case, so the post counts below (2, then 3) count from this
        // window's list exchange.
        peer.Clear();
        // The list reply is queued before the window exists, because the window asks for its codes
        // when first activated.
        peer.Queue("ACK" + c.records);
        QPointer<PostingWindow> window = c.create();
        window->show();
        ASSERT_TRUE(WaitUntil([&] { return !window->FirstActivationPending(); }));
        EXPECT_EQ(window->windowTitle().toStdString(), c.caption);
        EXPECT_EQ(PostedField(peer.LastPosted(), "akShun"), c.listAction);
        ASSERT_EQ(window->fCode->count(), 2);
        EXPECT_EQ(window->fCode->itemText(0).toStdString(), c.firstEntry);
        // Neither a code nor a kind is preselected after loading.
        EXPECT_EQ(window->fCode->currentIndex(), -1);
        EXPECT_EQ(window->fType->currentIndex(), -1);

        // Choosing a kind fills an empty description only.
        Choose(window->fCode, 0);
        window->fAmount->setText("-25");
        Choose(window->fType, 0);
        EXPECT_EQ(window->fDescription->text().toStdString(), c.firstDescription);
        // This description is 49 characters long. The post carries only its first 30, "Counted at
        // the desk by the man".
        window->fDescription->setText("Counted at the desk by the manager on duty today");
        Choose(window->fType, 1);
        EXPECT_EQ(window->fDescription->text().toStdString(),
                  "Counted at the desk by the manager on duty today");
        Choose(window->fType, 0);

        peer.Queue("ACK");
        Click(window->bPost);
        const form::Fields posted = peer.LastPosted();
        // Seven fields are posted. The action is first, and the amount, user and description are
        // the last three.
        ASSERT_EQ(posted.size(), 7u);
        EXPECT_EQ(posted[0].second, c.postAction);
        EXPECT_EQ(posted[4], (std::pair<std::string, std::string>{"Amount", c.firstAmount}));
        EXPECT_EQ(posted[5], (std::pair<std::string, std::string>{"TrxUser", c.trxUser}));
        EXPECT_EQ(posted[6], (std::pair<std::string, std::string>{
                                 "Description", "Counted at the desk by the man"}));
        // Booked: the entry clears for the next movement; the code and kind stay.
        EXPECT_TRUE(window->fAmount->text().isEmpty());
        EXPECT_TRUE(window->fDescription->text().isEmpty());
        EXPECT_EQ(window->fCode->currentIndex(), 0);
        EXPECT_EQ(window->fType->currentIndex(), 0);
        // The amount was cleared by the booking, so this Post is refused before any exchange,
        // leaving two posts: the list and the booking.
        Click(window->bPost);
        EXPECT_EQ(peer.Posted().size(), 2u) << "a cleared entry posts nothing";
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Invalid Amount Entered!"})
            << "and says why";
        messages.entries.clear();

        // Refused: the typed values stay.
        Choose(window->fType, 1);
        window->fAmount->setText("-7.5");
        // A reply that does not begin with ACK is a refusal. Its text is shown after "Error
        // Updating!" and a line break.
        peer.Queue("Unknown account: X");
        Click(window->bPost);
        EXPECT_EQ(PostedField(peer.LastPosted(), "Amount"), "-7.5");
        ASSERT_EQ(messages.entries.size(), 1u);
        EXPECT_EQ(messages.entries[0].kind, "warning");
        EXPECT_EQ(messages.entries[0].text, "Error Updating!\nUnknown account: X");
        EXPECT_EQ(window->fAmount->text(), "-7.5");
        // The booking emptied the description, so choosing the second kind filled it with that
        // kind's name, and the refusal left it in place.
        EXPECT_EQ(window->fDescription->text(), "Adjustment");
        messages.entries.clear();

        // Nothing is posted without an amount or a description; the window says which.
        window->fAmount->setText("abc");
        // "abc" is not an amount, so no exchange is made.
        Click(window->bPost);
        window->fAmount->setText("5");
        // A description of only spaces counts as none.
        window->fDescription->setText("   ");
        Click(window->bPost);
        // Three posts: the list, the booking and the refused post. Neither invalid entry reached
        // the peer.
        EXPECT_EQ(peer.Posted().size(), 3u);
        ASSERT_EQ(messages.entries.size(), 2u);
        EXPECT_EQ(messages.entries[0].kind, "warning");
        EXPECT_EQ(messages.Texts(),
                  (std::vector<std::string>{"Invalid Amount Entered!", "No Description Entered!"}));
        messages.entries.clear();

        // Choosing another code clears the entry.
        window->fDescription->setText("x");
        Choose(window->fCode, 1);
        EXPECT_TRUE(window->fAmount->text().isEmpty());
        EXPECT_TRUE(window->fDescription->text().isEmpty());
        Click(window->bExit);
        // Delivers pending deferred deletions, so a window closed through deleteLater is destroyed
        // and the QPointer becomes null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull());
    }
}

// A second click on Post while the first exchange runs posts nothing more.
TEST_F(Postings, PostCannotPostTwiceFromOneEntry) {
    // One account record, so the code box holds a single entry at index 0.
    peer.Queue("ACK" + PadRight("ACC1    Marie Noel", 67));
    QPointer<fPayments> window = ShowLoaded<fPayments>();
    ASSERT_TRUE(window);
    Choose(window->fCode, 0);
    window->fAmount->setText("100");
    window->fDescription->setText("Payment");
    // Two ACKs are queued, so a second post would also be accepted. Only the count of posts can
    // show that none was sent.
    peer.Queue("ACK");
    peer.Queue("ACK");
    int clicks = 0;
    // The hook runs while the first post's exchange is under way. It clicks Post again from there,
    // and the click count shows the hook ran at least once.
    fStatus::SetCaptionHook([&](const std::string&) {
        ++clicks;
        if (window) Click(window->bPost);
    });
    Click(window->bPost);
    // The hook is removed, so later exchanges and tests do not click again.
    fStatus::SetCaptionHook(nullptr);
    EXPECT_GT(clicks, 0);
    // Two posts: the list and a single payment.
    EXPECT_EQ(peer.Posted().size(), 2u);
    EXPECT_TRUE(window->fAmount->text().isEmpty());

    // A failed list leaves the box empty: a post then sends an empty code and is refused.
    delete window.data();
    // The list request is refused, so the code box stays empty.
    peer.Queue("Not allowed for your level: ListAccounts");
    window = ShowLoaded<fPayments>();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->fCode->count(), 0);
    window->fAmount->setText("5");
    window->fDescription->setText("d");
    peer.Queue("Unknown account: ");
    Click(window->bPost);
    // With no code chosen, the posted user field is empty, and the peer refuses it.
    EXPECT_EQ(PostedField(peer.LastPosted(), "TrxUser"), "");
    ASSERT_EQ(messages.entries.size(), 1u);
    // rfind with a start position of 0 tests only whether the text begins with the prefix.
    EXPECT_EQ(messages.entries[0].text.rfind("Error Updating!\n", 0), 0u)
        << messages.entries[0].text;

    // Closed during the post: nothing is touched and nothing shown.
    peer.Queue("ACK");
    {
        // The closer deletes the window during the next exchange. Its scope ends right after the
        // click that starts that exchange.
        const DeleteDuringNextExchange closer(window);
        Click(window->bPost);
    }
    EXPECT_TRUE(window.isNull());
    // Still only the refusal from before: the deleted window showed nothing.
    EXPECT_EQ(messages.entries.size(), 1u);
}

}  // namespace
