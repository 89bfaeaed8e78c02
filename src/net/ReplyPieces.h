// How a response body becomes the reply: line ends trimmed, kept in fixed-size pieces, joined back.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace reply {

constexpr std::size_t kPieceSize = 1000;

// Removes a trailing CR or LF, then once more: at most two line-end characters go.
void TrimLineEnds(std::string& body);
// Pieces of kPieceSize characters; the last holds the rest and may be empty.
std::vector<std::string> SplitPieces(std::string_view body);
std::string JoinPieces(const std::vector<std::string>& pieces);

}  // namespace reply
