// The account and writer balance listings on the scripted peer: rows, headings, totals,
// failures and the printed pages.
#include <gtest/gtest.h>

#include <QDir>
#include <QPrinterInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "AccountsRecords.h"
#include "Clock.h"
#include "CommandLabel.h"
#include "Recorders.h"
#include "RowList.h"
#include "ScriptedPeer.h"
#include "fAccountListing.h"
#include "fListBalances.h"
#include "vbUDF.h"

namespace {

using vbUDF::Money;
using vbUDF::PadRight;
namespace balance = accounts::balance;
namespace credit = accounts::credit;

// Builds a balance record with the balance as text, as the server sends it. The further and
// trailer fields hold fixed filler.
std::string Account(const std::string& code, const std::string& name,
                    const std::string& balanceText, const std::string& card) {
    return layout::RecordWriter(balance::Record())
        .Set(balance::kCode, code)
        .Set(balance::kName, name)
        .Set(balance::kFurther, "123456789")
        .Set(balance::kBalance, balanceText)
        .Set(balance::kCard, card)
        .Set(balance::kTrailer, "ZZZZ")
        .Text();
}

// Builds a writer credit record from ticks: 12,500,000 ticks is 1,250.00.
std::string Writer(const std::string& code, const std::string& name, std::int64_t ticks) {
    return layout::RecordWriter(credit::Record())
        .Set(credit::kCode, code)
        .Set(credit::kName, name)
        .Set(credit::kBalance, Money::FromTicks(ticks))
        .Text();
}

class BalanceListings : public ::testing::Test {
  protected:
    // A fixed clock makes the time line in the writer heading known in advance; TearDown releases
    // it.
    void SetUp() override {
        Clock::SetFixed(QDateTime(QDate(2026, 12, 16), QTime(15, 4, 9)));
        UsePeer(peer);
    }
    void TearDown() override { Clock::SetFixed(std::nullopt); }

    ScriptedPeer peer;
    MessageRecorder messages;
};

TEST_F(BalanceListings, AccountsListWithHeadingAndExactTotal) {
    QPointer<fAccountListing> window = ShowLoaded<fAccountListing>();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "Manager:Accounts");
    EXPECT_TRUE(peer.Posted().empty()) << "nothing loads before Display";

    peer.Queue("ACK" + Account("ACC00001", "Marie Noel", "1,250.00", "55551234") +
               Account("ACC00002", "Jean Baptiste", "-0.0050", "") +
               Account("ACC00003", "Wide", "2000000.25", "CARD0003"));
    Click(window->bDisplay);
    const form::Fields posted = peer.LastPosted();
    // Display posts only the four standard fields.
    ASSERT_EQ(posted.size(), 4u) << "the standard fields only";
    EXPECT_EQ(PostedField(posted, "akShun"), "ListAccounts2");
    // Each row is the code, the name padded to 40, the balance right-aligned in 11 characters, a
    // space and the card; a blank card stays as spaces. -0.0050 rounds to -0.01.
    EXPECT_EQ(Rows(window->List1),
              (std::vector<std::string>{
                  balance::kHeading1,
                  balance::kHeading2,
                  "ACC00001 " + PadRight("Marie Noel", 40) + "   1,250.00 55551234",
                  "ACC00002 " + PadRight("Jean Baptiste", 40) + "      -0.01         ",
                  // Too wide for the column: separators go, never a digit.
                  "ACC00003 " + PadRight("Wide", 40) + " 2000000.25 CARD0003",
                  "",
                  // Summed from the exact amounts (2001250.2450), not from the shown -0.01.
                  std::string(39, ' ') + "*** Total: 2001250.25",
              }));

    // A failed request leaves the rows and says nothing.
    peer.Queue("Not allowed for your level: ListAccounts2");
    Click(window->bDisplay);
    // Seven rows: two headings, three accounts, the empty line and the total.
    EXPECT_EQ(window->List1->ListCount(), 7);
    EXPECT_TRUE(messages.entries.empty());

    // No accounts: the heading, an empty line and a zero total.
    peer.Queue("ACK");
    Click(window->bDisplay);
    EXPECT_EQ(Rows(window->List1),
              (std::vector<std::string>{balance::kHeading1, balance::kHeading2, "",
                                        std::string(39, ' ') + "*** Total:       0.00"}));
    delete window.data();
}

TEST_F(BalanceListings, AccountsPrintFiftyRowsAPageUnderTheListsHeading) {
    QPointer<fAccountListing> window = ShowLoaded<fAccountListing>();
    ASSERT_TRUE(window);
    PrintRecorder printer;
    Click(window->bPrint);
    EXPECT_TRUE(printer.jobs.empty()) << "an empty list prints nothing";

    std::string reply = "ACK";
    for (int i = 1; i <= 120; ++i)
        reply += Account("ACC" + std::to_string(10000 + i), "Holder", "1.00", "");
    peer.Queue(reply);
    Click(window->bDisplay);
    Click(window->bPrint);
    ASSERT_EQ(printer.jobs.size(), 1u);
    const PrintRecorder::Job& job = printer.jobs[0];
    EXPECT_EQ(job.fontName, "Courier New");
    EXPECT_EQ(job.fontSize, 12);
    ASSERT_EQ(job.pages.size(), 3u);
    for (std::size_t page = 0; page < 3; ++page) {
        EXPECT_EQ(job.pages[page][0],
                  std::string(balance::kHeading1) + " :Page " + std::to_string(page + 1));
        EXPECT_EQ(job.pages[page][1], balance::kHeading2);
    }
    // Each full page holds 50 accounts under two heading lines, which makes 52.
    EXPECT_EQ(job.pages[0].size(), 52u);
    EXPECT_EQ(job.pages[1].size(), 52u);
    // 20 accounts, then the empty line and the total as ordinary lines.
    ASSERT_EQ(job.pages[2].size(), 24u);
    // The third page has two headings and 20 accounts (indices 2 to 21), then the empty line at 22
    // and the total at 23; 120 × 1.00 gives 120.00.
    EXPECT_EQ(job.pages[2][22], "");
    EXPECT_EQ(job.pages[2][23], std::string(39, ' ') + "*** Total:     120.00");
    EXPECT_TRUE(job.ended);
    delete window.data();
}

TEST_F(BalanceListings, WritersHeadedByTheTimeAndTotalledOnlyWhenPositive) {
    QPointer<fListBalances> window = ShowLoaded<fListBalances>();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "Report:Writer Balances");
    // This listing has no print button at all.
    EXPECT_EQ(window->bPrint, nullptr) << "this listing does not print";

    const std::vector<std::string> heading = {"Writer Balances as of Wed 16-Dec-2026 @ 03:04:09 PM",
                                              "", credit::kHeading1, credit::kHeading2};
    const std::string a = Writer("1001", "Marie", 12'500'000);
    const std::string b = Writer("1002", "Jean", -2'500'000);
    struct Case {
        std::string reply;
        std::vector<std::string> tail;  // after the heading
    };
    const std::vector<Case> cases = {
        {"ACK" + a + b, {a, b, "", std::string(35, ' ') + "*** Total:   1,000.00"}},
        {"ACK" + b, {b}},  // negative: no total line
        {"ACK" + a + Writer("1003", "Even", -12'500'000),
         {a, Writer("1003", "Even", -12'500'000)}},  // zero
        {"ACK", {}},
    };
    for (const Case& c : cases) {
        peer.Queue(c.reply);
        Click(window->bDisplay);
        std::vector<std::string> expected = heading;
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(Rows(window->List1), expected) << c.reply;
    }
    EXPECT_EQ(PostedField(peer.LastPosted(), "akShun"), "ListCredits");

    // A new Display replaces the time line with the new time.
    Clock::SetFixed(QDateTime(QDate(2026, 12, 17), QTime(8, 0, 0)));
    peer.Queue("ACK" + a);
    Click(window->bDisplay);
    EXPECT_EQ(window->List1->List(0), "Writer Balances as of Thu 17-Dec-2026 @ 08:00:00 AM");
    // Seven rows: the time line, an empty line, two headings, one writer, the empty line and the
    // total.
    EXPECT_EQ(window->List1->ListCount(), 7);

    peer.Queue("NAKError Connecting.....refused");
    Click(window->bDisplay);
    // A NAK reply leaves the previous rows and shows no message.
    EXPECT_EQ(window->List1->ListCount(), 7);
    EXPECT_TRUE(messages.entries.empty());
    delete window.data();
}

// On a machine with no printer the pages become a PDF; its text holds every page heading,
// the rows and the total.
TEST_F(BalanceListings, AccountsPrintAsAPdfWithoutAPrinter) {
    // Runs only where no default printer exists and pdftotext can be found on the path.
    if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "a real printer is installed";
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext missing";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Points the stored working folder at the temporary folder so that the PDF is written there;
    // the setting is removed once the print is done.
    QSettings store(QSettings::IniFormat, QSettings::UserScope, "kaz", "kaz");
    store.setValue("files/workingFolder", folder.path());
    store.sync();

    QPointer<fAccountListing> window = ShowLoaded<fAccountListing>();
    ASSERT_TRUE(window);
    std::string reply = "ACK";
    for (int i = 1; i <= 60; ++i)
        reply +=
            Account("ACC" + std::to_string(20000 + i), "Holder " + std::to_string(i), "2.50", "");
    peer.Queue(reply);
    Click(window->bDisplay);
    Click(window->bPrint);
    store.remove("files/workingFolder");

    const QStringList pdfs = QDir(folder.path()).entryList({"*.pdf"}, QDir::Files);
    ASSERT_EQ(pdfs.size(), 1);
    QProcess extract;
    // -layout keeps the columns, so the padded headings and totals can be searched as one string.
    extract.start("pdftotext", {"-layout", QDir(folder.path()).filePath(pdfs.front()), "-"});
    ASSERT_TRUE(extract.waitForFinished(20000));
    const std::string text = extract.readAllStandardOutput().toStdString();
    // Sixty accounts span two pages, and each page heading ends in its page number.
    EXPECT_NE(text.find("Card     :Page 1"), std::string::npos) << text.substr(0, 400);
    EXPECT_NE(text.find("Card     :Page 2"), std::string::npos);
    EXPECT_NE(text.find("ACC20001"), std::string::npos);
    EXPECT_NE(text.find("ACC20060"), std::string::npos);
    // 60 × 2.50 gives 150.00.
    EXPECT_NE(text.find("*** Total:     150.00"), std::string::npos);
    delete window.data();
}

}  // namespace
