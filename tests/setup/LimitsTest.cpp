/*
 * Exercises the limits window, which lists the limits of one game type and fills three lookup
 * combos, against a scripted peer and, in the last test, against the reference server. Opening
 * takes three replies in order: the limits list for the first type, then houses, then writers; a
 * window closed during the first exchange never asks for the lookups. A listed row is 31
 * characters: type letter, blank, writer in 8, blank, house in 8, blank, number in 4, and the
 * amount right-aligned in 7 with thousands commas. The tests cover saving, deleting, reformatting
 * the amount on focus loss and keeping rows when a list fails.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <functional>

#include "CommandLabel.h"
#include "DeleteDuringExchange.h"
#include "Recorders.h"
#include "RowList.h"
#include "ScriptedPeer.h"
#include "ServerSession.h"
#include "SetupRecords.h"
#include "fMLimits.h"
#include "vbUDF.h"

namespace {

using vbUDF::PadLeft;
using vbUDF::PadRight;

// A "ListLimits" record; the amount is the text of its field.
std::string Limit(const std::string& writer, const std::string& house, const std::string& number,
                  const std::string& amount) {
    namespace limits = setup::limits;
    // Fields are set as given, except the amount, which is right-aligned to its field width.
    return layout::RecordWriter(limits::Record())
        .Set(limits::kWriter, writer)
        .Set(limits::kHouse, house)
        .Set(limits::kNumber, number)
        .Set(limits::kAmount, PadLeft(amount, limits::kAmount.width))
        .Text();
}

// A houses lookup record: code in 8, name in 40, padded to 130 characters.
std::string House(const std::string& code, const std::string& name) {
    return PadRight(PadRight(code, 8) + PadRight(name, 40), 130);
}

// A writers lookup record: code in 4, name in 40, then 0N, padded to 55 characters.
std::string Writer(const std::string& code, const std::string& name) {
    return PadRight(PadRight(code, 4) + PadRight(name, 40) + "0N", 55);
}

std::vector<std::string> Items(const QComboBox* combo) {
    std::vector<std::string> items;
    for (int i = 0; i < combo->count(); ++i) items.push_back(combo->itemText(i).toStdString());
    return items;
}

const std::string kTwoBall =
    "ACK" + Limit("*SYSTEM*", "*ALL", "*ALL", "500") + Limit("1003", "MIDDAY", "13", "25");
const std::string kHouses = "ACK" + House("MORNING", "Morning Draw") +
                            House("MIDDAY", "Midday Draw") +
                            std::string(20, 'X');  // a partial record: no item
// The leading blanks in the first name check that items show the name trimmed.
const std::string kWriters =
    "ACK" + Writer("1001", "  Marie Celestin") + Writer("1003", "Lakay Borlette");

class Limits : public ::testing::Test {
  protected:
    // The defaults give two listed limits, two houses and two writers; three posts show that all
    // three loads ran.
    void Open(const std::string& limits = kTwoBall, const std::string& houses = kHouses,
              const std::string& writers = kWriters) {
        UsePeer(peer);
        peer.Queue(limits);
        peer.Queue(houses);
        peer.Queue(writers);
        window = ShowLoaded<fMLimits>();
        ASSERT_TRUE(window);
        ASSERT_EQ(peer.Posted().size(), 3u);
    }
    void TearDown() override { delete window.data(); }

    // Sets the combos' edit text and the amount as typed, without choosing any item.
    void Enter(const std::string& writer, const std::string& house, const std::string& number,
               const std::string& amount) {
        window->fWriter->setEditText(QString::fromStdString(writer));
        window->fHouse->setEditText(QString::fromStdString(house));
        window->fNumber->setEditText(QString::fromStdString(number));
        window->fAmount->setText(QString::fromStdString(amount));
    }

    ScriptedPeer peer;
    MessageRecorder messages;
    QPointer<fMLimits> window;
};

TEST_F(Limits, FirstActivationListsTwoBallThenFillsTheLookups) {
    Open();
    const std::vector<form::Fields> posted = peer.Posted();
    EXPECT_EQ(posted[0].size(), 5u);
    EXPECT_EQ(posted[0][0], (form::Field{"akShun", "ListLimits"}));
    // The fifth field picks the game type, with 2 Ball sent as 2.
    EXPECT_EQ(posted[0][4], (form::Field{"Type", "2"}));
    EXPECT_EQ(posted[1].size(), 4u);
    EXPECT_EQ(posted[1][0], (form::Field{"akShun", "ListHouses"}));
    EXPECT_EQ(posted[2][0], (form::Field{"akShun", "ListWriters"}));
    EXPECT_EQ(posted[2].size(), 4u);

    EXPECT_EQ(window->windowTitle(), "Manager:Limits");
    EXPECT_EQ(Items(window->fType),
              (std::vector<std::string>{"2 Ball", "3 Ball", "4 Ball", "Borlette", "Marriage"}));
    EXPECT_EQ(window->fType->currentText(), "2 Ball");
    // Three fixed writer entries come first, then each writer as its code padded to 8 followed by
    // its trimmed name.
    EXPECT_EQ(Items(window->fWriter),
              (std::vector<std::string>{"*SYSTEM*", "*WRITER*", "*OFFLINE",
                                        "1001    Marie Celestin", "1003    Lakay Borlette"}));
    // The 20-character tail of kHouses gives no item.
    EXPECT_EQ(Items(window->fHouse),
              (std::vector<std::string>{"*ALL", "MORNING Morning Draw", "MIDDAY  Midday Draw"}));
    EXPECT_EQ(Items(window->fNumber), std::vector<std::string>{"*ALL"});
    // The combos start with no item chosen.
    EXPECT_TRUE(window->fWriter->currentText().isEmpty());
    EXPECT_TRUE(window->fHouse->currentText().isEmpty());
    EXPECT_TRUE(window->fNumber->currentText().isEmpty());
    EXPECT_EQ(Rows(window->List1), (std::vector<std::string>{"2 *SYSTEM* *ALL     *ALL    500",
                                                             "2 1003     MIDDAY   13       25"}));
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(Limits, FailedLoadsAreSilentAndLeaveTheFixedEntries) {
    // Each load fails in its own way: no ACK, a plain refusal, and a writers reply one character
    // short of a record, which yields no writer.
    Open("NAKError Connecting.....", "Not allowed", "ACK" + Writer("1001", "Marie").substr(0, 54));
    EXPECT_EQ(window->List1->ListCount(), 0);
    EXPECT_EQ(Items(window->fHouse), std::vector<std::string>{"*ALL"});
    EXPECT_EQ(Items(window->fWriter),
              (std::vector<std::string>{"*SYSTEM*", "*WRITER*", "*OFFLINE"}));
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(Limits, SavePostsTheKeyPaddedAndTheAmountWithItsBlank) {
    Open();
    peer.Queue("ACK" + Limit("*WRITER*", "*ALL", "*ALL", "100"));
    // Switching the type reloads the rows at once, so its reply was queued first.
    window->fType->setCurrentIndex(1);
    EXPECT_EQ(peer.LastPosted().back(), (form::Field{"Type", "3"}));
    Enter("*SYSTEM*", "*ALL", "*ALL", "5000");
    peer.Queue("ACK");
    Click(window->bSave);
    const form::Fields posted = peer.LastPosted();
    ASSERT_EQ(posted.size(), 9u);
    EXPECT_EQ(posted[0], (form::Field{"akShun", "PutLimits"}));
    // The key is posted padded, the house to 8 and the number to 4, and the amount gets a leading
    // blank.
    EXPECT_EQ(form::Fields(posted.begin() + 4, posted.end()), (form::Fields{{"Code", "*SYSTEM*"},
                                                                            {"House", "*ALL    "},
                                                                            {"Type", "3"},
                                                                            {"Number", "*ALL"},
                                                                            {"Amount", " 5000"}}));
    // The new row is appended after the reloaded 3 Ball row.
    EXPECT_EQ(Rows(window->List1), (std::vector<std::string>{"3 *WRITER* *ALL     *ALL    100",
                                                             "3 *SYSTEM* *ALL     *ALL  5,000"}));
    // The entry stays for the next limit.
    EXPECT_EQ(window->fAmount->text(), "5000");
    EXPECT_EQ(window->fWriter->currentText(), "*SYSTEM*");
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(Limits, IncompleteEntriesAreNotSaved) {
    Open();
    struct Case {
        const char* writer;
        const char* house;
        const char* number;
    };
    const std::vector<Case> cases = {
        {"*SYSTEM*", "*ALL", "7"},     // one character
        {"*SYSTEM*", "*ALL", " 7  "},  // one character once trimmed
        {"", "*ALL", "*ALL"},          // no writer
        {"*SYSTEM*", "   ", "*ALL"},   // no house
        {"*SYSTEM*", "*ALL", ""},      // no number
    };
    for (const Case& c : cases) {
        Enter(c.writer, c.house, c.number, "10");
        Click(window->bSave);
        EXPECT_EQ(peer.Posted().size(), 3u) << c.writer << "/" << c.house << "/" << c.number;
    }
    EXPECT_EQ(window->List1->ListCount(), 2);
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(Limits, ListedKeyMovesToTheEndAndNegativeAmountsBecomeZero) {
    Open();
    Enter("*SYSTEM*", "*ALL", "*ALL", "-40");
    peer.Queue("ACK");
    Click(window->bSave);
    EXPECT_EQ(peer.LastPosted().back(), (form::Field{"Amount", " 0"}));
    // A negative amount is posted as 0 and clears the amount box, while the positive amount of the
    // earlier save stayed.
    EXPECT_TRUE(window->fAmount->text().isEmpty());
    // The key already listed is taken from its place and listed again last.
    EXPECT_EQ(Rows(window->List1), (std::vector<std::string>{"2 1003     MIDDAY   13       25",
                                                             "2 *SYSTEM* *ALL     *ALL      0"}));
}

TEST_F(Limits, FailedSaveSaysSoAndListsTheRowAnyway) {
    Open();
    // Combo texts holding code and name are cut to the code: 1001 and MORNING, each padded to 8.
    Enter("1001    Marie Celestin", "MORNING Morning Draw", "123", "12500.75");
    peer.Queue("Unknown house: MORNING");
    Click(window->bSave);
    const form::Fields posted = peer.LastPosted();
    EXPECT_EQ(form::Fields(posted.begin() + 4, posted.end()),
              (form::Fields{{"Code", "1001    "},
                            {"House", "MORNING "},
                            {"Type", "2"},
                            {"Number", "123 "},
                            {"Amount", " 12500.75"}}));
    // Unlike houses, the limits warning leaves out the server's reply.
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Information Not Updated!"});
    EXPECT_EQ(messages.entries.at(0).kind, "warning");
    // The row is listed despite the failure, with 12500.75 shown rounded as 12,501.
    EXPECT_EQ(window->List1->List(2), "2 1001     MORNING  123  12,501");
    EXPECT_EQ(window->fNumber->currentText(), "123");
}

// Only leaving the box for another control of the window reformats it: the status window or a
// question box taking over is no leaving.
TEST_F(Limits, AmountShowsAsAWholeAmountWhenLeftWithinTheWindow) {
    Open();
    struct Case {
        const char* typed;
        Qt::FocusReason reason;
        const char* shown;
    };
    // Tab, Backtab and mouse focus changes reformat, so non-numbers and empty text show 0 and
    // -1,234.4 shows -1,234; losing focus to another window or to a popup leaves the text as
    // typed.
    const std::vector<Case> cases = {
        {"12500.75", Qt::TabFocusReason, "12,501"},
        {"abc", Qt::TabFocusReason, "0"},
        {"", Qt::BacktabFocusReason, "0"},
        {"-1,234.4", Qt::MouseFocusReason, "-1,234"},
        {"12500.75", Qt::ActiveWindowFocusReason, "12500.75"},
        {"12500.75", Qt::PopupFocusReason, "12500.75"},
    };
    for (const Case& c : cases) {
        window->fAmount->setFocus();
        window->fAmount->setText(c.typed);
        // The focus-out is sent directly so that its reason can be chosen.
        QFocusEvent out(QEvent::FocusOut, c.reason);
        QCoreApplication::sendEvent(window->fAmount, &out);
        EXPECT_EQ(window->fAmount->text().toStdString(), c.shown) << c.typed << " " << c.reason;
    }
}

// While each exchange runs, the status window takes the focus from the amount box.
class StatusTakesFocus {
  public:
    explicit StatusTakesFocus(QWidget* box) {
        // The box is held through a QPointer, so a caption shown after the box is gone sends
        // nothing.
        fStatus::SetCaptionHook([box = QPointer<QWidget>(box)](const std::string&) {
            if (!box) return;
            QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            QCoreApplication::sendEvent(box, &out);
        });
    }
    // The hook is cleared so it does not outlast this object.
    ~StatusTakesFocus() { fStatus::SetCaptionHook(nullptr); }
    // Copying is deleted so that only one object clears the hook.
    StatusTakesFocus(const StatusTakesFocus&) = delete;
    StatusTakesFocus& operator=(const StatusTakesFocus&) = delete;
};

TEST_F(Limits, SavingTwicePostsTheTypedAmountBothTimes) {
    Open();
    Enter("*SYSTEM*", "*ALL", "*ALL", "12500.75");
    window->fAmount->setFocus();
    // From here each status caption takes the focus with ActiveWindowFocusReason, which must not
    // reformat the amount.
    const StatusTakesFocus status(window->fAmount);
    for (int save = 1; save <= 2; ++save) {
        peer.Queue("ACK");
        Click(window->bSave);
        EXPECT_EQ(PostedField(peer.LastPosted(), "Amount"), " 12500.75") << save;
        // The box keeps the typed text, so the second save posts the same exact amount.
        EXPECT_EQ(window->fAmount->text(), "12500.75") << save;
    }
    // The repeated key stays a single last row, shown rounded.
    EXPECT_EQ(Rows(window->List1).back(), "2 *SYSTEM* *ALL     *ALL 12,501");
    EXPECT_TRUE(messages.entries.empty());
}

// A window closed while it lists or posts is left alone: no message, nothing touched.
TEST_F(Limits, AWindowClosedDuringAnExchangeIsLeftAlone) {
    UsePeer(peer);
    peer.Queue(kTwoBall);
    QPointer<fMLimits> loading = new fMLimits;
    {
        const DeleteDuringNextExchange closer(loading);
        loading->show();
        EXPECT_TRUE(WaitUntil([&] { return loading.isNull(); }));
    }
    // The lookups were never asked for.
    EXPECT_EQ(peer.Posted().size(), 1u);

    struct Case {
        const char* what;
        std::function<void(fMLimits&)> act;
        const char* action;
        std::vector<std::string> messages;  // the question asked before, at most
    };
    const std::vector<Case> cases = {
        {"save", [](fMLimits& w) { Click(w.bSave); }, "PutLimits", {}},
        {"delete", [](fMLimits& w) { Click(w.bDelete); }, "DeleteLimits", {"Delete Limit?"}},
    };
    // Cleared so that each Open counts exactly its own three posts.
    peer.Clear();
    for (const Case& c : cases) {
        // Messages are cleared for each case, so each case compares only its own.
        messages.entries.clear();
        Open();
        Enter("*SYSTEM*", "*ALL", "*ALL", "5");
        peer.Queue("Database is locked");
        {
            const DeleteDuringNextExchange closer(window);
            c.act(*window);
        }
        EXPECT_TRUE(window.isNull()) << c.what;
        // The request went out, and no message followed beyond the delete question.
        EXPECT_EQ(PostedField(peer.LastPosted(), "akShun"), c.action) << c.what;
        EXPECT_EQ(messages.Texts(), c.messages) << c.what;
        peer.Clear();
    }
}

TEST_F(Limits, ChoosingAGameTypeReplacesTheRowsUnlessTheListFails) {
    Open();
    peer.Queue("ACK" + Limit("*SYSTEM*", "*ALL", "*ALL", "1000") +
               Limit("*WRITER*", "EVENING", "*ALL", "300") +
               "*OFFLINE*ALL");  // a partial record is not listed
    // Index 3 posts type B, and the reply's short tail is dropped.
    window->fType->setCurrentIndex(3);
    EXPECT_EQ(peer.LastPosted().back(), (form::Field{"Type", "B"}));
    EXPECT_EQ(Rows(window->List1), (std::vector<std::string>{"B *SYSTEM* *ALL     *ALL  1,000",
                                                             "B *WRITER* EVENING  *ALL    300"}));
    // A failed list keeps the B rows and shows nothing.
    peer.Queue("Server error, please try again");
    window->fType->setCurrentIndex(4);
    EXPECT_EQ(peer.LastPosted().back(), (form::Field{"Type", "M"}));
    EXPECT_EQ(window->List1->ListCount(), 2);
    EXPECT_EQ(window->List1->List(0).substr(0, 1), "B");
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(Limits, RowClickShowsTheLookupEntries) {
    Open("ACK" + Limit("*WRITER*", "MIDDAY", "*ALL", "300") + Limit("1003", "MORNING", "13", "25") +
         Limit("1009", "GONE", "4567", "1,000"));
    ClickRow(window->List1, 0);
    EXPECT_EQ(window->fWriter->currentText(), "*WRITER*");
    // A known house code is shown as its lookup item, code and name.
    EXPECT_EQ(window->fHouse->currentText(), "MIDDAY  Midday Draw");
    EXPECT_EQ(window->fNumber->currentText(), "*ALL");
    EXPECT_EQ(window->fAmount->text(), "300");
    ClickRow(window->List1, 1);
    EXPECT_EQ(window->fWriter->currentText(), "1003    Lakay Borlette");
    EXPECT_EQ(window->fHouse->currentText(), "MORNING Morning Draw");
    EXPECT_EQ(window->fNumber->currentText(), "13");
    // Codes no entry knows stay as the row has them.
    ClickRow(window->List1, 2);
    // Unknown codes are shown padded to 8, as the row has them.
    EXPECT_EQ(window->fWriter->currentText(), "1009    ");
    EXPECT_EQ(window->fHouse->currentText(), "GONE    ");
    // The amount is shown as the row's text, 1,000 with its comma.
    EXPECT_EQ(window->fAmount->text(), "1,000");
    // Saving a clicked row unchanged keeps its key and amount.
    ClickRow(window->List1, 1);
    peer.Queue("ACK");
    // Saving an unchanged row moves it to the end, with its amount posted as 25.
    Click(window->bSave);
    const form::Fields posted = peer.LastPosted();
    EXPECT_EQ(form::Fields(posted.begin() + 4, posted.end()), (form::Fields{{"Code", "1003    "},
                                                                            {"House", "MORNING "},
                                                                            {"Type", "2"},
                                                                            {"Number", "13  "},
                                                                            {"Amount", " 25"}}));
    EXPECT_EQ(window->List1->ListCount(), 3);
    EXPECT_EQ(window->List1->List(2), "2 1003     MORNING  13       25");
}

TEST_F(Limits, DeleteAsksThenDropsTheRowOnlyWhenTheServerDid) {
    Open();
    ClickRow(window->List1, 1);
    // The question is answered No first, so nothing is posted.
    messages.answers = {false};
    Click(window->bDelete);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Delete Limit?"});
    EXPECT_EQ(messages.entries.at(0).kind, "question");
    EXPECT_EQ(messages.entries.at(0).defaultButton, "No") << "Enter does not delete";
    EXPECT_EQ(peer.Posted().size(), 3u);

    messages.answers = {true};
    peer.Queue("Limit not found");
    Click(window->bDelete);
    // Eight fields: the four common ones and the key, without an amount.
    EXPECT_EQ(peer.LastPosted().size(), 8u);
    EXPECT_EQ(messages.Texts().back(), "Information Not Updated!");
    // The server's refusal keeps the row.
    EXPECT_EQ(window->List1->ListCount(), 2);

    messages.answers = {true};
    peer.Queue("ACK");
    Click(window->bDelete);
    const form::Fields posted = peer.LastPosted();
    EXPECT_EQ(posted[0], (form::Field{"akShun", "DeleteLimits"}));
    EXPECT_EQ(form::Fields(posted.begin() + 4, posted.end()),
              (form::Fields{
                  {"Code", "1003    "}, {"House", "MIDDAY  "}, {"Type", "2"}, {"Number", "13  "}}));
    // The row is removed only after an ACK.
    EXPECT_EQ(Rows(window->List1), std::vector<std::string>{"2 *SYSTEM* *ALL     *ALL    500"});
}

// Enter in a typing combo keeps its list as loaded: typed codes are not offered later.
TEST_F(Limits, EnterInATypingComboAddsNoEntry) {
    Open();
    const std::vector<std::string> writers = Items(window->fWriter);
    const std::vector<std::string> houses = Items(window->fHouse);
    struct Case {
        QComboBox* combo;
        const char* typed;
        std::vector<std::string> items;
    };
    const std::vector<Case> cases = {{window->fWriter, "1009", writers},
                                     {window->fHouse, "NOON", houses},
                                     {window->fNumber, "4567", {"*ALL"}}};
    // An editable QComboBox inserts the typed text on Return by default; the unchanged item lists
    // show no such insert here.
    for (const Case& c : cases) {
        c.combo->setFocus();
        c.combo->setEditText(c.typed);
        QTest::keyClick(c.combo->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(Items(c.combo), c.items) << c.typed;
        EXPECT_EQ(c.combo->currentText().toStdString(), c.typed);
    }
    // Pressing Enter posts nothing.
    EXPECT_EQ(peer.Posted().size(), 3u);
}

TEST_F(Limits, LaterActivationsLoadNothingAndCloseUnloads) {
    Open();
    window->hide();
    window->show();
    QTest::qWait(50);
    EXPECT_EQ(peer.Posted().size(), 3u);
    // Five writers, the three fixed entries and the two loaded ones, none doubled by a second
    // load.
    EXPECT_EQ(window->fWriter->count(), 5);
    Click(window->bClose);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(WaitUntil([&] { return window.isNull(); }));
}

// Against the reference server: a limit saved, closed and opened again is listed as saved.
TEST(LimitsEndToEnd, SavedLimitIsThereAfterReopening) {
    kazserver::TestServer server;
    UseServer(server);
    MessageRecorder messages;

    QPointer<fMLimits> window = ShowLoaded<fMLimits>();
    ASSERT_TRUE(window);
    // The reference server starts with the same two 2 Ball limits the scripted tests use.
    EXPECT_EQ(Rows(window->List1), (std::vector<std::string>{"2 *SYSTEM* *ALL     *ALL    500",
                                                             "2 1003     MIDDAY   13       25"}));
    // Index 2 is 4 Ball, posted as type 4.
    window->fType->setCurrentIndex(2);
    // Items are picked by their code prefix.
    window->fWriter->setCurrentIndex(window->fWriter->findText("1001", Qt::MatchStartsWith));
    window->fHouse->setCurrentIndex(window->fHouse->findText("MORNING", Qt::MatchStartsWith));
    window->fNumber->setEditText("4567");
    window->fAmount->setText("75");
    Click(window->bSave);
    EXPECT_TRUE(messages.entries.empty()) << messages.Texts().at(0);

    // A limit the server does not take is reported.
    window->fHouse->setEditText("NOHOUSE");
    // Only the house changed, and the server's refusal brings the plain warning.
    Click(window->bSave);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Information Not Updated!"});

    Click(window->bClose);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(WaitUntil([&] { return window.isNull(); }));

    window = ShowLoaded<fMLimits>();
    ASSERT_TRUE(window);
    // The window reopens on 2 Ball, so 4 Ball is chosen again to see the saved limit beside the
    // server's own *SYSTEM* one.
    window->fType->setCurrentIndex(2);
    EXPECT_EQ(Rows(window->List1), (std::vector<std::string>{"4 *SYSTEM* *ALL     *ALL    100",
                                                             "4 1001     MORNING  4567     75"}));
    ClickRow(window->List1, 1);
    // Row codes are shown as their lookup items.
    EXPECT_EQ(window->fWriter->currentText(), "1001    Marie Celestin");
    EXPECT_EQ(window->fHouse->currentText(), "MORNING Morning Draw");
    delete window.data();
}

}  // namespace
