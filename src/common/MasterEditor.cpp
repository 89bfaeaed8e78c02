/*
 * Drives a master editor through two states: blank, where only the code field takes input, and
 * editing, where the record fields do. Enter in the code field or a row click calls Open. Save
 * writes the row back into the list by its padded code, then calls post and Blank. Close either
 * closes the window or cancels the edit. The window's own behaviour comes in through Steps, each
 * of which may be left empty.
 */
#include "MasterEditor.h"

#include <QLineEdit>

#include "CommandLabel.h"
#include "QtText.h"
#include "Record.h"
#include "RowList.h"
#include "vbUDF.h"

MasterEditor::MasterEditor(QWidget* window, Parts parts, Steps steps)
    : QObject(window), window_(window), parts_(std::move(parts)), steps_(std::move(steps)) {
    // The delete label is hidden from the start and again on every state change, whatever
    // wireEvents says.
    if (parts_.deleteLabel) parts_.deleteLabel->setVisible(false);
    if (!parts_.wireEvents) return;
    if (parts_.code) connect(parts_.code, &QLineEdit::returnPressed, this, [this] { Open(); });
    if (parts_.list) connect(parts_.list, &RowList::Click, this, &MasterEditor::RowClicked);
    if (parts_.save) connect(parts_.save, &CommandLabel::Click, this, &MasterEditor::Save);
    if (parts_.close)
        connect(parts_.close, &CommandLabel::Click, this, &MasterEditor::CloseClicked);
}

void MasterEditor::SetEditing(bool editing) {
    editing_ = editing;
    if (parts_.code) parts_.code->setEnabled(!editing);
    for (QWidget* field : parts_.fields) field->setEnabled(editing);
    if (parts_.save) parts_.save->setVisible(editing);
    if (parts_.deleteLabel) parts_.deleteLabel->setVisible(false);
    if (parts_.close)
        parts_.close->setText(editing ? QStringLiteral("Cancel") : QStringLiteral("Close"));
}

void MasterEditor::Blank() {
    if (parts_.code) parts_.code->clear();
    if (steps_.clearFields) steps_.clearFields();
    SetEditing(false);
    if (parts_.code) parts_.code->setFocus();
}

bool MasterEditor::Open() {
    if (!parts_.code) return false;
    const std::string typed = ToStd(parts_.code->text());
    if (parts_.codeAsTyped) {
        parts_.code->setText(ToQ(vbUDF::Trim(typed)));
    } else {
        if (vbUDF::Trim(typed).empty()) return false;
        // The code is padded to codeWidth and upper-cased, the same form that FindRow compares
        // against the first codeWidth characters of each listed row.
        parts_.code->setText(ToQ(vbUDF::ToUpper(vbUDF::PadRight(typed, parts_.codeWidth))));
    }
    SetEditing(true);
    if (QWidget* first = parts_.firstField
                             ? parts_.firstField
                             : (parts_.fields.empty() ? nullptr : parts_.fields.front())) {
        first->setFocus();
    }
    return true;
}

// A click while editing another record starts over from that row, as the editor always has.
void MasterEditor::RowClicked(int row) {
    if (!parts_.list || row < 0 || row >= parts_.list->ListCount()) return;
    const std::string text = parts_.list->List(row);
    if (parts_.code) parts_.code->setText(ToQ(record::Mid(text, 1, parts_.codeWidth)));
    if (steps_.fillFromListed) {
        steps_.fillFromListed(row);
    } else if (steps_.fillFromRow) {
        steps_.fillFromRow(text);
    }
    // Open runs after the fields are filled, so a code that Open rejects leaves them filled while
    // the state stays blank.
    Open();
}

int MasterEditor::FindRow(const std::string& paddedCode) const {
    if (!parts_.list) return -1;
    for (int i = 0; i < parts_.list->ListCount(); ++i) {
        if (parts_.list->List(i).substr(0, parts_.codeWidth) == paddedCode) return i;
    }
    return -1;
}

void MasterEditor::Save() {
    if (!editing_) return;
    if (parts_.list && steps_.buildRow) {
        const int at = FindRow(vbUDF::PadRight(ToStd(parts_.code->text()), parts_.codeWidth));
        if (at >= 0) {
            const std::string row =
                steps_.rebuildRow ? steps_.rebuildRow(parts_.list->List(at)) : steps_.buildRow();
            parts_.list->RemoveItem(at);
            parts_.list->InsertItem(at, row);
            if (steps_.rowPlaced) steps_.rowPlaced(at);
        } else {
            parts_.list->AddItem(steps_.buildRow());
            if (steps_.rowPlaced) steps_.rowPlaced(parts_.list->ListCount() - 1);
        }
    }
    // post may close the window and with it delete this editor, which is its child; the QPointer
    // tells whether Blank can still run.
    QPointer<QObject> alive(this);
    if (steps_.post) steps_.post();
    if (alive) Blank();
}

void MasterEditor::CloseClicked() {
    // "Close" is the caption of the blank state, "Cancel" of the edit state.
    if (!editing_) {
        if (steps_.closeWindow) steps_.closeWindow();
        return;
    }
    Blank();
}
