// Every window the menus open, opened through the main window as a user opens it: a command's
// letter does what its click does, and the commands stay where they are when one comes or goes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <map>
#include <set>

#include "AccountsWindows.h"
#include "ChildWindow.h"
#include "Clock.h"
#include "CommandLabel.h"
#include "Layout.h"
#include "Messages.h"
#include "ProgramEnd.h"
#include "Recorders.h"
#include "ReportsWindows.h"
#include "RowList.h"
#include "SalesRecords.h"
#include "ScriptedPeer.h"
#include "SetupWindows.h"
#include "WindowRegistry.h"
#include "WritersWindows.h"
#include "fMain.h"
#include "fStatus.h"
#include "vbUDF.h"

namespace {

using vbUDF::PadLeft;
using vbUDF::PadRight;

std::string Balances(const std::string& code, const std::string& name, const std::string& forward) {
    namespace f = sales::forward;
    return layout::RecordWriter(f::Record())
        .Set(f::kCode, code)
        .Set(f::kText, name)
        .Set(f::kLottoSales, PadLeft("50", 10))
        .Set(f::kTopUpSales, PadLeft("10", 10))
        .Set(f::kCasinoPayments, PadLeft("0", 10))
        .Set(f::kLottoPayouts, PadLeft("-20", 10))
        .Set(f::kCasinoCashOuts, PadLeft("-5", 10))
        .Set(f::kCellular, "5091111111")
        .Set(f::kBalanceForward, PadLeft(forward, 10))
        .Text();
}

// What a window's opening exchanges are answered with, where it needs records for its controls
// to have anything to do; every other request is refused by the peer.
std::vector<std::string> OpeningReplies(const std::string& windowName) {
    if (windowName == "formCommissions")
        return {"ACK" + Balances("1001", "Marie", "100") + Balances("1002", "Lakay", "-30.5")};
    if (windowName == "fMSystem") return {"ACK" + std::string(462, ' ')};
    if (windowName == "fMAccounts") return {"ACK" + PadRight("ACC00001Marie Noel", 99)};
    return {};
}

// The main window, logged in, with every window registered, talking to the scripted peer.
class EveryWindow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        RegisterSetupWindows();
        RegisterWritersWindows();
        RegisterAccountsWindows();
        RegisterReportsWindows();
    }
    void SetUp() override {
        Clock::SetFixed(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
        program::SetEnd([] {});
        UsePeer(peer);
        main = new fMain;
        main->show();
        ASSERT_TRUE(
            WaitUntil([&] { return main->LoginWindow() && main->LoginWindow()->isVisible(); }));
        peer.Queue("999S");
        main->LoginWindow()->fUserID->setText("user");
        PressEnter(main->LoginWindow()->fUserID);
        main->LoginWindow()->fPassword->setText("pw");
        PressEnter(main->LoginWindow()->fPassword);
        ASSERT_TRUE(WaitUntil([&] { return !main->LoginWindow()->isVisible(); }));
        ASSERT_FALSE(AllWindows().empty());
    }
    void TearDown() override {
        CloseAll();
        delete main;
        program::SetEnd({});
        Clock::SetFixed(std::nullopt);
    }

    // Opens the window of a menu item as the menu does and lets its first activation run;
    // the window is active, so its letters act.
    QPointer<QWidget> Open(const WindowEntry& entry) {
        peer.Clear();
        for (const std::string& reply : OpeningReplies(entry.windowName)) peer.Queue(reply);
        messages.entries.clear();
        main->OpenWindow(entry.menuCode);
        QPointer<QWidget> window;
        for (QWidget* widget : QApplication::allWidgets()) {
            if (widget->objectName() == QString::fromStdString(entry.windowName) &&
                widget->isVisible())
                window = widget;
        }
        if (!window) return nullptr;
        if (!WaitUntil([&] {
                auto* child = qobject_cast<ChildWindow*>(window.data());
                return !window || !child || !child->FirstActivationPending();
            }))
            return nullptr;
        QCoreApplication::processEvents();
        if (!window || !window->isVisible()) return nullptr;
        QApplication::setActiveWindow(window->window());
        if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
            main->Workspace()->setActiveSubWindow(frame);
        if (!QTest::qWaitForWindowActive(window->window())) return nullptr;
        return window;
    }
    void CloseAll() {
        for (QMdiSubWindow* frame : main->Workspace()->subWindowList()) frame->close();
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top != main && top->isVisible()) top->close();
        }
        for (QWidget* modal = QApplication::activeModalWidget(); modal;
             modal = QApplication::activeModalWidget()) {
            modal->close();
            QCoreApplication::processEvents();
            if (modal == QApplication::activeModalWidget()) break;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    ScriptedPeer peer;
    MessageRecorder messages;
    PrintRecorder printer;
    fMain* main = nullptr;
};

// The commands of the window itself, not of windows it holds.
std::vector<CommandLabel*> Commands(QWidget* window) {
    std::vector<CommandLabel*> commands;
    for (CommandLabel* command : window->findChildren<CommandLabel*>()) {
        if (CommandScope(command) == window) commands.push_back(command);
    }
    return commands;
}

// The text boxes a user types into; the boxes inside date pickers and combo boxes are theirs.
std::vector<QLineEdit*> Edits(QWidget* window) {
    std::vector<QLineEdit*> edits;
    for (QLineEdit* edit : window->findChildren<QLineEdit*>()) {
        if (!edit->objectName().isEmpty() && edit->isVisible() && edit->isEnabled() &&
            !edit->isReadOnly() && CommandScope(edit) == window)
            edits.push_back(edit);
    }
    return edits;
}

// What a user can see of a window, and whether it is still there.
std::vector<std::string> State(const QPointer<QWidget>& window) {
    if (!window) return {"<closed>"};
    std::vector<std::string> state;
    for (QLineEdit* edit : window->findChildren<QLineEdit*>())
        state.push_back(edit->objectName().toStdString() + "=" + edit->text().toStdString());
    for (QComboBox* box : window->findChildren<QComboBox*>())
        state.push_back(box->objectName().toStdString() + "=" + box->currentText().toStdString());
    for (RowList* list : window->findChildren<RowList*>()) {
        for (int i = 0; i < list->ListCount(); ++i)
            state.push_back(list->objectName().toStdString() + ":" + list->List(i));
    }
    for (CommandLabel* command : Commands(window))
        state.push_back(command->objectName().toStdString() + (command->isVisible() ? "+" : "-") +
                        command->text().toStdString());
    return state;
}

// Windows opened by a command or a row (the ticket recall, the authorizations) close as soon
// as they show; the status window is left to its exchange.
ModalAnswerer CloseOpenedWindows() {
    return ModalAnswerer([](QWidget* modal) {
        if (qobject_cast<fStatus*>(modal)) return false;
        modal->close();
        return true;
    });
}

// Where a user starts: the first entry of each list to choose from, then the first row of
// each list (an editor opens its record, the commissions show a writer's day).
void Prepare(QWidget* window) {
    const ModalAnswerer closer = CloseOpenedWindows();
    for (QComboBox* box : window->findChildren<QComboBox*>()) {
        if (!box || !box->isVisible() || !box->isEnabled() || box->isEditable() ||
            box->count() == 0 || box->currentIndex() >= 0)
            continue;
        box->setCurrentIndex(0);
        emit box->activated(0);
        if (!window->isVisible()) return;
    }
    for (RowList* list : window->findChildren<RowList*>()) {
        if (list->isVisible() && list->ListCount() > 0) ClickRow(list, 0);
        if (!window->isVisible()) return;
    }
}

void Type(QLineEdit* edit, const QString& text) {
    edit->setFocus(Qt::MouseFocusReason);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

const QString kTyped = QStringLiteral("12500.75");

// How the command is given after typing.
enum class Way { LeaveThenCommand, Click, Letter };

struct Outcome {
    std::vector<form::Fields> posted;
    std::vector<std::string> messages;
    std::vector<std::string> state;
};

// A value typed into an edit that reacts to losing the focus, then a command: by its click and
// by its letter it gives what the command gives when the focus has left the edit first.
TEST_F(EveryWindow, ACommandsLetterDoesWhatItsClickDoesAfterTyping) {
    std::map<std::string, std::vector<std::string>> reacting;  // window -> edits
    for (const WindowEntry& entry : AllWindows()) {
        SCOPED_TRACE(entry.windowName);
        QPointer<QWidget> window = Open(entry);
        if (!window) {
            CloseAll();
            continue;
        }
        Prepare(window);
        for (QLineEdit* edit : Edits(window)) {
            if (!window) break;
            Type(edit, kTyped);
            const std::vector<std::string> typed = State(window);
            QTest::keyClick(edit, Qt::Key_Tab);
            if (State(window) != typed)
                reacting[entry.windowName].push_back(edit->objectName().toStdString());
        }
        CloseAll();
    }
    // The two boxes known to react; any other found is tested the same way.
    EXPECT_EQ(reacting["formCommissions"], std::vector<std::string>{"fBalanceForward"});
    EXPECT_EQ(reacting["fMLimits"], std::vector<std::string>{"fAmount"});

    const auto run = [&](const WindowEntry& entry, const std::string& editName,
                         const std::string& commandName, Way way) {
        Outcome outcome;
        QPointer<QWidget> window = Open(entry);
        if (!window) {
            ADD_FAILURE() << "did not open";
            return outcome;
        }
        Prepare(window);
        auto* edit = window->findChild<QLineEdit*>(QString::fromStdString(editName));
        auto* command = window->findChild<CommandLabel*>(QString::fromStdString(commandName));
        if (!edit || !command) {
            ADD_FAILURE() << "no " << editName << " or " << commandName;
            return outcome;
        }
        Type(edit, kTyped);
        {
            const ModalAnswerer closer = CloseOpenedWindows();
            switch (way) {
                case Way::LeaveThenCommand:
                    QTest::keyClick(edit, Qt::Key_Tab);
                    emit command->Click();
                    break;
                case Way::Click:
                    Click(command);
                    break;
                case Way::Letter:
                    QTest::keyClick(QApplication::focusWidget(),
                                    static_cast<Qt::Key>(command->ShortcutLetter().unicode()),
                                    Qt::AltModifier);
                    break;
            }
            QCoreApplication::processEvents();
        }
        outcome.posted = peer.Posted();
        outcome.messages = messages.Texts();
        outcome.state = State(window);
        CloseAll();
        return outcome;
    };

    int pairs = 0;
    for (const auto& [windowName, edits] : reacting) {
        const WindowEntry* entry = nullptr;
        for (const WindowEntry& each : AllWindows()) {
            if (each.windowName == windowName) entry = &each;
        }
        ASSERT_TRUE(entry);
        // The commands on offer once the edit is typed into.
        std::vector<std::string> commands;
        if (QPointer<QWidget> window = Open(*entry)) {
            Prepare(window);
            for (CommandLabel* command : Commands(window)) {
                if (command->isVisible() && command->isEnabled() &&
                    !command->ShortcutLetter().isNull())
                    commands.push_back(command->objectName().toStdString());
            }
        }
        CloseAll();
        for (const std::string& editName : edits) {
            for (const std::string& commandName : commands) {
                SCOPED_TRACE(windowName + " " + editName + " " + commandName);
                const Outcome expected = run(*entry, editName, commandName, Way::LeaveThenCommand);
                for (Way way : {Way::Click, Way::Letter}) {
                    const Outcome got = run(*entry, editName, commandName, way);
                    const char* how = way == Way::Click ? "click" : "letter";
                    EXPECT_EQ(got.posted, expected.posted) << how;
                    EXPECT_EQ(got.messages, expected.messages) << how;
                    EXPECT_EQ(got.state, expected.state) << how;
                }
                ++pairs;
            }
        }
    }
    EXPECT_GE(pairs, 3);
}

// The case that was found: a new balance forward typed, then Alt+S, saves the typed balance.
TEST_F(EveryWindow, CommissionsSavedByTheirLetterPostTheTypedBalanceForward) {
    const WindowEntry* entry = FindWindowEntry("menuProcessCommissions");
    ASSERT_TRUE(entry);
    QPointer<QWidget> window = Open(*entry);
    ASSERT_TRUE(window);
    auto* code = window->findChild<QComboBox*>("fCode");
    code->setCurrentIndex(0);
    emit code->activated(0);
    Type(window->findChild<QLineEdit*>("fBalanceForward"), "80");
    auto* save = window->findChild<CommandLabel*>("bSave");
    ASSERT_EQ(save->ShortcutLetter(), QChar('S'));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    ASSERT_EQ(messages.Texts().front(), "Process Commission?");
    const form::Fields posted = peer.LastPosted();
    EXPECT_EQ(PostedField(posted, "NewBal"), "115");
    EXPECT_NE(PostedField(posted, "Data").find("Balance Forward 80.00"), std::string::npos);
}

// Each command's place, in the window's own coordinates, while another one hides or shows.
std::map<std::string, QRect> Places(QWidget* window) {
    QCoreApplication::processEvents();
    std::map<std::string, QRect> places;
    for (CommandLabel* command : Commands(window)) {
        if (command->isVisible())
            places[command->objectName().toStdString()] =
                QRect(command->mapTo(window, QPoint(0, 0)), command->size());
    }
    return places;
}

TEST_F(EveryWindow, CommandsKeepTheirPlacesWhenOneHidesOrShows) {
    int windows = 0;
    for (const WindowEntry& entry : AllWindows()) {
        SCOPED_TRACE(entry.windowName);
        QPointer<QWidget> window = Open(entry);
        if (!window) {
            CloseAll();
            continue;
        }
        ++windows;
        for (CommandLabel* command : Commands(window)) {
            SCOPED_TRACE(command->objectName().toStdString());
            const bool shown = command->isVisible();
            for (bool visible : {!shown, shown}) {
                std::map<std::string, QRect> before = Places(window);
                command->setVisible(visible);
                std::map<std::string, QRect> after = Places(window);
                before.erase(command->objectName().toStdString());
                after.erase(command->objectName().toStdString());
                EXPECT_EQ(after, before) << (visible ? "shown" : "hidden");
            }
        }
        CloseAll();
    }
    EXPECT_GT(windows, 20);
}

// Save hides once it has saved: a second click of a double click lands where it was, on
// nothing, and not on the Close that used to slide under the mouse.
TEST_F(EveryWindow, DoubleClickOnSaveLeavesTheAccountsEditorOpen) {
    const WindowEntry* entry = FindWindowEntry("mma");
    ASSERT_TRUE(entry);
    QPointer<QWidget> window = Open(*entry);
    ASSERT_TRUE(window);
    auto* list = window->findChild<RowList*>("List1");
    ASSERT_EQ(list->ListCount(), 1);
    ClickRow(list, 0);
    auto* save = window->findChild<CommandLabel*>("bSave");
    ASSERT_TRUE(save->isVisible());
    const QPoint spot = save->mapTo(window, save->rect().center());
    peer.Queue("ACK");
    for (int click = 0; click < 2 && window; ++click) {
        QWidget* under = window->childAt(spot);
        ASSERT_TRUE(under);
        QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, under->mapFrom(window, spot));
        QCoreApplication::processEvents();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(window.isNull()) << "the second click closed the editor";
    EXPECT_FALSE(save->isVisible());
    EXPECT_EQ(PostedField(peer.LastPosted(), "akShun"), "PutAccounts3");
}

// Every question asks before stored data changes: Enter, on the box as it comes up, answers No,
// and the box carries no icon.
TEST(Questions, EnterAnswersNoOnABoxWithoutIcon) {
    for (const char* text : {"Flag Deposit as Reconciled?", "Process Commission?"}) {
        SCOPED_TRACE(text);
        QMessageBox::Icon icon = QMessageBox::Critical;
        QString defaultButton;
        ModalAnswerer enter([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box) return false;
            icon = box->icon();
            if (box->defaultButton()) defaultButton = box->defaultButton()->text();
            QTest::keyClick(box, Qt::Key_Return);
            return true;
        });
        EXPECT_FALSE(Messages::AskYesNo(nullptr, text));
        EXPECT_EQ(enter.answered, 1);
        EXPECT_EQ(icon, QMessageBox::NoIcon);
        EXPECT_EQ(defaultButton.remove('&').toStdString(), "No");
    }
}

}  // namespace
