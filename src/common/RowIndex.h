// A list's row index: one 64-bit word per row (where its text lies, or the key it is written
// from). A report's rows mostly come in long runs whose words step evenly: a record after
// another, each record making the same rows. Such a run is kept as its first words and their
// steps, not word by word, so a million-row report's index takes bytes, not megabytes, and
// no fresh memory is touched for it while the rows are listed. Other rows are spelled out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "LargePages.h"

template <class WordType>
class RunIndex {
  public:
    using Word = WordType;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Reading is safe from several threads at once.
    Word operator[](std::size_t row) const;
    Word back() const { return (*this)[size_ - 1]; }

    void push_back(Word word);
    // Grows to rows, each new row taking word (or spells out and cuts back to rows).
    void resize(std::size_t rows, Word word);
    // Room for this many more rows spelled out (address space until they come).
    void reserve(std::size_t rows) { words_.reserve(words_.size() + rows); }
    // Insertions, removals and rewrites spell the whole index out first: they serve short
    // lists being edited, not long reports.
    void insert(std::size_t at, Word word);
    void erase(std::size_t at);
    template <class Change>
    void ForEach(Change&& change) {
        SpellOut();
        for (Word& word : words_) change(word);
    }
    // Empties the index and gives its memory back.
    void clear();
    std::size_t MemoryBytes() const;

  private:
    // Rows whose words step by a repeating pattern of this many steps at most are kept as a
    // run (a game written on five lines and a blank one steps by six; a house of five games
    // with its heading, rules and subtotal by twelve).
    static constexpr std::size_t kMaxPeriod = 16;
    // A run broken sooner than this is spelled out again: it would cost more than its words.
    static constexpr std::size_t kShortestRun = 64;
    // How often a growing spelled-out stretch is looked at for a pattern.
    static constexpr std::size_t kLookEvery = 16;

    struct Run {
        std::size_t firstRow = 0;
        std::size_t rows = 0;
        std::size_t period = 0;  // 0: spelled out, in words_ from `at`
        std::size_t at = 0;
        Word first[kMaxPeriod] = {};
        Word step[kMaxPeriod] = {};
        // The word each phase takes next, and the phase of the next row: a run being
        // extended is checked without a division.
        Word next[kMaxPeriod] = {};
        std::size_t phase = 0;
        Word WordAt(std::size_t i) const {
            return first[i % period] + static_cast<Word>(i / period) * step[i % period];
        }
    };

    void SpellOut();
    // The last run, a pattern broken early, goes back into words.
    void FoldBack();
    // Turns the end of the last spelled-out run into a run, when it follows a pattern.
    void LookForPattern();

    std::vector<Word, largePages::Allocator<Word>> words_;
    std::vector<Run> runs_;  // in row order; spelled-out ones hold their words in order
    std::size_t size_ = 0;
};

using RowIndex = RunIndex<std::uint64_t>;
