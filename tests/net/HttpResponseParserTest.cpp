#include <gtest/gtest.h>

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
Outcome FeedAnswer(const std::string& answer, std::size_t step, bool closeAtEnd) {
    HttpResponseParser parser;
    if (step == 0) step = answer.size() + 1;
    for (std::size_t at = 0; at < answer.size(); at += step)
        parser.Feed(std::string_view(answer).substr(at, step));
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

TEST(HttpResponseParser, ReadsEachFramingInAnyPieces) {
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
        for (const std::size_t step :
             {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{7}}) {
            const Outcome outcome = FeedAnswer(c.answer, step, c.needsClose);
            EXPECT_TRUE(outcome.done) << c.name << " step " << step << ": " << outcome.error;
            EXPECT_EQ(outcome.status, c.status) << c.name << " step " << step;
            EXPECT_EQ(outcome.body, c.body) << c.name << " step " << step;
        }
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
