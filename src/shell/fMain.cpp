/*
 * Runs the main window: an MDI workspace whose menus come from a fixed table, with the business
 * menus hidden or shown by the login's level letter. Menu items open windows found through
 * FindWindowEntry as workspace children, separate top-level windows or modal dialogs. The first
 * activation shows the login and closes the startup dialog; Log Off closes every window and shows
 * the login, and the idle lock gets hooks for the same closing and for applying a level. A
 * one-second timer keeps the clock and trimmed user ID in the caption.
 */
#include "fMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTimer>

#include "Artwork.h"
#include "Clock.h"
#include "IdleLock.h"
#include "Levels.h"
#include "ProgramEnd.h"
#include "QtText.h"
#include "SysValues.h"
#include "Version.h"
#include "WindowRegistry.h"
#include "fLogin.h"
#include "vbUDF.h"

namespace {

struct MenuItemDefinition {
    const char* code;
    const char* caption;
};

struct MenuDefinition {
    const char* code;
    const char* caption;
    std::vector<MenuItemDefinition> items;
};

// "&&" shows a single "&".
const std::vector<MenuDefinition>& MenuTable() {
    // Each code becomes the object name of its menu or action and its key in menus_ or items_;
    // FindWindowEntry is asked with these item codes.
    static const std::vector<MenuDefinition> table = {
        {"mf", "File", {{"mfcp", "Change Password"}, {"mflo", "Log Off"}, {"mfe", "Exit"}}},
        {"ms",
         "System",
         {{"mssi", "Receipt Configuration"},
          {"msd", "Devices"},
          {"msu", "Users"},
          {"mml", "Limits"},
          {"mmh", "Houses"},
          {"maewn", "Enter Winning Numbers"},
          {"mrdpr", "Detailed Payouts Report"},
          {"msscw", "Second Chance Winnings"},
          {"mawd", "Writer Deposits && Adjustments"},
          {"msrwd", "Reconcile Writer Deposits"},
          {"msat", "Audit Trail"}}},
        {"mm",
         "Manager",
         {{"mmc", "Writers"},
          {"mapay", "Payout"},
          {"masa", "Sales Activity"},
          {"malb", "List Bets"},
          {"matr", "Transaction Review"},
          {"menuProcessCommissions", "Process Commissions"}}},
        {"ma",
         "Admin",
         {{"mma", "Accounts"},
          {"mala", "List Authorizations"},
          {"maapa", "Account Payments && Adjustments"}}},
        {"mr",
         "Reports",
         {{"rcgs", "Casino Game Stats"},
          {"mrcbp", "Cash Back Promotion"},
          {"mrgs", "Game Summary"},
          {"mratr", "Account Transaction Report"},
          {"mrcsr", "Cashier Sales Report"},
          {"mrtur", "Top Up Report"},
          {"mrctr", "Cashier Time Report"},
          {"mrar", "Accountant Report"},
          {"mrabr", "Account Balance Report"},
          {"mrwb", "Writer Balances"},
          {"mrhc", "Hedge Calculator"}}},
    };
    return table;
}

// Marks the frame of a window of fixed size.
constexpr const char* kFixedSize = "kazFixedSize";

}  // namespace

fMain::fMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("fMain"));
    setWindowIcon(artwork::ProgramIcon());
    // Empty credentials make the idle lock's mayLock false and leave the caption's user part blank
    // until a login.
    SysValues().SysUserID.clear();
    SysValues().SysPassword.clear();

    workspace_ = new QMdiArea(this);
    workspace_->setObjectName(QStringLiteral("workspace"));
    workspace_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    workspace_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(workspace_);
    // Brought forward while another window is maximised, a fixed form is maximised with it:
    // it goes back to its own size, and the area leaves its maximised mode.
    connect(workspace_, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow* frame) {
        // Only frames marked by OpenWindow carry the property; resizable windows stay maximised
        // when activated.
        if (frame && frame->property(kFixedSize).toBool() && frame->isMaximized())
            frame->showNormal();
    });
    BuildMenus();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { setWindowTitle(CaptionText()); });
    Timer1->start();
    setWindowTitle(CaptionText());

    // The lock may engage only while a user ID is set and the login is not showing; its other
    // hooks reuse the Log Off closing and the level menus.
    idleLock_ = new IdleLock(this, {[this] {
                                        return !vbUDF::Trim(SysValues().SysUserID).empty() &&
                                               !(login_ && login_->isVisible());
                                    },
                                    [this] { CloseEveryWindow(); },
                                    [this](const std::string& level) { ApplyLevel(level); }});
}

QString fMain::CaptionText() const {
    // With user "BOB" plus padding, the caption reads "v.2012.205-100 on " then the clock stamp
    // and " (BOB)".
    return ToQ("Tarvona Administration System v." + std::to_string(kVersionMajor) + "." +
               std::to_string(kVersionMinor) + "-" + std::to_string(kVersionRevision) + " on " +
               Clock::CaptionStamp(Clock::Now()) + " (" + vbUDF::Trim(SysValues().SysUserID) + ")");
}

void fMain::BuildMenus() {
    for (const MenuDefinition& menuDefinition : MenuTable()) {
        QMenu* menu = menuBar()->addMenu(QString::fromLatin1(menuDefinition.caption));
        menu->setObjectName(QString::fromLatin1(menuDefinition.code));
        // Menus and items are keyed by their codes for later lookup; a repeated code would replace
        // the earlier entry.
        menus_[menuDefinition.code] = menu;
        for (const MenuItemDefinition& item : menuDefinition.items) {
            QAction* action = menu->addAction(QString::fromLatin1(item.caption));
            action->setObjectName(QString::fromLatin1(item.code));
            items_[item.code] = action;
            // Copied to a std::string so the lambda below holds its own code by value.
            const std::string code = item.code;
            if (code == "mfcp") continue;  // shown, and does nothing
            if (code == "mflo") {
                connect(action, &QAction::triggered, this, &fMain::LogOff);
            } else if (code == "mfe") {
                connect(action, &QAction::triggered, this, [] { program::End(); });
            } else {
                // A window that is not built yet is offered but cannot be chosen.
                action->setEnabled(FindWindowEntry(code) != nullptr);
                connect(action, &QAction::triggered, this, [this, code] { OpenWindow(code); });
            }
        }
    }
    QMenu* windowMenu = menuBar()->addMenu(QStringLiteral("Window"));
    windowMenu->setObjectName(QStringLiteral("mw"));
    menus_["mw"] = windowMenu;
    // The Window menu is rebuilt each time it opens, so it lists the frames open at that moment.
    connect(windowMenu, &QMenu::aboutToShow, this, &fMain::FillWindowMenu);
    // Filled once now so the menu is not empty before its first opening.
    FillWindowMenu();
    // Until a login decides, no business menu is offered.
    ApplyLevel("");
}

QAction* fMain::MenuItem(const std::string& code) const {
    const auto found = items_.find(code);
    return found == items_.end() ? nullptr : found->second;
}

QMenu* fMain::Menu(const std::string& code) const {
    const auto found = menus_.find(code);
    return found == menus_.end() ? nullptr : found->second;
}

void fMain::FillWindowMenu() {
    QMenu* menu = menus_["mw"];
    // clear() deletes the menu's own previous actions, so repeated openings do not pile up
    // entries.
    menu->clear();
    const auto windows = workspace_->subWindowList();
    for (QMdiSubWindow* window : windows) {
        QAction* action = menu->addAction(window->windowTitle());
        action->setCheckable(true);
        action->setChecked(window == workspace_->activeSubWindow());
        connect(action, &QAction::triggered, this,
                [this, target = QPointer<QMdiSubWindow>(window)] {
                    if (target) workspace_->setActiveSubWindow(target);
                });
    }
    if (windows.isEmpty()) menu->addAction(QStringLiteral("(no open windows)"))->setEnabled(false);
}

// Uses menus_[...] as BuildMenus filled them, so it must not run before BuildMenus. File and
// Window are never hidden; level "A" shows only Admin, and "" shows none of the four.
void fMain::ApplyLevel(const std::string& level) {
    const MenuVisibility visible = MenusForLevel(level);
    menus_["ms"]->menuAction()->setVisible(visible.system);
    menus_["mm"]->menuAction()->setVisible(visible.manager);
    menus_["ma"]->menuAction()->setVisible(visible.admin);
    menus_["mr"]->menuAction()->setVisible(visible.reports);
}

void fMain::RestoreMaximised() {
    for (QMdiSubWindow* frame : workspace_->subWindowList()) {
        if (frame->isMaximized()) frame->showNormal();
    }
}

QWidget* fMain::FindChildWindow(const std::string& windowName) const {
    for (QMdiSubWindow* frame : workspace_->subWindowList()) {
        // Matches on the contained widget's object name and returns the first match, so only one
        // child per window name is found.
        if (frame->widget() && frame->widget()->objectName() == ToQ(windowName))
            return frame->widget();
    }
    return nullptr;
}

void fMain::OpenWindow(const std::string& menuCode) {
    const WindowEntry* entry = FindWindowEntry(menuCode);
    if (!entry || !entry->create) return;
    switch (entry->kind) {
        case WindowKind::Child: {
            // A fixed form cannot fill the workspace: a maximised window steps back first, or
            // the form would come up maximised itself, without its frame, and name itself in
            // the main caption.
            if (entry->size == WindowSize::Fixed) RestoreMaximised();
            // A child already open is restored from minimised or maximised and brought forward
            // rather than opened twice.
            if (QWidget* open = FindChildWindow(entry->windowName)) {
                auto* frame = qobject_cast<QMdiSubWindow*>(open->parentWidget());
                if (frame) {
                    frame->showNormal();
                    workspace_->setActiveSubWindow(frame);
                }
                return;
            }
            QWidget* window = entry->create();
            QMdiSubWindow* frame = workspace_->addSubWindow(window);
            // Closing deletes the frame, so FindChildWindow stops finding it and the next open
            // builds a fresh form.
            frame->setAttribute(Qt::WA_DeleteOnClose);
            if (entry->size == WindowSize::Fixed) {
                // A fixed form in a maximised frame would sit in grey space.
                frame->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint |
                                      Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                      Qt::WindowCloseButtonHint);
                // The frame takes the size its form asks for and cannot be resized.
                frame->layout()->setSizeConstraint(QLayout::SetFixedSize);
                // The marker the subWindowActivated handler reads to restore a fixed frame.
                frame->setProperty(kFixedSize, true);
            }
            frame->setWindowIcon(windowIcon());
            window->show();
            frame->show();
            workspace_->setActiveSubWindow(frame);
            break;
        }
        case WindowKind::TopLevel: {
            // The entry is created on first use; the guarded pointer goes null once the window is
            // closed and deleted, so the next call builds a new one.
            QPointer<QWidget>& open = separateWindows_[menuCode];
            if (!open) {
                open = entry->create();
                open->setAttribute(Qt::WA_DeleteOnClose);
                open->setWindowIcon(windowIcon());
            }
            open->show();
            open->raise();
            open->activateWindow();
            break;
        }
        case WindowKind::Modal: {
            QWidget* window = entry->create();
            // Each call builds a new modal window, parented to the main window as a dialog so it
            // stays over it and blocks the rest of the program until closed.
            window->setParent(this, window->windowFlags() | Qt::Dialog);
            window->setAttribute(Qt::WA_DeleteOnClose);
            window->setWindowModality(Qt::ApplicationModal);
            window->show();
            break;
        }
    }
}

void fMain::LogOff() {
    // Windows close before the login shows, so the next user never sees them.
    CloseEveryWindow();
    ShowLogin();
}

// The editors holding a half-edited record close first, in this order; then every other
// window of the previous user, since the next user may be of a level that may not see them.
void fMain::CloseEveryWindow() {
    static const char* const kEditorsFirst[] = {"fMDevices",           "fMHouses", "fMLimits",
                                                "fMWriters",           "fMUsers",  "fMSystem",
                                                "fSalesActivityReport"};
    // Each editor is closed through its frame; any that is not open is skipped.
    for (const char* name : kEditorsFirst) {
        if (QWidget* open = FindChildWindow(name)) {
            if (auto* frame = qobject_cast<QMdiSubWindow*>(open->parentWidget())) frame->close();
        }
    }
    // Then every remaining frame, over a list taken at this point.
    for (QMdiSubWindow* frame : workspace_->subWindowList()) frame->close();
    // Separate top-level windows close as well; their entries stay in separateWindows_ and go null
    // once the windows are deleted.
    for (auto& [code, window] : separateWindows_) {
        if (window) window->close();
    }
}

void fMain::ShowLogin() {
    // The login dialog is built once and reused, its boxes emptied by its own show handling.
    if (login_) {
        login_->show();
        login_->raise();
        login_->activateWindow();
        return;
    }
    login_ = new fLogin(
        [this](const std::string& level) {
            // A successful login sets the menus for the level and restarts the idle count with the
            // setting read again.
            ApplyLevel(level);
            idleLock_->Restart();
        },
        this);
    login_->show();
    login_->raise();
    login_->activateWindow();
}

// The login goes up with the main window rather than after the main window's first paint: on X
// that paint (the whole screen) would be waited for before the login's window could be made.
void fMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    Activated();
}

void fMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Runs on every activation of the main window, not only the first show, so a startup dialog
    // still visible is closed whenever the main window gains focus.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Activated();
}

void fMain::Activated() {
    // The configuration window has done its work once the main window is up.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String("SelectConfig") && top->isVisible()) {
            top->close();
            top->deleteLater();
        }
    }
    // Only the first activation shows the login; later ones only close the startup dialog.
    if (!firstActivation_) return;
    firstActivation_ = false;
    ShowLogin();
}

// Closing the main window ends the program, separate windows included.
void fMain::closeEvent(QCloseEvent* event) {
    // Separate windows are closed here as well, before program::End, which tests may replace.
    event->accept();
    for (auto& [code, window] : separateWindows_) {
        if (window) window->close();
    }
    program::End();
}
