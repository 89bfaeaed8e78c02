// The first four characters of texts (writer codes), each held as one number in an open
// table: writers interleave in a reply, so a code is looked up for almost every record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class CodeSet {
  public:
    void Clear();
    // False when the code was there already.
    bool Insert(std::string_view code);

  private:
    std::vector<std::uint64_t> slots_ = std::vector<std::uint64_t>(64, 0);  // 0: free
    std::size_t used_ = 0;
};
