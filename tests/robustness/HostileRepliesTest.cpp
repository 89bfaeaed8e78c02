// Every window against replies no server should send: nothing may crash or read out of range,
// and the window stays usable.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <functional>
#include <set>

#include "AccountsWindows.h"
#include "ChildWindow.h"
#include "CommandLabel.h"
#include "Recorders.h"
#include "ReportsWindows.h"
#include "RowList.h"
#include "ScriptedPeer.h"
#include "SetupWindows.h"
#include "WindowRegistry.h"
#include "WritersWindows.h"
#include "fPayout.h"
#include "fStatus.h"

namespace {

std::vector<std::pair<std::string, std::string>> HostileBodies() {
    std::string binary;
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>(i * 37 + 11);
    std::string lines = "ACK";
    for (int i = 0; i < 300; ++i) lines += "\r\n1234\xff\xfe";
    return {
        {"empty", ""},
        {"ack alone", "ACK"},
        {"ack and one character", "ACKx"},
        {"ack and a partial record", "ACK" + std::string(37, '9')},
        {"ack and binary bytes", "ACK" + binary},
        {"ack and line breaks in records", lines},
        {"ack and two megabytes", "ACK" + std::string(2 * 1024 * 1024, '7')},
        {"not ack", "<html>500 Internal Server Error</html>"},
        {"lower-case ack", "ack"},
    };
}

// What a user does next in a window: Display or Check where there is one, then a click on
// the first row of each list. Windows needing typed fields first say so here.
void Use(const std::string& windowName, QWidget* window) {
    // A row may open a window of its own (the ticket recall): it is closed as soon as it shows.
    ModalAnswerer closeOpened([](QWidget* modal) {
        if (qobject_cast<fStatus*>(modal)) return false;
        modal->close();
        return true;
    });
    if (windowName == "fPayout") {
        auto* payout = static_cast<fPayout*>(window);
        payout->fUserID->setText("1001");
        payout->fTransNo->setText("10000001");
    }
    // The accounts editor opens its history and its authorization dialog for a typed code.
    if (windowName == "fMAccounts") {
        auto* code = window->findChild<QLineEdit*>(QStringLiteral("fCode"));
        if (code) code->setText("ACC00001");
        for (const char* command : {"bHistory", "bAuths"}) {
            auto* label = window->findChild<CommandLabel*>(QString::fromLatin1(command));
            if (label) Click(label);
            if (!window->isVisible()) return;
        }
    }
    for (const char* command : {"bDisplay", "bCheck", "bPrint"}) {
        auto* label = window->findChild<CommandLabel*>(QString::fromLatin1(command));
        if (label && label->isVisible()) Click(label);
        if (!window->isVisible()) return;
    }
    for (RowList* list : window->findChildren<RowList*>()) {
        if (list->isVisible() && list->ListCount() > 0) ClickRow(list, 0);
    }
}

// Windows that close themselves when their first load fails, as they are meant to.
const std::set<std::string> kClosedByAFailedLoad = {"fMSystem"};

// Every window the menus open, from the one registry, so a new window cannot be forgotten.
TEST(HostileReplies, NoWindowCrashesOrStopsResponding) {
    // Files the windows read or write stay in a folder of the test's own.
    QTemporaryDir folder;
    QSettings store(QSettings::IniFormat, QSettings::UserScope, "kaz", "kaz");
    store.setValue("files/workingFolder", folder.path());
    store.sync();
    RegisterSetupWindows();
    RegisterWritersWindows();
    RegisterAccountsWindows();
    RegisterReportsWindows();
    ASSERT_FALSE(AllWindows().empty());
    MessageRecorder messages;
    PrintRecorder printer;
    for (const auto& [bodyName, body] : HostileBodies()) {
        for (const WindowEntry& entry : AllWindows()) {
            SCOPED_TRACE(entry.windowName + " / " + bodyName);
            ScriptedPeer peer;
            UsePeer(peer);
            for (int i = 0; i < 12; ++i) peer.Queue(body);
            QPointer<QWidget> window = entry.create();
            window->show();
            const bool mayClose = kClosedByAFailedLoad.count(entry.windowName) > 0;
            ASSERT_TRUE(WaitUntil([&] {
                auto* child = qobject_cast<ChildWindow*>(window.data());
                return (mayClose && !window) ||
                       (window && (!child || !child->FirstActivationPending()));
            }));
            QCoreApplication::processEvents();
            if (mayClose && (!window || !window->isVisible())) {
                delete window.data();
                continue;
            }
            Use(entry.windowName, window);
            QCoreApplication::processEvents();
            ASSERT_FALSE(window.isNull());
            EXPECT_TRUE(window->isVisible());
            delete window.data();
        }
    }
    store.remove("files/workingFolder");
}

}  // namespace
