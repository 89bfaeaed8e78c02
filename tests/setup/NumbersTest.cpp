// The winning numbers window on the scripted peer: house list, fetch on date and house, save.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <functional>

#include "Clock.h"
#include "CommandLabel.h"
#include "Database.h"
#include "DeleteDuringExchange.h"
#include "Recorders.h"
#include "ScriptedPeer.h"
#include "ServerSession.h"
#include "ServerTesting.h"
#include "SetupRecords.h"
#include "fEnterNumbers.h"
#include "vbUDF.h"

namespace {

using vbUDF::PadRight;

// Builds one 130-character house record: the code padded to 8, the name padded to 40, a fixed
// tail, and then the whole thing padded to 130. Padding turns "MORNING" into "MORNING ", which is
// why later expectations post and search for the code with its trailing space.
std::string House(const std::string& code, const std::string& name) {
    return PadRight(PadRight(code, 8) + PadRight(name, 40) + "1030YYYYYYY", 130);
}

// A "GetWinningNumbers" reply with the draw's numbers.
std::string Drawn(const std::string& ball3, const std::string& ball4) {
    namespace numbers = setup::numbers;
    // Sets only the 3-ball and 4-ball fields. The window still shows a 2-ball value that follows
    // the 3 ball: "123" shows "23".
    return "ACK" + layout::RecordWriter(numbers::Record())
                       .Set(numbers::kBall3, ball3)
                       .Set(numbers::kBall4, ball4)
                       .Text();
}

// Fills the 40-character name field exactly, so no space separates the name from the code that
// follows it.
const std::string kFullName(40, 'N');
// A successful house-list reply: "ACK" followed by two back-to-back house records.
const std::string kHouses = "ACK" + House("MORNING", "Morning Draw") + House("LONGNAME", kFullName);

// In Qt, setCurrentIndex alone does not emit activated, and the window fetches on activated.
// Emitting it by hand also makes choosing the same index again fetch again.
void Choose(QComboBox* combo, int index) {
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

class Numbers : public ::testing::Test {
  protected:
    // Pins the clock so that the date box opens on 5 March 2024 and the posted Date is "20240305".
    void SetUp() override { Clock::SetFixed(QDateTime(QDate(2024, 3, 5), QTime(15, 0))); }
    // QPointer reads null once the window has deleted itself, and deleting null does nothing.
    // Unpinning the clock stops the fixed time leaking into other tests.
    void TearDown() override {
        delete window.data();
        Clock::SetFixed(std::nullopt);
    }
    // The house-list reply must be queued before ShowLoaded, because loading sends ListHouses as
    // the window's first exchange.
    void Open(const std::string& housesReply = kHouses) {
        UsePeer(peer);
        peer.Queue(housesReply);
        window = ShowLoaded<fEnterNumbers>();
        ASSERT_TRUE(window);
    }
    // Returns the box texts in the order 2 ball, 3 ball, 4 ball, matching the shown vectors in the
    // cases.
    std::vector<std::string> Boxes() const {
        return {window->f2->text().toStdString(), window->f3->text().toStdString(),
                window->f4->text().toStdString()};
    }

    ScriptedPeer peer;
    MessageRecorder messages;
    QPointer<fEnterNumbers> window;
};

TEST_F(Numbers, ListsHousesNameFirstWithNoneChosenAndTodaysDate) {
    // "SHORT   Part" is an 8-character code plus a 4-character name with no tail, and it is still
    // listed as "PartSHORT   ". ListHouses posts only the four standard fields. An index of -1
    // means no house is chosen, so loading fetches no numbers.
    Open(kHouses + std::string("SHORT   Part"));  // a trailing 12-character piece still lists
    const form::Fields posted = peer.LastPosted();
    ASSERT_EQ(posted.size(), 4u);
    EXPECT_EQ(posted[0], (form::Field{"akShun", "ListHouses"}));
    ASSERT_EQ(window->fHouse->count(), 3);
    EXPECT_EQ(window->fHouse->itemText(0).toStdString(), PadRight("Morning Draw", 40) + "MORNING ");
    EXPECT_EQ(window->fHouse->itemText(1).toStdString(), kFullName + "LONGNAME");
    EXPECT_EQ(window->fHouse->itemText(2).toStdString(), "PartSHORT   ");
    EXPECT_EQ(window->fHouse->currentIndex(), -1);
    EXPECT_EQ(window->fDate->date(), QDate(2024, 3, 5));
    EXPECT_EQ(window->windowTitle(), "System:Enter Winning Numbers");
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(Numbers, FailedHouseListLeavesTheComboEmptyAndSaysNothing) {
    // A "NAK" house-list reply leaves the combo empty and shows no message box.
    Open("NAKError Connecting.....refused");
    EXPECT_EQ(window->fHouse->count(), 0);
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(Numbers, NothingIsSentBeforeAHouseIsChosen) {
    Open();
    window->fDate->setDate(QDate(2024, 3, 4));
    window->f3->setText("123");
    Click(window->bSave);
    // The single post is the load's ListHouses. With no house chosen, neither the date change nor
    // Save sent anything.
    EXPECT_EQ(peer.Posted().size(), 1u);
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(Numbers, ChoosingAHouseFetchesAndShowsTheNumbers) {
    struct Case {
        std::string reply;
        std::vector<std::string> shown;  // 2, 3 and 4 ball
    };
    // Fields are read by position: in "12345678901" the first three characters fill the 3 ball and
    // the next four the 4 ball, and the rest is ignored. A reply cut short leaves the missing
    // boxes empty, and " 5 789" shows trimmed values.
    const std::vector<Case> cases = {
        {Drawn("123", "4567"), {"23", "123", "4567"}},
        {"ACK", {"", "", ""}},
        {"ACK12", {"2", "12", ""}},
        {"ACK 5 789", {"5", "5", "789"}},
        {"ACK12345678901", {"23", "123", "4567"}},
    };
    Open();
    for (const Case& c : cases) {
        // Each case first fills the boxes with junk, so the expectations prove that every box is
        // overwritten, even with empty text from a bare "ACK".
        window->f2->setText("x");
        window->f3->setText("y");
        window->f4->setText("z");
        peer.Queue(c.reply);
        Choose(window->fHouse, 1);
        EXPECT_EQ(Boxes(), c.shown) << c.reply;
    }
    const form::Fields posted = peer.LastPosted();
    // Four standard fields plus Date and House.
    ASSERT_EQ(posted.size(), 6u);
    EXPECT_EQ(posted[0], (form::Field{"akShun", "GetWinningNumbers"}));
    EXPECT_EQ(posted[4], (form::Field{"Date", "20240305"}));
    // A name filling all 40 characters still leaves the code whole.
    EXPECT_EQ(posted[5], (form::Field{"House", "LONGNAME"}));
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(Numbers, ChangingTheDateFetchesForTheNewDate) {
    Open();
    peer.Queue(Drawn("001", "1234"));
    Choose(window->fHouse, 0);
    peer.Queue(Drawn("987", "0001"));
    // Changing the date alone triggers a fetch for the house still chosen. The boxes then show the
    // second reply, with "987" giving a 2 ball of "87".
    window->fDate->setDate(QDate(2023, 12, 31));
    const form::Fields posted = peer.LastPosted();
    ASSERT_EQ(posted.size(), 6u);
    EXPECT_EQ(posted[4], (form::Field{"Date", "20231231"}));
    EXPECT_EQ(posted[5], (form::Field{"House", "MORNING "}));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"87", "987", "0001"}));
}

TEST_F(Numbers, FailedFetchShowsTheReplyAndKeepsTheBoxes) {
    Open();
    window->f3->setText("321");
    // A reply without the "ACK" prefix counts as a failure. It is shown whole under "Error
    // Retrieving Information", and the boxes keep what they held.
    peer.Queue("Unknown house: MORNING");
    Choose(window->fHouse, 0);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Error Retrieving Information\nUnknown house: MORNING"});
    EXPECT_EQ(messages.entries.front().kind, "warning");
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"", "321", ""}));
}

TEST_F(Numbers, SavePostsTheNumbersAsTypedAndKeepsThem) {
    Open();
    peer.Queue(Drawn("123", "4567"));
    Choose(window->fHouse, 0);
    // Ball3 and Ball4 are posted exactly as typed, leading space and letters included. Checking
    // them is left to the server.
    window->f3->setText(" 4a");
    window->f4->setText("12");
    peer.Queue("ACK");
    Click(window->bSave);
    const form::Fields posted = peer.LastPosted();
    ASSERT_EQ(posted.size(), 8u);
    EXPECT_EQ(posted[0], (form::Field{"akShun", "PutWinningNumbers2"}));
    EXPECT_EQ(posted[4], (form::Field{"Date", "20240305"}));
    EXPECT_EQ(posted[5], (form::Field{"House", "MORNING "}));
    EXPECT_EQ(posted[6], (form::Field{"Ball3", " 4a"}));
    EXPECT_EQ(posted[7], (form::Field{"Ball4", "12"}));
    ASSERT_EQ(messages.entries.size(), 1u);
    // Success is reported through the warning kind of message box.
    EXPECT_EQ(messages.entries[0].kind, "warning");
    EXPECT_EQ(messages.entries[0].text, "Information Saved!");
    // The 2 ball box shows the stored number until the next fetch.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"23", " 4a", "12"}));
}

TEST_F(Numbers, RefusedSaveShowsTheReply) {
    Open();
    peer.Queue("ACK");
    Choose(window->fHouse, 0);
    window->f3->setText("12");
    window->f4->setText("3456");
    // A refused save uses the same "Error Retrieving Information" heading as a failed fetch.
    peer.Queue("The 3 ball number must be 3 digits: 12");
    Click(window->bSave);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{
                  "Error Retrieving Information\nThe 3 ball number must be 3 digits: 12"});
}

TEST_F(Numbers, BoxesLimitTheLengthAndTheTwoBallIsReadOnly) {
    Open();
    window->f3->clear();
    window->f4->clear();
    // The 3-ball box caps its text at 3 characters and the 4-ball box at 4, so the extra
    // keystrokes are dropped.
    QTest::keyClicks(window->f3, "12345");
    QTest::keyClicks(window->f4, "123456");
    EXPECT_EQ(window->f3->text(), "123");
    EXPECT_EQ(window->f4->text(), "1234");
    EXPECT_TRUE(window->f2->isReadOnly());
    EXPECT_FALSE(window->fHouse->isEditable());
}

TEST_F(Numbers, ExitUnloadsTheWindow) {
    Open();
    Click(window->bExit);
    // Deletion can come after the click returns, so the test waits until the QPointer reads null.
    EXPECT_TRUE(WaitUntil([&] { return window.isNull(); }));
}

// Against the reference server, its clock and the window's pinned to the same afternoon.
class NumbersOnServer : public ::testing::Test {
  protected:
    void SetUp() override {
        // The window's clock and the server's clock are pinned to the same moment, so both agree
        // on today and on yesterday, 12 March. UseServer points the session at this server as the
        // demo system user.
        Clock::SetFixed(QDateTime(QDate(2024, 3, 13), QTime(15, 0)));
        kazserver::TestServerOptions options;
        options.clock = [] { return LocalTime(2024, 3, 13, 15); };
        server = std::make_unique<kazserver::TestServer>(options);
        UseServer(*server);
    }
    void TearDown() override {
        delete window.data();
        Clock::SetFixed(std::nullopt);
    }
    // A fresh window showing the numbers of a house on the day before.
    void OpenOnMorningYesterday() {
        // Deleting the previous window first makes each call reload the house list and re-fetch
        // the stored numbers from the server.
        delete window.data();
        window = ShowLoaded<fEnterNumbers>();
        ASSERT_TRUE(window);
        // The date is set before a house is chosen, so nothing is sent until Choose fetches for 12
        // March. Items end with the padded 8-character code, hence MatchEndsWith with "MORNING ".
        window->fDate->setDate(QDate(2024, 3, 12));
        const int morning = window->fHouse->findText("MORNING ", Qt::MatchEndsWith);
        ASSERT_GE(morning, 0);
        Choose(window->fHouse, morning);
    }

    std::unique_ptr<kazserver::TestServer> server;
    MessageRecorder messages;
    QPointer<fEnterNumbers> window;
};

TEST_F(NumbersOnServer, SavedNumbersShowInAFreshWindow) {
    OpenOnMorningYesterday();
    EXPECT_EQ(window->fHouse->count(), 5);
    // gtest evaluates the streamed text only when the assertion fails, which is when the list is
    // non-empty and front() is valid.
    ASSERT_TRUE(messages.entries.empty()) << messages.Texts().front();
    const std::string before = window->f3->text().toStdString();
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(window->f4->text().size(), 4);
    // On the server's data too, the 2 ball is the 3 ball without its first character.
    EXPECT_EQ(window->f2->text().toStdString(), before.substr(1));

    // The new value differs from the stored one, so reading it back in a fresh window proves the
    // save took effect.
    const std::string ball3 = before == "707" ? "708" : "707";
    {
        // The server refuses a correction that would leave paid tickets overpaid: this draw's
        // payments are taken back, so that any numbers may be saved.
        kazserver::Database db(server->DatabasePath());
        // The Database object lives only within this block, before the window saves.
        db.Prepare(
              "DELETE FROM ticket_payments WHERE trans_no IN (SELECT trans_no FROM bets "
              "WHERE house = 'MORNING' AND draw_date = '20240312')")
            .Run();
    }
    window->f3->setText(QString::fromStdString(ball3));
    window->f4->setText("0123");
    Click(window->bSave);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Information Saved!"});

    // A fresh window re-fetches, so the boxes now come from the server rather than from what was
    // typed.
    OpenOnMorningYesterday();
    EXPECT_EQ(window->f2->text().toStdString(), ball3.substr(1));
    EXPECT_EQ(window->f3->text().toStdString(), ball3);
    EXPECT_EQ(window->f4->text(), "0123");
}

// Paid tickets of the day keep numbers that would pay them less: the server names them and
// the window says so, keeping what was typed.
TEST_F(NumbersOnServer, ACorrectionThatWouldOverpayTicketsIsRefusedAndShown) {
    // Unlike the save test, this one deletes no payments, so the seeded paid tickets make the
    // server refuse the change.
    OpenOnMorningYesterday();
    const std::string before = window->f3->text().toStdString();
    window->f3->setText(before == "707" ? "708" : "707");
    window->f4->setText("0123");
    Click(window->bSave);
    ASSERT_EQ(messages.Texts().size(), 1u);
    // rfind with position 0 checks only the prefix, because the list of tickets that follows it
    // depends on the seeded data.
    EXPECT_EQ(
        messages.Texts()[0].rfind(
            "Error Retrieving Information\nTickets already paid beyond their new winnings: ", 0),
        0u)
        << messages.Texts()[0];
    OpenOnMorningYesterday();
    EXPECT_EQ(window->f3->text().toStdString(), before) << "the stored numbers stand";
}

TEST_F(NumbersOnServer, TheServerRefusesNumbersOfTheWrongLength) {
    OpenOnMorningYesterday();
    // The window posts "77" unchanged, and the length rule is enforced by the server.
    window->f3->setText("77");
    window->f4->setText("1234");
    Click(window->bSave);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{
                  "Error Retrieving Information\nThe 3 ball number must be 3 digits: 77"});
}

// A window closed while it fetches or saves shows nothing and touches nothing.
TEST_F(Numbers, AWindowClosedDuringAnExchangeIsLeftAlone) {
    struct Case {
        const char* what;
        std::function<void(fEnterNumbers&)> act;
        const char* action;
        bool houseChosenFirst;  // Save sends nothing without a house
    };
    // Save needs a house chosen first, so that case chooses one (and answers its fetch) before the
    // exchange under test. The fetch case's Choose is itself the exchange.
    const std::vector<Case> cases = {
        {"fetch", [](fEnterNumbers& w) { Choose(w.fHouse, 0); }, "GetWinningNumbers", false},
        {"save", [](fEnterNumbers& w) { Click(w.bSave); }, "PutWinningNumbers2", true},
    };
    for (const Case& c : cases) {
        Open();
        if (c.houseChosenFirst) {
            peer.Queue(Drawn("123", "4567"));
            Choose(window->fHouse, 0);
        }
        // If the window handled this failure reply it would show a warning, so an empty message
        // list proves the deleted window ignored it.
        peer.Queue("Unknown house: MORNING");
        {
            // The scope limits the closer to the single action run inside this block.
            const DeleteDuringNextExchange closer(window);
            c.act(*window);
        }
        EXPECT_TRUE(window.isNull()) << c.what;
        // The action's request went out even though the window was gone by the time the reply
        // arrived.
        EXPECT_EQ(peer.LastPosted().front(), (form::Field{"akShun", c.action})) << c.what;
        EXPECT_TRUE(messages.entries.empty()) << c.what;
    }
}

}  // namespace
