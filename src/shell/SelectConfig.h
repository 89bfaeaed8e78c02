// The startup window: chooses the device code, the server and the printer, then opens the
// main window; continues by itself when the default offers one device and one server.
#pragma once

#include <QDialog>
#include <functional>

#include "Settings.h"

class CommandLabel;
class QComboBox;
class QListWidget;
class QTimer;

class SelectConfig : public QDialog {
    Q_OBJECT
  public:
    // go receives device, server and printer as chosen.
    using GoHandler = std::function<void(const std::string& device, const std::string& server,
                                         const std::string& printer)>;
    SelectConfig(settings::StartupConfig config, GoHandler go, QWidget* parent = nullptr);

    void Go();
    void ChooseEntry(const QString& entry);  // a click on a configuration entry

    QListWidget* List1;
    QComboBox* fDeviceID;
    QComboBox* fServerID;
    QComboBox* fPrinter;
    CommandLabel* bGo;
    QTimer* Timer1;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void Activate();
    void Tick();

    settings::StartupConfig config_;
    GoHandler go_;
    bool activated_ = false;
};
