/*
 * Checks HttpResponseParser, which takes an HTTP answer piece by piece and yields its status, body
 * or a readable error. Bytes reach it through Feed, or through DirectRoom and ReadDirect, which
 * hand out a place in the body for the reader to fill; FinishAtClose reports the connection's end,
 * and Done, Failed, Status, Body, Error and TakeBody then give the result. Large bodies go into a
 * spare buffer held at class level, offered by KeepForNextReply, made ready by PrepareSpare and
 * measured by SpareCapacity. That buffer outlives each parser, so the later tests fill or empty it
 * before relying on it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>

#include "HttpResponseParser.h"

namespace {

struct Outcome {
    bool done = false;
    bool failed = false;
    int status = 0;
    std::string body;
    std::string error;
};

// Feeds the answer in pieces of `step` bytes (0: all at once), then reports a close if asked.
// With `direct`, body bytes are read straight into the body wherever the framing allows, as
// the client reads a socket, the rest fed.
Outcome FeedAnswer(const std::string& answer, std::size_t step, bool closeAtEnd,
                   bool direct = false) {
    HttpResponseParser parser;
    // Step 0 becomes one piece larger than the whole answer, so the answer is fed at once.
    if (step == 0) step = answer.size() + 1;
    for (std::size_t at = 0; at < answer.size();) {
        const std::string_view rest = std::string_view(answer).substr(at);
        // Where the parser offers room in the body, ReadDirect asks the callback to fill up to
        // step bytes at the place it gives, as a socket read would; the callback copies from what
        // is left of the answer and reports the count.
        if (direct && parser.DirectRoom() > 0) {
            const long long got = parser.ReadDirect(step, [&](char* where, std::size_t count) {
                const std::size_t taken = std::min(count, rest.size());
                std::copy_n(rest.data(), taken, where);
                return static_cast<long long>(taken);
            });
            at += static_cast<std::size_t>(std::max(got, 0LL));
            continue;
        }
        parser.Feed(rest.substr(0, step));
        // at may pass the answer's size on the last piece, which ends the loop.
        at += step;
    }
    // FinishAtClose is how the parser learns that a body without length or chunked framing has
    // ended; on a cut answer it yields the failure.
    if (closeAtEnd) parser.FinishAtClose();
    return {parser.Done(), parser.Failed(), parser.Status(), parser.Body(), parser.Error()};
}

struct GoodCase {
    const char* name;
    std::string answer;
    bool needsClose;  // the body runs until the connection closes
    int status;
    std::string body;
};

// Every case is read fed and direct, at once and in steps of 1, 2 and 7, so each header, chunk
// size and line end is also split across pieces. Content-Length bounds the body, header names
// match in any case with blanks around values dropped, chunk extensions and trailers are skipped,
// chunked wins over Content-Length, bare line feeds end lines and a 100 answer is passed over.
TEST(HttpResponseParser, ReadsEachFramingInAnyPieces) {
    // The binary answer gives its length, 42, because the literal holds a NUL: 17 for the status
    // line, 19 for Content-Length, 2 for the blank line and 4 body bytes.
    const GoodCase cases[] = {
        {"content length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nACKab", false, 200,
         "ACKab"},
        {"length ignores extra bytes", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nACKzzz", false,
         200, "ACK"},
        {"header case and blanks", "HTTP/1.0 200 OK\r\ncontent-length:   4  \r\n\r\nACK\n", false,
         200, "ACK\n"},
        {"empty body", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false, 200, ""},
        {"chunked",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: "
         "chunked\r\n\r\n3\r\nACK\r\nA;ext=1\r\n0123456789\r\n0\r\n\r\n",
         false, 200, "ACK0123456789"},
        {"chunked with trailer",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: "
         "chunked\r\n\r\n2\r\nAC\r\n1\r\nK\r\n0\r\nX-Trailer: 1\r\n\r\n",
         false, 200, "ACK"},
        {"chunked wins over length",
         "HTTP/1.1 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: "
         "chunked\r\n\r\n3\r\nACK\r\n0\r\n\r\n",
         false, 200, "ACK"},
        {"until close", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nACK\r\n", true, 200,
         "ACK\r\n"},
        {"bare line feeds", "HTTP/1.1 200 OK\nContent-Length: 3\n\nACK", false, 200, "ACK"},
        {"interim answer skipped",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nACK", false, 200,
         "ACK"},
        {"error page delivered",
         "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 9\r\n\r\n<b>500</b", false, 500,
         "<b>500</b"},
        {"binary and non-ASCII bytes",
         std::string("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n\0\xff\xe9\r", 42), false, 200,
         std::string("\0\xff\xe9\r", 4)},
    };
    for (const auto& c : cases) {
        for (const bool direct : {false, true}) {
            for (const std::size_t step :
                 {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{7}}) {
                const Outcome outcome = FeedAnswer(c.answer, step, c.needsClose, direct);
                const std::string seen = std::string(c.name) + " step " + std::to_string(step) +
                                         (direct ? " read direct" : "");
                EXPECT_TRUE(outcome.done) << seen << ": " << outcome.error;
                EXPECT_EQ(outcome.status, c.status) << seen;
                EXPECT_EQ(outcome.body, c.body) << seen;
            }
        }
        // When the framing marks the end, the answer must be Done without waiting for
        // FinishAtClose.
        if (!c.needsClose) {
            EXPECT_TRUE(FeedAnswer(c.answer, 0, false).done)
                << c.name << " must not wait for the close";
        }
    }
}

struct BadCase {
    const char* name;
    std::string answer;
    std::string errorPart;
};

// Each broken answer is followed by a close and fed at once or in steps of 1 and 5; it must end
// Failed, not Done, with an error naming the part at fault.
TEST(HttpResponseParser, ReportsBrokenAnswersReadably) {
    const BadCase cases[] = {
        {"nothing at all", "", "without answering"},
        {"not http", "garbage\r\n\r\n", "status line"},
        {"bad status digits", "HTTP/1.1 2x0 OK\r\n\r\n", "status line"},
        {"headers cut", "HTTP/1.1 200 OK\r\nContent-Le", "headers"},
        {"header without colon", "HTTP/1.1 200 OK\r\nbroken\r\n\r\n", "header line"},
        {"body cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nACK",
         "after 3 of 10 bytes"},
        {"bad length", "HTTP/1.1 200 OK\r\nContent-Length: -3\r\n\r\nACK", "Content-Length"},
        {"conflicting lengths",
         "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nACK", "Content-Length"},
        {"huge length", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999\r\n\r\n", "too large"},
        {"compressed", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 3\r\n\r\nACK",
         "content encoding"},
        {"other transfer coding", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n",
         "transfer encoding"},
        {"bad chunk size",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nACK\r\n0\r\n\r\n",
         "chunk size"},
        {"chunk without line end",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nACKX\r\n0\r\n\r\n", "line end"},
        {"chunked cut", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nACK",
         "chunked"},
        {"endless headers", "HTTP/1.1 200 OK\r\n" + std::string(100000, 'x'), "oversized"},
    };
    for (const auto& c : cases) {
        for (const std::size_t step : {std::size_t{0}, std::size_t{1}, std::size_t{5}}) {
            const Outcome outcome = FeedAnswer(c.answer, step, true);
            EXPECT_TRUE(outcome.failed) << c.name << " step " << step;
            EXPECT_FALSE(outcome.done) << c.name;
            EXPECT_NE(outcome.error.find(c.errorPart), std::string::npos)
                << c.name << " step " << step << ": " << outcome.error;
        }
    }
}

}  // namespace

namespace {

constexpr const char* kChunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";

// The body as chunks of at most `piece` bytes, without the last, empty one.
std::string Chunks(std::string_view body, std::size_t piece) {
    // Each part is its size in lower-case hex, CR LF, the bytes and CR LF; a 300,000-byte part
    // gets the size line "493e0". The closing empty chunk is left to the caller, so a reply can be
    // left cut.
    std::string chunks;
    for (std::size_t at = 0; at < body.size(); at += piece) {
        const std::string_view part = body.substr(at, piece);
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", part.size());
        chunks.append(size).append(part).append("\r\n");
    }
    return chunks;
}

// A large reply read straight into the body, whatever its framing; the buffer of an earlier
// large reply, handed back, is filled again in place rather than fresh memory.
TEST(HttpResponseParser, LargeRepliesAreReadInPlaceAndTheirBufferServesTheNext) {
    // The 9 MiB body is read straight into place, chunked and with Content-Length, in reads of
    // 65,536 and 1,000,003 bytes, so reads start and end across chunk lines.
    std::string body(9 << 20, ' ');
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('A' + i % 26);
    const std::string chunked = kChunkedHead + Chunks(body, 300000) + "0\r\n\r\n";
    const std::string lengthed =
        "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    for (const std::string* answer : {&chunked, &lengthed}) {
        for (const std::size_t step : {std::size_t{65536}, std::size_t{1000003}}) {
            const Outcome outcome = FeedAnswer(*answer, step, false, true);
            EXPECT_TRUE(outcome.done) << outcome.error;
            EXPECT_TRUE(outcome.body == body) << "step " << step << ", " << outcome.body.size();
        }
    }

    std::string kept(12 << 20, 'x');
    // Taken before the move: moving a string this long passes on its heap buffer, so this is where
    // the kept bytes live.
    const char* const place = kept.data();
    HttpResponseParser::KeepForNextReply(std::move(kept));
    EXPECT_GE(HttpResponseParser::SpareCapacity(), std::size_t{12} << 20);
    // The larger buffer stays: neither 5 MiB nor 100 bytes replaces the 12 MiB one.
    HttpResponseParser::KeepForNextReply(std::string(5 << 20, 'y'));
    EXPECT_GE(HttpResponseParser::SpareCapacity(), std::size_t{12} << 20) << "the larger stays";
    HttpResponseParser::KeepForNextReply(std::string(100, 'z'));
    EXPECT_GE(HttpResponseParser::SpareCapacity(), std::size_t{12} << 20);

    HttpResponseParser small;
    small.Feed("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nACK");
    EXPECT_EQ(small.Body(), "ACK");
    EXPECT_GE(HttpResponseParser::SpareCapacity(), std::size_t{12} << 20)
        << "a small reply does not take it";

    HttpResponseParser large;
    // A 9 MiB reply with a length is read into the very buffer kept, leaving under 1 MiB of spare.
    large.Feed(lengthed);
    ASSERT_TRUE(large.Done());
    EXPECT_TRUE(large.Body() == body);
    EXPECT_EQ(large.Body().data(), place) << "read into the buffer kept";
    EXPECT_LT(HttpResponseParser::SpareCapacity(), std::size_t{1} << 20) << "taken";
}

// The kept buffer still holds an earlier, longer reply's bytes (they are overwritten, not
// cleared first): whatever the framing, and whether read or fed, the body is the new bytes
// alone, and a broken answer counts only those.
TEST(HttpResponseParser, ABufferKeptFromALongerReplyHoldsOnlyTheNewBody) {
    // Each framing, fed in 70,001-byte pieces or read 100,000 bytes at a time, with and without
    // ExpectLongBody, goes into a fresh 8 MiB buffer of x while the body is 5 MiB, so the buffer's
    // tail holds old bytes the body must never count.
    constexpr std::size_t kMb = std::size_t{1} << 20;
    std::string body(5 * kMb, ' ');
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 23);
    const std::string chunked = kChunkedHead + Chunks(body, 65536);
    const struct {
        const char* name;
        std::string answer;
        bool close;
    } cases[] = {
        {"length",
         "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body,
         false},
        {"chunked", chunked + "0\r\n\r\n", false},
        {"until close", "HTTP/1.1 200 OK\r\n\r\n" + body, true},
    };
    for (const auto& c : cases) {
        for (const bool direct : {false, true}) {
            for (const bool expectLong : {false, true}) {
                HttpResponseParser::KeepForNextReply(std::string(8 * kMb, 'x'));
                ASSERT_GE(HttpResponseParser::SpareCapacity(), 8 * kMb);
                const std::string seen = std::string(c.name) + (direct ? " read" : " fed") +
                                         (expectLong ? ", long expected" : "");
                HttpResponseParser parser;
                if (expectLong) parser.ExpectLongBody();
                for (std::size_t at = 0; at < c.answer.size();) {
                    const std::string_view rest = std::string_view(c.answer).substr(at);
                    if (direct && parser.DirectRoom() > 0) {
                        at += static_cast<std::size_t>(
                            parser.ReadDirect(100000, [&](char* where, std::size_t count) {
                                const std::size_t taken = std::min(count, rest.size());
                                std::copy_n(rest.data(), taken, where);
                                return static_cast<long long>(taken);
                            }));
                    } else {
                        const std::size_t step = std::min<std::size_t>(rest.size(), 70001);
                        parser.Feed(rest.substr(0, step));
                        at += step;
                    }
                    // At no point may the body so far reach past the new bytes into the kept
                    // buffer's old ones.
                    ASSERT_LE(parser.BodySoFar().size(), body.size()) << seen;
                }
                if (c.close) parser.FinishAtClose();
                ASSERT_TRUE(parser.Done()) << seen << ": " << parser.Error();
                const std::string got = parser.TakeBody();
                EXPECT_EQ(got.size(), body.size()) << seen;
                EXPECT_TRUE(got == body) << seen;
            }
        }
    }

    // Cut short: the count is of the bytes that came.
    HttpResponseParser::KeepForNextReply(std::string(8 * kMb, 'x'));
    HttpResponseParser cut;
    cut.ExpectLongBody();
    // The answer stops at the first CR LF at or after byte 200,000 and the connection closes; the
    // error must give the count of body bytes that came, under 300,000, not the kept buffer's 8
    // MiB.
    cut.Feed(chunked.substr(0, chunked.find("\r\n", 200000)));
    cut.FinishAtClose();
    ASSERT_TRUE(cut.Failed());
    EXPECT_NE(cut.Error().find("(" + std::to_string(cut.BodySoFar().size()) + " bytes received)"),
              std::string::npos)
        << cut.Error();
    EXPECT_LT(cut.BodySoFar().size(), std::size_t{300000});
}

// A short answer where a long one was expected comes out of the long reply's room, which is
// kept for the next: an error or an empty report does not cost the room made ready.
TEST(HttpResponseParser, AShortAnswerToALongRequestLeavesTheRoomKept) {
    // ExpectLongBody places even a short answer in the kept room from its first byte, as BodyStays
    // shows; TakeBody still hands out a string of under 1 MiB capacity and SpareCapacity returns
    // to the room measured before, for chunked and until-close answers alike.
    constexpr std::size_t kMb = std::size_t{1} << 20;
    HttpResponseParser::KeepForNextReply(std::string(8 * kMb, 'x'));
    const std::size_t room = HttpResponseParser::SpareCapacity();
    ASSERT_GE(room, 8 * kMb);
    for (const std::string& answer :
         {kChunkedHead + Chunks("NAK Not authorised for this list", 64) + "0\r\n\r\n",
          std::string("HTTP/1.1 200 OK\r\n\r\nNAK Not authorised for this list")}) {
        HttpResponseParser parser;
        parser.ExpectLongBody();
        parser.Feed(answer);
        parser.FinishAtClose();
        ASSERT_TRUE(parser.Done()) << parser.Error();
        EXPECT_TRUE(parser.BodyStays()) << "in the long reply's room from the first byte";
        const std::string body = parser.TakeBody();
        EXPECT_EQ(body, "NAK Not authorised for this list");
        EXPECT_LT(body.capacity(), kMb);
        EXPECT_EQ(HttpResponseParser::SpareCapacity(), room) << "the room is kept";
    }
}

long ResidentBytes() {
    // VmRSS in /proc/self/status is the resident set in kB; the result is -1 when the file cannot
    // be opened and -1024 when no such line is found, since kb stays -1.
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, status)) {
        if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) break;
    }
    std::fclose(status);
    return kb * 1024;
}

// Before any large reply has been read, room for one is made ready on a second thread, its
// pages present, and the first large reply is read into it; a buffer a reply left is kept.
TEST(HttpResponseParser, RoomMadeReadyServesTheFirstLargeReply) {
    constexpr std::size_t kMb = std::size_t{1} << 20;
    // Whatever an earlier reply left is taken first.
    {
        // A 6 MiB reply takes whatever spare buffer earlier tests left, so the checks below start
        // from none.
        HttpResponseParser taking;
        taking.Feed("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(6 * kMb) + "\r\n\r\n" +
                    std::string(6 * kMb, 't'));
        ASSERT_TRUE(taking.Done());
    }
    ASSERT_LT(HttpResponseParser::SpareCapacity(), kMb);

    HttpResponseParser::PrepareSpare(2 * kMb);
    EXPECT_LT(HttpResponseParser::SpareCapacity(), kMb) << "a small reply's room is not made";

    const long resident = ResidentBytes();
    HttpResponseParser::PrepareSpare(24 * kMb);
    // Room asked for 24 MiB is made on another thread; the loop waits up to 500 times 10 ms for
    // it, and resident memory must then have grown by at least 20 MiB, so its pages were touched
    // ahead of use.
    for (int i = 0; i < 500 && HttpResponseParser::SpareCapacity() < kMb; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(HttpResponseParser::SpareCapacity(), HttpResponseParser::kMaxBody);
    EXPECT_GE(ResidentBytes() - resident, static_cast<long>(20 * kMb)) << "its pages present";

    // Any framing can take it, a body of unknown length too.
    std::string body(9 * kMb, ' ');
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
    HttpResponseParser large;
    // A 9 MiB chunked body of unknown length, fed in 500,000-byte chunks, takes the prepared room.
    large.Feed(kChunkedHead);
    for (std::size_t at = 0; at < body.size(); at += 500000)
        large.Feed(Chunks(std::string_view(body).substr(at, 500000), 500000));
    large.Feed("0\r\n\r\n");
    ASSERT_TRUE(large.Done());
    EXPECT_TRUE(large.Body() == body);
    EXPECT_LT(HttpResponseParser::SpareCapacity(), kMb) << "taken";

    // A reply's own buffer, once kept, is never replaced by a room made ready.
    std::string kept(12 * kMb, 'k');
    HttpResponseParser::KeepForNextReply(std::move(kept));
    const std::size_t keptCapacity = HttpResponseParser::SpareCapacity();
    // With a reply's own 12 MiB buffer kept, a request for 200 MiB of room, given 50 ms, leaves
    // the capacity unchanged.
    HttpResponseParser::PrepareSpare(200 * kMb);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(HttpResponseParser::SpareCapacity(), keptCapacity);
}

// A long chunked reply is never moved as it grows: the bytes already read are not copied, and
// the process never holds two copies of them.
TEST(HttpResponseParser, AChunkedReplyGrowsInPlace) {
    HttpResponseParser parser;
    parser.Feed(kChunkedHead);
    const std::string chunk = Chunks(std::string(1 << 16, 'r'), 1 << 16);
    const char* place = nullptr;
    // 800 chunks of 65,536 bytes make 52,428,800 bytes.
    for (int i = 0; i < 800; ++i) {  // 50 MB
        parser.Feed(chunk);
        // A reader of the body so far may rely on its place once the body says it stays.
        const std::string_view soFar = parser.BodySoFar();
        // Past 2 MiB the body must report BodyStays and its start is recorded, and every later
        // BodySoFar must begin there; under 1 MiB BodyStays must be false, and between the two it
        // is not checked.
        if (soFar.size() > (2u << 20) && !place) {
            EXPECT_TRUE(parser.BodyStays());
            place = soFar.data();
        }
        if (place) {
            ASSERT_EQ(soFar.data(), place) << "moved at " << soFar.size();
        } else if (soFar.size() < (1u << 20)) {
            EXPECT_FALSE(parser.BodyStays()) << "a small body still moves as it grows";
        }
    }
    parser.Feed("0\r\n\r\n");
    ASSERT_TRUE(parser.Done());
    // Its pages were made present ahead of the bytes on another thread: none was changed.
    const std::string& body = parser.Body();
    EXPECT_EQ(body.size(), 800u << 16);
    // Every byte is still r, so preparing the pages changed none of what was read.
    EXPECT_EQ(body.find_first_not_of('r'), std::string::npos);
}

}  // namespace
