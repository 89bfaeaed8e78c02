/*
 * Lists one house's bets for one day and exports them. On first activation the house box is filled
 * from the server with no house chosen. Display sends the house code and date with ListBets and
 * streams the reply into the list, one bet record per row. Export writes the shown lines to a file
 * named from the house and date in the working folder. The list's context menu writes the same
 * rows as CSV, split by the bet record's columns.
 */
#include "fListBets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>

#include "CommandLabel.h"
#include "Exchange.h"
#include "Fonts.h"
#include "Forms.h"
#include "ListExport.h"
#include "Lookups.h"
#include "Messages.h"
#include "QtText.h"
#include "Record.h"
#include "ReportWindow.h"
#include "RowList.h"
#include "SalesRecords.h"
#include "ServerRequest.h"
#include "WorkingFiles.h"

fListBets::fListBets(QWidget* parent)
    : ChildWindow(QStringLiteral("fListBets"), QStringLiteral("List Bets"), parent) {
    // The box is sized by a minimum contents length of 30 characters in the list font, so long
    // house names are not cut short.
    fHouse = forms::ComboBox(this, "fHouse", false);
    fHouse->setFont(fonts::ListFont(19.5));
    fHouse->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    fHouse->setMinimumContentsLength(30);
    // The day shown first is today: the draw a manager most often looks at.
    fDate = ReportDatePicker(this, "fDate");
    List1 = forms::List(this, "List1", 13.5);
    bDisplay = forms::Command(this, "bDisplay", QStringLiteral("Display"));
    bExport = forms::Command(this, "bExport", QStringLiteral("Export"));

    auto* layout = new QGridLayout(this);
    forms::AddRow(layout, 0, QStringLiteral("House:"), fHouse);
    forms::AddRow(layout, 1, QStringLiteral("Date:"), fDate);
    forms::AddCommandsAndList(layout, 2, 2, {bDisplay, bExport}, List1, 30, 360);
    layout->setRowStretch(3, 1);

    connect(bDisplay, &CommandLabel::Click, this, &fListBets::DisplayBets);
    connect(bExport, &CommandLabel::Click, this, [this] { ExportBets(); });
    listExport::AddMenuCommand(List1, this, ToStd(windowTitle()),
                               [this](const QString& path) { return ExportCsv(path); });
}

void fListBets::FirstActivation() {
    FillLookup(fHouse, {"ListHouses", lookup::ComboForm::HouseCodeFirst,
                        record::StopRule::WhileAnyLeft, true});
    // An index of -1 leaves the box with no house chosen after the fill, so the user picks one
    // before displaying.
    fHouse->setCurrentIndex(-1);
}

void fListBets::DisplayBets() {
    ServerRequest request("ListBets");
    // The entries start with the house code (HouseCodeFirst in the fill above), so the first eight
    // characters of the shown entry are sent as the code.
    request.Add("House", record::Mid(ToStd(fHouse->currentText()), 1, 8));
    request.Add("Date", PickerYmd(fDate));
    exchange::LoadList(this, request, *List1, sales::bets::Record().Length(),
                       record::StopRule::WhileAnyLeft,
                       [](std::string_view line, RowList::Filler& rows) {
                           rows.Add(line);
                           rows.Pump();
                       });
}

// The house code comes from the server: only safe characters of it name the file, so no code
// can place the file outside the working folder.
QString fListBets::ExportPath() const {
    const std::string house = vbUDF::Trim(record::Mid(ToStd(fHouse->currentText()), 1, 8));
    const std::string name =
        sales::bets::ExportName(workingFiles::SafeFileName(house), PickerDate(fDate));
    return workingFiles::PathOf(ToQ(name));
}

bool fListBets::ExportBets() {
    std::string contents;
    for (int i = 0; i < List1->ListCount(); ++i) {
        // Each line, the last included, ends with CR LF.
        contents.append(List1->ListView(i));
        contents.append("\r\n");
    }
    const QString path = ExportPath();
    const std::string shown = ToStd(QDir::toNativeSeparators(path));
    QString error;
    // When the write fails, the message shows the native-separator path and the error text, and
    // false tells the menu command nothing was exported.
    if (!workingFiles::WriteAll(path, contents, error)) {
        Messages::Warning(
            this, "The list was not exported to\n\n" + shown + "\n\n" + error.toStdString());
        return false;
    }
    Messages::Warning(this, "Comma Separated List Exported to\n\n" + shown);
    return true;
}

bool fListBets::ExportCsv(const QString& path) {
    // Each row is a bet record as received: the row is its own record.
    const RowModel& rows = List1->Model();
    return listExport::WriteCsv(this, path, sales::bets::Record(), rows,
                                [&rows](std::size_t row) { return rows.FullRow(row); });
}
