/*
 * Checks how PrintReport splits rows into pages under each kind of PageHeader. A PrintRecorder
 * catches each job as pages of lines, together with its font, widest line and lines per page.
 * Print fixes the parent to null and the job name to test, so cases differ only in rows, header,
 * rows per page and font size. A list with no data rows makes no job and returns false.
 */
#include <gtest/gtest.h>

#include "PrintJob.h"
#include "Recorders.h"

namespace {

std::vector<std::string> Numbered(std::size_t count, const std::string& prefix = "row ") {
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < count; ++i) rows.push_back(prefix + std::to_string(i + 1));
    return rows;
}

bool Print(const std::vector<std::string>& rows, const PageHeader& header, std::size_t perPage,
           double size = 12) {
    return PrintReport(
        nullptr, "test", rows.size(), [&](std::size_t i) { return rows[i]; }, header, size,
        perPage);
}

// Four header lines with the page number third, so every page holds 4 lines plus its rows.
PageHeader Titled() {
    return PageHeader::Built([](int page) {
        return std::vector<std::string>{"TITLE", "", "Page " + std::to_string(page), ""};
    });
}

TEST(PrintReport, EmptyListMakesNoJob) {
    PrintRecorder printer;
    EXPECT_FALSE(Print({}, Titled(), 40));
    EXPECT_TRUE(printer.jobs.empty());
}

struct PagingCase {
    std::size_t rows;
    std::size_t perPage;
    std::size_t pages;
    std::size_t rowsOnLastPage;
};

class Paging : public ::testing::TestWithParam<PagingCase> {};

TEST_P(Paging, RowsFillPagesUnderTheHeader) {
    const auto& c = GetParam();
    PrintRecorder printer;
    ASSERT_TRUE(Print(Numbered(c.rows), Titled(), c.perPage));
    ASSERT_EQ(printer.jobs.size(), 1u);
    const auto& job = printer.jobs[0];
    EXPECT_TRUE(job.ended);
    EXPECT_EQ(job.fontName, "Courier New");
    ASSERT_EQ(job.pages.size(), c.pages);
    for (std::size_t p = 0; p < job.pages.size(); ++p) {
        const auto& page = job.pages[p];
        ASSERT_GE(page.size(), 4u);
        EXPECT_EQ(page[2], "Page " + std::to_string(p + 1));
    }
    EXPECT_EQ(job.pages.back().size() - 4, c.rowsOnLastPage);
    EXPECT_EQ(job.pages.back().back(), "row " + std::to_string(c.rows));
}

// For example, 41 rows at 40 a page make two pages, the second holding row 41 alone; 101 rows at
// 50 a page make three.
INSTANTIATE_TEST_SUITE_P(PrintWalk, Paging,
                         ::testing::Values(PagingCase{1, 40, 1, 1}, PagingCase{40, 40, 1, 40},
                                           PagingCase{41, 40, 2, 1}, PagingCase{100, 50, 2, 50},
                                           PagingCase{101, 50, 3, 1}));

TEST(PrintReport, TitledHeaderAddsThePageLineBetweenBlanks) {
    PrintRecorder printer;
    ASSERT_TRUE(Print(Numbered(41),
                      PageHeader::Titled({"GAME SUMMARY", "01-Mar-2012 to 05-Mar-2012"}), 40));
    const auto& job = printer.jobs.at(0);
    ASSERT_EQ(job.pages.size(), 2u);
    const std::vector<std::string> second = {
        "GAME SUMMARY", "01-Mar-2012 to 05-Mar-2012", "", "Page 2", "", "row 41"};
    EXPECT_EQ(job.pages[1], second);
    // The two title lines come first, so the blank is third and the page line fourth.
    EXPECT_EQ(job.pages[0][3], "Page 1");
    // Two title lines, a blank, the page line and a blank make 5 header lines, plus 40 rows: 45.
    EXPECT_EQ(job.pages[0].size(), 45u);
}

TEST(PrintReport, HeaderTakenFromTheList) {
    PrintRecorder printer;
    auto rows = Numbered(6, "head ");
    const auto data = Numbered(51);
    rows.insert(rows.end(), data.begin(), data.end());
    // The first 6 rows are the header, and its first line gets the page number. With 51 data rows
    // at 50 a page, page 1 holds 6 + 50 = 56 lines and page 2 holds 6 + 1 = 7.
    ASSERT_TRUE(Print(rows, PageHeader::FromList(6), 50, 11));
    const auto& job = printer.jobs.at(0);
    EXPECT_EQ(job.fontSize, 11);
    ASSERT_EQ(job.pages.size(), 2u);
    EXPECT_EQ(job.pages[0][0], "head 1 :Page 1");
    EXPECT_EQ(job.pages[0][5], "head 6");
    EXPECT_EQ(job.pages[0][6], "row 1");
    EXPECT_EQ(job.pages[0].size(), 56u);
    EXPECT_EQ(job.pages[1][0], "head 1 :Page 2");
    EXPECT_EQ(job.pages[1].size(), 7u);
}

TEST(PrintReport, HeaderRowsAloneMakeNoJob) {
    PrintRecorder printer;
    EXPECT_FALSE(Print(Numbered(6, "head "), PageHeader::FromList(6), 50, 11));
    // Three rows under a six-row header also count as having no data.
    EXPECT_FALSE(Print(Numbered(3, "head "), PageHeader::FromList(6), 50, 11));
    EXPECT_TRUE(printer.jobs.empty());
}

TEST(PrintReport, FixedTitleWithPageNumber) {
    PrintRecorder printer;
    // The title gets the page number appended and one blank line below it, so row 51 is third on
    // page 2.
    ASSERT_TRUE(Print(Numbered(51), PageHeader::FixedTitle("Account History :Page "), 50));
    const auto& job = printer.jobs.at(0);
    ASSERT_EQ(job.pages.size(), 2u);
    EXPECT_EQ(job.pages[1][0], "Account History :Page 2");
    EXPECT_EQ(job.pages[1][1], "");
    EXPECT_EQ(job.pages[1][2], "row 51");
}

// The job is told the widest line and the fullest page before the first line, headers and the
// last page's number counted: a row wider than the header, and one header wider than the rows.
TEST(PrintReport, TellsTheJobTheWidestLineAndTheFullestPage) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        PageHeader header;
        std::size_t perPage;
        std::size_t widest;
        std::size_t lines;
    };
    std::vector<std::string> wide = Numbered(45);
    wide[30] = std::string(107, 'x');
    std::vector<std::string> fromList = {"Report for: " + std::string(20, 'h'), "head 2"};
    for (const auto& row : Numbered(120)) fromList.push_back(row);
    // In the first case, the 107-character row beats every header line and 4 + 40 = 44 lines fill
    // a page. In the second, 120 rows at 50 a page reach page 3, whose numbered header line is the
    // widest, with 2 + 50 = 52 lines. In the third, 3 rows give only title, blank and rows: 5
    // lines, since no page is full.
    const std::vector<Case> cases = {
        {"wide row under a built header", wide, Titled(), 40, 107, 44},
        {"header from the list, page 3", fromList, PageHeader::FromList(2), 50,
         std::string("Report for: " + std::string(20, 'h') + " :Page 3").size(), 52},
        {"fixed title, fewer rows than a page", Numbered(3), PageHeader::FixedTitle("Title :Page "),
         50, std::string("Title :Page 1").size(), 5},
    };
    for (const Case& c : cases) {
        PrintRecorder printer;
        // A fresh recorder per case keeps jobs[0] the job of this case.
        ASSERT_TRUE(Print(c.rows, c.header, c.perPage)) << c.name;
        const auto& job = printer.jobs.at(0);
        EXPECT_EQ(job.widestLine, c.widest) << c.name;
        EXPECT_EQ(job.linesPerPage, c.lines) << c.name;
    }
}

}  // namespace
