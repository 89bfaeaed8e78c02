// The master editor's blank and edit states, and Save that replaces a listed row in place.
// The window supplies its fields and the four steps that are its own.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

class CommandLabel;
class QLineEdit;
class QWidget;
class RowList;

class MasterEditor : public QObject {
    Q_OBJECT
  public:
    struct Parts {
        QLineEdit* code = nullptr;
        std::vector<QWidget*> fields;   // enabled only while editing
        QWidget* firstField = nullptr;  // takes the focus when editing starts; default: fields[0]
        CommandLabel* save = nullptr;
        CommandLabel* close = nullptr;
        CommandLabel* deleteLabel = nullptr;  // kept hidden
        RowList* list = nullptr;
        std::size_t codeWidth = 8;
        // False for an editor whose Enter, row click, Save and Close work its own way: the
        // editor then keeps the two states only and the window connects its own handlers.
        bool wireEvents = true;
        // True for an editor whose code opens as typed, only trimmed: no upper case, no
        // filling, and an empty code opens too.
        bool codeAsTyped = false;

        // The usual editor: a code, its record fields (the first takes the focus), Save, Close
        // and the record list.
        static Parts For(QLineEdit* code, std::vector<QWidget*> fields, CommandLabel* save,
                         CommandLabel* close, RowList* list) {
            Parts parts;
            parts.code = code;
            parts.fields = std::move(fields);
            parts.save = save;
            parts.close = close;
            parts.list = list;
            return parts;
        }
    };
    struct Steps {
        std::function<void()> clearFields;  // empty / defaults
        std::function<void(const std::string& row)> fillFromRow;
        std::function<std::string()> buildRow;
        // Optional: the row that replaces a listed one, built from it (keeps columns not edited).
        std::function<std::string(const std::string& listedRow)> rebuildRow;
        // Optional, for rows that carry data: fills the fields from the listed row at that
        // index, in place of fillFromRow.
        std::function<void(int index)> fillFromListed;
        // Optional: gives the row Save has just placed its data.
        std::function<void(int index)> rowPlaced;
        std::function<void()> post;  // send and report a failure
        std::function<void()> closeWindow;
    };

    MasterEditor(QWidget* window, Parts parts, Steps steps);

    void Blank();  // blank state
    bool Open();   // Enter in the code field: edit state; false when the code is empty
    void RowClicked(int row);
    void Save();          // replace in place or add, post, blank
    void CloseClicked();  // "Close" unloads, "Cancel" blanks
    bool Editing() const { return editing_; }
    // The row whose leading code equals the padded code, or -1.
    int FindRow(const std::string& paddedCode) const;

  private:
    void SetEditing(bool editing);

    QPointer<QWidget> window_;
    Parts parts_;
    Steps steps_;
    bool editing_ = false;
};
