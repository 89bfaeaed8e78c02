// application/x-www-form-urlencoded, byte-exact and in order both ways.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace form {

using Field = std::pair<std::string, std::string>;
using Fields = std::vector<Field>;

// Unreserved characters stay; everything else (blanks included) becomes %XX.
std::string PercentEncode(std::string_view text);
// "+" reads as a blank; a malformed escape gives nullopt.
std::optional<std::string> PercentDecode(std::string_view text);

std::string Encode(const Fields& fields);
// Pairs in body order, duplicates kept; nullopt for a malformed body.
std::optional<Fields> Decode(std::string_view body);

}  // namespace form
