// The program's icon and picture, drawn at run time so the program ships no image files.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace artwork {
QPixmap ProgramPicture(int size);
QIcon ProgramIcon();
QIcon ConfigurationIcon();
}  // namespace artwork
