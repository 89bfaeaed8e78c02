/*
 * Builds the house and writer layouts once each, on first call, and converts between a lookup
 * record and a combo item's text in each of four forms. ComboCode expects an item that ComboItem
 * made in the same form.
 */
#include "Lookup.h"

#include "Record.h"
#include "vbUDF.h"

namespace lookup {

using record::Mid;
using vbUDF::Trim;

namespace house {
const layout::Layout& Record() {
    static const layout::Layout record("ListHouses", kHouseRecordLength,
                                       {&kCode, &kName, &kFurther});
    return record;
}
}  // namespace house

namespace writer {
const layout::Layout& Record() {
    static const layout::Layout record("ListWriters", kWriterRecordLength,
                                       {&kCode, &kName, &kFurther});
    return record;
}
}  // namespace writer

std::size_t RecordLength(ComboForm form) {
    switch (form) {
        case ComboForm::HouseCodeFirst:
        case ComboForm::HouseNameFirst:
            return kHouseRecordLength;
        case ComboForm::WriterWideGap:
        case ComboForm::WriterOneBlank:
            return kWriterRecordLength;
    }
    // Reached only for a value outside the enum.
    return kHouseRecordLength;
}

std::string ComboItem(ComboForm form, std::string_view record) {
    switch (form) {
        case ComboForm::HouseCodeFirst:  // code, blanks, name
            // Takes positions 1 to 48, from the code's start to the name's end, trimmed at both
            // ends, so the blanks between code and name stay.
            return Trim(Mid(record, house::kCode.pos, house::kName.End()));
        case ComboForm::HouseNameFirst:
            return std::string(house::kName.Of(record)) + std::string(house::kCode.Of(record));
        case ComboForm::WriterWideGap:
            return std::string(writer::kCode.Of(record)) + "    " + writer::kName.Trimmed(record);
        case ComboForm::WriterOneBlank:
            return std::string(writer::kCode.Of(record)) + " " + writer::kName.Trimmed(record);
    }
    return {};
}

std::string ComboCode(ComboForm form, std::string_view item) {
    switch (form) {
        case ComboForm::HouseCodeFirst:
        case ComboForm::WriterWideGap:
            // For the wide gap, the first eight characters are the four-character code and its
            // four blanks.
            return std::string(Mid(item, 1, 8));
        case ComboForm::HouseNameFirst:
            // The code is the last eight characters, which holds when name and code came
            // untrimmed; an item of eight or fewer is returned whole.
            return std::string(item.size() <= 8 ? item : item.substr(item.size() - 8));
        case ComboForm::WriterOneBlank:
            return std::string(Mid(item, 1, 4));
    }
    return {};
}

}  // namespace lookup
