// Every window against replies no server should send: nothing may crash or read out of range,
// and the window stays usable.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <functional>

#include "ChildWindow.h"
#include "CommandLabel.h"
#include "Recorders.h"
#include "RowList.h"
#include "ScriptedPeer.h"
#include "fEnterNumbers.h"
#include "fMDevices.h"
#include "fMHouses.h"
#include "fMLimits.h"
#include "fMUsers.h"
#include "fMWriters.h"
#include "fPayout.h"
#include "fTransReview.h"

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

struct WindowCase {
    const char* name;
    std::function<ChildWindow*()> create;
    // What a user does next: a click on a command or a row.
    std::function<void(ChildWindow*)> use;
};

template <class Window>
std::function<void(ChildWindow*)> ClickFirstRow() {
    return [](ChildWindow* window) {
        auto* list = static_cast<Window*>(window)->List1;
        if (list->ListCount() > 0) ClickRow(list, 0);
    };
}

std::vector<WindowCase> Windows() {
    return {
        {"fMDevices", [] { return new fMDevices; }, ClickFirstRow<fMDevices>()},
        {"fMHouses", [] { return new fMHouses; }, ClickFirstRow<fMHouses>()},
        {"fMLimits", [] { return new fMLimits; }, ClickFirstRow<fMLimits>()},
        {"fMUsers", [] { return new fMUsers; }, ClickFirstRow<fMUsers>()},
        {"fMWriters", [] { return new fMWriters; }, ClickFirstRow<fMWriters>()},
        {"fEnterNumbers", [] { return new fEnterNumbers; }, [](ChildWindow*) {}},
        {"fTransReview", [] { return new fTransReview; },
         [](ChildWindow* window) { Click(static_cast<fTransReview*>(window)->bDisplay); }},
        {"fPayout", [] { return new fPayout; },
         [](ChildWindow* window) {
             auto* payout = static_cast<fPayout*>(window);
             payout->fUserID->setText("1001");
             payout->fTransNo->setText("10000001");
             Click(payout->bCheck);
         }},
    };
}

TEST(HostileReplies, NoWindowCrashesOrStopsResponding) {
    MessageRecorder messages;
    PrintRecorder printer;
    for (const auto& [bodyName, body] : HostileBodies()) {
        for (const WindowCase& windowCase : Windows()) {
            SCOPED_TRACE(std::string(windowCase.name) + " / " + bodyName);
            ScriptedPeer peer;
            UsePeer(peer);
            for (int i = 0; i < 12; ++i) peer.Queue(body);
            QPointer<ChildWindow> window = windowCase.create();
            window->show();
            ASSERT_TRUE(WaitUntil([&] { return window && !window->FirstActivationPending(); }));
            windowCase.use(window);
            QCoreApplication::processEvents();
            ASSERT_FALSE(window.isNull());
            EXPECT_TRUE(window->isVisible());
            delete window.data();
        }
    }
}

}  // namespace
