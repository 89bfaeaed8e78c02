// Filling house and writer combo boxes from the shared lookup actions.
#pragma once

#include <string>
#include <string_view>

#include "Lookup.h"
#include "Record.h"

class QComboBox;

struct LookupFill {
    std::string_view action;  // "ListHouses" or "ListWriters"
    lookup::ComboForm form;
    record::StopRule stop = record::StopRule::WhileAnyLeft;
    bool pumpEvents = false;  // let pending events run during a long list
};

// Adds one item per record after whatever the combo holds; a failed reply adds nothing and
// says nothing. Returns whether the reply was a success.
bool FillLookup(QComboBox* combo, const LookupFill& fill);
// The same from a reply already received.
void FillLookupFromReply(QComboBox* combo, const LookupFill& fill, std::string_view reply);
// The code of the chosen (or typed) item in the combo's form.
std::string ChosenCode(const QComboBox* combo, lookup::ComboForm form);
