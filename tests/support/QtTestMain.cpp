// GoogleTest entry point for tests that need a QApplication; always headless.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Keep tests away from the user's own settings and working folder.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    // Test programs run side by side: each keeps its settings (the working folder among them)
    // in a folder of its own, so one program's setting never moves another's files.
    const QTemporaryDir settingsFolder;
    if (settingsFolder.isValid()) {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder.path());
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
