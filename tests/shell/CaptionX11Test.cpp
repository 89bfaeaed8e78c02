// Captions as the window system shows them: what X11 receives in _NET_WM_NAME, which is what
// title bars and task lists display, not only what windowTitle() returns.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include "ChildWindow.h"
#include "Clock.h"
#include "Messages.h"
#include "Recorders.h"
#include "SysValues.h"
#include "WindowRegistry.h"
#include "fLogin.h"
#include "fMain.h"

namespace {

// The window's _NET_WM_NAME as xprop reads it from the X server.
QString NetWmName(QWidget* window) {
    QApplication::processEvents();
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()),
                                          QStringLiteral("_NET_WM_NAME")});
    if (!xprop.waitForFinished(5000)) return QStringLiteral("<xprop failed>");
    // _NET_WM_NAME(UTF8_STRING) = "caption"
    const QString out = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const qsizetype first = out.indexOf('"');
    if (first < 0 || !out.endsWith('"')) return out;
    return out.mid(first + 1, out.size() - first - 2);
}

TEST(CaptionsOnX11, WindowSystemShowsTheCaptionsExactly) {
    Clock::SetFixed(QDateTime(QDate(2026, 12, 16), QTime(15, 4, 9)));
    SysValues().SysUserID = "MANAGER ";
    fMain main;
    main.show();
    ASSERT_TRUE(WaitUntil([&] { return main.LoginWindow() != nullptr; }));
    SysValues().SysUserID = "MANAGER ";
    main.setWindowTitle(main.CaptionText());
    const QString expected = QStringLiteral(
        "Tarvona Administration System v.2012.205-100 on Wed 16-Dec-2026 @ 03:04:09 PM (MANAGER)");
    EXPECT_EQ(main.windowTitle(), expected);
    EXPECT_TRUE(WaitUntil([&] { return NetWmName(&main) == expected; }, 3000))
        << NetWmName(&main).toStdString();

    // A message box carries its owner's caption and nothing more.
    QString boxName;
    QString boxTitle;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        WaitUntil([&] { return !NetWmName(box).isEmpty() && NetWmName(box) == box->windowTitle(); },
                  3000);
        boxName = NetWmName(box);
        boxTitle = box->windowTitle();
        box->accept();
    });
    main.LoginWindow()->hide();  // borderless: no caption of its own
    Messages::Warning(&main, "Information Not Updated!");
    EXPECT_EQ(boxTitle, main.windowTitle());
    EXPECT_EQ(boxName, boxTitle);
    Clock::SetFixed(std::nullopt);
}

class Placeholder : public ChildWindow {
  public:
    explicit Placeholder(const char* name) : ChildWindow(name, QString::fromLatin1(name)) {}

  protected:
    void FirstActivation() override {}
};

// A fixed form opened over a maximised window: the main caption is still only the clock's, as
// the title bar shows it.
TEST(CaptionsOnX11, FixedFormOverAMaximisedWindowLeavesTheMainCaptionAlone) {
    Clock::SetFixed(QDateTime(QDate(2026, 12, 16), QTime(15, 4, 9)));
    RegisterWindow({"mrgs", "fGameSummary", WindowKind::Child,
                    [] { return new Placeholder("fGameSummary"); }});
    RegisterWindow({"msd", "fMDevices", WindowKind::Child,
                    [] { return new Placeholder("fMDevices"); }, WindowSize::Fixed});
    SysValues().SysUserID = "MANAGER ";
    fMain main;
    main.show();
    ASSERT_TRUE(WaitUntil([&] { return main.LoginWindow() != nullptr; }));
    main.LoginWindow()->hide();
    main.setWindowTitle(main.CaptionText());
    const QString expected = main.CaptionText();
    main.OpenWindow("mrgs");
    QMdiSubWindow* sizable = main.Workspace()->activeSubWindow();
    ASSERT_TRUE(sizable);
    sizable->showMaximized();
    main.OpenWindow("msd");
    QMdiSubWindow* fixed = main.Workspace()->activeSubWindow();
    ASSERT_TRUE(fixed);
    EXPECT_FALSE(fixed->isMaximized());
    EXPECT_EQ(main.windowTitle().toStdString(), expected.toStdString());
    EXPECT_TRUE(WaitUntil([&] { return NetWmName(&main) == expected; }, 3000))
        << NetWmName(&main).toStdString();
    Clock::SetFixed(std::nullopt);
}

}  // namespace

int main(int argc, char** argv) {
    // A real X display (the test runs under xvfb-run), never the offscreen platform.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
