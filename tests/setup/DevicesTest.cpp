/*
 * Drives the devices window against a scripted peer. Each test queues the replies the window will
 * get, opens it, then checks the rows listed, the fields posted and the messages shown. Rows are
 * built from setup records, so a row is 9 characters of code, 40 of name and 60 of identifiers.
 * The tests cover listing, a failed list, renaming a device, saving a new one, cancelling, and a
 * window closed while an exchange runs.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>

#include "CommandLabel.h"
#include "DeleteDuringExchange.h"
#include "Recorders.h"
#include "RowList.h"
#include "ScriptedPeer.h"
#include "SetupRecords.h"
#include "fMDevices.h"
#include "vbUDF.h"

namespace {

using vbUDF::PadRight;

// Builds one devices record from the shared layout; SIM and MAC are made from the code so each
// record's identifiers differ.
std::string Record(const std::string& code, const std::string& name, const std::string& imei) {
    namespace devices = setup::devices;
    return layout::RecordWriter(devices::Record())
        .Set(devices::kCode, code)
        .Set(devices::kName, name)
        .Set(devices::kImei, imei)
        .Set(devices::kSim, "SIM-" + code)
        .Set(devices::kMac, "MAC-" + code)
        .Text();
}

class Devices : public ::testing::Test {
  protected:
    // The reply is queued before the window is shown, since showing it sends the ListDev request
    // that takes the reply.
    void Open(const std::string& listReply) {
        UsePeer(peer);
        peer.Queue(listReply);
        window = ShowLoaded<fMDevices>();
        // A failing ASSERT here returns from this helper only; the test body still runs.
        ASSERT_TRUE(window);
    }
    void TearDown() override { delete window.data(); }

    ScriptedPeer peer;
    MessageRecorder messages;
    QPointer<fMDevices> window;
};

TEST_F(Devices, ListsWholeRecordsOnlyAsRows) {
    // The trailing 60 characters are not a whole record, so only two rows are expected.
    Open("ACK" + Record("DEV1", "Front counter", "IMEI-1") + Record("DEV2", "Back", "IMEI-2") +
         std::string(60, 'x'));
    EXPECT_EQ(peer.LastPosted().front(), (form::Field{"akShun", "ListDev"}));
    ASSERT_EQ(window->List1->ListCount(), 2);
    const std::string row = window->List1->List(0);
    // 109 is 9 for the code column, 40 for the name and 60 for the identifiers, the IMEI taking
    // the first 20.
    EXPECT_EQ(row.size(), 109u);
    EXPECT_EQ(row.substr(0, 9), "DEV1     ");
    EXPECT_EQ(row.substr(9, 40), PadRight("Front counter", 40));
    EXPECT_EQ(row.substr(49, 20), PadRight("IMEI-1", 20));
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(Devices, FailedListStaysEmptyAndSilent) {
    // A reply without the ACK prefix counts as a failure: no rows, and no message either.
    Open("NAKError Connecting.....refused");
    EXPECT_EQ(window->List1->ListCount(), 0);
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(Devices, RenamingKeepsTheIdentifiersAndPostsTrimmedFields) {
    Open("ACK" + Record("DEV1", "Front counter", "IMEI-1") + Record("DEV2", "Back", "IMEI-2"));
    ClickRow(window->List1, 1);
    // The code box keeps the code padded to 8, while the name box shows it trimmed.
    EXPECT_EQ(window->fCode->text(), "DEV2    ");
    EXPECT_EQ(window->fName->text(), "Back");
    EXPECT_EQ(window->fIMEI->text().toStdString(), PadRight("IMEI-2", 20));
    // Identifiers are shown but disabled, so on an existing device only the name can change.
    EXPECT_FALSE(window->fIMEI->isEnabled());
    window->fName->setText("  Back office ");
    peer.Queue("ACK");
    Click(window->bSave);
    const form::Fields posted = peer.LastPosted();
    // Six fields: four common ones led by the action, then Code and Name, both stripped of the
    // padding and blanks seen in the boxes.
    ASSERT_EQ(posted.size(), 6u);
    EXPECT_EQ(posted[0], (form::Field{"akShun", "PutDev"}));
    EXPECT_EQ(posted[4], (form::Field{"Code", "DEV2"}));
    EXPECT_EQ(posted[5], (form::Field{"Name", "Back office"}));
    ASSERT_EQ(window->List1->ListCount(), 2);
    // The row keeps the name as typed, blanks included, and the old identifiers; in the record the
    // identifiers start at 48, because the record puts no blank after its 8-character code, one
    // less than the row's 49.
    EXPECT_EQ(window->List1->List(1), "DEV2     " + PadRight("  Back office ", 40) +
                                          Record("DEV2", "", "IMEI-2").substr(48));
    // After a successful save the editor is blank again, with the code box enabled and the
    // identifiers cleared.
    EXPECT_TRUE(window->fCode->isEnabled());
    EXPECT_TRUE(window->fIMEI->text().isEmpty());
}

TEST_F(Devices, NewCodeIsCutToEightAndListedWithoutIdentifiers) {
    Open("ACK");
    // On Enter the code is upper-cased and cut to 8 characters, so newdevice9 becomes NEWDEVIC.
    window->fCode->setText("newdevice9");
    PressEnter(window->fCode);
    EXPECT_EQ(window->fCode->text(), "NEWDEVIC");
    window->fName->setText("Kiosk");
    // A reply without ACK fails the save; the warning leaves out the server's text, and the row is
    // listed anyway.
    peer.Queue("Database is locked");
    Click(window->bSave);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Information Not Updated!"});
    EXPECT_EQ(messages.entries.front().kind, "warning");
    ASSERT_EQ(window->List1->ListCount(), 1);
    // A new device has no identifiers yet, so its 60 identifier characters are blanks.
    EXPECT_EQ(window->List1->List(0), "NEWDEVIC " + PadRight("Kiosk", 40) + std::string(60, ' '));
}

TEST_F(Devices, BlankStateAndCancelLeaveTheListedRow) {
    Open("ACK" + Record("DEV1", "Front counter", "IMEI-1"));
    EXPECT_EQ(window->windowTitle(), "System:Device Information");
    // The idle editor: only the code box is usable, the identifier boxes are empty, disabled and
    // read-only, and Save is hidden.
    auto expectBlank = [&] {
        EXPECT_TRUE(window->fCode->isEnabled());
        EXPECT_TRUE(window->fCode->text().isEmpty());
        EXPECT_FALSE(window->fName->isEnabled());
        EXPECT_TRUE(window->fName->text().isEmpty());
        for (QLineEdit* shown : {window->fIMEI, window->fSIM, window->fMAC}) {
            EXPECT_TRUE(shown->text().isEmpty());
            EXPECT_FALSE(shown->isEnabled());
            EXPECT_TRUE(shown->isReadOnly());
        }
        EXPECT_FALSE(window->bSave->isVisible());
        EXPECT_EQ(window->bClose->text(), "Close");
        EXPECT_FALSE(window->Editing());
    };
    expectBlank();
    const std::string listed = window->List1->List(0);
    ClickRow(window->List1, 0);
    EXPECT_TRUE(window->fName->isEnabled());
    EXPECT_FALSE(window->fIMEI->isEnabled());
    EXPECT_EQ(window->fMAC->text().toStdString(), PadRight("MAC-DEV1", 20));
    window->fName->setText("Changed");
    // Close while editing acts as Cancel: the typed name is dropped, the row keeps its text and
    // only the list request was ever posted.
    Click(window->bClose);
    expectBlank();
    EXPECT_EQ(window->List1->List(0), listed);
    EXPECT_EQ(peer.Posted().size(), 1u);
    // A second Close, from the blank state, closes the window; WaitUntil sees this through the
    // QPointer turning null.
    Click(window->bClose);
    EXPECT_TRUE(WaitUntil([&] { return window.isNull(); }));
}

TEST_F(Devices, AWindowClosedDuringAnExchangeIsLeftAlone) {
    UsePeer(peer);
    peer.Queue("ACK" + Record("DEV1", "Front counter", "IMEI-1"));
    // The window is built by hand so the closer can be set up before show starts the list
    // exchange.
    QPointer<fMDevices> loading = new fMDevices;
    {
        // The window is expected to be deleted from inside the list request that show starts.
        const DeleteDuringNextExchange closer(loading);
        loading->show();
        EXPECT_TRUE(WaitUntil([&] { return loading.isNull(); }));
    }

    Open("ACK" + Record("DEV1", "Front counter", "IMEI-1"));
    ClickRow(window->List1, 0);
    // A failing reply would normally bring a warning; with the window deleted during the save,
    // none may appear.
    peer.Queue("Database is locked");
    {
        const DeleteDuringNextExchange closer(window);
        Click(window->bSave);
    }
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(peer.LastPosted().front(), (form::Field{"akShun", "PutDev"}));
    EXPECT_TRUE(messages.entries.empty());
}

}  // namespace
