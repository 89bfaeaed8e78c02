// A record of a reply as one line of a CSV file (RFC 4180): the columns of its layout, amounts
// as plain decimals with a point, dates as yyyy-mm-dd, text in UTF-8, quoted where needed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "Layout.h"

namespace csv {

// The header line: the layout's field names.
void AppendHeader(const layout::Layout& layout, std::string& out);
// One record's line; fields the record is too short for are empty.
void AppendRecord(const layout::Layout& layout, std::string_view record, std::string& out);
// One value as RFC 4180 wants it (quoted when it holds a comma, quote or line end).
void AppendValue(std::string_view value, std::string& out);

// The most bytes one record's line of the layout can take.
std::size_t MaxLineBytes(const layout::Layout& layout);
// AppendRecord's line written at out, which has room for MaxLineBytes(layout); returns its end.
// For exports of millions of lines into one buffer, without an allocation per line.
char* WriteRecord(const layout::Layout& layout, std::string_view record, char* out);

}  // namespace csv
