/*
 * Slices 1-based fields from reply text and separates the "ACK" marker from the data after it.
 */
#include "Record.h"

#include "vbUDF.h"

namespace record {

std::string_view Mid(std::string_view text, std::size_t pos1, std::size_t width) {
    // Position 0 or past the end gives an empty view; substr clips the width.
    if (pos1 < 1 || pos1 > text.size()) return {};
    return text.substr(pos1 - 1, width);
}

std::string MidTrim(std::string_view text, std::size_t pos1, std::size_t width) {
    return vbUDF::Trim(Mid(text, pos1, width));
}

bool IsAck(std::string_view reply) { return reply.substr(0, 3) == "ACK"; }

std::string_view ReplyData(std::string_view reply) {
    return reply.size() <= 3 ? std::string_view() : reply.substr(3);
}

}  // namespace record
