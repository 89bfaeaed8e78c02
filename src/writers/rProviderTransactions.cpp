/*
 * Converts the provider's top-up file into a statements file in the working folder and shows the
 * progress in the window title. showEvent and each return of the application to the active state
 * call ScheduleImport. It defers Import to the event loop with a zero-delay timer, and scheduled_
 * merges repeated requests into one. importing_ refuses re-entry while the progress callback pumps
 * events. A QPointer lets the import stop quietly if pumping those events deletes the window.
 */
#include "rProviderTransactions.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTimer>

#include "EventPump.h"
#include "Messages.h"
#include "QtText.h"
#include "TopUpImport.h"
#include "WorkingFiles.h"
#include "vbUDF.h"

rProviderTransactions::rProviderTransactions(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("rProviderTransactions"));
    setWindowTitle(QStringLiteral("Top Up Import"));
    setWindowIcon(QApplication::windowIcon());
    resize(420, 80);
    // Coming back to the window from another program runs the import again; a message box of
    // this program closing does not.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive && isVisible() && isActiveWindow()) {
                    ScheduleImport();
                }
            });
}

rProviderTransactions::~rProviderTransactions() = default;

void rProviderTransactions::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ScheduleImport();
}

void rProviderTransactions::ScheduleImport() {
    // scheduled_ turns several triggers that arrive before the timer fires into one import.
    // importing_ drops any trigger that arrives while the conversion's progress callback is
    // pumping events.
    if (scheduled_ || importing_) return;
    scheduled_ = true;
    // The zero delay runs the import after the show event or state change has returned. Passing
    // `this` as context drops the timer if the window is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before Import starts so that a later activation can schedule again once this
        // import has finished.
        scheduled_ = false;
        Import();
    });
}

bool rProviderTransactions::Import() {
    if (importing_) return false;
    // Restores importing_ to false on every return path below, early failures included.
    const QScopedValueRollback<bool> busy(importing_, true);
    const QString inputPath = workingFiles::PathOf(QStringLiteral("vlt2.csv"));
    const QString outputPath = workingFiles::PathOf(QStringLiteral("vlt2.sql"));
    std::string input;
    QString error;
    // A read failure returns before any conversion, so WriteAll is never called for the output
    // path.
    if (!workingFiles::ReadAll(inputPath, input, error)) {
        Messages::Warning(this, "The top-up file could not be read:\n\n" +
                                    ToStd(QDir::toNativeSeparators(inputPath)) + "\n" +
                                    error.toStdString() + "\n\nNothing was written.");
        return false;
    }
    // The progress callback pumps events, which can close and delete this window. self then
    // becomes null, and both the callback and the check after Convert test it before touching any
    // member.
    const QPointer<rProviderTransactions> self(this);
    EventPump pump;
    const topup::Conversion conversion = topup::Convert(input, [&](const topup::Progress& at) {
        if (!self) return;
        // The title counts down during the conversion, for example "1,200  - 57" for the remaining
        // count and the status end.
        setWindowTitle(ToQ(vbUDF::NumberText(static_cast<std::int64_t>(at.remaining)) + "  - " +
                           vbUDF::NumberText(static_cast<std::int64_t>(at.statusEnd))));
        pump.Pump();
    });
    // The window went away during the conversion, so nothing is written and no message is shown.
    if (!self) return false;
    if (!workingFiles::WriteAll(outputPath, conversion.statements, error)) {
        Messages::Warning(this, "The statements could not be written to\n\n" +
                                    ToStd(QDir::toNativeSeparators(outputPath)) + "\n" +
                                    error.toStdString() + "\n\nNo file was replaced.");
        return false;
    }
    // Once done the caption tells what was written; a row that ended the import early is
    // named, so no row is left out without a word.
    setWindowTitle(ToQ("Top Up Import: " + topup::WrittenText(conversion)));
    if (conversion.stoppedEarly) Messages::Warning(this, topup::Summary(conversion));
    return true;
}
