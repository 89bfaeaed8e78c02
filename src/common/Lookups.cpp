/*
 * Fills a combo box from a lookup action's reply. FillLookup sends the request and, on an
 * acknowledged reply, hands it to FillLookupFromReply, which turns each record into one item and
 * appends them in a single call. ChosenCode maps the combo's text back to a code through the same
 * form.
 */
#include "Lookups.h"

#include <QComboBox>
#include <QPointer>

#include "EventPump.h"
#include "Exchange.h"
#include "QtText.h"
#include "ServerRequest.h"

bool FillLookup(QComboBox* combo, const LookupFill& fill) {
    const std::optional<std::string> reply = exchange::Send(combo, ServerRequest(fill.action));
    // A missing reply and a refused one both return false without touching the combo.
    if (!reply || !record::IsAck(*reply)) return false;
    FillLookupFromReply(combo, fill, *reply);
    return true;
}

void FillLookupFromReply(QComboBox* combo, const LookupFill& fill, std::string_view reply) {
    if (!record::IsAck(reply)) return;
    QStringList items;
    EventPump pump;
    // Pending events run during a long walk, so the combo may be gone by the time it ends.
    const QPointer<QComboBox> guard(combo);
    record::WalkRecords(record::ReplyData(reply), lookup::RecordLength(fill.form), fill.stop,
                        [&](std::string_view rec) {
                            items.append(ToQ(lookup::ComboItem(fill.form, rec)));
                            if (fill.pumpEvents) pump.Pump();
                        });
    if (guard) guard->addItems(items);
}

std::string ChosenCode(const QComboBox* combo, lookup::ComboForm form) {
    return lookup::ComboCode(form, ToStd(combo->currentText()));
}
