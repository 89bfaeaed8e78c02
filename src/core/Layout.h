// Reply record layouts as data: each field's name, 1-based position, width and how it is
// written. The server writes its records with RecordWriter, the windows read them with
// Field::Of, and the tests build their fixtures with the same definitions, so a width can
// never differ between the three.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "vbUDF.h"

namespace layout {

enum class Kind {
    Text,    // left-aligned, blank-padded, cut to the width
    Money,   // FormatMoney in the width (two decimals, separators)
    Count,   // FormatCount in the width (whole units, separators)
    Number,  // a plain right-aligned number, no separators
    Date     // "yyyymmdd"
};

struct Field {
    std::string_view name;
    std::size_t pos;  // 1-based
    std::size_t width;
    Kind kind = Kind::Text;

    constexpr std::size_t End() const { return pos + width - 1; }
    // The field's characters in a record, clipped to what the record holds.
    std::string_view Of(std::string_view record) const;
    std::string Trimmed(std::string_view record) const;
    // The field read as an amount (ParseAmount of its text).
    vbUDF::Money Amount(std::string_view record) const;
};

class Layout {
  public:
    Layout(std::string_view name, std::size_t length, std::initializer_list<const Field*> fields);

    std::string_view Name() const { return name_; }
    std::size_t Length() const { return length_; }
    const std::vector<const Field*>& Fields() const { return fields_; }
    // The field of that name, or nullptr.
    const Field* Find(std::string_view fieldName) const;

  private:
    std::string_view name_;
    std::size_t length_;
    std::vector<const Field*> fields_;
};

// Builds one record of a layout: every position starts blank, each Set writes its field in
// the field's own form, so a value never spills into its neighbour.
class RecordWriter {
  public:
    explicit RecordWriter(const Layout& layout);

    RecordWriter& Set(const Field& field, std::string_view text);
    RecordWriter& Set(const Field& field, vbUDF::Money amount);  // Money or Count kinds
    RecordWriter& Set(const Field& field, std::int64_t number);  // Number or Count kinds
    RecordWriter& Set(const Field& field, const vbUDF::CivilDate& date);
    const std::string& Text() const { return record_; }
    // Appends the record to a reply being built.
    void AppendTo(std::string& reply) const { reply += record_; }

  private:
    void Put(const Field& field, std::string_view formatted);
    std::string record_;
};

}  // namespace layout
