/*
 * Tests the ticket recall window as opened through OpenRekall, which posts the Rekall request and,
 * on an ACK, shows the ticket's lines modally. Because OpenRekall blocks while the window is
 * modal, Recall polls for the active modal fRekall with a timer, records what it shows, runs the
 * test's action and closes it so the call can return. Scripted tests cover what is posted, who is
 * offered Void, refusals and windows deleted mid-exchange; the end-to-end tests void a real ticket
 * and read the result from the database and the transaction review.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

#include "CommandLabel.h"
#include "Database.h"
#include "DeleteDuringExchange.h"
#include "Recorders.h"
#include "RowList.h"
#include "ScriptedPeer.h"
#include "ServerSession.h"
#include "SysValues.h"
#include "fRekall.h"
#include "fTransReview.h"
#include "vbUDF.h"

namespace {

// What a test saw of the recall window while it was shown modally.
struct Seen {
    // Set once the timer found the window visible; stays false when no window opened.
    bool shown = false;
    std::vector<std::string> rows;
    std::string transNo;
    std::string writer;
    std::string title;
    // True when the Void button was not hidden.
    bool voidOffered = false;
    bool stillOpen = false;  // still open once the test's own steps were done
};

// Opens the ticket as every caller does; act runs on the window once it is up, and the window
// is closed afterwards if act left it open.
Seen Recall(const std::string& writer, const std::string& transNo, bool* opened,
            const std::function<void(fRekall&)>& act = {}) {
    Seen seen;
    // Fires every 5 ms while OpenRekall runs its modal loop.
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // A QPointer, so the checks after act notice a window that act caused to be deleted.
        const QPointer<fRekall> window = qobject_cast<fRekall*>(QApplication::activeModalWidget());
        if (!window || !window->isVisible()) return;
        // Stopped at the first sighting, so only the first modal window is read and acted on.
        watch.stop();
        seen.shown = true;
        seen.rows = Rows(window->List1);
        seen.transNo = window->fTransNo->text().toStdString();
        seen.writer = window->lWriter->text().toStdString();
        seen.title = window->windowTitle().toStdString();
        seen.voidOffered = !window->bVoid->isHidden();
        if (act) act(*window);
        seen.stillOpen = window && window->isVisible();
        // Exit ends the modal loop so that OpenRekall can return.
        if (seen.stillOpen) Click(window->bExit);
    });
    watch.start();
    *opened = OpenRekall(nullptr, writer, transNo);
    return seen;
}

class Rekall : public ::testing::Test {
  protected:
    void SetUp() override { UsePeer(peer); }
    ScriptedPeer peer;
    MessageRecorder messages;
};

TEST_F(Rekall, CallerSendsTheIdentityAsGivenAndShowsTheLines) {
    // Sixty characters and "Total" come back as three rows: two of 30 and the short remainder.
    const std::string text = std::string(30, 'h') + std::string(30, 'b') + "Total";
    peer.Queue("ACK" + text);
    bool opened = false;
    const Seen seen = Recall("1001", "10000042", &opened);
    EXPECT_TRUE(opened);
    ASSERT_TRUE(seen.shown);
    const form::Fields expected = {{"akShun", "Rekall"},   {"deVice", "DEV00001"},
                                   {"userId", "ADMIN   "}, {"passWord", "SECRET  "},
                                   {"TrxUser", "1001"},    {"TransNo", "10000042"}};
    EXPECT_EQ(peer.LastPosted(), expected);
    EXPECT_EQ(seen.rows,
              (std::vector<std::string>{std::string(30, 'h'), std::string(30, 'b'), "Total"}));
    EXPECT_EQ(seen.transNo, "10000042");
    EXPECT_EQ(seen.writer, "1001");
    EXPECT_EQ(seen.title, "Admin:Transaction Review:Details");
    EXPECT_EQ(peer.Posted().size(), 1u) << "the window itself sends nothing when it opens";
}

TEST_F(Rekall, EmptyTicketOpensWithAnEmptyList) {
    peer.Queue("ACK");
    bool opened = false;
    const Seen seen = Recall("1001", "10000042", &opened);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(seen.shown);
    EXPECT_TRUE(seen.rows.empty());
}

TEST_F(Rekall, FailedRecallShowsNothing) {
    // A non-ACK text, a NAK and an empty reply all open nothing and say nothing.
    for (const char* reply : {"Unknown ticket", "NAKError Connecting.....refused", ""}) {
        peer.Queue(reply);
        // Starts true so that a false result really comes from OpenRekall.
        bool opened = true;
        const Seen seen = Recall("1001", "10000042", &opened);
        EXPECT_FALSE(opened) << reply;
        EXPECT_FALSE(seen.shown) << reply;
    }
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(Rekall, VoidIsOfferedToSystemUsersOnly) {
    // Only the exact level "S" gets Void; "s", "M", "A" and an empty level do not.
    for (const char* level : {"S", "M", "A", "s", ""}) {
        SysValues().SysLevel = level;
        peer.Queue("ACK");
        bool opened = false;
        EXPECT_EQ(Recall("1001", "10000042", &opened).voidOffered, std::string(level) == "S")
            << level;
    }
}

TEST_F(Rekall, VoidPostsTheTicketAndClosesOnSuccess) {
    // Two replies in order: the recall with one 30-character line, then the void's ACK.
    peer.Queue("ACK" + std::string(30, 'x'));
    peer.Queue("ACK");
    bool opened = false;
    const Seen seen =
        Recall(" 1001", "10000042", &opened, [](fRekall& window) { Click(window.bVoid); });
    // A successful void closes the window inside act, so Recall had nothing left to close.
    EXPECT_FALSE(seen.stillOpen);
    const form::Fields expected = {{"akShun", "TransactionVoid"}, {"deVice", "DEV00001"},
                                   {"userId", "ADMIN   "},        {"passWord", "SECRET  "},
                                   {"TransNo", "10000042"},       {"Writer", " 1001"}};
    // Writer goes out as given, its blank included, after TransNo.
    EXPECT_EQ(peer.LastPosted(), expected);
    ASSERT_EQ(messages.entries.size(), 1u);
    // Success is shown as a warning.
    EXPECT_EQ(messages.entries[0].kind, "warning");
    EXPECT_EQ(messages.entries[0].text, "Transaction Voided!");
}

TEST_F(Rekall, RefusedVoidShowsTheServerTextAndStaysOpen) {
    // Recall ACK, a refused void, then an accepted one for the retry.
    peer.Queue("ACK");
    peer.Queue("Ticket has payments");
    peer.Queue("ACK");
    bool opened = false;
    bool openAfterRefusal = false;
    const Seen seen = Recall("1001", "10000042", &opened, [&](fRekall& window) {
        Click(window.bVoid);
        openAfterRefusal = window.isVisible();
        Click(window.bVoid);  // the user may try again
    });
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_FALSE(seen.stillOpen);
    // The refusal text follows "Error:" on its own line; the retry succeeds and closes the window.
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{"Error:\nTicket has payments", "Transaction Voided!"}));
}

// A window closed during its exchange is left alone: no message, no window opened over it.
TEST_F(Rekall, ClosedDuringAnExchangeShowsNothing) {
    peer.Queue("ACK" + std::string(30, 'x'));
    // Closes any modal that appears and counts it, so a count of zero shows no recall window ever
    // came up.
    const ModalAnswerer closeAny([](QWidget* modal) { return modal->close(); });
    // A caller without parent, which the closer deletes during the recall exchange.
    auto* caller = new QWidget;
    bool opened = true;
    {
        const DeleteDuringNextExchange closer(caller);
        // With the caller gone, OpenRekall gives up and reports the window not opened.
        opened = OpenRekall(caller, "1001", "10000042");
    }
    EXPECT_FALSE(opened);
    EXPECT_EQ(closeAny.answered, 0);
    // An exchange given up before its request went out leaves its answer queued.
    peer.Clear();

    peer.Queue("ACK");
    peer.Queue("Ticket has payments");
    // The recall opens, then the window itself is deleted during the void exchange.
    const Seen seen = Recall("1001", "10000042", &opened, [](fRekall& window) {
        const DeleteDuringNextExchange closer(&window);
        Click(window.bVoid);
    });
    EXPECT_TRUE(opened);
    EXPECT_FALSE(seen.stillOpen);
    // Whether the void went out before the window closed depends on timing; either way the
    // answer reaches nobody: no message, no window.
    EXPECT_TRUE(messages.entries.empty());
}

// Against the reference server.
class RekallEndToEnd : public ::testing::Test {
  protected:
    // Picks the first live ticket by trans_no without payments from the server's database, with
    // its sale date for the review.
    void SetUp() override {
        kazserver::Database db(server.DatabasePath());
        auto query = db.Prepare(
            "SELECT writer, trans_no, sale_date FROM tickets t WHERE voided = 0 AND NOT EXISTS "
            "(SELECT 1 FROM ticket_payments p WHERE p.trans_no = t.trans_no) ORDER BY trans_no "
            "LIMIT 1");
        // Setup fails when the demo data holds no such ticket.
        ASSERT_TRUE(query.Step());
        writer = query.Text(0);
        transNo = query.Text(1);
        saleDate = query.Text(2);
    }
    void LogIn(const char* user, const char* password, const char* level) {
        UseServer(server, user, password, level);
    }
    // Reads the voided flag straight from the database; false when the ticket is missing.
    bool Voided() {
        kazserver::Database db(server.DatabasePath());
        auto query = db.Prepare("SELECT voided FROM tickets WHERE trans_no = ?1");
        query.Bind(1, transNo);
        return query.Step() && query.Int(0) == 1;
    }
    // The ticket's row in the transaction review after a Display of its sale day.
    std::string ReviewRow() {
        // A review window of its own, deleted before returning.
        const QPointer<fTransReview> review = new fTransReview;
        review->show();
        const vbUDF::CivilDate day = vbUDF::ParseYmdDate(saleDate);
        review->fStart->setDate(QDate(day.year, day.month, day.day));
        review->fEnd->setDate(QDate(day.year, day.month, day.day));
        // Display is clicked only once the window's first activation is no longer pending.
        WaitUntil([&] { return !review->FirstActivationPending(); });
        Click(review->bDisplay);
        std::string found;
        for (const std::string& row : Rows(review->List1)) {
            // Writer in the first 4 columns and the receipt from column 5 for 8; the last matching
            // row is kept, empty if none matches.
            if (row.substr(0, 4) == writer && row.substr(5, 8) == transNo) found = row;
        }
        delete review.data();
        return found;
    }

    kazserver::TestServer server;
    MessageRecorder messages;
    std::string writer;
    std::string transNo;
    std::string saleDate;
};

TEST_F(RekallEndToEnd, SystemUserVoidsAndTheNextDisplayShowsIt) {
    LogIn("SYSTEM", "SYS123", "S");
    // Before the void, the ticket's review row carries no voided mark.
    EXPECT_EQ(ReviewRow().find("*** Voided"), std::string::npos);
    bool opened = false;
    const Seen seen =
        Recall(writer, transNo, &opened, [](fRekall& window) { Click(window.bVoid); });
    ASSERT_TRUE(opened);
    EXPECT_TRUE(seen.voidOffered);
    // Row 3 of the recall is the receipt line padded to 30.
    EXPECT_EQ(seen.rows.at(3), vbUDF::PadRight("Ticket: " + transNo, 30));
    EXPECT_NE(seen.rows.back().find("Total"), std::string::npos);
    EXPECT_FALSE(seen.stillOpen);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Transaction Voided!"});
    EXPECT_TRUE(Voided());

    // A new Display shows the mark from column 44 on.
    const std::string row = ReviewRow();
    ASSERT_FALSE(row.empty());
    EXPECT_EQ(row.substr(44), "*** Voided");
    // Recalled again, the ticket ends with the VOIDED line.
    const Seen again = Recall(writer, transNo, &opened);
    EXPECT_EQ(again.rows.back(), vbUDF::PadRight("*** VOIDED ***", 30));
}

TEST_F(RekallEndToEnd, ManagerSeesNoVoidAndTheServerRefusesOneSentAnyway) {
    LogIn("MANAGER", "MGR123", "M");
    bool opened = false;
    // VoidTicket is called directly since the manager has no Void button; the refusal comes back
    // as an error and the window stays open.
    const Seen seen =
        Recall(writer, transNo, &opened, [](fRekall& window) { window.VoidTicket(); });
    ASSERT_TRUE(opened);
    EXPECT_FALSE(seen.voidOffered);
    EXPECT_TRUE(seen.stillOpen);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Error:\nNot allowed for your level: TransactionVoid"});
    // The database still shows the ticket live.
    EXPECT_FALSE(Voided());
}

}  // namespace
