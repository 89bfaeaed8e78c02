#include "Lookups.h"

#include <QComboBox>
#include <QPointer>

#include "EventPump.h"
#include "QtText.h"
#include "ServerRequest.h"

bool FillLookup(QComboBox* combo, const LookupFill& fill) {
    QPointer<QComboBox> guard(combo);
    const std::string reply = Send(ServerRequest(fill.action));
    if (!guard || !record::IsAck(reply)) return false;
    FillLookupFromReply(combo, fill, reply);
    return true;
}

void FillLookupFromReply(QComboBox* combo, const LookupFill& fill, std::string_view reply) {
    if (!record::IsAck(reply)) return;
    QStringList items;
    EventPump pump;
    QPointer<QComboBox> guard(combo);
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
