/*
 * Checks two reply helpers: TrimLineEnds, which drops at most two trailing carriage-return or
 * line-feed characters in place but never spaces or inner line ends, and Pieces, whose views of at
 * most 1000 characters join back into the whole body.
 */
#include <gtest/gtest.h>

#include "ReplyPieces.h"

namespace {

struct TrimCase {
    const char* name;
    std::string body;
    std::string reply;
};

TEST(ReplyPieces, TrimsAtMostTwoLineEnds) {
    const TrimCase cases[] = {
        {"ack crlf", "ACK\r\n", "ACK"},
        {"ack lf", "ACK\n", "ACK"},
        {"ack lfcr", "ACK\n\r", "ACK"},
        {"crlf twice keeps one", "ACK\r\n\r\n", "ACK\r\n"},
        {"three line ends keep one", "ACK\n\n\n", "ACK\n"},
        {"blank not trimmed", "ACK \r\n", "ACK "},
        {"inner line ends stay", "A\r\nB", "A\r\nB"},
        {"only line ends", "\r\n", ""},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        std::string body = c.body;
        reply::TrimLineEnds(body);
        EXPECT_EQ(body, c.reply) << c.name;
    }
}

TEST(ReplyPieces, SplitsInThousandsAndJoinsBack) {
    struct Case {
        std::size_t length;
        std::vector<std::size_t> pieces;
    };
    // A length that is a whole multiple of 1000, zero included, ends in an empty piece: 3000 gives
    // three full pieces and a fourth of size 0, while 2500 ends in a piece of 500.
    const Case cases[] = {
        {0, {0}},
        {999, {999}},
        {1000, {1000, 0}},
        {1001, {1000, 1}},
        {2500, {1000, 1000, 500}},
        {3000, {1000, 1000, 1000, 0}},
    };
    for (const auto& c : cases) {
        std::string body;
        for (std::size_t i = 0; i < c.length; ++i) body += static_cast<char>('A' + i % 26);
        reply::Pieces pieces;
        pieces.Assign(body);
        std::vector<std::size_t> sizes;
        std::string joined;
        for (const std::string_view piece : pieces) {
            sizes.push_back(piece.size());
            joined += piece;
        }
        EXPECT_EQ(sizes, c.pieces) << "length " << c.length;
        EXPECT_EQ(joined, body) << "length " << c.length;
    }
}

}  // namespace
