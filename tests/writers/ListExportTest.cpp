// The CSV export of the sales activity lists, the settlement lines and the bet listing: the
// records behind the shown rows in their layout's columns, or nothing at all.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>

#include "Clock.h"
#include "CommandLabel.h"
#include "ExportChecks.h"
#include "Lookup.h"
#include "Recorders.h"
#include "RowList.h"
#include "SalesRecords.h"
#include "ScriptedPeer.h"
#include "fListBets.h"
#include "fSalesActivityReport.h"
#include "formCommissions.h"
#include "vbUDF.h"

namespace {

using vbUDF::Money;
using vbUDF::PadLeft;
using vbUDF::PadRight;

// A 20-byte sales record: writer padded to 4, label to 8, and the amount right-aligned in 8.
std::string Sale(const std::string& writer, const std::string& label, const std::string& amount) {
    return PadRight(writer, 4) + PadRight(label, 8) + PadLeft(amount, 8);
}

// One watch-list record built through its layout; playedTicks is a tick count, and the expected
// files show 15'005'000 ticks as 1500.50 and 2'500 as 0.25.
std::string Watched(const std::string& group, const std::string& game, const std::string& number,
                    std::int64_t playedTicks, std::int64_t bets) {
    namespace w = sales::watch;
    return layout::RecordWriter(w::Record())
        .Set(w::kGroup, group)
        .Set(w::kGame, game)
        .Set(w::kNumber, number)
        .Set(w::kPlayed, Money::FromTicks(playedTicks))
        .Set(w::kBets, bets)
        .Text();
}

// A balance-forward record: the five figures fill the lotto sales, top-up, casino payment, lotto
// payout and cash-out fields in that order, each right-aligned in 10, then the forward balance;
// figures must hold at least five entries.
std::string Balances(const std::string& code, const std::string& name,
                     const std::vector<std::string>& figures, const std::string& forward) {
    namespace f = sales::forward;
    return layout::RecordWriter(f::Record())
        .Set(f::kCode, code)
        .Set(f::kText, name)
        .Set(f::kLottoSales, PadLeft(figures[0], 10))
        .Set(f::kTopUpSales, PadLeft(figures[1], 10))
        .Set(f::kCasinoPayments, PadLeft(figures[2], 10))
        .Set(f::kLottoPayouts, PadLeft(figures[3], 10))
        .Set(f::kCasinoCashOuts, PadLeft(figures[4], 10))
        .Set(f::kBalanceForward, PadLeft(forward, 10))
        .Text();
}

// A house record of code and name only, used as the bets window's first reply before its first
// house is picked.
std::string House(const std::string& code, const std::string& name) {
    return layout::RecordWriter(lookup::house::Record())
        .Set(lookup::house::kCode, code)
        .Set(lookup::house::kName, name)
        .Text();
}

// A list as the user leaves it before exporting, and the file it must give.
struct Shown {
    // Both the label in failure messages and the base name of the exported file.
    std::string name;
    // Writes this list to the given path and reports whether it did.
    ListExporter exportTo;
    // The exact file expected, header first and every line ended by CRLF.
    std::string csv;
};

// Every window opened through Open is kept in windows and deleted at teardown; the peer answers
// each request from its queue, and messages collects what the windows report.
class ListExports : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fixed clock keeps whatever the windows derive from today the same on every run;
        // TearDown lifts it again.
        Clock::SetFixed(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
        UsePeer(peer);
    }
    void TearDown() override {
        // A QPointer reads null once its window is gone, and deleting null does nothing, so
        // windows that closed themselves are skipped.
        for (const QPointer<QWidget>& window : windows) delete window.data();
        Clock::SetFixed(std::nullopt);
    }
    template <class Window>
    Window* Open(const std::string& firstReply) {
        // The reply is queued before the window shows, so the request it sends while loading gets
        // this answer.
        peer.Queue(firstReply);
        const QPointer<Window> window = ShowLoaded<Window>();
        // Kept even when null, which TearDown copes with.
        windows.emplace_back(window.data());
        return window.data();
    }

    // Every list: its heading, group and total rows carry no record and are left out; amounts
    // lose their separators, texts holding a comma are quoted.
    std::vector<Shown> ShowEveryList() {
        std::vector<Shown> shown;
        auto* activity = Open<fSalesActivityReport>("ACK");
        // A window that failed to open yields an empty list, which each test stops on.
        if (!activity) return {};
        // One Display sends three requests, answered in queue order: writers' sales, total sales,
        // then the watch list.
        peer.Queue("ACK" + Sale("1001", "2 Ball", "1,234.50") + Sale("1001", "Borlette", "7.00") +
                   Sale("1003", "Marriage", "0.25"));
        // Dropping the first four bytes removes the empty writer field, leaving 16-byte
        // label-and-amount records.
        peer.Queue("ACK" + Sale("", "2 Ball", "1,234.50").substr(4) +
                   Sale("", "Borlette", "7.25").substr(4));
        peer.Queue("ACK" + Watched("MORNING", "B", "45", 15'005'000, 1200) +
                   Watched("A,B", "2", "13", 2'500, 1) + Watched("A,B", "M", "4512", 0, 3));
        Click(activity->bDisplay);
        // Binds a list to the window's ExportCsv so every entry offers the same call that takes
        // only a path.
        const auto listOf = [activity](RowList* list) {
            return
                [activity, list](const QString& path) { return activity->ExportCsv(list, path); };
        };
        shown.push_back({"writers' sales", listOf(activity->List1),
                         "writer,label,amount\r\n"
                         "1001,2 Ball,1234.50\r\n"
                         "1001,Borlette,7.00\r\n"
                         "1003,Marriage,0.25\r\n"});
        shown.push_back({"total sales", listOf(activity->List2),
                         "label,amount\r\n"
                         "2 Ball,1234.50\r\n"
                         "Borlette,7.25\r\n"});
        // The group "A,B" holds a comma and so comes out quoted; 2'500 ticks come out as 0.25 and
        // 0 ticks as 0.00.
        shown.push_back({"watch list", listOf(activity->List3),
                         "group,game,number,played,bets\r\n"
                         "MORNING,B,45,1500.50,1200\r\n"
                         "\"A,B\",2,13,0.25,1\r\n"
                         "\"A,B\",M,4512,0.00,3\r\n"});

        // The settlement lines keep their exact amounts, wider than their column, and a removed
        // line is gone from the file too.
        auto* commissions = Open<formCommissions>(
            "ACK" + Balances("1001", "Marie", {"50", "10", "0", "-20", "-5"}, "100"));
        // Stops here if the commissions window failed to open.
        if (!commissions) return {};
        // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice,
        // so the signal is emitted by hand to run the window's reaction.
        commissions->fCode->setCurrentIndex(0);
        emit commissions->fCode->activated(0);
        // Each pass types an amount and picks its type as a user would; the expected file shows
        // 123456789.1234 kept exactly, wider than its column.
        for (const auto& [amount, type] :
             {std::pair{"123456789.1234", "+ Cash Sent To Writer"}, {"25", "- Deposits"}}) {
            commissions->fAmount->setText(amount);
            const int index = commissions->fType->findText(type);
            commissions->fType->setCurrentIndex(index);
            emit commissions->fType->activated(index);
        }
        // The expected file holds no Deposits line, so the line this click on row 7 removes is the
        // 25 Deposits one.
        ClickRow(commissions->List1, 7);
        shown.push_back(
            {"settlement",
             [commissions](const QString& path) { return commissions->ExportCsv(path); },
             "amount,caption\r\n"
             "100.00,Balance Forward\r\n"
             "50.00,Lotto Sales\r\n"
             "10.00,Top Up Sales\r\n"
             "0.00,Casino Payments\r\n"
             "-20.00,Lotto Payouts\r\n"
             "-5.00,Casino Cashout\r\n"
             "123456789.1234,Cash Sent To Writer\r\n"});

        // A bet is one field of comma-separated values: quoted whole, its padding dropped.
        auto* bets = Open<fListBets>("ACK" + House("NY", "New York"));
        if (!bets) return {};
        // Picks the first house so that Display has one to ask for.
        bets->fHouse->setCurrentIndex(0);
        // The first bet is padded to 28 bytes and the second is left short; both appear in the
        // file without padding.
        peer.Queue("ACK" + PadRight("10000001,1001,2,13,5", 28) + "10000002,1002,B,45,2.5");
        Click(bets->bDisplay);
        shown.push_back({"bets", [bets](const QString& path) { return bets->ExportCsv(path); },
                         "line\r\n"
                         "\"10000001,1001,2,13,5\"\r\n"
                         "\"10000002,1002,B,45,2.5\"\r\n"});
        return shown;
    }

    ScriptedPeer peer;
    MessageRecorder messages;
    std::vector<QPointer<QWidget>> windows;
};

TEST_F(ListExports, HoldTheHeaderAndTheRecordsOfTheShownRows) {
    const std::vector<Shown> shown = ShowEveryList();
    ASSERT_FALSE(shown.empty());
    // The streamed text is built only when the assertion fails, and then entries holds at least
    // one message.
    ASSERT_TRUE(messages.entries.empty()) << messages.entries[0].text;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Shown& list : shown) {
        messages.entries.clear();
        // Each list writes its own file in the temporary folder, named after the list.
        const QString path = folder.filePath(QString::fromStdString(list.name) + ".csv");
        ASSERT_TRUE(list.exportTo(path)) << list.name;
        EXPECT_EQ(ReadFile(path), list.csv) << list.name;
        // Rows exported are the lines of the expected file less the header: the four newlines of
        // the writers' sales file give 3.
        const auto lines = std::count(list.csv.begin(), list.csv.end(), '\n') - 1;
        // One message names the count and the path in the platform's native separators.
        EXPECT_EQ(messages.Texts(),
                  std::vector<std::string>{std::to_string(lines) + " rows were exported to " +
                                           QDir::toNativeSeparators(path).toStdString()})
            << list.name;
    }
}

TEST_F(ListExports, AFailureLeavesTheEarlierFileWholeAndSaysWhy) {
    const std::vector<Shown> shown = ShowEveryList();
    ASSERT_FALSE(shown.empty());
    // Each list's exporter goes through the shared check of failed exports, reading messages from
    // the fixture's recorder.
    for (const Shown& list : shown)
        ExpectFailedExportsChangeNothing(list.name, list.exportTo, messages);
}

// Before the first Display there are no records behind the lists; a refused request keeps the
// records of the rows it left in place.
TEST_F(ListExports, SalesActivityExportsOnlyWhatItListed) {
    auto* window = Open<fSalesActivityReport>("ACK");
    ASSERT_TRUE(window);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("watch.csv");
    // Before any Display the export is refused, creates no file and tells the user why.
    EXPECT_FALSE(window->ExportCsv(window->List3, path));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"There is nothing to export: display the report first."});

    // First Display: one sale, no totals and one watch-list record.
    peer.Queue("ACK" + Sale("1001", "2 Ball", "1.00"));
    peer.Queue("ACK");
    peer.Queue("ACK" + Watched("MORNING", "B", "45", 10'000, 2));
    Click(window->bDisplay);
    // Second Display: sales and totals come back empty, while the watch-list request is refused
    // with a plain text.
    peer.Queue("ACK");
    peer.Queue("ACK");
    peer.Queue("Watch list threshold for 2 Ball is not a number");
    Click(window->bDisplay);
    // The refused watch list keeps its earlier record, and its 10'000 ticks export as 1.00.
    ASSERT_TRUE(window->ExportCsv(window->List3, path));
    EXPECT_EQ(ReadFile(path), "group,game,number,played,bets\r\nMORNING,B,45,1.00,2\r\n");
    // The second Display emptied the writers' list, so the export still succeeds but writes only
    // the header.
    ASSERT_TRUE(window->ExportCsv(window->List1, path));
    EXPECT_EQ(ReadFile(path), "writer,label,amount\r\n");
}

}  // namespace
