// The devices window against the reference server: renames keep the identifiers, new devices list.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>

#include "CommandLabel.h"
#include "Recorders.h"
#include "RowList.h"
#include "ServerSession.h"
#include "fMDevices.h"
#include "vbUDF.h"

namespace {

using vbUDF::PadRight;

// Each test gets its own reference server session, set in SetUp before any window exists, so a
// window reopened later in the same test lists what the earlier saves left on the server.
class DevicesOnServer : public ::testing::Test {
  protected:
    void SetUp() override { UseServer(server); }
    // Deleting the QPointer's data does nothing once the window is already gone, because the
    // pointer then reads null.
    void TearDown() override { delete window.data(); }
    void OpenFresh() {
        // The old window is deleted first, so the new one loads its list afresh from the server
        // instead of showing rows it already holds.
        delete window.data();
        window = ShowLoaded<fMDevices>();
        // On failure this ASSERT ends only the helper, not the calling test.
        ASSERT_TRUE(window);
    }
    // The qualified call is needed because this member hides the free RowOf of the same name; the
    // tests treat a negative result as not listed.
    int RowOf(std::string_view code) const { return ::RowOf(*window->List1, code); }

    kazserver::TestServer server;
    MessageRecorder messages;
    QPointer<fMDevices> window;
};

TEST_F(DevicesOnServer, RenamedAndNewDevicesShowInAFreshList) {
    OpenFresh();
    const int terminal = RowOf("TERM1001");
    ASSERT_GE(terminal, 0);
    // A row is the code in 9 characters and the name in 40, so everything from offset 49 on is the
    // 60 characters of identifiers.
    const std::string identifiers = window->List1->List(terminal).substr(49);
    ASSERT_EQ(identifiers.size(), 60u);
    // With nonblank identifiers, the later comparison proves they survive the rename rather than
    // matching blanks.
    EXPECT_NE(vbUDF::Trim(identifiers), "");

    ClickRow(window->List1, terminal);
    window->fName->setText("Counter One");
    Click(window->bSave);
    // Typing a code and pressing Enter opens a new device; the lower-case code is listed
    // upper-cased as KIOSK9.
    window->fCode->setText("kiosk9");
    PressEnter(window->fCode);
    window->fName->setText("Lobby Kiosk");
    Click(window->bSave);
    EXPECT_TRUE(messages.entries.empty());

    OpenFresh();
    ASSERT_GE(RowOf("TERM1001"), 0);
    EXPECT_EQ(window->List1->List(RowOf("TERM1001")),
              "TERM1001 " + PadRight("Counter One", 40) + identifiers);
    ASSERT_GE(RowOf("KIOSK9"), 0);
    EXPECT_EQ(window->List1->List(RowOf("KIOSK9")),
              "KIOSK9   " + PadRight("Lobby Kiosk", 40) + std::string(60, ' '));
}

}  // namespace
