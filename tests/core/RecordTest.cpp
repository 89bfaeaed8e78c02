/*
 * Checks the fixed-width record helpers. Mid, MidTrim and Has take 1-based positions and clip to
 * the text. IsAck and ReplyData split a reply into its three-character status and its data.
 * WalkRecords cuts data into equal pieces under one of two StopRule choices.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "Record.h"

namespace {

using record::StopRule;

// The largest size_t serves as a position, width or record length to show that such sizes are
// clipped to the text.
constexpr std::size_t kHuge = std::numeric_limits<std::size_t>::max();

TEST(Record, MidClipsToTheText) {
    struct Case {
        std::string_view text;
        std::size_t pos1;
        std::size_t width;
        std::string_view expected;
    };
    // Positions count from 1, so position 0 gives an empty piece. A width running past the end is
    // cut to what is left: "ABCDEF" from 4 with width 10 gives "DEF".
    const Case cases[] = {
        {"ABCDEF", 1, 3, "ABC"},      {"ABCDEF", 4, 10, "DEF"}, {"ABCDEF", 6, 1, "F"},
        {"ABCDEF", 7, 1, ""},         {"ABCDEF", 0, 3, ""},     {"", 1, 5, ""},
        {"ABCDEF", 2, 0, ""},         {"ABCDEF", kHuge, 1, ""}, {"ABCDEF", 1, kHuge, "ABCDEF"},
        {"ABCDEF", 3, kHuge, "CDEF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(record::Mid(c.text, c.pos1, c.width), c.expected)
            << c.text << " @" << c.pos1 << " w" << c.width;
    }
}

TEST(Record, MidTrimAndHas) {
    EXPECT_EQ(record::MidTrim("  AB  CD  ", 1, 6), "AB");
    EXPECT_EQ(record::MidTrim("  AB  CD  ", 5, 20), "CD");
    EXPECT_EQ(record::MidTrim("AB", 9, 4), "");
    // Has is true only when the whole span, starting at a position of at least 1, lies inside the
    // text.
    EXPECT_TRUE(record::Has("ABCDEF", 1, 6));
    EXPECT_TRUE(record::Has("ABCDEF", 6, 1));
    EXPECT_FALSE(record::Has("ABCDEF", 1, 7));
    EXPECT_FALSE(record::Has("ABCDEF", 6, 2));
    EXPECT_FALSE(record::Has("ABCDEF", 0, 1));
    EXPECT_FALSE(record::Has("", 1, 1));
}

TEST(Record, AckConvention) {
    struct Case {
        std::string_view reply;
        bool ack;
        std::string_view data;
    };
    // IsAck needs the exact upper-case prefix ACK. ReplyData takes everything from the fourth
    // character whatever the prefix, so " ACK" gives "K" and "9992" gives "2".
    const Case cases[] = {
        {"ACK", true, ""},       {"ACKabc", true, "abc"},
        {"ACK   ", true, "   "}, {"ack", false, ""},
        {"NAK1", false, "1"},  // data is only meaningful after an ACK
        {"AC", false, ""},       {"", false, ""},
        {" ACK", false, "K"},    {"NAKError Connecting.....", false, "Error Connecting....."},
        {"9992", false, "2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(record::IsAck(c.reply), c.ack) << '"' << c.reply << '"';
        EXPECT_EQ(record::ReplyData(c.reply), c.data) << '"' << c.reply << '"';
    }
}

std::vector<std::string> Walk(std::string_view data, std::size_t length, StopRule rule) {
    std::vector<std::string> records;
    record::WalkRecords(data, length, rule,
                        [&](std::string_view piece) { records.emplace_back(piece); });
    return records;
}

TEST(Record, WalkRecordsByLengthWithBothStopRules) {
    using List = std::vector<std::string>;
    struct Case {
        std::string_view data;
        std::size_t length;
        List anyLeft;
        List fullOnly;
    };
    // WhileAnyLeft hands over a short last piece and WhileFullRecord drops it. A length of 0
    // yields nothing under either rule, and kHuge makes the whole text one short piece.
    const Case cases[] = {
        {"AAAABBBBCC", 4, {"AAAA", "BBBB", "CC"}, {"AAAA", "BBBB"}},
        {"AAAABBBB", 4, {"AAAA", "BBBB"}, {"AAAA", "BBBB"}},
        {"", 4, {}, {}},
        {"AB", 4, {"AB"}, {}},
        {"ABC", 1, {"A", "B", "C"}, {"A", "B", "C"}},
        {"ABC", 0, {}, {}},
        {"ABC", kHuge, {"ABC"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.data) + " / " + std::to_string(c.length));
        EXPECT_EQ(Walk(c.data, c.length, StopRule::WhileAnyLeft), c.anyLeft);
        EXPECT_EQ(Walk(c.data, c.length, StopRule::WhileFullRecord), c.fullOnly);
    }
}

TEST(Record, WalkAReplyFromCharacterFour) {
    // The reply is three characters of ACK, two 8-character records and a 2-character tail.
    const std::string reply = "ACK" + std::string("W001JOHN") + "W002MARY" + "W0";
    EXPECT_EQ(Walk(record::ReplyData(reply), 8, StopRule::WhileAnyLeft),
              (std::vector<std::string>{"W001JOHN", "W002MARY", "W0"}));
    EXPECT_EQ(Walk(record::ReplyData(reply), 8, StopRule::WhileFullRecord),
              (std::vector<std::string>{"W001JOHN", "W002MARY"}));
    EXPECT_TRUE(Walk(record::ReplyData("ACK"), 8, StopRule::WhileAnyLeft).empty());
}

}  // namespace
