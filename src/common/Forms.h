// Building a window's controls the same way everywhere: named controls, fonts and rows of labels.
#pragma once

#include <QString>
#include <initializer_list>
#include <vector>

class CommandLabel;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QWidget;
class RowList;

namespace forms {

// Text boxes and captions are "Arial" 20.25 unless a window says otherwise.
constexpr double kFieldSize = 20.25;

QLineEdit* TextBox(QWidget* parent, const char* objectName, double pointSize = kFieldSize);
QComboBox* ComboBox(QWidget* parent, const char* objectName, bool editable,
                    double pointSize = kFieldSize);
QCheckBox* CheckBox(QWidget* parent, const char* objectName, double pointSize = kFieldSize);
QLabel* Label(QWidget* parent, const QString& text, double pointSize = kFieldSize);
RowList* List(QWidget* parent, const char* objectName, double pointSize);
CommandLabel* Command(QWidget* parent, const char* objectName, const QString& caption,
                      double pointSize = 19.5);

// A caption in column 0 and the field in column 1 (and further columns).
void AddRow(QGridLayout* layout, int row, const QString& caption,
            std::initializer_list<QWidget*> fields);
inline void AddRow(QGridLayout* layout, int row, const QString& caption, QWidget* field) {
    AddRow(layout, row, caption, {field});
}
// The command labels side by side.
QWidget* Commands(QWidget* parent, const std::vector<CommandLabel*>& commands);
// Wide enough to show rows of the given number of characters without scrolling.
int ListWidthFor(const RowList* list, int characters);
// Under a window's fields: the commands in a row, then the list, both across all `columns`; the
// list wide enough for rows of `characters` and at least `height` high.
void AddCommandsAndList(QGridLayout* layout, int row, int columns,
                        const std::vector<CommandLabel*>& commands, RowList* list, int characters,
                        int height = 300);
// A password box that masks each character with "*", whatever the style's own mask.
void MaskWithStars(QLineEdit* box);
// Windows of fixed size take the size of their layout.
void FixSize(QWidget* window);
// Storage controls live outside the visible area, as the hidden fields of old did.
QWidget* HiddenStorage(QWidget* parent);

}  // namespace forms
