// Houses and betting limits against the real server and store.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Record.h"
#include "ServerTesting.h"
#include "SetupRecords.h"
#include "TestServer.h"
#include "vbUDF.h"

namespace kazserver {
namespace {

using record::Mid;
using vbUDF::PadRight;

namespace houselist = ::setup::houses;
// Record lengths come from the layout definitions, so these tests follow any change to the
// layouts.
const std::size_t kHouseRecord = houselist::Record().Length();
const std::size_t kLimitRecord = ::setup::limits::Record().Length();

// The fields from first to last of a record, as one text.
std::string_view Span(std::string_view record, const layout::Field& first,
                      const layout::Field& last) {
    // End() is the last 1-based position of a field. For a first field at 10 and a last field
    // ending at 21, the span is 21 - 10 + 1 = 12 characters.
    return Mid(record, first.pos, last.End() - first.pos + 1);
}

// A refusal is one readable line the program cannot take for success.
void ExpectRefusal(const std::string& reply, const std::string& expected) {
    EXPECT_EQ(reply, expected);
    EXPECT_NE(reply.substr(0, 3), "ACK");
    EXPECT_EQ(reply.find_first_of("\r\n"), std::string::npos);
}

// The fields of a house save in the order the houses window posts them.
struct HouseForm {
    std::string code = "NIGHT";
    std::string name = "Night Draw";
    std::string cutOff = "2215";
    // Pay2, Pay3, Pay4, Web2, Web3, Web4, Bor1, Bor2, Bor3, Mar1
    std::vector<std::string> rates = {"70",   "600", "6000", "65", "550",
                                      "5500", "60",  "25",   "12", "1200"};
    std::vector<std::string> days = {"YYYYYYY", "NYYYYYN", "YNNNNNY", "YYYYYYY", "NNNNNNY"};
    std::string disable = "0";

    // Produces 19 fields in this order: code, name, cut-off, ten rates, five day strings, and then
    // Disable. Popping the last field therefore removes only Disable.
    form::Fields Fields() const {
        form::Fields fields = {{"Code", code}, {"Name", name}, {"CutOff", cutOff}};
        const char* rateNames[] = {"Pay2", "Pay3", "Pay4", "Web2", "Web3",
                                   "Web4", "Bor1", "Bor2", "Bor3", "Mar1"};
        for (std::size_t i = 0; i < 10; ++i) fields.emplace_back(rateNames[i], rates[i]);
        const char* dayNames[] = {"Play2", "Play3", "Play4", "PlayB", "PlayM"};
        for (std::size_t i = 0; i < 5; ++i) fields.emplace_back(dayNames[i], days[i]);
        fields.emplace_back("Disable", disable);
        return fields;
    }
};

form::Fields LimitKey(const std::string& writer, const std::string& house, const std::string& type,
                      const std::string& number) {
    // Writer and house are padded to 8 characters and the number to 4, as the window posts them.
    // The game type stays a single character.
    return {{"Code", PadRight(writer, 8)},
            {"House", PadRight(house, 8)},
            {"Type", type},
            {"Number", PadRight(number, 4)}};
}

form::Fields LimitForm(const std::string& writer, const std::string& house, const std::string& type,
                       const std::string& number, const std::string& amount) {
    form::Fields fields = LimitKey(writer, house, type, number);
    fields.emplace_back("Amount", amount);
    return fields;
}

// The server is a plain member, so each test starts from a fresh demo store. Houses or limits
// saved in one test never reach another.
class SetupHousesTest : public ::testing::Test {
  protected:
    std::string System(const std::string& action, const form::Fields& extra = {}) {
        return server.Request(action, "SYSTEM", "SYS123", extra);
    }
    // Returns the first ListHouses3 record whose trimmed code matches, or an empty string when
    // none does.
    std::string FindHouse(const std::string& code) {
        for (const std::string& record : Records(System("ListHouses3"), kHouseRecord)) {
            if (houselist::kCode.Trimmed(record) == code) return record;
        }
        return {};
    }
    std::vector<std::string> Limits(const std::string& type) {
        return Records(System("ListLimits", {{"Type", type}}), kLimitRecord);
    }

    TestServer server;
};

// The demo houses are listed in code order.
TEST_F(SetupHousesTest, ListsDemoHousesInTheWindowsLayout) {
    const std::vector<std::string> houses = Records(System("ListHouses3"), kHouseRecord);
    std::vector<std::string> codes;
    for (const std::string& record : houses) codes.push_back(houselist::kCode.Trimmed(record));
    EXPECT_EQ(codes,
              (std::vector<std::string>{"EVENING", "MIDDAY", "MORNING", "OLDDRAW", "WEEKEND"}));

    const std::string morning = FindHouse("MORNING");
    EXPECT_EQ(houselist::kName.Of(morning), PadRight("Morning Draw", 40));
    EXPECT_EQ(houselist::kCutOff.Of(morning), "1030");
    // Whole rates below 100,000 take the form the window writes itself.
    EXPECT_EQ(Span(morning, houselist::kPay2, houselist::kMar1),
              "    60   500 5,000    50    20    10 1,000");
    // 35 characters are the five 7-character day strings, all Y for MORNING.
    EXPECT_EQ(Span(morning, houselist::kPlay2, houselist::kPlayM), std::string(35, 'Y'));
    EXPECT_EQ(houselist::kDisabled.Of(morning), "0");
    EXPECT_EQ(Span(morning, houselist::kWeb2, houselist::kWeb4), "    55   450 4,500");

    const std::string weekend = FindHouse("WEEKEND");
    EXPECT_EQ(houselist::kPlay2.Of(weekend), "YNNNNNY");
    EXPECT_EQ(houselist::kDisabled.Of(FindHouse("OLDDRAW")), "1");
}

TEST_F(SetupHousesTest, SavedHouseIsListedWithItsExactRates) {
    HouseForm form;
    // The rates cover the edge cases: decimals, values at and above 100,000, a leading point, a
    // zero and three decimal places.
    form.rates = {"1234.5", "150000", ".5", "99999", "100000", "0", "12.345", "7", "8", "9"};
    form.days[4] = "YNYNNNN";
    ASSERT_EQ(System("PutHouses3", form.Fields()), "ACK");

    const std::string night = FindHouse("NIGHT");
    ASSERT_EQ(night.size(), kHouseRecord);
    EXPECT_EQ(houselist::kName.Of(night), PadRight("Night Draw", 40));
    EXPECT_EQ(houselist::kCutOff.Of(night), "2215");
    EXPECT_EQ(houselist::kPay2.Of(night), "1234.5");
    EXPECT_EQ(houselist::kPay3.Of(night), "150000");
    // ".5" keeps its written form, right-aligned to "    .5".
    EXPECT_EQ(houselist::kPay4.Of(night), "    .5");
    EXPECT_EQ(houselist::kBor1.Of(night), "12.345");
    EXPECT_EQ(houselist::kPlayM.Of(night), "YNYNNNN");
    // 99999 gains a comma to become "99,999", while 100000 is shown without one, since "100,000"
    // would need 7 characters. Zero is "     0".
    EXPECT_EQ(Span(night, houselist::kWeb2, houselist::kWeb4), "99,999100000     0");
    // Every rate field reads back as the rate saved.
    const char* expected[] = {"1234.5", "150000", "0.5", "12.345", "7", "8", "9"};
    for (std::size_t i = 0; i < 7; ++i) {
        vbUDF::Money rate;
        ASSERT_TRUE(vbUDF::Money::FromDecimal(expected[i], rate));
        EXPECT_EQ(houselist::kRateFields[i]->Amount(night), rate) << expected[i];
    }
}

// Saving an existing code replaces that house instead of adding one. The count stays at 5, and the
// form's default rates and days overwrite MIDDAY's.
TEST_F(SetupHousesTest, SavingAnExistingCodeUpdatesThatHouse) {
    HouseForm form;
    form.code = "MIDDAY";
    form.name = "Midday Special";
    form.cutOff = "1405";
    form.disable = "1";
    ASSERT_EQ(System("PutHouses3", form.Fields()), "ACK");
    const std::vector<std::string> houses = Records(System("ListHouses3"), kHouseRecord);
    EXPECT_EQ(houses.size(), 5u);
    const std::string midday = FindHouse("MIDDAY");
    EXPECT_EQ(houselist::kName.Of(midday), PadRight("Midday Special", 40));
    EXPECT_EQ(houselist::kCutOff.Of(midday), "1405");
    EXPECT_EQ(houselist::kPay2.Of(midday), "    70");
    EXPECT_EQ(houselist::kPlay3.Of(midday), "NYYYYYN");
    EXPECT_EQ(houselist::kDisabled.Of(midday), "1");
}

TEST_F(SetupHousesTest, RefusesHousesItCannotListFaithfully) {
    struct Case {
        const char* what;
        std::function<void(HouseForm&)> change;
        const char* refusal;
    };
    const std::vector<Case> cases = {
        {"blank code", [](HouseForm& f) { f.code = "   "; }, "Missing value: Code"},
        {"long code", [](HouseForm& f) { f.code = "ABCDEFGHI"; }, "Field too long: Code"},
        {"control in code", [](HouseForm& f) { f.code = "AB\x01"; },
         "Invalid characters in code: Code"},
        {"NUL in code", [](HouseForm& f) { f.code = std::string("AB\0C", 4); },
         "Invalid characters in code: Code"},
        {"rounded rate", [](HouseForm& f) { f.rates[1] = "1.23456"; }, "Invalid rate: Pay3"},
        {"hour 24", [](HouseForm& f) { f.cutOff = "2400"; }, "Invalid cut-off time"},
        {"minute 60", [](HouseForm& f) { f.cutOff = "1260"; }, "Invalid cut-off time"},
        {"time with colon", [](HouseForm& f) { f.cutOff = "12:0"; }, "Invalid cut-off time"},
        {"letters", [](HouseForm& f) { f.rates[0] = "abc"; }, "Invalid rate: Pay2"},
        {"negative", [](HouseForm& f) { f.rates[9] = "-5"; }, "Rate cannot be negative: Mar1"},
        {"a million", [](HouseForm& f) { f.rates[3] = "1000000"; },
         "Rate does not fit 6 characters: Web2"},
        {"too precise", [](HouseForm& f) { f.rates[6] = "1234.56"; },
         "Rate does not fit 6 characters: Bor1"},
        {"eight days", [](HouseForm& f) { f.days[2] = "YYYYYYYY"; }, "Field too long: Play4"},
        {"three days", [](HouseForm& f) { f.days[4] = "YNY"; },
         "Invalid play days: PlayM (7 of Y or N)"},
        {"lower-case day", [](HouseForm& f) { f.days[0] = "YYYyYYY"; },
         "Invalid play days: Play2 (7 of Y or N)"},
        {"other letter", [](HouseForm& f) { f.days[1] = "YYYXYYY"; },
         "Invalid play days: Play3 (7 of Y or N)"},
        {"disable flag", [](HouseForm& f) { f.disable = "Y"; }, "Invalid value: Disable"},
    };
    // Each case changes one default, must be refused with its exact text, and must leave no NIGHT
    // house behind.
    for (const Case& c : cases) {
        HouseForm form;
        c.change(form);
        ExpectRefusal(System("PutHouses3", form.Fields()), c.refusal);
        EXPECT_TRUE(FindHouse("NIGHT").empty()) << c.what;
    }
    form::Fields missing = HouseForm().Fields();
    missing.pop_back();
    ExpectRefusal(System("PutHouses3", missing), "Missing field: Disable");
    // The same valid form from a MANAGER is refused on level alone.
    ExpectRefusal(server.Request("PutHouses3", "MANAGER", "MGR123", HouseForm().Fields()),
                  "Not allowed for your level: PutHouses3");
}

TEST_F(SetupHousesTest, ListsTheLimitsOfOneGameType) {
    // A limit record is a 20-character key followed by a 6-character right-aligned amount. The key
    // is an 8-character writer, an 8-character house and a 4-character number, for example
    // "*SYSTEM*" + "*ALL    " + "*ALL" + "  1000".
    EXPECT_EQ(Limits("B"), (std::vector<std::string>{"*SYSTEM**ALL    *ALL  1000",
                                                     "*WRITER*EVENING *ALL   300"}));
    EXPECT_EQ(Limits("2"), (std::vector<std::string>{"*SYSTEM**ALL    *ALL   500",
                                                     "1003    MIDDAY  13      25"}));
    ExpectRefusal(System("ListLimits", {{"Type", "X"}}), "Unknown game type: X");
    ExpectRefusal(System("ListLimits"), "Missing field: Type");
}

// The writer field carries text after its 8-character code, yet the saved limit is listed under
// 1001. So the later save with a plain "1001" replaces that same limit.
TEST_F(SetupHousesTest, SavesLimitsByTheirFourPartKey) {
    // New key, then the same key again: one record with the later whole amount.
    ASSERT_EQ(System("PutLimits", LimitForm("1001    Marie", "MORNING", "3", "123", " 40")), "ACK");
    // Limits are whole amounts: a fraction is refused, never rounded into another limit.
    ASSERT_EQ(System("PutLimits", LimitForm("1001", "MORNING", "3", "123", " 12500.75")),
              "Amount must be in whole units: Amount");
    ASSERT_EQ(System("PutLimits", LimitForm("1001", "MORNING", "3", "123", " 12501")), "ACK");
    ASSERT_EQ(System("PutLimits", LimitForm("*OFFLINE", "*ALL", "3", "*ALL", " 0")), "ACK");
    ASSERT_EQ(System("PutLimits", LimitForm("*SYSTEM*", "*ALL", "3", "*ALL", " 5000")), "ACK");
    // The listing is in byte order of the key. '*' sorts before '1', and "*O" sorts before "*S",
    // giving *OFFLINE, then *SYSTEM*, then 1001.
    EXPECT_EQ(Limits("3"),
              (std::vector<std::string>{"*OFFLINE*ALL    *ALL     0", "*SYSTEM**ALL    *ALL  5000",
                                        "1001    MORNING 123  12501"}));
    // The demo data has exactly one type 4 limit, and saving type 3 limits leaves it alone.
    EXPECT_EQ(Limits("4").size(), 1u);  // other game types untouched
}

TEST_F(SetupHousesTest, RefusesLimitsThatCannotApply) {
    struct Case {
        form::Fields fields;
        const char* refusal;
    };
    // A number must have its game's length: 2 digits for types 2 and B, 3 for type 3, 4 for types
    // 4 and M. Numbers are echoed upper-cased, so "1a" comes back as "1A".
    const std::vector<Case> cases = {
        {LimitForm("9999", "*ALL", "2", "*ALL", "5"), "Unknown writer: 9999"},
        {LimitForm("*SYSTEM*", "NOHOUSE", "2", "*ALL", "5"), "Unknown house: NOHOUSE"},
        {LimitForm("*SYSTEM*", "*ALL", "2", "7", "5"),
         "Invalid number: 7 (2 digits for this game)"},
        {LimitForm("*SYSTEM*", "*ALL", "2", "1a", "5"),
         "Invalid number: 1A (2 digits for this game)"},
        // A number has the length of its game.
        {LimitForm("*SYSTEM*", "*ALL", "2", "123", "5"),
         "Invalid number: 123 (2 digits for this game)"},
        {LimitForm("*SYSTEM*", "*ALL", "B", "1234", "5"),
         "Invalid number: 1234 (2 digits for this game)"},
        {LimitForm("*SYSTEM*", "*ALL", "3", "1234", "5"),
         "Invalid number: 1234 (3 digits for this game)"},
        {LimitForm("*SYSTEM*", "*ALL", "3", "12", "5"),
         "Invalid number: 12 (3 digits for this game)"},
        {LimitForm("*SYSTEM*", "*ALL", "4", "123", "5"),
         "Invalid number: 123 (4 digits for this game)"},
        {LimitForm("*SYSTEM*", "*ALL", "M", "12", "5"),
         "Invalid number: 12 (4 digits for this game)"},
        {LimitForm("*SYSTEM*", "*ALL", "Z", "12", "5"), "Unknown game type: Z"},
        {LimitForm("*SYSTEM*", "*ALL", "2", "12", "-1"), "Amount cannot be negative"},
        {LimitForm("*SYSTEM*", "*ALL", "2", "12", "1000000"), "Amount too large"},
        {LimitForm("*SYSTEM*", "*ALL", "2", "12", "ten"), "Invalid amount"},
        {LimitForm("        ", "*ALL", "2", "12", "5"), "Missing value: Code"},
    };
    // Every case is refused, so the type 2 list keeps its two demo limits and the M list keeps its
    // size.
    const std::size_t marriages = Limits("M").size();
    for (const Case& c : cases) ExpectRefusal(System("PutLimits", c.fields), c.refusal);
    EXPECT_EQ(Limits("2").size(), 2u);
    EXPECT_EQ(Limits("M").size(), marriages);
}

TEST_F(SetupHousesTest, EachGameTakesNumbersOfItsOwnLength) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"2", "45"}, {"B", "45"}, {"3", "456"}, {"4", "4567"}, {"M", "4567"}};
    for (const auto& [type, number] : cases) {
        EXPECT_EQ(System("PutLimits", LimitForm("*SYSTEM*", "*ALL", type, number, " 9")), "ACK")
            << type;
        const std::vector<std::string> listed = Limits(type);
        // For "45" the listed key is "*SYSTEM**ALL    45  " padded to 20 characters, followed by "
        // 9".
        EXPECT_NE(std::find(listed.begin(), listed.end(),
                            PadRight("*SYSTEM**ALL    " + std::string(number), 20) + "     9"),
                  listed.end())
            << type;
    }
}

TEST_F(SetupHousesTest, DeletesOneLimitAndSaysWhenThereIsNone) {
    // Deleting matches the full four-part key. The same key given a second time finds nothing.
    ASSERT_EQ(System("DeleteLimits", LimitKey("*WRITER*", "EVENING", "B", "*ALL")), "ACK");
    EXPECT_EQ(Limits("B"), (std::vector<std::string>{"*SYSTEM**ALL    *ALL  1000"}));
    ExpectRefusal(System("DeleteLimits", LimitKey("*WRITER*", "EVENING", "B", "*ALL")),
                  "Limit not found");
    // The game type is part of the key.
    ExpectRefusal(System("DeleteLimits", LimitKey("1003", "MIDDAY", "3", "13")), "Limit not found");
    // Neither refused delete touched the two type 2 limits.
    EXPECT_EQ(Limits("2").size(), 2u);
}

}  // namespace
}  // namespace kazserver
