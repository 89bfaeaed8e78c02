// The yardstick of the screen measure's "Save as PDF": a bare QPrinter program drawing the same
// lines (the account balance listing's rows of the records in a file, two heading lines and 50
// rows a page, Courier New 12 as the print walk sets it). Prints the time from the painter's
// start to the closed file, in ms.
//
//   bare_pdf RECORDS-FILE OUT.pdf
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <cstdio>
#include <string>
#include <vector>

#include "AccountsRecords.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: bare_pdf RECORDS-FILE OUT.pdf\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) return 1;
    const QByteArray data = in.readAll();
    namespace balance = accounts::balance;
    const std::size_t length = balance::Record().Length();
    std::vector<std::string> rows;
    vbUDF::Money total;
    for (qsizetype at = 0; at + static_cast<qsizetype>(length) <= data.size();
         at += static_cast<qsizetype>(length)) {
        const std::string_view record(data.constData() + at, length);
        rows.push_back(balance::Row(record));
        total += balance::kBalance.Amount(record);
    }
    rows.push_back("");
    rows.push_back(balance::TotalLine(total));

    QElapsedTimer timer;
    timer.start();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromLocal8Bit(argv[2]));
    QPainter painter;
    if (!painter.begin(&printer)) return 1;
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(12);
    painter.setFont(QFont(font, painter.device()));
    const QFontMetrics metrics(painter.font(), painter.device());
    const int lineHeight = metrics.lineSpacing();
    const int ascent = metrics.ascent();
    int y = 0;
    const auto line = [&](const std::string& text) {
        if (y + lineHeight > painter.viewport().height() && y > 0) {
            printer.newPage();
            y = 0;
        }
        y += ascent;
        painter.drawText(0, y,
                         QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
        y += lineHeight - ascent;
    };
    int page = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i % 50 == 0) {
            if (page > 0) {
                printer.newPage();
                y = 0;
            }
            ++page;
            line(std::string(balance::kHeading1) + " :Page " + std::to_string(page));
            line(balance::kHeading2);
        }
        line(rows[i]);
    }
    painter.end();
    std::printf("%.1f\n", static_cast<double>(timer.nsecsElapsed()) / 1e6);
    return 0;
}
