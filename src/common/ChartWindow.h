// A report's figures as a picture: a bar chart in its own child window, drawn from the amounts
// the report already keeps (no second request), saved as PNG or PDF the way exports are saved.
#pragma once

#include <QPointer>
#include <QString>
#include <vector>

#include "ChartFigures.h"
#include "ChildWindow.h"

class CommandLabel;
class QChartView;

class ChartWindow : public ChildWindow {
    Q_OBJECT
  public:
    ChartWindow(const QString& caption, charts::Figures figures, QWidget* parent = nullptr);

    const charts::Figures& Figures() const { return figures_; }
    // The values as the chart holds them, per series in category order.
    std::vector<std::vector<double>> PlottedValues() const;
    // Write the chart to the file, complete or not at all; false when nothing was written
    // (the user is told why).
    bool SavePng(const QString& path);
    bool SavePdf(const QString& path);

    QChartView* Chart1;
    CommandLabel* bSavePng;
    CommandLabel* bSavePdf;
    CommandLabel* bExit;

  protected:
    void FirstActivation() override {}

  private:
    // Asks for a file in the working folder, named after the caption.
    void AskAndSave(const QString& suffix, const QString& filter,
                    bool (ChartWindow::*save)(const QString&));
    bool Write(const QString& path, const QByteArray& bytes);

    charts::Figures figures_;
};

// Opens a chart of a report's figures beside it: a child of the same main window when the
// report is one, else a window of its own. A chart already open from that report is replaced.
ChartWindow* ShowChart(QPointer<ChartWindow>& open, QWidget* report, const QString& caption,
                       charts::Figures figures);
