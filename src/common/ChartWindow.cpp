/*
 * Builds a bar chart window from charts::Figures. Each series becomes one bar set, shown against a
 * category axis below and a value axis on the left sized to the values' span. To save, the user
 * picks a path in the working folder. The chart is then rendered to bytes in memory, as a PNG grab
 * or an A4 landscape PDF, and Write stores them or warns. ShowChart closes the chart previously
 * opened from the same report, then puts the new one in the nearest enclosing MDI area, or shows
 * it as a window of its own.
 */
#include "ChartWindow.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPdfWriter>
#include <QVBoxLayout>
#include <QValueAxis>

#include "CommandLabel.h"
#include "Forms.h"
#include "Messages.h"
#include "QtText.h"
#include "Settings.h"
#include "WorkingFiles.h"

namespace {

// Amounts are exact to the cent in the records; the chart's axis takes them as numbers.
double Plotted(vbUDF::Money amount) { return static_cast<double>(amount.Ticks()) / 10000.0; }

}  // namespace

ChartWindow::ChartWindow(const QString& caption, charts::Figures figures, QWidget* parent)
    : ChildWindow(QStringLiteral("ChartWindow"), caption, parent), figures_(std::move(figures)) {
    auto* chart = new QChart;
    chart->setTitle(ToQ(figures_.title));
    chart->setAnimationOptions(QChart::NoAnimation);
    auto* series = new QBarSeries;
    // Both bounds start at zero, so the axis always includes zero. Values 5 and 8 give 0 to 8;
    // values -3 and 2 give -3 to 2.
    double low = 0;
    double high = 0;
    for (const charts::Series& one : figures_.series) {
        auto* set = new QBarSet(ToQ(one.name));
        for (const vbUDF::Money value : one.values) {
            const double plotted = Plotted(value);
            *set << plotted;
            low = std::min(low, plotted);
            high = std::max(high, plotted);
        }
        series->append(set);
    }
    chart->addSeries(series);
    auto* categories = new QBarCategoryAxis;
    for (const std::string& category : figures_.categories) categories->append(ToQ(category));
    chart->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);
    auto* amounts = new QValueAxis;
    // When every value is zero, or there are none, high equals low. The range then becomes low to
    // low + 1, for example 0 to 1, so the axis is never zero-wide.
    amounts->setRange(low, high > low ? high : low + 1);
    amounts->setLabelFormat(QStringLiteral("%.2f"));
    // Nice numbers may widen the range to round tick values.
    amounts->applyNiceNumbers();
    chart->addAxis(amounts, Qt::AlignLeft);
    series->attachAxis(amounts);
    chart->legend()->setAlignment(Qt::AlignBottom);

    Chart1 = new QChartView(chart, this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setRenderHint(QPainter::Antialiasing);
    Chart1->setMinimumSize(640, 420);
    bSavePng = forms::Command(this, "bSavePng", QStringLiteral("Save as PNG"));
    bSavePdf = forms::Command(this, "bSavePdf", QStringLiteral("Save as PDF"));
    bExit = forms::Command(this, "bExit", QStringLiteral("Exit"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(forms::Commands(this, {bSavePng, bSavePdf, bExit}));
    layout->addWidget(Chart1, 1);

    connect(bSavePng, &CommandLabel::Click, this, [this] {
        AskAndSave(QStringLiteral(".png"), QStringLiteral("PNG images (*.png)"),
                   &ChartWindow::SavePng);
    });
    connect(bSavePdf, &CommandLabel::Click, this, [this] {
        AskAndSave(QStringLiteral(".pdf"), QStringLiteral("PDF files (*.pdf)"),
                   &ChartWindow::SavePdf);
    });
    connect(bExit, &CommandLabel::Click, this, &ChildWindow::CloseWindow);
}

// Reads the values back from the chart the view holds, skipping any series that is not a bar
// series. Each bar set gives one vector, in set order.
std::vector<std::vector<double>> ChartWindow::PlottedValues() const {
    std::vector<std::vector<double>> values;
    for (QAbstractSeries* series : Chart1->chart()->series()) {
        auto* bars = qobject_cast<QBarSeries*>(series);
        if (!bars) continue;
        for (const QBarSet* set : bars->barSets()) {
            std::vector<double>& one = values.emplace_back();
            for (int i = 0; i < set->count(); ++i) one.push_back(set->at(i));
        }
    }
    return values;
}

void ChartWindow::AskAndSave(const QString& suffix, const QString& filter,
                             bool (ChartWindow::*save)(const QString&)) {
    const QString folder = settings::WorkingFolder();
    // The suggested file name is the caption made file-safe, with the suffix added in the folder.
    const QString file = ToQ(workingFiles::SafeFileName(ToStd(windowTitle())));
    // getSaveFileName runs a modal loop, during which the window may be destroyed.
    const QPointer<ChartWindow> alive(this);
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Chart"),
                                                      QDir(folder).filePath(file + suffix), filter);
    // The window may have been closed while the dialog was open.
    if (alive && !path.isEmpty()) (this->*save)(path);
}

// Empty bytes mean drawing failed, and that is reported as the reason. Otherwise the reason is
// whatever WriteAll gives. The warning names the path, and true is returned only when the write
// succeeded.
bool ChartWindow::Write(const QString& path, const QByteArray& bytes) {
    QString error;
    if (bytes.isEmpty()) error = QStringLiteral("the chart could not be drawn");
    if (error.isEmpty() &&
        workingFiles::WriteAll(path, std::string_view(bytes.constData(), bytes.size()), error)) {
        return true;
    }
    Messages::Warning(this,
                      "The chart could not be saved to " + ToStd(path) + ":\n" + ToStd(error));
    return false;
}

bool ChartWindow::SavePng(const QString& path) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // If the grab cannot be encoded as PNG, the bytes are cleared so Write reports a drawing
    // failure instead of writing a partial file.
    if (!Chart1->grab().save(&buffer, "PNG")) bytes.clear();
    return Write(path, bytes);
}

bool ChartWindow::SavePdf(const QString& path) {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setTitle(windowTitle());
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageOrientation(QPageLayout::Landscape);
        QPainter painter;
        // If painting cannot start on the PDF, cleared bytes make Write report the failure.
        if (!painter.begin(&pdf)) {
            bytes.clear();
        } else {
            // The chart is scaled into the painter's viewport, which is the landscape A4 page.
            Chart1->render(&painter, QRectF(painter.viewport()));
            painter.end();
        }
    }
    return Write(path, bytes);
}

ChartWindow* ShowChart(QPointer<ChartWindow>& open, QWidget* report, const QString& caption,
                       charts::Figures figures) {
    // The previous chart is closed, and with delete-on-close it is destroyed, which nulls open
    // before it is reassigned.
    if (open) open->CloseWindow();
    auto* chart = new ChartWindow(caption, std::move(figures));
    open = chart;
    QMdiArea* area = nullptr;
    // The search walks up from the report through its parents and stops at the first QMdiArea it
    // finds.
    for (QWidget* up = report; up && !area; up = up->parentWidget()) {
        area = qobject_cast<QMdiArea*>(up);
    }
    if (area) {
        QMdiSubWindow* frame = area->addSubWindow(chart);
        frame->setAttribute(Qt::WA_DeleteOnClose);
        // The frame takes the icon of the report's top-level window.
        frame->setWindowIcon(report->window()->windowIcon());
        chart->show();
        frame->show();
        area->setActiveSubWindow(frame);
    } else {
        // A chart standing alone is deleted when closed, like one inside a frame.
        chart->setAttribute(Qt::WA_DeleteOnClose);
        chart->show();
    }
    return chart;
}
