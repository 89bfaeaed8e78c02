// How a response body becomes the reply: line ends trimmed, kept in fixed-size pieces, joined back.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace reply {

constexpr std::size_t kPieceSize = 1000;

// Removes a trailing CR or LF, then once more: at most two line-end characters go.
void TrimLineEnds(std::string& body);
// The body kept whole, seen as its pieces: the pieces stay observable without copying a
// large reply twice.
class Pieces {
  public:
    class Iterator {
      public:
        Iterator(const Pieces* owner, std::size_t index) : owner_(owner), index_(index) {}
        std::string_view operator*() const { return (*owner_)[index_]; }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return index_ != other.index_; }
        bool operator==(const Iterator& other) const { return index_ == other.index_; }

      private:
        const Pieces* owner_;
        std::size_t index_;
    };

    void Assign(std::string body) {
        body_ = std::move(body);
        held_ = true;
    }
    void clear() {
        body_.clear();
        held_ = false;
    }
    // Pieces of kPieceSize characters; the last holds the rest and may be empty.
    std::size_t size() const { return held_ ? body_.size() / kPieceSize + 1 : 0; }
    bool empty() const { return size() == 0; }
    std::string_view operator[](std::size_t index) const {
        return std::string_view(body_).substr(std::min(body_.size(), index * kPieceSize),
                                              kPieceSize);
    }
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, size()); }
    // The joined body.
    const std::string& Text() const { return body_; }
    std::string Take() {
        held_ = false;
        return std::move(body_);
    }

  private:
    std::string body_;
    bool held_ = false;
};

}  // namespace reply
