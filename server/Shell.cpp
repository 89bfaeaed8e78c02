// Login and the two shared lookup lists.
#include "Actions.h"
#include "Layout.h"
#include "Lookup.h"
#include "vbUDF.h"

namespace kazserver::shell {

using vbUDF::PadRight;

std::string LogMeIn(Context& ctx) {
    // The dispatcher has checked device, user, password and the enabled flag already.
    return "999" + ctx.user.level;
}

// House record, 130 characters: code (8), name (40), then the server's own part:
// cut-off "hhnn" (4), play days of 2, 3, 4 ball, borlette, marriage (5 x 7), disabled flag (1),
// blanks to the end.
std::string ListHouses(Context& ctx) {
    auto houses = ctx.db.Prepare(
        "SELECT code, name, cutoff, play2, play3, play4, playb, playm, disabled "
        "FROM houses ORDER BY code");
    std::string reply = "ACK";
    while (houses.Step()) {
        std::string own = PadRight(houses.Text(2), 4);
        for (int column = 3; column <= 7; ++column) own += PadRight(houses.Text(column), 7);
        own += houses.Int(8) != 0 ? "1" : "0";
        layout::RecordWriter(lookup::house::Record())
            .Set(lookup::house::kCode, houses.Text(0))
            .Set(lookup::house::kName, houses.Text(1))
            .Set(lookup::house::kFurther, own)
            .AppendTo(reply);
    }
    return reply;
}

// Writer record, 55 characters: code (4), name (40), then disabled flag (1), top-up flag
// "Y"/"N" (1), blanks to the end.
std::string ListWriters(Context& ctx) {
    auto writers =
        ctx.db.Prepare("SELECT code, name, disabled, topup_allowed FROM writers ORDER BY code");
    std::string reply = "ACK";
    while (writers.Step()) {
        const std::string own =
            (writers.Int(2) != 0 ? "1" : "0") + vbUDF::FlagText(writers.Int(3) != 0);
        layout::RecordWriter(lookup::writer::Record())
            .Set(lookup::writer::kCode, writers.Text(0))
            .Set(lookup::writer::kName, writers.Text(1))
            .Set(lookup::writer::kFurther, own)
            .AppendTo(reply);
    }
    return reply;
}

}  // namespace kazserver::shell
