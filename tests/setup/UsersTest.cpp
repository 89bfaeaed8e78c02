// The users editor on the scripted peer: rows, level names, hidden passwords, posted fields.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "CommandLabel.h"
#include "DeleteDuringExchange.h"
#include "Recorders.h"
#include "RowList.h"
#include "ScriptedPeer.h"
#include "ServerSession.h"
#include "SetupRecords.h"
#include "fMUsers.h"
#include "vbUDF.h"

namespace {

using vbUDF::PadLeft;
using vbUDF::PadRight;

// A "ListUsers2" record; the limits are written as amounts.
std::string Record(const std::string& code, const std::string& name, const std::string& password,
                   const std::string& level, const std::string& disabled, const std::string& addOn,
                   const std::string& withdraw) {
    namespace users = setup::users;
    // Limits are given as display amounts such as "1,000.00" and parsed into the record's amount
    // fields.
    return layout::RecordWriter(users::Record())
        .Set(users::kCode, code)
        .Set(users::kName, name)
        .Set(users::kPassword, password)
        .Set(users::kLevel, level)
        .Set(users::kDisabled, disabled)
        .Set(users::kAddOn, vbUDF::ParseAmount(addOn))
        .Set(users::kWithdraw, vbUDF::ParseAmount(withdraw))
        .Text();
}

std::string Row(const std::string& code, const std::string& name, const std::string& level,
                const std::string& flag, const std::string& addOn, const std::string& withdraw) {
    // Builds the expected list row. The "********" mask appears whatever the password is. The
    // widths add up to 8+1+40+10+8+1+1+10+10 = 89 characters, and the mask starts at offset
    // 8+1+40+1 = 50.
    return PadRight(code, 8) + " " + PadRight(name, 40) + " ******** " + PadRight(level, 8) + " " +
           flag + PadLeft(addOn, 10) + PadLeft(withdraw, 10);
}

// Marie has level "M", listed as "Manager", and is disabled. Odd's level "X" has no name, so its
// level column is blank.
const std::string kMarie = Record("MARIE", "Marie Celestin", "", "M", "1", "1,000.00", "250.50");
const std::string kOdd = Record("ODD", "Odd Level", "", "X", "0", "0.00", "0.00");

class Users : public ::testing::Test {
  protected:
    // The list reply must be queued before loading, because loading posts ListUsers2.
    void Open(const std::string& listReply) {
        UsePeer(peer);
        peer.Queue(listReply);
        window = ShowLoaded<fMUsers>();
        ASSERT_TRUE(window);
    }
    void TearDown() override { delete window.data(); }
    // The action's own fields, after the four standard ones.
    form::Fields PostedOwn() const {
        const form::Fields posted = peer.LastPosted();
        return posted.size() < 4 ? posted : form::Fields(posted.begin() + 4, posted.end());
    }
    // Gives the field order the save posts: Code, Name, UserPassWord, Level, Disable, PLimit,
    // CLimit.
    static form::Fields Put(const std::string& code, const std::string& name,
                            const std::string& password, const std::string& level,
                            const std::string& disabled, const std::string& addOn,
                            const std::string& withdraw) {
        return {{"Code", code},      {"Name", name},        {"UserPassWord", password},
                {"Level", level},    {"Disable", disabled}, {"PLimit", addOn},
                {"CLimit", withdraw}};
    }

    ScriptedPeer peer;
    MessageRecorder messages;
    QPointer<fMUsers> window;
};

TEST_F(Users, ListsRowsWithLevelNamesAndMaskedPasswords) {
    const std::string secretive = Record("SAM", "Sam", "HUNTER2", "S", "0", "5,000.00", "2,000.00");
    // Cutting at 64 characters keeps only part of the add-on limit and none of the withdraw limit.
    const std::string shortLast =
        Record("SHORT", "Short Limits", "", "A", "0", "12.00", "").substr(0, 64);
    Open("ACK" + kMarie + kOdd + secretive + shortLast);
    EXPECT_EQ(peer.LastPosted().size(), 4u);
    EXPECT_EQ(peer.LastPosted().front(), (form::Field{"akShun", "ListUsers2"}));
    ASSERT_EQ(window->List1->ListCount(), 4);
    EXPECT_EQ(window->List1->List(0),
              Row("MARIE", "Marie Celestin", "Manager", "1", "1,000.00", "250.50"));
    EXPECT_EQ(window->List1->List(0).size(), 89u);
    EXPECT_EQ(window->List1->List(1), Row("ODD", "Odd Level", "", "0", "0.00", "0.00"));
    EXPECT_EQ(window->List1->List(2), Row("SAM", "Sam", "System", "0", "5,000.00", "2,000.00"));
    EXPECT_EQ(window->List1->List(2).find("HUNTER2"), std::string::npos);
    // Cut after six characters of the add-on limit: the row carries what there is.
    EXPECT_EQ(window->List1->List(3), PadRight("SHORT", 8) + " " + PadRight("Short Limits", 40) +
                                          " ******** Admin    0" + "     1");
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(Users, ARecordCutBeforeItsDisabledFlagIsNotListed) {
    // Cutting at 57 characters ends the record before its disabled flag, so only Marie is listed.
    Open("ACK" + kMarie + kOdd.substr(0, 57));
    EXPECT_EQ(window->List1->ListCount(), 1);
}

TEST_F(Users, FailedListStaysEmptyAndSilent) {
    // A failed list shows no message and leaves the editor idle: the code box enabled, everything
    // else off, and the level defaulting to "Admin".
    Open("Not allowed for your level: ListUsers2");
    EXPECT_EQ(window->List1->ListCount(), 0);
    EXPECT_TRUE(messages.entries.empty());
    EXPECT_TRUE(window->fCode->isEnabled());
    EXPECT_FALSE(window->fName->isEnabled());
    EXPECT_FALSE(window->bSave->isVisible());
    EXPECT_EQ(window->fLevel->currentText(), "Admin");
}

TEST_F(Users, ClickingARowAndSavingUnchangedPostsWhatIsListed) {
    Open("ACK" + kOdd + kMarie);
    ClickRow(window->List1, 1);
    // Code and level come back padded to 8 characters. The code box is locked while an existing
    // user is edited.
    EXPECT_EQ(window->fCode->text(), "MARIE   ");
    EXPECT_FALSE(window->fCode->isEnabled());
    EXPECT_EQ(window->fName->text(), "Marie Celestin");
    EXPECT_EQ(window->fLevel->currentText(), "Manager ");
    EXPECT_TRUE(window->fDisable->isChecked());
    EXPECT_EQ(window->fPLimit->text(), "1,000.00");
    EXPECT_EQ(window->fCLimit->text(), "250.50");
    EXPECT_TRUE(window->fPassword->text().trimmed().isEmpty());
    EXPECT_EQ(window->bClose->text(), "Cancel");
    EXPECT_TRUE(window->Editing());
    const std::string listed = window->List1->List(1);

    peer.Queue("ACK");
    Click(window->bSave);
    EXPECT_EQ(peer.LastPosted().front(), (form::Field{"akShun", "PutUsers"}));
    // Limits are posted as plain numbers, so "1,000.00" becomes "1000" and "250.50" becomes
    // "250.5". The level is posted trimmed.
    EXPECT_EQ(PostedOwn(), Put("MARIE", "Marie Celestin", "", "Manager", "1", "1000", "250.5"));
    ASSERT_EQ(window->List1->ListCount(), 2);
    // After an "ACK" the row is rewritten from the editor and comes out identical. The editor then
    // resets.
    EXPECT_EQ(window->List1->List(1), listed);
    EXPECT_TRUE(messages.entries.empty());
    EXPECT_TRUE(window->fCode->isEnabled());
    EXPECT_TRUE(window->fCode->text().isEmpty());
    EXPECT_EQ(window->bClose->text(), "Close");
    EXPECT_FALSE(window->Editing());
}

TEST_F(Users, NewUserIsPostedUpperCasedWithEmptyLimitsAsZero) {
    Open("ACK" + kMarie);
    window->fCode->setText("newuser1x");
    PressEnter(window->fCode);
    // Pressing Enter upper-cases the code and cuts it to 8 characters.
    EXPECT_EQ(window->fCode->text(), "NEWUSER1");
    window->fName->setText(" New Person ");
    window->fPassword->setText(" pass1 ");
    window->fLevel->setEditText("System");
    window->fCLimit->setText("abc");
    peer.Queue("ACK");
    Click(window->bSave);
    // Name and password are posted trimmed, and the password is also upper-cased. Both the
    // non-numeric withdraw limit and the empty add-on limit are posted as "0".
    EXPECT_EQ(PostedOwn(), Put("NEWUSER1", "New Person", "PASS1", "System", "0", "0", "0"));
    ASSERT_EQ(window->List1->ListCount(), 2);
    EXPECT_EQ(window->List1->List(1),
              Row("NEWUSER1", " New Person ", "System", "0", "0.00", "0.00"));
}

TEST_F(Users, RefusedSaveShowsTheReplyAndKeepsTheRow) {
    Open("ACK" + kMarie);
    ClickRow(window->List1, 0);
    window->fLevel->setEditText("Clerk");
    window->fPLimit->setText("12,500.75");
    peer.Queue("Unknown level: Clerk (Admin, Manager or System)");
    Click(window->bSave);
    // "12,500.75" is posted as "12500.75". After the refusal, the list row shows the edited level
    // and limit.
    EXPECT_EQ(PostedOwn(), Put("MARIE", "Marie Celestin", "", "Clerk", "1", "12500.75", "250.5"));
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{
                  "Information Not Updated!\nUnknown level: Clerk (Admin, Manager or System)"});
    EXPECT_EQ(messages.entries.front().kind, "warning");
    ASSERT_EQ(window->List1->ListCount(), 1);
    EXPECT_EQ(window->List1->List(0),
              Row("MARIE", "Marie Celestin", "Clerk", "1", "12,500.75", "250.50"));
}

TEST_F(Users, ASavedPasswordStaysWithItsRowAndIsNeverShown) {
    Open("ACK" + kMarie + kOdd);
    ClickRow(window->List1, 1);
    window->fPassword->setText("Secret9");
    peer.Queue("ACK");
    Click(window->bSave);
    EXPECT_EQ(PostedOwn()[2], (form::Field{"UserPassWord", "SECRET9"}));
    for (int i = 0; i < window->List1->ListCount(); ++i) {
        EXPECT_EQ(window->List1->List(i).find("Secret9"), std::string::npos);
        // Whatever was saved, every row shows the mask at offset 50.
        EXPECT_EQ(window->List1->List(i).substr(50, 8), "********");
    }
    // Another row's password box holds that row's own (blank) password.
    ClickRow(window->List1, 0);
    EXPECT_TRUE(window->fPassword->text().trimmed().isEmpty());
    ClickRow(window->List1, 1);
    // Each row keeps its own password. It comes back padded to 8 characters with the typed case,
    // and the box hides it.
    EXPECT_EQ(window->fPassword->text(), "Secret9 ");
    EXPECT_EQ(window->fPassword->echoMode(), QLineEdit::Password);
}

TEST_F(Users, CancelLeavesTheListedRowAndCloseUnloads) {
    Open("ACK" + kMarie);
    const std::string listed = window->List1->List(0);
    ClickRow(window->List1, 0);
    window->fName->setText("Changed");
    // While editing, the button reads "Cancel". It clears the editor without posting, and once it
    // reads "Close" again a second click unloads the window.
    Click(window->bClose);
    EXPECT_EQ(window->List1->List(0), listed);
    EXPECT_EQ(peer.Posted().size(), 1u);
    EXPECT_TRUE(window->fName->text().isEmpty());
    EXPECT_FALSE(window->fPassword->isEnabled());
    EXPECT_FALSE(window->fLevel->isEnabled());
    EXPECT_EQ(window->fLevel->currentText(), "Admin");
    EXPECT_FALSE(window->fDisable->isChecked());
    Click(window->bClose);
    EXPECT_TRUE(WaitUntil([&] { return window.isNull(); }));
}

TEST_F(Users, ALevelIsPostedAsTypedWithoutCompletionOrNewEntries) {
    Open("ACK" + kMarie);
    ClickRow(window->List1, 0);
    window->fLevel->clearEditText();
    // The editable level combo neither completes "Sys" to "System" nor adds it as a new item. The
    // text is posted as typed.
    QTest::keyClicks(window->fLevel, "Sys");
    PressEnter(window->fLevel);
    EXPECT_EQ(window->fLevel->currentText(), "Sys");
    EXPECT_EQ(window->fLevel->count(), 3);
    peer.Queue("ACK");
    Click(window->bSave);
    EXPECT_EQ(PostedOwn()[3], (form::Field{"Level", "Sys"}));
    EXPECT_EQ(window->fLevel->count(), 3);
    EXPECT_EQ(window->fLevel->currentText(), "Admin");
}

TEST_F(Users, AWindowClosedWhileSavingShowsNothing) {
    Open("ACK" + kMarie);
    ClickRow(window->List1, 0);
    // This failure reply would show a message if the window were still alive to handle it.
    peer.Queue("Database is locked");
    {
        const DeleteDuringNextExchange closer(window);
        Click(window->bSave);
    }
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(peer.LastPosted().front(), (form::Field{"akShun", "PutUsers"}));
    EXPECT_TRUE(messages.entries.empty());
}

class UsersOnServer : public ::testing::Test {
  protected:
    // gtest builds a new fixture for each test, so every test runs against its own server.
    void SetUp() override { UseServer(server); }
    void TearDown() override { delete window.data(); }
    // Deletes any earlier window, so the list is reloaded from the server.
    void OpenFresh() {
        delete window.data();
        window = ShowLoaded<fMUsers>();
        ASSERT_TRUE(window);
    }
    // The qualifier reaches the free function, which this member of the same name hides.
    int RowOf(std::string_view code) const { return ::RowOf(*window->List1, code); }

    kazserver::TestServer server;
    MessageRecorder messages;
    QPointer<fMUsers> window;
};

TEST_F(UsersOnServer, SavedUsersShowInAFreshListAndKeepTheirPasswords) {
    OpenFresh();
    const int manager = RowOf("MANAGER");
    ASSERT_GE(manager, 0);
    EXPECT_EQ(window->List1->List(manager),
              Row("MANAGER", "Operations Manager", "Manager", "0", "5,000.00", "2,000.00"));

    // Renamed with the password box left blank: the stored password stays.
    ClickRow(window->List1, manager);
    window->fName->setText("Ops Manager");
    // Entered as "7,500", it is listed after the reload as "7,500.00".
    window->fPLimit->setText("7,500");
    Click(window->bSave);
    // A new user with empty limits.
    window->fCode->setText("clerk1");
    PressEnter(window->fCode);
    window->fName->setText("Front Clerk");
    window->fPassword->setText("pw1");
    Click(window->bSave);
    EXPECT_TRUE(messages.entries.empty()) << messages.Texts().front();

    OpenFresh();
    ASSERT_GE(RowOf("MANAGER"), 0);
    EXPECT_EQ(window->List1->List(RowOf("MANAGER")),
              Row("MANAGER", "Ops Manager", "Manager", "0", "7,500.00", "2,000.00"));
    ASSERT_GE(RowOf("CLERK1"), 0);
    EXPECT_EQ(window->List1->List(RowOf("CLERK1")),
              Row("CLERK1", "Front Clerk", "Admin", "0", "0.00", "0.00"));
    // The expected log-in replies differ in their last letter, M or A.
    EXPECT_EQ(server.Request("LogMeIn", "MANAGER", "MGR123"), "999M");
    EXPECT_EQ(server.Request("LogMeIn", "clerk1", "pw1"), "999A");

    // The server's refusal reaches the user with the reply.
    ClickRow(window->List1, RowOf("CLERK1"));
    // The server rejects the level, and its reply is shown under "Information Not Updated!".
    window->fLevel->setEditText("Clerk");
    Click(window->bSave);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{
                  "Information Not Updated!\nUnknown level: Clerk (Admin, Manager or System)"});
}

}  // namespace
