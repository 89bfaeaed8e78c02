// Receipt configuration: the operation's name, the receipt's header and footer lines, the
// second-chance rate and the two cash-back promotions, all in the one system record.
#pragma once

#include <utility>
#include <vector>

#include "ChildWindow.h"

class CommandLabel;
class QLineEdit;
namespace layout {
struct Field;
}

class fMSystem : public ChildWindow {
    Q_OBJECT
  public:
    explicit fMSystem(QWidget* parent = nullptr);

    void SaveSystem();

    QLineEdit* fName;
    QLineEdit* fH1;
    QLineEdit* fH2;
    QLineEdit* fH3;
    QLineEdit* fH4;
    QLineEdit* fH5;
    QLineEdit* fF1;
    QLineEdit* fF2;
    QLineEdit* fF3;
    QLineEdit* fF4;
    QLineEdit* fF5;
    QLineEdit* fscRate;
    QLineEdit* fcbrMin;
    QLineEdit* fcbrRate;
    QLineEdit* fcbwMin;
    QLineEdit* fcbwRate;
    CommandLabel* bSave;
    CommandLabel* bExit;

  protected:
    void FirstActivation() override;

  private:
    // The boxes filled as the record holds them, each with its field.
    std::vector<std::pair<QLineEdit*, const layout::Field*>> RecordBoxes() const;
};
