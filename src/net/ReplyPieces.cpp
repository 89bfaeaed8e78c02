/*
 * Strips at most two trailing CR or LF characters from a reply body, in place.
 */
#include "ReplyPieces.h"

namespace reply {

namespace {

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

}  // namespace

void TrimLineEnds(std::string& body) {
    for (int pass = 0; pass < 2; ++pass) {
        if (!body.empty() && IsLineEnd(body.back())) body.pop_back();
    }
}

}  // namespace reply
