// Rows written when read, held against the rows the window's record layout makes: a table of
// records of every field kind, a blank one, one of letters throughout and a short last one,
// listed twice from replies of the same size (the second read into the first one's memory).
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Layout.h"
#include "Recorders.h"
#include "RowList.h"
#include "vbUDF.h"

namespace writtenRows {

// Records of every field filled by its kind, differing with seed and number, then a blank
// record, one of letters and a short one.
inline std::vector<std::string> Records(const layout::Layout& layout, int count, int seed) {
    std::vector<std::string> records;
    for (int i = 0; i < count; ++i) {
        const int n = seed + i;
        layout::RecordWriter writer(layout);
        for (const layout::Field* field : layout.Fields()) {
            switch (field->kind) {
                case layout::Kind::Date:
                    writer.Set(*field, vbUDF::CivilDate{2026, 1 + n % 12, 1 + n % 28});
                    break;
                case layout::Kind::Money:
                    writer.Set(*field,
                               vbUDF::Money::FromTicks((n * 1234567LL) % 90000000 - 500000));
                    break;
                case layout::Kind::Count:
                case layout::Kind::Number:
                    writer.Set(*field, static_cast<std::int64_t>(n * 37 % 100000));
                    break;
                case layout::Kind::Text:
                    // Digits where a text field holds an amount, a time or a code; a letter
                    // or two at the front of every fourth, as a hand-kept record may have.
                    writer.Set(*field, (n % 4 == 0 ? std::string("Ab") : std::string()) +
                                           std::to_string(n * 7919 % 1000003));
                    break;
            }
        }
        records.push_back(writer.Text());
    }
    records.emplace_back(layout.Length(), ' ');
    records.emplace_back(layout.Length(), 'x');
    records.push_back(records.front().substr(0, layout.Length() * 3 / 5));
    return records;
}

// Displays the records and checks the rows from the first data row on against row(record),
// and the copy of all rows and Find over them against the same texts.
inline void ExpectRowsAsMade(RowList* list, const std::function<void(const std::string&)>& display,
                             const std::vector<std::string>& records, std::size_t firstDataRow,
                             const std::function<std::vector<std::string>(std::string_view)>& rows,
                             const std::string& what) {
    std::string reply = "ACK";
    for (const std::string& record : records) reply += record;
    display(reply);
    const std::vector<std::string> shown = Rows(list);
    std::vector<std::string> expected;
    for (const std::string& record : records) {
        for (std::string& row : rows(record)) expected.push_back(std::move(row));
    }
    ASSERT_GE(shown.size(), firstDataRow + expected.size()) << what;
    const std::vector<std::string> data(
        shown.begin() + static_cast<std::ptrdiff_t>(firstDataRow),
        shown.begin() + static_cast<std::ptrdiff_t>(firstDataRow + expected.size()));
    EXPECT_EQ(data, expected) << what;

    std::string copied;
    for (const std::string& row : shown) copied += row + '\n';
    EXPECT_EQ(list->CopyText(), copied) << what;

    // Find from the top reaches the short record's first row, or an earlier equal one.
    const std::string needle = expected[expected.size() - rows(records.back()).size()];
    const auto lower = [](std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    std::size_t first = 0;
    while (first < shown.size() && lower(shown[first]).find(lower(needle)) == std::string::npos)
        ++first;
    list->SetListIndex(-1);
    if (needle.empty()) return;
    ASSERT_TRUE(list->FindNext(needle)) << what;
    EXPECT_EQ(static_cast<std::size_t>(list->ListIndex()), first) << what;
}

}  // namespace writtenRows
