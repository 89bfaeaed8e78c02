/*
 * Builds the red startup dialog, whose only visible part is the configuration list; the device,
 * server and printer combos and the Go label wait in hidden storage. On its first show the combos
 * are filled from the startup config, and Go runs at once when there is one device and one server.
 * A click on a list entry copies that numbered row into the combos and calls Go, which hands the
 * three texts to the go handler. A one-second timer keeps the clock in the title.
 */
#include "SelectConfig.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "Artwork.h"
#include "Clock.h"
#include "CommandLabel.h"
#include "Fonts.h"
#include "Forms.h"
#include "QtText.h"
#include "vbUDF.h"

namespace {
void FillCombo(QComboBox* box, const std::vector<std::string>& values) {
    box->clear();
    for (const auto& value : values) box->addItem(ToQ(value));
    // Selecting the first value and copying it into the edit text makes currentText, which Go
    // reads, start as that value; an empty list leaves no selection.
    box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    if (box->count() > 0) box->setEditText(box->itemText(0));
}
}  // namespace

SelectConfig::SelectConfig(settings::StartupConfig config, GoHandler go, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      config_(std::move(config)),
      go_(std::move(go)) {
    setObjectName(QStringLiteral("SelectConfig"));
    setWindowIcon(artwork::ConfigurationIcon());
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0xC0, 0x00, 0x00));
    setPalette(colours);

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setFont(fonts::FieldFont(20.25));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(List1);

    // Storage only: the chosen values wait here, outside the visible area.
    QWidget* storage = forms::HiddenStorage(this);
    auto* storageLayout = new QVBoxLayout(storage);
    auto addCombo = [&](const char* name, const char* label) {
        storageLayout->addWidget(new QLabel(QString::fromLatin1(label), storage));
        auto* combo = new QComboBox(storage);
        combo->setObjectName(QString::fromLatin1(name));
        combo->setEditable(true);
        storageLayout->addWidget(combo);
        return combo;
    };
    fDeviceID = addCombo("fDeviceID", "Device ID:");
    fServerID = addCombo("fServerID", "Server:");
    fPrinter = addCombo("fPrinter", "Printer:");
    bGo = new CommandLabel(QStringLiteral("Go"), storage);
    bGo->setObjectName(QStringLiteral("bGo"));
    storageLayout->addWidget(bGo);

    setFixedSize(520, 240);
    connect(bGo, &CommandLabel::Click, this, &SelectConfig::Go);
    connect(List1, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ChooseEntry(item->text()); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &SelectConfig::Tick);
    Timer1->start();
    // Sets the title at once, since the timer's first timeout comes a second later.
    Tick();
}

void SelectConfig::Tick() {
    setWindowTitle(ToQ("Select Configuration: " + Clock::CaptionStamp(Clock::Now())));
}

void SelectConfig::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (activated_) return;
    activated_ = true;
    // Activate is queued to the event loop so the dialog is shown before it may call Go; the
    // guarded pointer skips the call if the dialog is gone by then.
    QTimer::singleShot(0, this, [self = QPointer<SelectConfig>(this)] {
        if (self) self->Activate();
    });
}

void SelectConfig::Activate() {
    List1->clear();
    List1->addItem(QStringLiteral("1 - Brenlow"));
    FillCombo(fDeviceID, config_.devices);
    FillCombo(fServerID, config_.servers);
    FillCombo(fPrinter, {config_.printer});
    // The printer combo always gets exactly one item, so only the device and server counts decide
    // whether to go on without a click.
    if (fDeviceID->count() == 1 && fServerID->count() == 1) Go();
}

void SelectConfig::ChooseEntry(const QString& entry) {
    if (entry.isEmpty()) return;
    // The leading character gives the row number: "1 - Brenlow" yields 1, and rows numbered
    // outside 1 to 3 never match.
    const int number = entry.at(0).unicode() - '0';
    for (const auto& row : config_.rows) {
        if (row.number != number || number < 1 || number > 3) continue;
        fDeviceID->setEditText(ToQ(row.device));
        fServerID->setEditText(ToQ(row.server));
        fPrinter->setEditText(QStringLiteral("USB"));
        Go();
        return;
    }
}

void SelectConfig::Go() {
    const std::string device = ToStd(fDeviceID->currentText());
    const std::string server = ToStd(fServerID->currentText());
    if (vbUDF::Trim(device).empty() || vbUDF::Trim(server).empty()) return;
    if (go_) go_(device, server, ToStd(fPrinter->currentText()));
}
