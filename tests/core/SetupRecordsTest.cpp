// The setup windows' records and rows, without any widget.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Layout.h"
#include "SetupRecords.h"
#include "vbUDF.h"

namespace {

using vbUDF::Money;
using vbUDF::PadRight;
using vbUDF::ParseAmount;

// ---- houses ----

namespace houses = setup::houses;

// A house with every field filled: rates in the order Pay2 to Pay4, Bor1 to Bor3, Mar1, Web2 to
// Web4, as PostFields below confirms, and five seven-character play-day strings.
houses::House Night() {
    houses::House house;
    house.code = "NIGHT";
    house.name = "Night Draw";
    house.cutOff = "2215";
    house.rates = {Money::FromWhole(70),   Money::FromWhole(600), Money::FromWhole(6000),
                   Money::FromWhole(60),   Money::FromWhole(25),  Money::FromWhole(12),
                   Money::FromWhole(1200), Money::FromWhole(65),  Money::FromWhole(550),
                   Money::FromWhole(5500)};
    house.playDays = {"YYYYYYY", "NYYYYYN", "YNNNNNY", "YYYYYYY", "NNNNNNY"};
    return house;
}

TEST(HouseRows, HouseBecomesTheRowItsRecordWouldBe) {
    const std::string row = houses::Row(Night());
    // The row is laid out exactly as a house record, 148 characters.
    ASSERT_EQ(row.size(), 148u);
    EXPECT_EQ(row.substr(0, 52), PadRight("NIGHT", 8) + PadRight("Night Draw", 40) + "2215");
    // Seven rates, Pay2 to Mar1, each as its whole part right-aligned in 6 with separators.
    EXPECT_EQ(row.substr(52, 42), "    70   600 6,000    60    25    12 1,200");
    EXPECT_EQ(row.substr(94, 35), "YYYYYYYNYYYYYNYNNNNNYYYYYYYYNNNNNNY");
    // Position 130 holds the disabled flag, '0' here, followed by the three web rates.
    EXPECT_EQ(row.substr(129), "0    65   550 5,500");

    houses::House disabled = Night();
    disabled.disabled = true;
    EXPECT_EQ(houses::kDisabled.Of(houses::Row(disabled)), "1");
}

// A row shows the whole part of each rate; fields too long are cut at their width.
TEST(HouseRows, RatesShowTheirWholePartInSixCharacters) {
    struct Case {
        std::int64_t ticks;
        std::string shown;
    };
    // Rates are cut, not rounded: 1,234.5 shows 1,234 and 0.25 shows 0; 150,000 needs 7
    // characters, so its first digit is lost.
    const std::vector<Case> cases = {
        {Money::FromWhole(5000).Ticks(), " 5,000"},   {ParseAmount("1234.5").Ticks(), " 1,234"},
        {ParseAmount("0.25").Ticks(), "     0"},      {Money::FromWhole(99999).Ticks(), "99,999"},
        {Money::FromWhole(150000).Ticks(), "50,000"},  // loses its leading digit
    };
    for (const Case& c : cases) {
        houses::House house = Night();
        house.rates[2] = Money::FromTicks(c.ticks);
        EXPECT_EQ(houses::kPay4.Of(houses::Row(house)), c.shown) << c.ticks;
    }
    houses::House longNames = Night();
    longNames.code = "TOOLONGCODE";
    longNames.name = std::string(45, 'N');
    // Nine play-day characters are cut to 7, so Play3 still starts in its place.
    longNames.playDays[0] = "YYYYYYYYY";
    const std::string row = houses::Row(longNames);
    ASSERT_EQ(row.size(), 148u);
    EXPECT_EQ(houses::kCode.Of(row), "TOOLONGC");
    EXPECT_EQ(houses::kName.Of(row), std::string(40, 'N'));
    EXPECT_EQ(houses::kPlay2.Of(row), "YYYYYYY");
    EXPECT_EQ(houses::kPlay3.Of(row), "NYYYYYN");
}

TEST(HouseRows, RatesReadFromARecordOrRowExactly) {
    // The server writes a rate the row cannot show exactly ("1234.5", "150000").
    const std::string record = layout::RecordWriter(houses::Record())
                                   .Set(houses::kPay2, "1234.5")
                                   .Set(houses::kPay3, "150000")
                                   .Set(houses::kPay4, "    .5")
                                   .Set(houses::kMar1, " 1,000")
                                   .Set(houses::kWeb4, "12.345")
                                   .Text();
    // RatesOf parses each field's text in full: '    .5' is 0.5, ' 1,000' reads through its
    // separator, and blanks read as zero. Cut to 58 characters the record ends with Pay2 (53 to
    // 58), so Pay3 reads as zero.
    const houses::Rates rates = houses::RatesOf(record);
    EXPECT_EQ(rates[0], ParseAmount("1234.5"));
    // 150000 comes back whole although the row would show 50,000.
    EXPECT_EQ(rates[1], Money::FromWhole(150000));
    EXPECT_EQ(rates[2], ParseAmount(".5"));
    EXPECT_EQ(rates[3], Money());
    EXPECT_EQ(rates[6], Money::FromWhole(1000));
    EXPECT_EQ(rates[9], ParseAmount("12.345"));
    // A short record reads what it holds, and zero for a rate it holds nothing of.
    EXPECT_EQ(houses::RatesOf(record.substr(0, 58))[1], Money());
}

TEST(HouseRows, PostFieldsInTheOrderTheServerTakesThem) {
    houses::House house = Night();
    // Code and name carry blanks the post must trim.
    house.code = "NIGHT   ";
    house.name = "  Night Draw ";
    house.rates[0] = ParseAmount("1234.5");
    house.rates[7] = ParseAmount("-3");
    house.disabled = true;
    // The posted order is Code, Name, CutOff, Pay, Web, Bor, Mar, the play days and Disable,
    // unlike the rates' array order; rates post as plain numbers, so 1,234.5 goes as 1234.5 and
    // 6,000 as 6000.
    const form::Fields expected = {
        {"Code", "NIGHT"},    {"Name", "Night Draw"}, {"CutOff", "2215"},   {"Pay2", "1234.5"},
        {"Pay3", "600"},      {"Pay4", "6000"},       {"Web2", "-3"},       {"Web3", "550"},
        {"Web4", "5500"},     {"Bor1", "60"},         {"Bor2", "25"},       {"Bor3", "12"},
        {"Mar1", "1200"},     {"Play2", "YYYYYYY"},   {"Play3", "NYYYYYN"}, {"Play4", "YNNNNNY"},
        {"PlayB", "YYYYYYY"}, {"PlayM", "NNNNNNY"},   {"Disable", "1"}};
    EXPECT_EQ(houses::PostFields(house), expected);
}

// A field the row does not wholly hold is absent, never read as another value.
TEST(HouseRows, RowGivesBackTheFieldsItWhollyHolds) {
    const std::string row = houses::Row(Night());
    struct Case {
        std::size_t length;
        bool name, cutOff, pay2, pay3, play2, disabled, web4;
    };
    // Code fills 1 to 8, name 9 to 48, cut-off 49 to 52, Pay2 53 to 58, Pay3 59 to 64, and Web4
    // ends at 148: so 147 loses only Web4, 62 keeps Pay2 but not Pay3, 50 loses the cut-off and 30
    // even the name.
    const std::vector<Case> cases = {
        {148, true, true, true, true, true, true, true},
        {147, true, true, true, true, true, true, false},
        {62, true, true, true, false, false, false, false},
        {50, true, false, false, false, false, false, false},
        {30, false, false, false, false, false, false, false},
        {0, false, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        // Each field reports presence through has_value(), set only when the cut row holds all of
        // it.
        const houses::Listed listed = houses::FromRow(row.substr(0, c.length));
        EXPECT_EQ(listed.name.has_value(), c.name) << c.length;
        EXPECT_EQ(listed.cutOff.has_value(), c.cutOff) << c.length;
        EXPECT_EQ(listed.rates[0].has_value(), c.pay2) << c.length;
        EXPECT_EQ(listed.rates[1].has_value(), c.pay3) << c.length;
        EXPECT_EQ(listed.playDays[0].has_value(), c.play2) << c.length;
        EXPECT_EQ(listed.disabled.has_value(), c.disabled) << c.length;
        EXPECT_EQ(listed.rates[9].has_value(), c.web4) << c.length;
    }
    const houses::Listed whole = houses::FromRow(row);
    EXPECT_EQ(*whole.name, "Night Draw");
    EXPECT_EQ(*whole.cutOff, "2215");
    // Rates come back as the row's text, separator included, not as amounts.
    EXPECT_EQ(*whole.rates[2], "6,000");
    EXPECT_EQ(*whole.rates[7], "65");
    EXPECT_EQ(*whole.playDays[4], "NNNNNNY");
    EXPECT_FALSE(*whole.disabled);
}

// ---- limits ----

namespace limits = setup::limits;

std::string Limit(const std::string& writer, const std::string& house, const std::string& number,
                  std::int64_t amount) {
    return layout::RecordWriter(limits::Record())
        .Set(limits::kWriter, writer)
        .Set(limits::kHouse, house)
        .Set(limits::kNumber, number)
        .Set(limits::kAmount, amount)
        .Text();
}

TEST(LimitRows, RecordBecomesRowUnderItsKey) {
    struct Case {
        std::string record;
        std::string row;
    };
    // Type, blank, writer padded to 8, blank, house padded to 8, blank, number padded to 4, then
    // the amount right-aligned in 7 with separators and no cents: 31 characters, and an empty
    // record still gives 31 with zero.
    const std::vector<Case> cases = {
        {Limit("*SYSTEM*", "*ALL", "*ALL", 1000), "3 *SYSTEM* *ALL     *ALL  1,000"},
        {Limit("1003", "MIDDAY", "13", 25), "3 1003     MIDDAY   13       25"},
        {"1003    MIDDAY  13", "3 1003     MIDDAY   13        0"},  // cut short: no amount
        {"", "3" + std::string(29, ' ') + "0"},
    };
    for (const Case& c : cases) {
        // The first argument is written into the first column whatever letter it is.
        const std::string row = limits::RowFromRecord("3", c.record);
        EXPECT_EQ(row, c.row) << c.record;
        EXPECT_EQ(limits::kRowType.Of(row), "3");
    }
    const std::string row = limits::RowFromRecord("B", Limit("1003", "MIDDAY", "13", 25));
    EXPECT_EQ(limits::kRowWriter.Of(row), "1003    ");
    EXPECT_EQ(limits::kRowHouse.Of(row), "MIDDAY  ");
    EXPECT_EQ(limits::kRowNumber.Trimmed(row), "13");
    EXPECT_EQ(limits::kRowAmount.Trimmed(row), "25");
    // The key is the first 24 characters, type through number, without the amount.
    EXPECT_EQ(row.substr(0, limits::kKeyLength), "B 1003     MIDDAY   13  ");
}

TEST(LimitRows, AmountsAsPostedAndAsShown) {
    struct Case {
        std::string typed;
        std::string posted;
        std::string shown;
    };
    // Posted amounts lead with a blank or a minus and keep every decimal but drop separators;
    // shown amounts round to whole numbers with separators, so 12,500.75 shows 12,501. Unreadable
    // or empty text is zero in both.
    const std::vector<Case> cases = {
        {"12500.75", " 12500.75", "12,501"},
        {"12,500", " 12500", "12,500"},
        {"abc", " 0", "0"},
        {"", " 0", "0"},
        {"-1,234.4", "-1234.4", "-1,234"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(limits::PostedAmount(ParseAmount(c.typed)), c.posted) << c.typed;
        EXPECT_EQ(limits::ShownAmount(c.typed), c.shown) << c.typed;
    }
    // What the box shows once left posts as the same whole amount.
    EXPECT_EQ(limits::PostedAmount(ParseAmount(limits::ShownAmount("12500.75"))), " 12501");
    // Posting what the box shows gives ' 12501', the rounded amount. Key fields pad code and house
    // to 8 and number to 4, the row key's widths, and pass the type as given.
    const form::Fields key = {
        {"Code", "1001    "}, {"House", "*ALL    "}, {"Type", "2"}, {"Number", "12  "}};
    EXPECT_EQ(limits::KeyFields("1001", "*ALL", "2", "12"), key);
}

// ---- winning numbers ----

TEST(WinningNumbers, TwoBallIsTheLastTwoOfThreeBall) {
    struct Case {
        std::string record;
        std::vector<std::string> shown;  // 2, 3 and 4 ball
    };
    // Ball 3 is positions 1 to 3, ball 4 is 4 to 7 and ball 2 is 2 to 3, each trimmed: '12' gives
    // '2' and '12', ' 5 789' gives '5', '5' and '789', and characters past 7 are ignored.
    const std::vector<Case> cases = {
        {layout::RecordWriter(setup::numbers::Record())
             .Set(setup::numbers::kBall3, "123")
             .Set(setup::numbers::kBall4, "4567")
             .Text(),
         {"23", "123", "4567"}},
        {"", {"", "", ""}},
        {"12", {"2", "12", ""}},
        {" 5 789", {"5", "5", "789"}},
        {"12345678901", {"23", "123", "4567"}},
    };
    for (const Case& c : cases) {
        const setup::numbers::Shown shown = setup::numbers::NumbersOf(c.record);
        EXPECT_EQ((std::vector<std::string>{shown.ball2, shown.ball3, shown.ball4}), c.shown)
            << c.record;
    }
}

// ---- users ----

namespace users = setup::users;

std::string UserRecord(const std::string& code, const std::string& name, const std::string& level,
                       const std::string& disabled, const std::string& addOn,
                       const std::string& withdraw) {
    return layout::RecordWriter(users::Record())
        .Set(users::kCode, code)
        .Set(users::kName, name)
        .Set(users::kLevel, level)
        .Set(users::kDisabled, disabled)
        .Set(users::kAddOn, ParseAmount(addOn))
        .Set(users::kWithdraw, ParseAmount(withdraw))
        .Text();
}

TEST(UserRows, RecordBecomesRowWithLevelNameAndMaskedPassword) {
    struct Case {
        std::string record;
        std::string row;
    };
    const std::string marie = UserRecord("MARIE", "Marie Celestin", "M", "1", "1000", "250.5");
    // Code padded to 9, name to 40, eight stars whatever the password, the level's name padded to
    // 8, the flag and both amounts; level 'X' has no name, so blanks.
    const std::vector<Case> cases = {
        {marie,
         "MARIE    " + PadRight("Marie Celestin", 40) + " ******** Manager  1  1,000.00    250.50"},
        {UserRecord("ODD", "Odd", "X", "0", "0", "0"),
         "ODD      " + PadRight("Odd", 40) + " ********          0      0.00      0.00"},
        // A record cut short after the disabled flag lists what it has.
        {marie.substr(0, 63),
         "MARIE    " + PadRight("Marie Celestin", 40) + " ******** Manager  1  1,0"},
    };
    // A record cut after 63 characters copies even the start of an amount, '1,0'.
    for (const Case& c : cases) EXPECT_EQ(users::RowFromRecord(c.record), c.row) << c.record;
    // The password the server sends never reaches the row.
    std::string withPassword = marie;
    // pos is 1-based, so pos - 1 is the field's first index; eight password characters go into a
    // copy.
    withPassword.replace(users::kPassword.pos - 1, 8, "SECRET12");
    EXPECT_EQ(users::RowFromRecord(withPassword), users::RowFromRecord(marie));
}

TEST(UserRows, EditedUserMakesTheRowThatGivesItBack) {
    users::User user;
    user.code = "NEWUSER ";
    user.name = "New Person";
    user.password = "pw";
    user.level = "System";
    user.disabled = true;
    user.addOn = "1,234.5";
    user.withdraw = "abc";
    // The user's text is kept, but amounts are reformatted: '1,234.5' becomes 1,234.50 and 'abc'
    // 0.00.
    const std::string row = users::Row(user);
    EXPECT_EQ(
        row, "NEWUSER  " + PadRight("New Person", 40) + " ******** System   1  1,234.50      0.00");
    // FromRow reads the row back: the level as its padded name, the amounts as shown, and no
    // password, since the row holds only stars.
    const users::User back = users::FromRow(row);
    EXPECT_EQ(back.code, "NEWUSER ");
    EXPECT_EQ(back.name, "New Person");
    EXPECT_EQ(back.level, "System  ");
    EXPECT_TRUE(back.disabled);
    EXPECT_EQ(back.addOn, "1,234.50");
    EXPECT_EQ(back.withdraw, "0.00");
    EXPECT_EQ(back.password, "");

    // The post trims the code, upper-cases the password, sends the level's name and posts the
    // limits as plain numbers under PLimit and CLimit.
    const form::Fields expected = {
        {"Code", "NEWUSER"}, {"Name", "New Person"}, {"UserPassWord", "PW"}, {"Level", "System"},
        {"Disable", "1"},    {"PLimit", "1234.5"},   {"CLimit", "0"}};
    EXPECT_EQ(users::PostFields(user), expected);
}

TEST(UserRows, LevelNames) {
    // Only upper-case A, M and S are named; anything else, lower case included, gives empty text.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"A", "Admin"}, {"M", "Manager"}, {"S", "System"}, {"X", ""}, {"", ""}, {"m", ""}};
    for (const auto& [letter, name] : cases) EXPECT_EQ(users::LevelName(letter), name) << letter;
}

TEST(UserRows, LimitsArePostedAsPlainNumbers) {
    // Separators and trailing zeros go, with the point when nothing follows it, and a zero before
    // the point goes too; reading stops at a second minus, '$ ' before a number is skipped, and
    // empty or letters give 0.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "0"},
        {"   ", "0"},
        {"abc", "0"},
        {"1,000.00", "1000"},
        {"1,234.50", "1234.5"},
        {"0.5", ".5"},
        {"-5", "-5"},
        {"12-34", "12"},
        {"$ 7", "7"},
        {"99999999", "99999999"},
    };
    for (const auto& [typed, posted] : cases) EXPECT_EQ(users::PostedLimit(typed), posted) << typed;
}

// ---- devices ----

namespace devices = setup::devices;

TEST(DeviceRows, RecordsAndEditedRows) {
    const std::string record = layout::RecordWriter(devices::Record())
                                   .Set(devices::kCode, "DEV1")
                                   .Set(devices::kName, "Front counter")
                                   .Set(devices::kImei, "IMEI-1")
                                   .Set(devices::kSim, "SIM-1")
                                   .Set(devices::kMac, "MAC-1")
                                   .Text();
    const std::string row = devices::RowFromRecord(record);
    // Code padded to 9, name to 40, then IMEI, SIM and MAC in 20 each, 109 characters.
    EXPECT_EQ(row, "DEV1     " + PadRight("Front counter", 40) + PadRight("IMEI-1", 20) +
                       PadRight("SIM-1", 20) + PadRight("MAC-1", 20));
    EXPECT_EQ(devices::kRowName.Trimmed(row), "Front counter");
    EXPECT_EQ(devices::kRowImei.Of(row), PadRight("IMEI-1", 20));
    EXPECT_EQ(devices::kRowSim.Of(row), PadRight("SIM-1", 20));
    EXPECT_EQ(devices::kRowMac.Of(row), PadRight("MAC-1", 20));

    // A renamed device keeps its identifiers; a new one has none yet.
    EXPECT_EQ(devices::RenamedRow("DEV1    ", "Back office", row),
              "DEV1     " + PadRight("Back office", 40) + row.substr(49));
    // RenamedRow above carries everything from index 49, the three identifiers, over from the old
    // row; a new device gets 60 blanks there.
    EXPECT_EQ(devices::NewRow("NEWDEVIC", "Kiosk"),
              "NEWDEVIC " + PadRight("Kiosk", 40) + std::string(60, ' '));
}

}  // namespace
