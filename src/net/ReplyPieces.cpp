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

std::vector<std::string> SplitPieces(std::string_view body) {
    std::vector<std::string> pieces;
    pieces.reserve(body.size() / kPieceSize + 1);
    while (body.size() >= kPieceSize) {
        pieces.emplace_back(body.substr(0, kPieceSize));
        body.remove_prefix(kPieceSize);
    }
    pieces.emplace_back(body);
    return pieces;
}

std::string JoinPieces(const std::vector<std::string>& pieces) {
    std::size_t total = 0;
    for (const auto& piece : pieces) total += piece.size();
    std::string joined;
    joined.reserve(total);
    for (const auto& piece : pieces) joined += piece;
    return joined;
}

}  // namespace reply
