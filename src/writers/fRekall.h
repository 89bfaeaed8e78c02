// Ticket recall: one ticket as the server renders it, in 30-character lines, with "Void" for
// system users. Windows that list tickets open it through OpenRekall and nothing else.
#pragma once

#include <QDialog>
#include <string_view>

class CommandLabel;
class QLineEdit;
class RowList;

class fRekall : public QDialog {
    Q_OBJECT
  public:
    explicit fRekall(QWidget* parent = nullptr);

    // Clears the list, keeps the ticket identity and shows the lines of the reply.
    void ShowTicket(std::string_view writer, std::string_view transNo, std::string_view reply);

    void VoidTicket();

    RowList* List1;
    QLineEdit* fTransNo;
    QLineEdit* lWriter;
    CommandLabel* bVoid;
    CommandLabel* bExit;
};

// The caller's side of the ticket recall, the same for every list of tickets: sends "Rekall"
// ("TrxUser" = writer, "TransNo" = transNo, both as given); on a reply beginning with "ACK"
// fills a fresh fRekall with the ticket and shows it modally over parent; otherwise shows
// nothing. Returns whether the window was shown. The caller's own list is not touched.
bool OpenRekall(QWidget* parent, std::string_view writer, std::string_view transNo);
