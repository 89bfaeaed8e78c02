/*
 * Exercises the application shell against a scripted peer: menu visibility by user level, the
 * caption clock, the login form's posting and refusal rules, log off closing every window of the
 * previous user, fixed-size MDI windows, and the startup configuration window. The Shell fixture
 * registers placeholder windows under menu codes, builds fMain and waits for its login form. Tests
 * then drive that form with Enter presses whose server replies were queued beforehand. The clock
 * is fixed only inside tests that compare captions, and it is reset before they end.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

#include "ChildWindow.h"
#include "Clock.h"
#include "CommandLabel.h"
#include "Levels.h"
#include "ProgramEnd.h"
#include "Recorders.h"
#include "ScriptedPeer.h"
#include "SelectConfig.h"
#include "SysValues.h"
#include "WindowRegistry.h"
#include "fLogin.h"
#include "fMain.h"

namespace {

// Only the upper-case letters S, M and A open any menus. Lower-case "s", an empty level and
// unknown letters all open none.
TEST(Levels, EachLetterOpensItsMenus) {
    struct Case {
        const char* level;
        MenuVisibility menus;
    };
    const Case cases[] = {
        {"S", {true, true, true, true}},    {"M", {false, true, true, true}},
        {"A", {false, false, false, true}}, {"X", {false, false, false, false}},
        {"", {false, false, false, false}}, {"s", {false, false, false, false}},
    };
    for (const auto& c : cases) EXPECT_TRUE(MenusForLevel(c.level) == c.menus) << c.level;
}

class Placeholder : public ChildWindow {
  public:
    explicit Placeholder(const char* name) : ChildWindow(name, QString::fromLatin1(name)) {}

  protected:
    void FirstActivation() override {}
};

// A function-local static shared across tests. The test that reads it clears it just before
// LogOff, so closes from earlier tests do not count.
std::vector<std::string>& ClosedWindows() {
    static std::vector<std::string> closed;
    return closed;
}

// Notes its name when it is closed.
class NotingPlaceholder : public Placeholder {
  public:
    using Placeholder::Placeholder;

  protected:
    // The name is recorded before the base close runs, so the list follows the order in which
    // closes were asked for.
    void closeEvent(QCloseEvent* event) override {
        ClosedWindows().push_back(objectName().toStdString());
        Placeholder::closeEvent(event);
    }
};

// The main window with the login over it, talking to a scripted peer.
class Shell : public ::testing::Test {
  protected:
    void SetUp() override {
        // Counting the calls lets the Cancel and Exit tests check that the program asked to end
        // exactly once.
        program::SetEnd([this] { ++ends; });
        RegisterWindow(
            {"mmh", "fMHouses", WindowKind::Child, [] { return new Placeholder("fMHouses"); }});
        RegisterWindow({"mrgs", "fGameSummary", WindowKind::Child,
                        [] { return new Placeholder("fGameSummary"); }});
        // A top-level window, not an MDI child. It never appears in subWindowList, so tests find
        // it through QApplication::topLevelWidgets.
        RegisterWindow({"mapay", "fPayout", WindowKind::TopLevel, [] {
                            auto* window = new QWidget;
                            window->setObjectName(QStringLiteral("fPayout"));
                            return window;
                        }});
        UsePeer(peer);
        main = new fMain;
        main->show();
        ASSERT_TRUE(
            WaitUntil([this] { return main->LoginWindow() && main->LoginWindow()->isVisible(); }));
        // A QPointer, so it becomes null if the login form is deleted; the login test accepts
        // either a hidden or a deleted form.
        login = main->LoginWindow();
    }
    void TearDown() override {
        program::SetEnd({});
        delete main;
    }

    // The first Enter stores the user ID and moves the focus on; the second Enter posts. A reply
    // must already be queued on the peer before this is called.
    void LogIn(const char* user, const char* password) {
        login->fUserID->setText(user);
        PressEnter(login->fUserID);
        login->fPassword->setText(password);
        PressEnter(login->fPassword);
    }

    // The menu's action is what the menu bar shows or hides, so its visibility is the menu's
    // visibility.
    bool Visible(const char* menu) { return main->Menu(menu)->menuAction()->isVisible(); }

    ScriptedPeer peer;
    MessageRecorder messages;
    fMain* main = nullptr;
    QPointer<fLogin> login;
    int ends = 0;
};

// A twelve-hour clock with a zero-padded hour. Midnight reads 12:00:00 AM, noon reads 12:00:00 PM,
// and 23:05 reads 11:05:00 PM.
TEST(CaptionClock, DayDateAtTwelveHourTime) {
    struct Case {
        QTime time;
        const char* stamp;
    };
    const Case cases[] = {
        {QTime(14, 7, 9), "Mon 05-Mar-2012 @ 02:07:09 PM"},
        {QTime(0, 0, 0), "Mon 05-Mar-2012 @ 12:00:00 AM"},
        {QTime(12, 0, 0), "Mon 05-Mar-2012 @ 12:00:00 PM"},
        {QTime(11, 59, 59), "Mon 05-Mar-2012 @ 11:59:59 AM"},
        {QTime(23, 5, 0), "Mon 05-Mar-2012 @ 11:05:00 PM"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Clock::CaptionStamp(QDateTime(QDate(2012, 3, 5), c.time)), c.stamp);
    }
}

// The user ID is trimmed inside the brackets: "ABC     " shows as "(ABC)", and no user shows as
// "()".
TEST_F(Shell, CaptionNamesVersionTimeAndTheTrimmedUser) {
    Clock::SetFixed(QDateTime(QDate(2012, 3, 5), QTime(14, 7, 9)));
    EXPECT_EQ(main->CaptionText(),
              "Tarvona Administration System v.2012.205-100 on Mon 05-Mar-2012 @ 02:07:09 PM ()");
    SysValues().SysUserID = "ABC     ";
    EXPECT_EQ(
        main->CaptionText(),
        "Tarvona Administration System v.2012.205-100 on Mon 05-Mar-2012 @ 02:07:09 PM (ABC)");
    Clock::SetFixed(std::nullopt);
}

TEST_F(Shell, CaptionBeforeLoginEndsInEmptyBrackets) {
    EXPECT_TRUE(main->windowTitle().startsWith("Tarvona Administration System v.2012.205-100 on "));
    EXPECT_TRUE(main->windowTitle().endsWith(" ()"));
}

TEST_F(Shell, EveryMenuItemIsPresentUnderItsCode) {
    struct Item {
        const char* code;
        const char* caption;
    };
    // A doubled ampersand in an action text shows as one literal ampersand rather than marking a
    // shortcut key.
    const Item items[] = {{"mfcp", "Change Password"},
                          {"mflo", "Log Off"},
                          {"mfe", "Exit"},
                          {"mssi", "Receipt Configuration"},
                          {"mawd", "Writer Deposits && Adjustments"},
                          {"menuProcessCommissions", "Process Commissions"},
                          {"maapa", "Account Payments && Adjustments"},
                          {"mrhc", "Hedge Calculator"},
                          {"mmh", "Houses"},
                          {"mrgs", "Game Summary"},
                          {"msat", "Audit Trail"}};
    for (const auto& item : items) {
        QAction* action = main->MenuItem(item.code);
        ASSERT_NE(action, nullptr) << item.code;
        EXPECT_EQ(action->text(), item.caption) << item.code;
    }
    EXPECT_TRUE(main->MenuItem("mmh")->isEnabled());
    EXPECT_FALSE(main->MenuItem("mrhc")->isEnabled()) << "a window not built yet cannot be chosen";
    EXPECT_TRUE(main->MenuItem("mfcp")->isEnabled());
    // The audit trail is a System item: only level S sees its menu.
    EXPECT_TRUE(main->Menu("ms")->actions().contains(main->MenuItem("msat")));
}

// Both fields are upper-cased and padded or cut to eight characters: "abc" becomes "ABC     " and
// the ten-character "secretpass" becomes "SECRETPA".
TEST_F(Shell, LoginPostsTheFourStandardFieldsPaddedAndUpperCased) {
    SysValues().SysDevice = "BRENLOW1";
    peer.Queue("999S");
    LogIn("abc", "secretpass");
    ASSERT_EQ(peer.Posted().size(), 1u);
    const form::Fields expected = {{"akShun", "LogMeIn"},
                                   {"deVice", "BRENLOW1"},
                                   {"userId", "ABC     "},
                                   {"passWord", "SECRETPA"}};
    EXPECT_EQ(peer.LastPosted(), expected);
    EXPECT_EQ(SysValues().SysLevel, "S");
    ASSERT_TRUE(WaitUntil([&] { return login.isNull() || !login->isVisible(); }));
    EXPECT_TRUE(main->windowTitle().endsWith(" ()")) << "the caption changes at the next tick";
    // The caption is rebuilt only on Timer1's tick. A 10 ms interval brings the next tick quickly,
    // instead of waiting out the normal one.
    main->Timer1->setInterval(10);
    ASSERT_TRUE(WaitUntil([&] { return main->windowTitle().endsWith(" (ABC)"); }));
}

TEST_F(Shell, EachLevelShowsItsMenus) {
    struct Case {
        const char* reply;
        bool system, manager, reports, admin;
    };
    // Matches MenusForLevel: "999X" with an unknown letter and "999" with no letter at all both
    // leave the four level menus hidden.
    const Case cases[] = {{"999S", true, true, true, true},
                          {"999M", false, true, true, true},
                          {"999A", false, false, false, true},
                          {"999X", false, false, false, false},
                          {"999", false, false, false, false}};
    for (const auto& c : cases) {
        // Each case logs off first, so the menus come only from the reply to this case's login.
        main->LogOff();
        ASSERT_TRUE(
            WaitUntil([&] { return main->LoginWindow() && main->LoginWindow()->isVisible(); }));
        login = main->LoginWindow();
        peer.Queue(c.reply);
        LogIn("user", "pw");
        EXPECT_EQ(Visible("ms"), c.system) << c.reply;
        EXPECT_EQ(Visible("mm"), c.manager) << c.reply;
        EXPECT_EQ(Visible("mr"), c.reports) << c.reply;
        EXPECT_EQ(Visible("ma"), c.admin) << c.reply;
        // The File and Window menus stay visible at every level.
        EXPECT_TRUE(Visible("mf"));
        EXPECT_TRUE(Visible("mw"));
    }
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(Shell, RefusalWarnsAndEmptiesBothBoxes) {
    // Each of these replies counts as a refusal, including an empty one. The login stays up with
    // both boxes emptied, so the next pass can type into them afresh.
    for (const char* reply : {"ACK", "Refused", ""}) {
        peer.Queue(reply);
        LogIn("user", "wrong");
        ASSERT_FALSE(messages.entries.empty());
        EXPECT_EQ(messages.entries.back().kind, "warning");
        EXPECT_EQ(messages.entries.back().text, "Invalid User ID/Password Entered!");
        EXPECT_TRUE(login->isVisible());
        EXPECT_TRUE(login->fUserID->text().isEmpty());
        EXPECT_TRUE(login->fPassword->text().isEmpty());
    }
    EXPECT_FALSE(Visible("ma"));
}

TEST_F(Shell, UnreachableServerIsARefusalToo) {
    // Nothing is queued and the server points at port 1 on the local host. The failure is reported
    // in the same words as a refused login.
    SysValues().SysServer = "127.0.0.1:1";
    LogIn("user", "pw");
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Invalid User ID/Password Entered!"});
}

// The user ID posted is the one the last Enter in the user ID box stored, not what the box shows.
TEST_F(Shell, LoginSendsTheUserIdStoredByTheLastEnter) {
    login->fUserID->setText("first");
    PressEnter(login->fUserID);
    EXPECT_EQ(login->focusWidget(), login->fPassword);
    login->fUserID->setText("second");
    login->fPassword->setText("pw");
    peer.Queue("NAK");
    PressEnter(login->fPassword);
    ASSERT_EQ(peer.Posted().size(), 1u);
    // Fields are posted in a fixed order (akShun, deVice, userId, passWord), so index 2 is the
    // user ID and index 3 is the password.
    EXPECT_EQ(peer.LastPosted().at(2), (form::Field{"userId", "FIRST   "}));
    EXPECT_EQ(peer.LastPosted().at(3), (form::Field{"passWord", "PW      "}));
    EXPECT_EQ(login->focusWidget(), login->fUserID)
        << "a refusal puts the focus back in the user ID box";
    EXPECT_EQ(SysValues().SysUserID, "FIRST   ")
        << "a refused user stays stored until the next attempt";
}

TEST_F(Shell, EnterInAnEmptyUserIdKeepsTheFocusThere) {
    SysValues().SysUserID = "KEPT    ";
    // A user ID of only spaces counts as empty: the stored ID is not replaced and the focus stays
    // in the box.
    login->fUserID->setText("   ");
    PressEnter(login->fUserID);
    EXPECT_EQ(login->focusWidget(), login->fUserID);
    EXPECT_EQ(SysValues().SysUserID, "KEPT    ");
    login->fPassword->setFocus();
    // An Enter in the password box with no user ID sends the focus back to the user ID box and
    // posts nothing.
    PressEnter(login->fPassword);
    EXPECT_EQ(login->focusWidget(), login->fUserID);
    EXPECT_TRUE(peer.Posted().empty());
}

TEST_F(Shell, EnterInThePasswordWithoutUserSendsNothing) {
    // With no user ID stored, neither Enter posts anything.
    login->fPassword->setText("pw");
    PressEnter(login->fPassword);
    EXPECT_TRUE(peer.Posted().empty());
    PressEnter(login->fUserID);
    EXPECT_TRUE(peer.Posted().empty());
}

TEST_F(Shell, PasswordShowsAStarPerCharacter) {
    login->fPassword->setText("SYS123");
    // The box echoes one star per character while text() keeps the real characters.
    EXPECT_EQ(login->fPassword->displayText(), "******");
    EXPECT_EQ(login->fPassword->text(), "SYS123");
}

TEST_F(Shell, CancelEndsTheProgram) {
    Click(login->bCancel);
    EXPECT_EQ(ends, 1);
}

// A report of the previous user must not stay on screen for the next, who may be of a lower level.
TEST_F(Shell, LogOffClosesEveryWindowOfThePreviousUser) {
    peer.Queue("999S");
    LogIn("user", "pw");
    main->OpenWindow("mmh");
    main->OpenWindow("mrgs");
    main->OpenWindow("mmh");  // brought forward, not opened twice
    main->OpenWindow("mapay");
    // Two frames, mmh and mrgs: the second "mmh" reused its frame, and "mapay" opened outside the
    // MDI area.
    EXPECT_EQ(main->Workspace()->subWindowList().size(), 2);
    QPointer<QWidget> payout;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String("fPayout") && top->isVisible()) payout = top;
    }
    ASSERT_TRUE(payout);
    main->LogOff();
    // The closes may be deferred, so the test waits. The payout QPointer turns null once that
    // window has been deleted.
    ASSERT_TRUE(WaitUntil([&] { return main->Workspace()->subWindowList().empty() && !payout; }));
    EXPECT_TRUE(main->LoginWindow()->isVisible());
    EXPECT_EQ(SysValues().SysUserID, "USER    ") << "kept until the next login";
}

TEST_F(Shell, LogOffClosesTheSevenEditorsFirstInTheirOwnOrder) {
    // The order of this list is the opening order. The expected close order differs:
    // fSalesActivityReport, opened second, closes last.
    const std::vector<std::pair<const char*, const char*>> editors = {
        {"mssi", "fMSystem"}, {"masa", "fSalesActivityReport"},
        {"msu", "fMUsers"},   {"mmc", "fMWriters"},
        {"mml", "fMLimits"},  {"mmh", "fMHouses"},
        {"msd", "fMDevices"}};
    for (const auto& [code, name] : editors) {
        RegisterWindow(
            {code, name, WindowKind::Child, [name = name] { return new NotingPlaceholder(name); }});
    }
    peer.Queue("999S");
    LogIn("user", "pw");
    for (const auto& [code, name] : editors) main->OpenWindow(code);
    // mrgs uses a plain Placeholder, so its close is not recorded, and the recorded order holds
    // only the seven editors.
    main->OpenWindow("mrgs");
    ClosedWindows().clear();
    main->LogOff();
    const std::vector<std::string> order = {"fMDevices",           "fMHouses", "fMLimits",
                                            "fMWriters",           "fMUsers",  "fMSystem",
                                            "fSalesActivityReport"};
    EXPECT_EQ(ClosedWindows(), order);
    ASSERT_TRUE(WaitUntil([&] { return main->Workspace()->subWindowList().empty(); }));
    EXPECT_TRUE(main->LoginWindow()->isVisible());
    // After log off the login comes back application-modal, with an empty user ID box.
    EXPECT_EQ(main->LoginWindow()->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(main->LoginWindow()->fUserID->text().isEmpty());
    // Placeholders stay registered for the later tests of this program.
    RegisterWindow(
        {"mmh", "fMHouses", WindowKind::Child, [] { return new Placeholder("fMHouses"); }});
}

// A fixed form cannot be maximised into grey space; a sizable window keeps its maximise button.
TEST_F(Shell, FixedSizeWindowsHaveNoMaximiseAndKeepTheirSize) {
    // The Fixed size setting is what removes the maximise button and locks the frame's size.
    RegisterWindow({"msd", "fMDevices", WindowKind::Child,
                    [] { return new Placeholder("fMDevices"); }, WindowSize::Fixed});
    peer.Queue("999S");
    LogIn("user", "pw");
    main->OpenWindow("msd");
    main->OpenWindow("mrgs");
    QMdiSubWindow* fixed = nullptr;
    QMdiSubWindow* sizable = nullptr;
    for (QMdiSubWindow* frame : main->Workspace()->subWindowList()) {
        (frame->widget()->objectName() == "fMDevices" ? fixed : sizable) = frame;
    }
    ASSERT_TRUE(fixed && sizable);
    EXPECT_FALSE(fixed->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(fixed->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    // Equal minimum and maximum sizes mean the frame cannot be resized.
    EXPECT_EQ(fixed->minimumSize(), fixed->maximumSize());
    EXPECT_TRUE(sizable->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_NE(sizable->minimumSize(), sizable->maximumSize());
}

// A fixed form over a maximised window: the maximised one steps back, the form comes up with
// its frame, and the main caption stays the clock's, whether the form opens afresh, is chosen
// again from its menu or from the Window menu.
TEST_F(Shell, FixedSizeWindowOpensWithItsFrameOverAMaximisedOne) {
    Clock::SetFixed(QDateTime(QDate(2012, 3, 5), QTime(14, 7, 9)));
    RegisterWindow({"msd", "fMDevices", WindowKind::Child,
                    [] { return new Placeholder("fMDevices"); }, WindowSize::Fixed});
    peer.Queue("999S");
    LogIn("user", "pw");
    main->setWindowTitle(main->CaptionText());
    QMdiArea* area = main->Workspace();
    main->OpenWindow("mrgs");
    QMdiSubWindow* sizable = area->activeSubWindow();
    ASSERT_TRUE(sizable);
    // An ASSERT inside the lambda returns from the lambda only. A widget y() above zero means it
    // sits below a title bar, so the form shows its own frame rather than a maximised look.
    const auto check = [&](const char* how) {
        QCoreApplication::processEvents();
        QMdiSubWindow* fixed = area->activeSubWindow();
        ASSERT_TRUE(fixed) << how;
        ASSERT_EQ(fixed->widget()->objectName(), "fMDevices") << how;
        EXPECT_FALSE(fixed->isMaximized()) << how;
        EXPECT_FALSE(sizable->isMaximized()) << how;
        EXPECT_GT(fixed->widget()->y(), 0) << how << ": no title bar";
        EXPECT_EQ(main->windowTitle().toStdString(), main->CaptionText().toStdString()) << how;
    };
    sizable->showMaximized();
    ASSERT_TRUE(sizable->isMaximized());
    main->OpenWindow("msd");
    check("opened");

    // The sizable window is maximised again before each way of bringing the fixed form forward, so
    // all three start from the same state.
    area->setActiveSubWindow(sizable);
    sizable->showMaximized();
    main->OpenWindow("msd");
    check("chosen again");

    area->setActiveSubWindow(sizable);
    sizable->showMaximized();
    // Activating the fixed form's frame directly does what choosing it from the Window menu does.
    for (QMdiSubWindow* frame : area->subWindowList()) {
        if (frame != sizable) area->setActiveSubWindow(frame);
    }
    check("from the Window menu");
    Clock::SetFixed(std::nullopt);
}

TEST_F(Shell, ExitEndsTheProgram) {
    main->MenuItem("mfe")->trigger();
    EXPECT_EQ(ends, 1);
}

// The login is made and shown with the main window, before any event is processed: the main
// window's first paint is not waited for, and the configuration window has done its work.
TEST(MainWindowStart, LoginGoesUpWithTheMainWindow) {
    // WA_DeleteOnClose makes the configuration window schedule its own deletion once it closes.
    QPointer<SelectConfig> config = new SelectConfig(settings::StartupConfig{}, {});
    config->setAttribute(Qt::WA_DeleteOnClose);
    config->show();
    fMain main;
    main.show();
    // No events are processed between show() and these checks, so the login must already exist, be
    // visible and hold the focus in its user ID box.
    ASSERT_NE(main.LoginWindow(), nullptr);
    EXPECT_TRUE(main.LoginWindow()->isVisible());
    EXPECT_EQ(main.LoginWindow()->focusWidget(), main.LoginWindow()->fUserID);
    EXPECT_TRUE(!config || !config->isVisible());
    // Runs the pending deferred deletions, which turns the QPointer null if the window scheduled
    // its deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(config.isNull());
}

// With one device and one server there is nothing to choose, so showing the window calls the
// callback on its own, with USB as the printer.
TEST(SelectConfigWindow, OneDeviceAndOneServerGoByThemselves) {
    settings::StartupConfig config;
    config.rows = {
        {1, "DEVICE01", "host1:80"}, {2, "DEVICE02", "host2:80"}, {3, "DEVICE03", "host3:80"}};
    config.devices = {"DEVICE01"};
    config.servers = {"127.0.0.1:8765"};
    std::vector<std::string> went;
    SelectConfig window(config,
                        [&](const std::string& d, const std::string& s, const std::string& p) {
                            went = {d, s, p};
                        });
    EXPECT_TRUE(window.windowTitle().startsWith("Select Configuration: "));
    window.show();
    ASSERT_TRUE(WaitUntil([&] { return !went.empty(); }));
    EXPECT_EQ(went, (std::vector<std::string>{"DEVICE01", "127.0.0.1:8765", "USB"}));
    EXPECT_EQ(window.List1->count(), 1);
    EXPECT_EQ(window.List1->item(0)->text(), "1 - Brenlow");
}

TEST(SelectConfigWindow, CaptionClockAndHiddenStorage) {
    Clock::SetFixed(QDateTime(QDate(2012, 3, 5), QTime(14, 7, 9)));
    settings::StartupConfig config;
    config.rows = {
        {1, "DEVICE01", "host1:80"}, {2, "DEVICE02", "host2:80"}, {3, "DEVICE03", "host3:80"}};
    config.devices = {"DEVICE01", "DEVICE09"};
    config.servers = {"127.0.0.1:8765"};
    SelectConfig window(config, {});
    EXPECT_EQ(window.windowTitle(), "Select Configuration: Mon 05-Mar-2012 @ 02:07:09 PM");
    // The caption clock ticks once a second while the window is open.
    EXPECT_EQ(window.Timer1->interval(), 1000);
    EXPECT_TRUE(window.Timer1->isActive());
    // The clock is reset before show, so the rest of this test does not depend on the fixed time.
    Clock::SetFixed(std::nullopt);
    window.show();
    ASSERT_TRUE(WaitUntil([&] { return window.List1->count() == 1; }));
    EXPECT_TRUE(window.List1->isVisible());
    // The device, server, printer and Go controls hold values but are never shown; only the list
    // is.
    for (QWidget* storage : std::initializer_list<QWidget*>{window.fDeviceID, window.fServerID,
                                                            window.fPrinter, window.bGo}) {
        EXPECT_FALSE(storage->isVisible()) << storage->objectName().toStdString();
    }
    EXPECT_EQ(window.fDeviceID->currentText(), "DEVICE01");
    EXPECT_EQ(window.fPrinter->currentText(), "USB");
}

TEST(SelectConfigWindow, GoNeedsADeviceAndAServer) {
    struct Case {
        const char* device;
        const char* server;
        bool goes;
    };
    // A device of only spaces or an empty server blocks going on. Values with spaces around them
    // are passed as they stand, untrimmed.
    const Case cases[] = {
        {"   ", "127.0.0.1:8765", false}, {"DEVICE01", "", false}, {" DEV ", " host:80 ", true}};
    for (const auto& c : cases) {
        settings::StartupConfig config;
        config.rows = {{1, "DEVICE01", "host1:80"}};
        config.devices = {c.device};
        config.servers = {c.server};
        std::vector<std::string> went;
        SelectConfig window(config,
                            [&](const std::string& d, const std::string& s, const std::string& p) {
                                went = {d, s, p};
                            });
        window.show();
        ASSERT_TRUE(WaitUntil([&] { return window.List1->count() == 1; }));
        QCoreApplication::processEvents();
        if (c.goes) {
            EXPECT_EQ(went, (std::vector<std::string>{c.device, c.server, "USB"}))
                << "values go as they stand";
        } else {
            EXPECT_TRUE(went.empty()) << c.device << "/" << c.server;
        }
    }
}

TEST(SelectConfigWindow, TwoDevicesWaitForAChoice) {
    settings::StartupConfig config;
    config.rows = {
        {1, "DEVICE01", "host1:80"}, {2, "DEVICE02", "host2:80"}, {3, "DEVICE03", "host3:80"}};
    config.devices = {"DEVICE01", "DEVICE09"};
    config.servers = {"127.0.0.1:8765"};
    std::vector<std::string> went;
    SelectConfig window(config,
                        [&](const std::string& d, const std::string& s, const std::string& p) {
                            went = {d, s, p};
                        });
    window.show();
    ASSERT_TRUE(WaitUntil([&] { return window.List1->count() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(went.empty());
    // An entry is picked by its leading digit. "9 - Nowhere" and "x" match no row and do nothing;
    // "2 - Second" takes row 2 (DEVICE02, host2:80) whatever text follows the digit.
    window.ChooseEntry("9 - Nowhere");
    window.ChooseEntry("x");
    EXPECT_TRUE(went.empty()) << "entries not starting with 1, 2 or 3 do nothing";
    window.ChooseEntry("2 - Second");
    EXPECT_EQ(went, (std::vector<std::string>{"DEVICE02", "host2:80", "USB"}));
}

}  // namespace
