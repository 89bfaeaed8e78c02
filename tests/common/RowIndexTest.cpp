/*
 * Checks RowIndex, a growable sequence of Words, against a std::vector holding the same words. It
 * covers reads after each push, reads after inserts and erases, rewrites through ForEach,
 * clearing, and memory use for evenly stepping shapes. Shape builds the sequences from keys, whose
 * low 24 bits are all set, and from stored start and length pairs, framed by three leading and two
 * trailing stored words. The last test does the same for RunIndex, grown and shrunk with resize.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "RowIndex.h"

namespace {

using Word = RowIndex::Word;

// An ASSERT inside a helper only leaves the helper, so a size mismatch stops the comparison before
// it indexes past the shorter side.
void ExpectSame(const RowIndex& index, const std::vector<Word>& words, const std::string& what) {
    ASSERT_EQ(index.size(), words.size()) << what;
    for (std::size_t i = 0; i < words.size(); ++i)
        ASSERT_EQ(index[i], words[i]) << what << ", row " << i;
}

// Words as reports make them: headings, records one or several rows each, shared blank rows,
// breaks between groups, keys out of order.
std::vector<Word> Shape(const std::string& name) {
    std::vector<Word> words;
    const Word built = 0xFFFFFF;
    // The key goes above the low 24 bits, which built fills, so key words differ from every stored
    // word Shape makes, whose lengths are at most 60.
    const auto key = [&](Word k) { return k << 24 | built; };
    const auto stored = [](Word start, Word length) { return start << 24 | length; };
    words.push_back(stored(0, 60));
    words.push_back(stored(60, 60));
    words.push_back(stored(120, 3));
    if (name == "one row a record") {
        for (Word r = 0; r < 5000; ++r) words.push_back(key(r * 29));
    } else if (name == "five lines and a blank a record") {
        for (Word r = 0; r < 3000; ++r) {
            // Record r has five consecutive keys from r * 455, then a shared blank stored row.
            for (Word line = 0; line < 5; ++line) words.push_back(key(r * 91 * 5 + line));
            words.push_back(stored(120, 0));
        }
    } else if (name == "groups with subtotals") {
        Word r = 0;
        for (Word group = 0; group < 200; ++group) {
            // Group sizes run from 3 to 92 rows, with keys stepping by 40 across groups; the
            // subtotal key sets bit 39 of the key, which is bit 63 of the word.
            for (Word n = 0; n < 3 + group % 90; ++n) words.push_back(key(r++ * 40));
            words.push_back(key(Word{1} << 39 | group));
            words.push_back(stored(120, 0));
        }
    } else if (name == "houses of five games, each with its headings and subtotal") {
        for (Word house = 0; house < 2000; ++house) {
            words.push_back(stored(120, 0));
            words.push_back(stored(0, 60));
            words.push_back(stored(60, 60));
            for (Word game = 0; game < 5; ++game) words.push_back(key((house * 5 + game) * 59));
            words.push_back(stored(60, 60));
            words.push_back(key(Word{1} << 39 | house * 5 * 59));
            words.push_back(stored(120, 0));
        }
    } else if (name == "keys out of order") {
        std::mt19937_64 random(7);
        // A fixed seed makes the out-of-order keys the same on every run.
        for (int r = 0; r < 5000; ++r) words.push_back(key(random() % 1000000 * 35));
    } else if (name == "the same row again and again") {
        for (int r = 0; r < 5000; ++r) words.push_back(stored(60, 60));
    } else if (name == "runs that break at every length") {
        Word k = 0;
        for (Word length = 1; length < 150; ++length) {
            // Runs of 1 to 149 keys step by 3, with a jump of 1000 after each, so a run breaks
            // after every length.
            for (Word n = 0; n < length; ++n) words.push_back(key(k += 3));
            k += 1000;
        }
    }
    words.push_back(stored(200, 60));
    words.push_back(stored(260, 60));
    return words;
}

const char* const kShapes[] = {
    "one row a record",  "five lines and a blank a record", "groups with subtotals",
    "keys out of order", "the same row again and again",    "runs that break at every length"};

TEST(RowIndex, ReadsBackEveryWordOfEveryShape) {
    for (const char* shape : kShapes) {
        const std::vector<Word> words = Shape(shape);
        RowIndex index;
        for (std::size_t i = 0; i < words.size(); ++i) {
            index.push_back(words[i]);
            // The last word is read back at once, as a fill's own end is.
            ASSERT_EQ(index.back(), words[i]) << shape << ", row " << i;
        }
        ExpectSame(index, words, shape);
    }
}

TEST(RowIndex, KeepsEvenlySteppingRowsInBytesNotPerRow) {
    for (const char* shape :
         {"one row a record", "five lines and a blank a record", "the same row again and again"}) {
        RowIndex index;
        for (const Word word : Shape(shape)) index.push_back(word);
        // Fewer bytes than words means under one byte a row on average.
        EXPECT_LT(index.MemoryBytes(), index.size()) << shape;
    }
}

TEST(RowIndex, EditsAfterRunsKeepEveryOtherWord) {
    std::mt19937 random(11);
    for (const char* shape : kShapes) {
        std::vector<Word> words = Shape(shape);
        RowIndex index;
        for (const Word word : words) index.push_back(word);
        for (int edit = 0; edit < 40; ++edit) {
            // at may equal size, so an insert can land at the end; every third edit erases when at
            // names a row.
            const std::size_t at = random() % (words.size() + 1);
            if (edit % 3 == 2 && at < words.size()) {
                index.erase(at);
                words.erase(words.begin() + static_cast<std::ptrdiff_t>(at));
            } else {
                index.insert(at, 1000 + static_cast<Word>(edit));
                words.insert(words.begin() + static_cast<std::ptrdiff_t>(at),
                             1000 + static_cast<Word>(edit));
            }
        }
        // Rows listed after the edits run on where the edited ones end.
        for (Word r = 0; r < 300; ++r) {
            index.push_back(r << 24);
            words.push_back(r << 24);
        }
        ExpectSame(index, words, shape);
        // ForEach hands each word by reference, and the same XOR on the vector keeps both sides
        // equal.
        index.ForEach([](Word& word) { word ^= 0x55; });
        for (Word& word : words) word ^= 0x55;
        ExpectSame(index, words, std::string(shape) + " rewritten");
        index.clear();
        EXPECT_TRUE(index.empty());
        EXPECT_EQ(index.MemoryBytes(), 0u);
        // Erasing row 0 of the empty index is expected to leave it usable: the next push reads
        // back as row 0.
        index.erase(0);
        index.push_back(5);
        EXPECT_EQ(index[0], 5u);
    }
}

// The first row of each step of a walk, and the step of each row: a report's marks.
TEST(RowIndex, MarksGrownByFillsReadBackAsAVectorWould) {
    RunIndex<std::uint32_t> marks;
    std::vector<std::uint32_t> expected;
    std::mt19937 random(3);
    std::uint32_t step = 0;
    for (int group = 0; group < 400; ++group) {
        // Steps of one row each, then one of several rows (a break with its headings).
        const std::size_t rows = group % 7 == 0 ? 1 + random() % 5 : 1;
        for (int n = 0; n < 30; ++n) {
            const std::size_t to = expected.size() + (n == 0 ? rows : 1);
            // resize fills the new rows with the current step, as vector::resize does.
            marks.resize(to, step);
            expected.resize(to, step);
            ++step;
        }
    }
    ASSERT_EQ(marks.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(marks[i], expected[i]) << i;
    // Runs of equal values must take under half the 4 bytes a vector spends on each entry.
    EXPECT_LT(marks.MemoryBytes(), expected.size() * sizeof(std::uint32_t) / 2);
    marks.resize(10, 0);
    expected.resize(10);
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(marks[i], expected[i]) << i;
    marks.resize(0, 0);
    EXPECT_TRUE(marks.empty());
}

}  // namespace
