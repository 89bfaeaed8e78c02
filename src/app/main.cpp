// The program: startup configuration, then the main window and the login.
#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>
#include <QTimer>
#include <cstdlib>
#include <memory>

#include "AccountsWindows.h"
#include "Artwork.h"
#include "ReportsWindows.h"
#include "SelectConfig.h"
#include "Settings.h"
#include "SetupWindows.h"
#include "SysValues.h"
#include "WritersWindows.h"
#include "fMain.h"

namespace {

// Start-up measurement: with KAZ_QUIT_WHEN_PAINTED=NAME the program ends as soon as the window
// of that object name has painted on screen (the start-up benchmark times this).
class QuitWhenPainted : public QObject {
  public:
    explicit QuitWhenPainted(QString name) : name_(std::move(name)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->objectName() == name_) {
            QTimer::singleShot(0, qApp, [] { std::_Exit(0); });
        }
        return false;
    }

  private:
    QString name_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kaz"));
    QApplication::setOrganizationName(QStringLiteral("kaz"));
    // No application display name: on X11 Qt would append it to every caption the window
    // system shows, and the captions are the system's own.
    QApplication::setWindowIcon(artwork::ProgramIcon());

    const QString quitWhenPainted = qEnvironmentVariable("KAZ_QUIT_WHEN_PAINTED");
    QuitWhenPainted probe(quitWhenPainted);
    if (!quitWhenPainted.isEmpty()) app.installEventFilter(&probe);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("KAZ administration client"));
    parser.addHelpOption();
    const QCommandLineOption server(QStringLiteral("server"),
                                    QStringLiteral("Server address (host:port)."),
                                    QStringLiteral("ADDRESS"));
    const QCommandLineOption device(QStringLiteral("device"), QStringLiteral("Device code."),
                                    QStringLiteral("CODE"));
    parser.addOption(server);
    parser.addOption(device);
    parser.process(app);
    settings::SetCommandLineOverrides(parser.value(server).toStdString(),
                                      parser.value(device).toStdString());

    RegisterSetupWindows();
    RegisterWritersWindows();
    RegisterAccountsWindows();
    RegisterReportsWindows();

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
