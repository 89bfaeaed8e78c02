#include "Lookup.h"

#include "Record.h"
#include "vbUDF.h"

namespace lookup {

using record::Mid;
using vbUDF::Trim;

std::size_t RecordLength(ComboForm form) {
    switch (form) {
        case ComboForm::HouseCodeFirst:
        case ComboForm::HouseNameFirst:
            return kHouseRecordLength;
        case ComboForm::WriterWideGap:
        case ComboForm::WriterOneBlank:
            return kWriterRecordLength;
    }
    return kHouseRecordLength;
}

std::string ComboItem(ComboForm form, std::string_view record) {
    switch (form) {
        case ComboForm::HouseCodeFirst:
            return Trim(Mid(record, 1, 48));
        case ComboForm::HouseNameFirst:
            return std::string(Mid(record, 9, 40)) + std::string(Mid(record, 1, 8));
        case ComboForm::WriterWideGap:
            return std::string(Mid(record, 1, 4)) + "    " + Trim(Mid(record, 5, 40));
        case ComboForm::WriterOneBlank:
            return std::string(Mid(record, 1, 4)) + " " + Trim(Mid(record, 5, 40));
    }
    return {};
}

std::string ComboCode(ComboForm form, std::string_view item) {
    switch (form) {
        case ComboForm::HouseCodeFirst:
        case ComboForm::WriterWideGap:
            return std::string(Mid(item, 1, 8));
        case ComboForm::HouseNameFirst:
            return std::string(item.size() <= 8 ? item : item.substr(item.size() - 8));
        case ComboForm::WriterOneBlank:
            return std::string(Mid(item, 1, 4));
    }
    return {};
}

}  // namespace lookup
