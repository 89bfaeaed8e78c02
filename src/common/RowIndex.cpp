/*
 * Keeps one word per row as a row-ordered list of runs. Each run is either spelled out in words_
 * or held as up to kMaxPeriod first words and steps repeating with a period. push_back extends the
 * last patterned run while words match its precomputed next values. Otherwise it grows a
 * spelled-out run, and every kLookEvery rows LookForPattern may turn that run's tail into a
 * patterned run. A pattern broken before kShortestRun rows is folded back into words. Edits other
 * than appending first collapse everything into one spelled-out run.
 */
#include "RowIndex.h"

#include <algorithm>

template <class Word>
Word RunIndex<Word>::operator[](std::size_t row) const {
    // Rows are mostly read near the end being listed, or within the one long run.
    auto run = runs_.end() - 1;
    // Only rows before the last run need a search: upper_bound finds the first run starting after
    // row, and the run before it holds the row.
    if (row < run->firstRow) {
        run = std::upper_bound(runs_.begin(), runs_.end(), row,
                               [](std::size_t r, const Run& each) { return r < each.firstRow; }) -
              1;
    }
    const std::size_t i = row - run->firstRow;
    return run->period == 0 ? words_[run->at + i] : run->WordAt(i);
}

template <class Word>
void RunIndex<Word>::push_back(Word word) {
    if (!runs_.empty() && runs_.back().period > 0) {
        Run& run = runs_.back();
        // next[phase] is the word the next row must have to stay in the pattern, so extending
        // costs a compare and an add; first 0, step 8, period 1 after 16 rows has next 128.
        if (run.next[run.phase] == word) {
            run.next[run.phase] += run.step[run.phase];
            if (++run.phase == run.period) run.phase = 0;
            ++run.rows;
            ++size_;
            return;
        }
        if (run.rows < kShortestRun) FoldBack();
    }
    // The last spelled-out run's words always end at words_.size(), so appending here continues
    // it.
    if (runs_.empty() || runs_.back().period > 0) {
        Run spelled;
        spelled.firstRow = size_;
        spelled.at = words_.size();
        runs_.push_back(spelled);
    }
    words_.push_back(word);
    ++size_;
    if (++runs_.back().rows % kLookEvery == 0) LookForPattern();
}

template <class Word>
void RunIndex<Word>::resize(std::size_t rows, Word word) {
    if (rows < size_) {
        // Spelling out first leaves one run, so cutting words_ at rows cuts that run too.
        SpellOut();
        words_.resize(rows);
        size_ = rows;
        if (rows == 0) {
            runs_.clear();
        } else {
            runs_.front().rows = rows;
        }
        return;
    }
    while (size_ < rows) push_back(word);
}

template <class Word>
void RunIndex<Word>::FoldBack() {
    const Run run = runs_.back();
    runs_.pop_back();
    if (runs_.empty() || runs_.back().period > 0) {
        Run spelled;
        spelled.firstRow = run.firstRow;
        spelled.at = words_.size();
        runs_.push_back(spelled);
    }
    for (std::size_t i = 0; i < run.rows; ++i) words_.push_back(run.WordAt(i));
    runs_.back().rows += run.rows;
}

template <class Word>
void RunIndex<Word>::LookForPattern() {
    Run& spelled = runs_.back();
    const Word* words = words_.data() + spelled.at;
    const std::size_t n = spelled.rows;
    // Example: 16 spelled rows 0, 8, ..., 120 pass period 1 at j = 15 (8 == 8); begin walks back
    // from 13 to 0, giving a run with first 0, step 8, phase 0 and next 128.
    for (std::size_t period = 1; period <= kMaxPeriod && 3 * period <= n; ++period) {
        // Three rounds of the pattern at the end, each word a step from the one a round before.
        const auto inStep = [&](std::size_t j) {
            return words[j] - words[j - period] == words[j - period] - words[j - 2 * period];
        };
        bool found = true;
        for (std::size_t j = n - period; j < n && found; ++j) found = inStep(j);
        if (!found) continue;
        // Back to where the pattern begins.
        std::size_t begin = n - 3 * period;
        while (begin > 0 && inStep(begin - 1 + 2 * period)) --begin;
        Run run;
        run.firstRow = spelled.firstRow + begin;
        run.rows = n - begin;
        run.period = period;
        for (std::size_t k = 0; k < period; ++k) {
            run.first[k] = words[begin + k];
            run.step[k] = words[begin + k + period] - words[begin + k];
        }
        // phase is that of the row after the last; next[k] is the word of the first index past
        // rows whose phase is k.
        run.phase = run.rows % period;
        for (std::size_t k = 0; k < period; ++k)
            run.next[k] = run.WordAt(run.rows + (k + period - run.phase) % period);
        // The matched words leave words_, since the run now computes them; an emptied spelled-out
        // run is dropped.
        words_.resize(spelled.at + begin);
        spelled.rows = begin;
        if (spelled.rows == 0) runs_.pop_back();
        runs_.push_back(run);
        return;
    }
}

template <class Word>
void RunIndex<Word>::SpellOut() {
    if (runs_.empty() || (runs_.size() == 1 && runs_.front().period == 0)) return;
    std::vector<Word, largePages::Allocator<Word>> words;
    words.reserve(size_);
    for (const Run& run : runs_) {
        for (std::size_t i = 0; i < run.rows; ++i)
            words.push_back(run.period == 0 ? words_[run.at + i] : run.WordAt(i));
    }
    words_.swap(words);
    Run spelled;
    spelled.rows = size_;
    runs_.assign(1, spelled);
}

template <class Word>
void RunIndex<Word>::insert(std::size_t at, Word word) {
    if (at >= size_) {
        push_back(word);
        return;
    }
    SpellOut();
    words_.insert(words_.begin() + static_cast<std::ptrdiff_t>(at), word);
    ++runs_.front().rows;
    ++size_;
}

template <class Word>
void RunIndex<Word>::erase(std::size_t at) {
    if (at >= size_) return;
    SpellOut();
    words_.erase(words_.begin() + static_cast<std::ptrdiff_t>(at));
    --size_;
    if (--runs_.front().rows == 0) runs_.clear();
}

template <class Word>
void RunIndex<Word>::clear() {
    words_ = {};
    runs_ = {};
    size_ = 0;
}

template <class Word>
std::size_t RunIndex<Word>::MemoryBytes() const {
    return words_.size() * sizeof(Word) + runs_.size() * sizeof(Run);
}

template class RunIndex<std::uint32_t>;
template class RunIndex<std::uint64_t>;
