// The fonts of the system: rows in "Courier New", fields and labels in "Arial".
#pragma once

#include <QFont>

namespace fonts {
QFont ListFont(double pointSize);     // fixed pitch, for rows
QFont FieldFont(double pointSize);    // text boxes and captions
QFont CommandFont(double pointSize);  // bold italic, for command labels
}  // namespace fonts
