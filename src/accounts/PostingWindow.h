// One money movement posted to the server for an account or a writer: the behaviour of the
// account payments and the writer deposits windows, configured by their kind.
#pragma once

#include "AccountsRecords.h"
#include "ChildWindow.h"

class CommandLabel;
class QComboBox;
class QLineEdit;

class PostingWindow : public ChildWindow {
    Q_OBJECT
  public:
    // Empties the amount and the description and puts the focus on the amount; the chosen code
    // and kind stay.
    void ClearEntry();
    // Posts the typed movement once; a second click while it is being posted does nothing.
    void PostEntry();

    QComboBox* fCode;
    QLineEdit* fAmount;
    QComboBox* fType;
    QLineEdit* fDescription;
    CommandLabel* bPost;
    CommandLabel* bClear;
    CommandLabel* bExit;

  protected:
    PostingWindow(const accounts::posting::Kind& kind, QWidget* parent);
    void FirstActivation() override;

  private:
    void KindChosen();

    const accounts::posting::Kind& kind_;
    bool posting_ = false;
};
