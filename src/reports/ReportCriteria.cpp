/*
 * Shared helpers that read a writer combo box and fill it from the server's writer list.
 */
#include "ReportCriteria.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>

#include "Lookups.h"
#include "QtText.h"

namespace reports {

// Shorter text is returned whole; HasWriterCode tells the two cases apart.
std::string WriterCode(const QComboBox* box) { return ToStd(box->currentText().left(4)); }

bool HasWriterCode(const QComboBox* box) { return box->currentText().size() >= 4; }

void AddWriters(QComboBox* box) {
    FillLookup(box, {"ListWriters", lookup::ComboForm::WriterOneBlank,
                     record::StopRule::WhileAnyLeft, true});
}

}  // namespace reports
