/*
 * Checks how lookup::ComboItem turns a fixed-width house or writer record into a combo-box line,
 * and how ComboCode reads the code back from that line, for all four ComboForm layouts. Items
 * mirrors how a reply is consumed. IsAck gates it, ReplyData drops the three-character prefix, and
 * WalkRecords cuts the rest into RecordLength pieces, each passed to ComboItem. Short and empty
 * records must still give a line and a code.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Lookup.h"
#include "Record.h"
#include "vbUDF.h"

namespace {

using lookup::ComboForm;
using vbUDF::PadRight;

// A house record is an 8-character code, a 40-character name and 82 filler characters, 130 in all;
// the filler never shows in an item.
std::string House(std::string_view code, std::string_view name) {
    return PadRight(code, 8) + PadRight(name, 40) + std::string(82, 'x');
}

// A writer record is a 4-character code, a 40-character name and 11 filler characters, 55 in all.
std::string Writer(std::string_view code, std::string_view name) {
    return PadRight(code, 4) + PadRight(name, 40) + std::string(11, 'x');
}

TEST(Lookup, RecordLengths) {
    EXPECT_EQ(lookup::RecordLength(ComboForm::HouseCodeFirst), 130u);
    EXPECT_EQ(lookup::RecordLength(ComboForm::HouseNameFirst), 130u);
    EXPECT_EQ(lookup::RecordLength(ComboForm::WriterWideGap), 55u);
    EXPECT_EQ(lookup::RecordLength(ComboForm::WriterOneBlank), 55u);
    EXPECT_EQ(House("H1", "N").size(), 130u);
    EXPECT_EQ(Writer("W1", "N").size(), 55u);
}

TEST(Lookup, ComboItemsAndCodesReadBack) {
    const std::string fullName(40, 'N');
    struct Case {
        ComboForm form;
        std::string record;
        std::string item;
        std::string code;
    };
    // The code-first and writer forms put the code at the front of the item and read back 8
    // characters, or 4 for WriterOneBlank. HouseNameFirst puts the name, padded to 40, first and
    // the code last.
    const Case cases[] = {
        {ComboForm::HouseCodeFirst, House("MORN", "MORNING DRAW"), "MORN    MORNING DRAW",
         "MORN    "},
        {ComboForm::HouseCodeFirst, House("MORN", fullName), "MORN    " + fullName, "MORN    "},
        {ComboForm::HouseNameFirst, House("MORN", "MORNING DRAW"),
         PadRight("MORNING DRAW", 40) + "MORN    ", "MORN    "},
        // A name filling all 40 characters never mixes with the code.
        {ComboForm::HouseNameFirst, House("MORNING1", fullName), fullName + "MORNING1", "MORNING1"},
        {ComboForm::WriterWideGap, Writer("W001", "JOHN SMITH"), "W001    JOHN SMITH", "W001    "},
        {ComboForm::WriterOneBlank, Writer("W001", "JOHN SMITH"), "W001 JOHN SMITH", "W001"},
        // Leading blanks of a writer's name are removed.
        {ComboForm::WriterWideGap, Writer("W002", "   MARY"), "W002    MARY", "W002    "},
        {ComboForm::WriterOneBlank, Writer("W002", "   MARY"), "W002 MARY", "W002"},
        {ComboForm::WriterOneBlank, Writer("W003", ""), "W003 ", "W003"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const std::string item = lookup::ComboItem(c.form, c.record);
        EXPECT_EQ(item, c.item);
        EXPECT_EQ(lookup::ComboCode(c.form, item), c.code);
    }
}

TEST(Lookup, ShortRecordsGiveShortItemsSafely) {
    // The trailing 20-character piece of a reply walked while any text is left.
    const std::string piece = "EVE     EVENING DRAW";
    struct Case {
        ComboForm form;
        std::string_view record;
        std::string item;
        std::string code;
    };
    // With HouseNameFirst the cases expect the code to be the item's last eight characters, so
    // "EVENING DRAWEVE     " gives "EVE     " and a bare "EVE" gives "EVE". Writer forms still
    // append their gap, so an empty WriterOneBlank record becomes a single blank.
    const Case cases[] = {
        {ComboForm::HouseCodeFirst, piece, "EVE     EVENING DRAW", "EVE     "},
        {ComboForm::HouseNameFirst, piece, "EVENING DRAWEVE     ", "EVE     "},
        {ComboForm::HouseNameFirst, "EVE", "EVE", "EVE"},
        {ComboForm::HouseCodeFirst, "", "", ""},
        {ComboForm::HouseNameFirst, "", "", ""},
        {ComboForm::WriterWideGap, "W1", "W1    ", "W1    "},
        {ComboForm::WriterOneBlank, "W1", "W1 ", "W1 "},
        {ComboForm::WriterOneBlank, "", " ", " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.record));
        const std::string item = lookup::ComboItem(c.form, c.record);
        EXPECT_EQ(item, c.item);
        EXPECT_EQ(lookup::ComboCode(c.form, item), c.code);
    }
}

std::vector<std::string> Items(ComboForm form, std::string_view reply, record::StopRule rule) {
    std::vector<std::string> items;
    // Any reply not starting with ACK, a NAK included, yields no items.
    if (!record::IsAck(reply)) return items;
    record::WalkRecords(record::ReplyData(reply), lookup::RecordLength(form), rule,
                        [&](std::string_view r) { items.push_back(lookup::ComboItem(form, r)); });
    return items;
}

TEST(Lookup, WalkingAHouseReply) {
    using record::StopRule;
    const std::string reply =
        "ACK" + House("MORN", "MORNING") + House("NOON", "NOON") + "EVE     EVENING DRAW";
    EXPECT_EQ(Items(ComboForm::HouseNameFirst, reply, StopRule::WhileAnyLeft).size(), 3u);
    EXPECT_EQ(Items(ComboForm::HouseCodeFirst, reply, StopRule::WhileFullRecord),
              (std::vector<std::string>{"MORN    MORNING", "NOON    NOON"}));
    EXPECT_TRUE(Items(ComboForm::HouseNameFirst, "ACK", StopRule::WhileAnyLeft).empty());
    EXPECT_TRUE(Items(ComboForm::HouseNameFirst, "NAKError", StopRule::WhileAnyLeft).empty());
}

TEST(Lookup, WalkingAWriterReply) {
    const std::string reply = "ACK" + Writer("W001", " ANN") + Writer("W002", "BOB");
    // The leading blank of " ANN" is removed, and both 55-character records are read whole with no
    // tail left.
    EXPECT_EQ(Items(ComboForm::WriterOneBlank, reply, record::StopRule::WhileAnyLeft),
              (std::vector<std::string>{"W001 ANN", "W002 BOB"}));
}

}  // namespace
