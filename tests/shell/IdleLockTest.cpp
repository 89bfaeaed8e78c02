// The screen lock on the offscreen platform with a lock after a fraction of a second: it covers
// every window after a spell without input, input holds it off, the same user's password opens
// it, a wrong one does not, and another user's login closes the first user's windows.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <QTest>

#include "ChildWindow.h"
#include "IdleLock.h"
#include "ProgramEnd.h"
#include "Recorders.h"
#include "ScriptedPeer.h"
#include "SysValues.h"
#include "WindowRegistry.h"
#include "fLock.h"
#include "fLogin.h"
#include "fMain.h"

namespace {

// A child window whose object name is fMHouses, so Open("fMHouses") can find it after "mmh" is
// chosen. Its FirstActivation is empty, so opening it adds no post to the peer, which is why the
// lock test can expect exactly one post, the login.
class Rows : public ChildWindow {
  public:
    Rows() : ChildWindow("fMHouses", QStringLiteral("System:Houses")) {}

  protected:
    void FirstActivation() override {}
};

// Writes the lock delay to the per-user INI store, or removes the key when given a null QVariant,
// as TearDown does so the next test starts without it. sync() flushes it before the next fMain or
// Restart reads it.
void SetLockMinutes(const QVariant& minutes) {
    QSettings store(QSettings::IniFormat, QSettings::UserScope, "kaz", "kaz");
    if (minutes.isNull()) {
        store.remove("security/idleLockMinutes");
    } else {
        store.setValue("security/idleLockMinutes", minutes);
    }
    store.sync();
}

class ScreenLock : public ::testing::Test {
  protected:
    void SetUp() override {
        // An empty end function means that anything in the program that asks to end does nothing
        // here; TearDown clears it again.
        program::SetEnd([] {});
        RegisterWindow({"mmh", "fMHouses", WindowKind::Child, [] { return new Rows; }});
        UsePeer(peer);
        // Set before fMain is built, so the lock timer starts with this delay.
        SetLockMinutes(0.005);  // 300 ms
        main = new fMain;
        main->show();
        ASSERT_TRUE(
            WaitUntil([this] { return main->LoginWindow() && main->LoginWindow()->isVisible(); }));
        // Set before the login because the post carries it as the deVice field.
        SysValues().SysDevice = "BRENLOW1";
        fLogin* login = main->LoginWindow();
        login->fUserID->setText("system");
        PressEnter(login->fUserID);
        login->fPassword->setText("sys123");
        // The reply must be queued before the Enter in the password box, since that Enter is what
        // posts. The trailing S gives the user level S.
        peer.Queue("999S");
        PressEnter(login->fPassword);
        ASSERT_TRUE(WaitUntil([login] { return !login->isVisible(); }));
        // An open window lets the tests check whether an unlock keeps the user's windows or closes
        // them.
        main->OpenWindow("mmh");
        ASSERT_TRUE(Open("fMHouses"));
    }
    void TearDown() override {
        delete main;
        SetLockMinutes(QVariant());
        program::SetEnd({});
    }

    // Matches on the object name of each MDI frame's widget. A frame with no widget is skipped
    // rather than dereferenced.
    bool Open(const char* name) const {
        for (QMdiSubWindow* frame : main->Workspace()->subWindowList()) {
            if (frame->widget() && frame->widget()->objectName() == QLatin1String(name)) {
                return true;
            }
        }
        return false;
    }
    bool Locked() const { return main->ScreenLock()->IsLocked(); }
    // Every visible window's contents behind a cover of its whole size.
    bool Covered() const {
        // Direct children only, and exactly one of them, so a stale cover left by an earlier lock
        // would fail the check. Its geometry must equal main->rect(), which is the whole client
        // area.
        const auto covers = main->findChildren<QWidget*>("lockCover", Qt::FindDirectChildrenOnly);
        return covers.size() == 1 && covers[0]->isVisible() &&
               covers[0]->geometry() == main->rect();
    }
    // Types into the lock form the way a user would: Enter in the user ID box first, then the
    // queued reply answers the post made by the Enter in the password box. The ASSERT returns from
    // this helper only, not from the test.
    void Unlock(const char* user, const char* password, const char* reply) {
        fLock* lock = main->ScreenLock()->LockScreen();
        ASSERT_NE(lock, nullptr);
        lock->fUserID->setText(user);
        PressEnter(lock->fUserID);
        lock->fPassword->setText(password);
        peer.Queue(reply);
        PressEnter(lock->fPassword);
    }

    ScriptedPeer peer;
    MessageRecorder messages;
    fMain* main = nullptr;
};

TEST_F(ScreenLock, LocksAfterTheSpellAndOpensForTheSameUsersPassword) {
    // 3000 ms leaves a wide margin over the 300 ms delay on a slow machine.
    ASSERT_TRUE(WaitUntil([this] { return Locked(); }, 3000));
    EXPECT_TRUE(Covered());
    fLock* lock = main->ScreenLock()->LockScreen();
    ASSERT_TRUE(lock->isVisible());
    // The lock form is filled with the logged-in user in upper case, and the password box is left
    // empty.
    EXPECT_EQ(lock->fUserID->text(), "SYSTEM");
    EXPECT_EQ(lock->fPassword->text(), "");
    EXPECT_EQ(peer.Posted().size(), 1u) << "locking asks nothing of the server";

    Unlock("SYSTEM", "sys123", "999S");
    EXPECT_FALSE(Locked());
    EXPECT_TRUE(main->findChildren<QWidget*>("lockCover").isEmpty());
    EXPECT_TRUE(Open("fMHouses")) << "the same user's windows stay as they were";
    // The server sees the same padded, upper-cased fields as a login. "sys123" becomes "SYS123"
    // plus two spaces, giving eight characters.
    const form::Fields expected = {{"akShun", "LogMeIn"},
                                   {"deVice", "BRENLOW1"},
                                   {"userId", "SYSTEM  "},
                                   {"passWord", "SYS123  "}};
    EXPECT_EQ(peer.LastPosted(), expected);
    EXPECT_TRUE(messages.entries.empty());
    // The count starts again: it locks once more.
    ASSERT_TRUE(WaitUntil([this] { return Locked(); }, 3000));
}

TEST_F(ScreenLock, InputHoldsItOff) {
    for (int i = 0; i < 12; ++i) {
        // Both mouse moves and key clicks are sent, so either kind of input can reset the count.
        QTest::mouseMove(main->Workspace()->viewport(), QPoint(10 + i, 10));
        QTest::keyClick(main, Qt::Key_Shift);
        QTest::qWait(60);
    }
    EXPECT_FALSE(Locked()) << "input every 60 ms for 720 ms never leaves 300 ms idle";
    ASSERT_TRUE(WaitUntil([this] { return Locked(); }, 3000));
}

TEST_F(ScreenLock, AWrongPasswordKeepsItLockedAndKeepsNothing) {
    ASSERT_TRUE(WaitUntil([this] { return Locked(); }, 3000));
    // Saved so the test can prove that a refused unlock leaves the stored password untouched.
    const std::string password = SysValues().SysPassword;
    Unlock("SYSTEM", "guess", "Invalid User ID/Password");
    EXPECT_TRUE(Locked());
    EXPECT_TRUE(Covered());
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Invalid User ID/Password Entered!"});
    // A wrong password is still posted padded to eight: "guess" becomes "GUESS" plus three spaces.
    EXPECT_EQ(PostedField(peer.LastPosted(), "passWord"), "GUESS   ");
    EXPECT_EQ(main->ScreenLock()->LockScreen()->fPassword->text(), "");
    EXPECT_EQ(SysValues().SysPassword, password);
    EXPECT_EQ(SysValues().SysUserID, "SYSTEM  ");
    // Another user's refused login changes nothing either.
    Unlock("manager", "nope", "Invalid User ID/Password");
    EXPECT_TRUE(Locked());
    EXPECT_EQ(SysValues().SysUserID, "SYSTEM  ");
    EXPECT_TRUE(Open("fMHouses"));
}

TEST_F(ScreenLock, AnotherUsersLoginClosesTheFirstUsersWindows) {
    ASSERT_TRUE(WaitUntil([this] { return Locked(); }, 3000));
    Unlock("manager", "mgr123", "999M");
    EXPECT_FALSE(Locked());
    EXPECT_FALSE(Open("fMHouses"));
    EXPECT_TRUE(main->Workspace()->subWindowList().isEmpty());
    EXPECT_EQ(SysValues().SysUserID, "MANAGER ");
    EXPECT_EQ(SysValues().SysPassword, "MGR123  ");
    EXPECT_EQ(SysValues().SysLevel, "M");
    EXPECT_FALSE(main->Menu("ms")->menuAction()->isVisible());
    EXPECT_TRUE(main->Menu("mm")->menuAction()->isVisible());
    EXPECT_FALSE(main->LoginWindow()->isVisible());
}

TEST_F(ScreenLock, ZeroTurnsItOff) {
    // Zero only takes effect after Restart re-reads the setting. 700 ms is more than twice the 300
    // ms delay that would otherwise have locked.
    SetLockMinutes(0);
    main->ScreenLock()->Restart();
    QTest::qWait(700);
    EXPECT_FALSE(Locked());
}

}  // namespace
