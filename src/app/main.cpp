// The program: startup configuration, then the main window and the login.
#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>
#include <memory>

#include "AccountsWindows.h"
#include "Artwork.h"
#include "SelectConfig.h"
#include "SetupWindows.h"
#include "Settings.h"
#include "SysValues.h"
#include "WritersWindows.h"
#include "fMain.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kaz"));
    QApplication::setOrganizationName(QStringLiteral("kaz"));
    // No application display name: on X11 Qt would append it to every caption the window
    // system shows, and the captions are the system's own.
    QApplication::setWindowIcon(artwork::ProgramIcon());

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("KAZ administration client"));
    parser.addHelpOption();
    const QCommandLineOption server(QStringLiteral("server"), QStringLiteral("Server address (host:port)."),
                                    QStringLiteral("ADDRESS"));
    const QCommandLineOption device(QStringLiteral("device"), QStringLiteral("Device code."),
                                    QStringLiteral("CODE"));
    parser.addOption(server);
    parser.addOption(device);
    parser.process(app);
    settings::SetCommandLineOverrides(parser.value(server).toStdString(), parser.value(device).toStdString());

    RegisterSetupWindows();
    RegisterWritersWindows();
    RegisterAccountsWindows();

    std::unique_ptr<fMain> mainWindow;
    auto* config = new SelectConfig(
        settings::LoadStartupConfig(),
        [&mainWindow](const std::string& deviceCode, const std::string& serverAddress,
                      const std::string& printer) {
            if (!mainWindow) mainWindow = std::make_unique<fMain>();
            SysValues().SysDevice = deviceCode;
            SysValues().SysServer = serverAddress;
            SysValues().SysPrinter = printer;
            // Without a window manager (a bare X server) maximising does nothing; fill the screen.
            if (const QScreen* screen = QGuiApplication::primaryScreen()) {
                mainWindow->setGeometry(screen->availableGeometry());
            }
            mainWindow->showMaximized();
        });
    config->setAttribute(Qt::WA_DeleteOnClose);
    config->show();
    return QApplication::exec();
}
