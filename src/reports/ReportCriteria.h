// What the report windows read from their criteria controls.
#pragma once

#include <string>

#include "vbUDF.h"

class QComboBox;
class QDateEdit;

namespace reports {

// The first four characters of a writer box's text: the writer code, or "*ALL".
std::string WriterCode(const QComboBox* box);
// Whether the box's text holds a whole writer code (four characters at least).
bool HasWriterCode(const QComboBox* box);
// Adds one item per writer of "ListWriters" (code, a blank, the name) after the box's items;
// a failed reply adds nothing and says nothing.
void AddWriters(QComboBox* box);

}  // namespace reports
