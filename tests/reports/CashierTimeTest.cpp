// The cashier time report on the scripted peer: Display keeps the time records, choosing a
// cashier lists that cashier's days from them; failures and the printed pages.
#include <gtest/gtest.h>

#include <QDateEdit>

#include "Clock.h"
#include "ExportChecks.h"
#include "ReportTesting.h"
#include "ReportsRecords.h"
#include "ScriptedPeer.h"
#include "fCashierTimeReport.h"
#include "vbUDF.h"

namespace {

using namespace reports_testing;
namespace t = reports::times;

std::string Clocking(const std::string& writer, const std::string& day, const std::string& time) {
    return layout::RecordWriter(t::Record())
        .Set(t::kWriter, writer)
        .Set(t::kDay, day)
        .Set(t::kTime, time)
        .Text();
}

class CashierTime : public ::testing::Test {
  protected:
    void SetUp() override {
        Clock::SetFixed(QDateTime(QDate(2024, 3, 2), QTime(9, 0)));
        UsePeer(peer);
        peer.Queue(kWriters);
        window = ShowLoaded<fCashierTimeReport>();
        ASSERT_TRUE(window);
    }
    void TearDown() override {
        delete window.data();
        Clock::SetFixed(std::nullopt);
    }

    ScriptedPeer peer;
    MessageRecorder messages;
    QPointer<fCashierTimeReport> window;
};

TEST_F(CashierTime, ChoosingACashierListsTheDaysOfTheKeptRecords) {
    EXPECT_EQ(window->windowTitle(), "Reports:Cashier Time Report");
    EXPECT_EQ(Items(window->fCode),
              (std::vector<std::string>{"1001 Marie Noel", "1002 Jean Baptiste"}));
    EXPECT_EQ(window->fCode->currentIndex(), -1) << "no cashier chosen";

    window->fStart->setDate(QDate(2024, 3, 1));
    // Interleaved cashiers and days out of order: the kept records come sorted.
    peer.Queue("ACK" + Clocking("1002", "20240301", "090000") +
               Clocking("1001", "20240302", "163000") + Clocking("1001", "20240301", "080000") +
               Clocking("1002", "20240301", "170000") + Clocking("1001", "20240302", "080000") +
               Clocking("1001", "20240301", "163000"));
    Click(window->bDisplay);
    const form::Fields posted = peer.LastPosted();
    ASSERT_EQ(posted.size(), 6u);
    EXPECT_EQ(posted[0], (form::Field{"akShun", "ListTimes"}));
    EXPECT_EQ(posted[4], (form::Field{"From", "20240301"}));
    EXPECT_EQ(posted[5], (form::Field{"To", "20240302"}));
    EXPECT_EQ(window->List1->ListCount(), 0) << "Display alone lists nothing";

    Choose(window->fCode, 0);
    EXPECT_EQ(
        Rows(window->List1),
        (std::vector<std::string>{
            "Cashier Time Report for: 1001", "        Fri 01-Mar-2024", "   thru Sat 02-Mar-2024",
            "", "Date            In       Out      Time",
            "--------------- -------- -------- ------", "Fri 01-Mar-2024 08:00:00 16:30:00   8.50",
            "Sat 02-Mar-2024 08:00:00 16:30:00   8.50", std::string(40, '-'),
            std::string(24, ' ') + "*** Total  17.00", std::string(40, '=')}));

    // The heading names the days fetched, not the pickers as they are when a cashier is chosen.
    window->fStart->setDate(QDate(2024, 3, 2));
    Choose(window->fCode, 1);
    EXPECT_EQ(Tail(Rows(window->List1), 0),
              (std::vector<std::string>{
                  "Cashier Time Report for: 1002", "        Fri 01-Mar-2024",
                  "   thru Sat 02-Mar-2024", "", "Date            In       Out      Time",
                  "--------------- -------- -------- ------",
                  "Fri 01-Mar-2024 09:00:00 17:00:00   8.00", std::string(40, '-'),
                  std::string(24, ' ') + "*** Total   8.00", std::string(40, '=')}));

    // A new Display leaves the list as it was; the next choice lists from the new records.
    const std::vector<std::string> shown = Rows(window->List1);
    peer.Queue("ACK" + Clocking("1002", "20240302", "080059") +
               Clocking("1002", "20240302", "080100"));
    Click(window->bDisplay);
    EXPECT_EQ(Rows(window->List1), shown);
    Choose(window->fCode, 1);
    EXPECT_EQ(window->List1->List(6), "Sat 02-Mar-2024 08:00:59 08:01:00   0.02");
    EXPECT_EQ(window->List1->List(8), std::string(24, ' ') + "*** Total   0.02");

    // A cashier without records: the heading, the rule, zero and the equals signs.
    Choose(window->fCode, 0);
    EXPECT_EQ(
        Tail(Rows(window->List1), 6),
        (std::vector<std::string>{std::string(40, '-'), std::string(24, ' ') + "*** Total   0.00",
                                  std::string(40, '=')}));
    EXPECT_TRUE(messages.entries.empty());
}

// Codes the same but for case sort together: a day's Out may stand far past its In, with the
// other cashier's records between; its row still pairs the two.
TEST_F(CashierTime, OutFarPastItsInAmongAnotherCashiersRecords) {
    std::string reply = "ACK" + Clocking("ab01", "20240301", "080000");
    for (int minute = 0; minute < 70; ++minute) {
        const std::string two = std::to_string(10 + minute % 50);
        reply += Clocking("AB01", "20240301", std::to_string(10 + minute / 50) + two + "00");
    }
    reply += Clocking("ab01", "20240301", "170000") + Clocking("ab01", "20240302", "080000");
    peer.Queue(reply);
    Click(window->bDisplay);
    window->fCode->addItem(QStringLiteral("ab01 Lower Case"));
    Choose(window->fCode, 2);
    EXPECT_EQ(Tail(Rows(window->List1), 6),
              (std::vector<std::string>{"Fri 01-Mar-2024 08:00:00 17:00:00   9.00",
                                        "Sat 02-Mar-2024 08:00:00 ", std::string(40, '-'),
                                        std::string(24, ' ') + "*** Total   9.00",
                                        std::string(40, '=')}));
}

// Only the stretch of codes equal but for case is read for a cashier; rows, totals and the
// records an export writes behind the rows are as if every record had been read.
TEST_F(CashierTime, ACashierAmongManyListsOnlyItsOwnDaysWithTheirRecords) {
    std::string reply = "ACK";
    const std::vector<std::string> others = {"aa99", "ab00", "AB01", "Ab01",
                                             "ab02", "AB02", "zz01"};
    for (const std::string& code : others) {
        for (int day = 1; day <= 3; ++day) {
            const std::string ymd = "2024030" + std::to_string(day);
            reply += Clocking(code, ymd, "070000") + Clocking(code, ymd, "190000");
        }
    }
    reply += Clocking("ab01", "20240302", "090000") + Clocking("ab01", "20240301", "170000") +
             Clocking("ab01", "20240302", "120000") + Clocking("ab01", "20240301", "080000") +
             Clocking("ab01", "20240303", "100000");
    reply += "ab0";  // a shorter rest, sorted before the cashier's records
    peer.Queue(reply);
    Click(window->bDisplay);
    window->fCode->addItem(QStringLiteral("ab01 Lower Case"));
    window->fCode->addItem(QStringLiteral("ab"));
    window->fCode->addItem(QStringLiteral("aa99 First"));
    window->fCode->addItem(QStringLiteral("zz01 Last"));
    Choose(window->fCode, 2);
    EXPECT_EQ(
        Tail(Rows(window->List1), 6),
        (std::vector<std::string>{
            "Fri 01-Mar-2024 08:00:00 17:00:00   9.00", "Sat 02-Mar-2024 09:00:00 12:00:00   3.00",
            "Sun 03-Mar-2024 10:00:00 ", std::string(40, '-'),
            std::string(24, ' ') + "*** Total  12.00", std::string(40, '=')}));

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = QDir(folder.path()).filePath("times.csv");
    ASSERT_TRUE(window->ExportCsv(path));
    // A day's row stands for its Out record; the open day, added after the last, for none.
    EXPECT_EQ(ReadFile(path),
              "writer,day,time\r\nab01,2024-03-01,170000\r\nab01,2024-03-02,120000\r\n");

    // A code shorter than any record's; the first and the last codes of the listing.
    Choose(window->fCode, 3);
    EXPECT_EQ(
        Tail(Rows(window->List1), 6),
        (std::vector<std::string>{std::string(40, '-'), std::string(24, ' ') + "*** Total   0.00",
                                  std::string(40, '=')}));
    for (const int edge : {4, 5}) {
        Choose(window->fCode, edge);
        EXPECT_EQ(window->List1->List(6), "Fri 01-Mar-2024 07:00:00 19:00:00  12.00");
        EXPECT_EQ(window->List1->List(10), std::string(24, ' ') + "*** Total  36.00");
    }
}

// A long reply's order is checked in two halves at once: a record out of order anywhere, the
// seam between the halves too, has the records sorted before a cashier is looked up in them.
TEST_F(CashierTime, ALongReplyOutOfOrderAnywhereIsSorted) {
    constexpr std::size_t kRecords = 300'000;
    const std::string other = Clocking("1002", "20240301", "080000");
    const std::string last = Clocking("1003", "20240302", "090000");
    window->fCode->addItem(QStringLiteral("1003 Last"));
    // Each is found out of order by the record after it.
    for (const std::size_t place :
         {std::size_t{0}, kRecords / 2 - 2, kRecords / 2 - 1, kRecords / 2, kRecords - 2}) {
        std::string reply = "ACK";
        reply.reserve(3 + kRecords * other.size());
        for (std::size_t i = 0; i < kRecords; ++i) reply += i == place ? last : other;
        peer.Queue(reply);
        Click(window->bDisplay);
        Choose(window->fCode, 2);
        EXPECT_EQ(window->List1->List(6), "Sat 02-Mar-2024 09:00:00 ")
            << "out of order at " << place;
    }
}

TEST_F(CashierTime, RefusedDisplayWarnsAndKeepsBothLists) {
    peer.Queue("ACK" + Clocking("1001", "20240302", "080000"));
    Click(window->bDisplay);
    Choose(window->fCode, 0);
    const std::vector<std::string> before = Rows(window->List1);
    ASSERT_EQ(before[6], "Sat 02-Mar-2024 08:00:00 ");

    peer.Queue("Not allowed for your level: ListTimes");
    Click(window->bDisplay);
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].kind, "warning");
    EXPECT_EQ(messages.entries[0].text,
              "Error Contacting Server\nNot allowed for your level: ListTimes");
    EXPECT_EQ(Rows(window->List1), before);
    Choose(window->fCode, 0);
    EXPECT_EQ(Rows(window->List1), before) << "the kept records are the old ones";
}

TEST_F(CashierTime, PrintsTheChosenCashiersDaysFiftyAPage) {
    std::string reply = "ACK";
    for (int i = 0; i < 55; ++i) {
        const std::string day = vbUDF::CivilDate{2024, 1, 1}.AddDays(i).Ymd();
        reply += Clocking("1001", day, "080000") + Clocking("1001", day, "120000");
    }
    peer.Queue(reply);
    Click(window->bDisplay);
    Choose(window->fCode, 0);
    ASSERT_EQ(window->List1->ListCount(), 6 + 55 + 3);
    EXPECT_EQ(window->List1->List(62), std::string(24, ' ') + "*** Total 220.00");
    PrintRecorder printer;
    Click(window->bPrint);
    ASSERT_EQ(printer.jobs.size(), 1u);
    ASSERT_EQ(printer.jobs[0].pages.size(), 2u);
    EXPECT_EQ(printer.jobs[0].pages[1].size(), 6u + 5 + 3);
    EXPECT_EQ(printer.jobs[0].pages[1][0], "Cashier Time Report for: 1001 :Page 2");
}

}  // namespace
