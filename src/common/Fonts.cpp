/*
 * Builds the three fonts by family and point size; the style hints let Qt choose a similar face
 * where the named family is absent, and the command font is the field font made bold italic.
 */
#include "Fonts.h"

namespace fonts {

QFont ListFont(double pointSize) {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSizeF(pointSize);
    return font;
}

QFont FieldFont(double pointSize) {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    return font;
}

QFont CommandFont(double pointSize) {
    QFont font = FieldFont(pointSize);
    font.setBold(true);
    font.setItalic(true);
    return font;
}

}  // namespace fonts
