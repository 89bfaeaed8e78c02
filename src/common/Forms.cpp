/*
 * Creates named controls with the field font and places them in grid layouts: a right-aligned
 * caption in column 0 with fields after it, or a strip of commands above a list sized from its own
 * font. Further helpers mask a password box with stars, fix a window to its layout's size and make
 * a hidden off-screen storage widget. Each control is given a parent, so Qt deletes it with that
 * parent.
 */
#include "Forms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <cmath>

#include "CommandLabel.h"
#include "Fonts.h"
#include "RowList.h"

namespace forms {

QLineEdit* TextBox(QWidget* parent, const char* objectName, double pointSize) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setFont(fonts::FieldFont(pointSize));
    return box;
}

QComboBox* ComboBox(QWidget* parent, const char* objectName, bool editable, double pointSize) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setFont(fonts::FieldFont(pointSize));
    box->setEditable(editable);
    if (editable) {
        // Typed text stands as typed: no completion from the entries, and Enter adds no entry.
        box->setCompleter(nullptr);
        box->setInsertPolicy(QComboBox::NoInsert);
    }
    box->setMaxVisibleItems(20);
    // The width follows the 20-character minimum rather than the longest entry, so long entries do
    // not widen the window.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(20);
    return box;
}

QCheckBox* CheckBox(QWidget* parent, const char* objectName, double pointSize) {
    auto* box = new QCheckBox(parent);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setFont(fonts::FieldFont(pointSize));
    return box;
}

QLabel* Label(QWidget* parent, const QString& text, double pointSize) {
    auto* label = new QLabel(text, parent);
    label->setFont(fonts::FieldFont(pointSize));
    return label;
}

RowList* List(QWidget* parent, const char* objectName, double pointSize) {
    auto* list = new RowList(parent, pointSize);
    list->setObjectName(QString::fromLatin1(objectName));
    return list;
}

CommandLabel* Command(QWidget* parent, const char* objectName, const QString& caption,
                      double pointSize) {
    auto* command = new CommandLabel(caption, parent, pointSize);
    command->setObjectName(QString::fromLatin1(objectName));
    // Even a short caption gives a label at least 120 pixels wide.
    command->setMinimumWidth(120);
    return command;
}

void AddRow(QGridLayout* layout, int row, const QString& caption,
            std::initializer_list<QWidget*> fields) {
    QWidget* owner = layout->parentWidget();
    // The caption label belongs to the layout's widget and ends flush against its field.
    layout->addWidget(Label(owner, caption), row, 0, Qt::AlignRight | Qt::AlignVCenter);
    int column = 1;
    // Fields fill columns 1, 2, … in the order given; two fields take columns 1 and 2.
    for (QWidget* field : fields) layout->addWidget(field, row, column++);
}

QWidget* Commands(QWidget* parent, const std::vector<CommandLabel*>& commands) {
    auto* strip = new QWidget(parent);
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(0, 0, 0, 0);
    for (CommandLabel* command : commands) layout->addWidget(command);
    // The stretch after the commands keeps them packed at the left instead of spread across the
    // strip.
    layout->addStretch(1);
    return strip;
}

int ListWidthFor(const RowList* list, int characters) {
    // The font's own advance for the whole row: a character's width rounded to whole pixels
    // loses a few pixels a character, a column on a wide row.
    const QFontMetricsF metrics(list->font());
    const qreal text =
        metrics.horizontalAdvance(QString(std::max(characters, 0), QLatin1Char('M')));
    // An item's text keeps a margin on either side.
    const int itemMargins =
        2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    // Sums the rounded-up text width (negative counts act as zero), both item margins, the scroll
    // bar's width, the frame on both sides and 4 spare pixels; text of 600.3 pixels counts as 601
    // before the rest is added.
    return static_cast<int>(std::ceil(text)) + itemMargins +
           list->verticalScrollBar()->sizeHint().width() + 2 * list->frameWidth() + 4;
}

void AddCommandsAndList(QGridLayout* layout, int row, int columns,
                        const std::vector<CommandLabel*>& commands, RowList* list, int characters,
                        int height) {
    // The strip spans every column of this row and the list spans the next row.
    layout->addWidget(Commands(layout->parentWidget(), commands), row, 0, 1, columns);
    layout->addWidget(list, row + 1, 0, 1, columns);
    // This is only a minimum: the layout may widen the list, but never makes it narrower than the
    // rows or lower than height.
    list->setMinimumSize(ListWidthFor(list, characters), height);
}

namespace {

class StarMaskStyle : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        // Only the password character changes; every other hint comes from the base style.
        if (hint == QStyle::SH_LineEdit_PasswordCharacter) return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

void MaskWithStars(QLineEdit* box) {
    box->setEchoMode(QLineEdit::Password);
    // The style is parented to the box so that it is deleted with it, because setStyle does not
    // take ownership.
    auto* style = new StarMaskStyle;
    style->setParent(box);
    box->setStyle(style);
}

void FixSize(QWidget* window) {
    // SetFixedSize holds the window at its layout's size hint, so it cannot be resized; a window
    // without a layout is left as it is.
    if (window->layout()) window->layout()->setSizeConstraint(QLayout::SetFixedSize);
}

QWidget* HiddenStorage(QWidget* parent) {
    auto* storage = new QWidget(parent);
    storage->setObjectName(QStringLiteral("storage"));
    // Placed far outside the parent and hidden, so its children stay out of sight.
    storage->setGeometry(-4000, -4000, 10, 10);
    storage->hide();
    return storage;
}

}  // namespace forms
