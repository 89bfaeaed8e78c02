/*
 * Slices a field out of a record by its 1-based position, and builds records. RecordWriter starts
 * from the layout's length in blanks, each Set formats a value by the field's kind, and Put writes
 * it into the field's span only.
 */
#include "Layout.h"

#include "Record.h"

namespace layout {

std::string_view Field::Of(std::string_view record) const {
    return record::Mid(record, pos, width);
}

std::string Field::Trimmed(std::string_view record) const { return vbUDF::Trim(Of(record)); }

vbUDF::Money Field::Amount(std::string_view record) const { return vbUDF::ParseAmount(Of(record)); }

Layout::Layout(std::string_view name, std::size_t length,
               std::initializer_list<const Field*> fields)
    : name_(name), length_(length), fields_(fields) {}

// Linear, in declaration order, so when two fields share a name the first one wins.
const Field* Layout::Find(std::string_view fieldName) const {
    for (const Field* field : fields_) {
        if (field->name == fieldName) return field;
    }
    return nullptr;
}

RecordWriter::RecordWriter(const Layout& layout) : record_(layout.Length(), ' ') {}

void RecordWriter::Put(const Field& field, std::string_view formatted) {
    // A field at position 0 or past the record's end is skipped, and one running past the end is
    // cut. With a length of 79 and a field at 75 of width 10, start is 74 and room is 5, so only
    // the cell's first five characters replace five.
    if (field.pos == 0 || field.pos > record_.size()) return;
    const std::size_t start = field.pos - 1;
    const std::size_t room = std::min(field.width, record_.size() - start);
    const std::string cell = vbUDF::PadRight(formatted, field.width);
    record_.replace(start, room, cell, 0, room);
}

RecordWriter& RecordWriter::Set(const Field& field, std::string_view text) {
    Put(field, text);
    return *this;
}

RecordWriter& RecordWriter::Set(const Field& field, vbUDF::Money amount) {
    // Money, Text and Date kinds all take the FitMoney form.
    switch (field.kind) {
        case Kind::Count:
            Put(field, vbUDF::FormatCount(amount, field.width));
            break;
        case Kind::Number:
            Put(field, vbUDF::PadLeft(vbUDF::NumberText(amount), field.width));
            break;
        default:
            Put(field, vbUDF::FitMoney(amount, field.width));
            break;
    }
    return *this;
}

RecordWriter& RecordWriter::Set(const Field& field, std::int64_t number) {
    if (field.kind == Kind::Count) return Set(field, vbUDF::Money::FromWhole(number));
    Put(field, vbUDF::PadLeft(std::to_string(number), field.width));
    return *this;
}

RecordWriter& RecordWriter::Set(const Field& field, const vbUDF::CivilDate& date) {
    Put(field, date.Ymd());
    return *this;
}

}  // namespace layout
