// Login and the two shared lookup lists.
#include "Actions.h"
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
        std::string record = PadRight(houses.Text(0), 8) + PadRight(houses.Text(1), 40) +
                             PadRight(houses.Text(2), 4);
        for (int column = 3; column <= 7; ++column) record += PadRight(houses.Text(column), 7);
        record += houses.Int(8) != 0 ? "1" : "0";
        reply += PadRight(record, 130);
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
        std::string record = PadRight(writers.Text(0), 4) + PadRight(writers.Text(1), 40) +
                             (writers.Int(2) != 0 ? "1" : "0") +
                             vbUDF::FlagText(writers.Int(3) != 0);
        reply += PadRight(record, 55);
    }
    return reply;
}

}  // namespace kazserver::shell
