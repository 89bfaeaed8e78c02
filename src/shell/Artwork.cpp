/*
 * Draws round badges at run time: a filled circle with a white rim and bold italic white text
 * centred on it. The program picture uses one colour and text, the configuration icon another, and
 * each icon holds the badge drawn at 16, 32 and 64 pixels.
 */
#include "Artwork.h"

#include <QPainter>

namespace artwork {

namespace {
QPixmap Disc(int size, const QColor& fill, const QString& text) {
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(fill);
    // The rim and the 4% margin scale with size, e.g. a 32-pixel badge gets a rim of about 1.33
    // pixels.
    painter.setPen(QPen(Qt::white, size / 24.0));
    painter.drawEllipse(QRectF(size * 0.04, size * 0.04, size * 0.92, size * 0.92));
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setItalic(true);
    // Text is three eighths of the size, never below 6 pixels: 16 gives 6, 64 gives 24.
    font.setPixelSize(std::max(6, size * 3 / 8));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(picture.rect(), Qt::AlignCenter, text);
    return picture;
}
}  // namespace

QPixmap ProgramPicture(int size) {
    return Disc(size, QColor(0x10, 0x30, 0xA0), QStringLiteral("KAZ"));
}

QIcon ProgramIcon() {
    QIcon icon;
    for (const int size : {16, 32, 64}) icon.addPixmap(ProgramPicture(size));
    return icon;
}

QIcon ConfigurationIcon() {
    QIcon icon;
    for (const int size : {16, 32, 64})
        icon.addPixmap(Disc(size, QColor(0xB0, 0x10, 0x10), QStringLiteral("C")));
    return icon;
}

}  // namespace artwork
