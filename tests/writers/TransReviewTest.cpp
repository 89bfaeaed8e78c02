// The transaction review against the scripted peer, and end to end against the reference server.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "Clock.h"
#include "CommandLabel.h"
#include "Database.h"
#include "Recorders.h"
#include "RowList.h"
#include "ScriptedPeer.h"
#include "ServerSession.h"
#include "ServerTesting.h"
#include "WritersRecords.h"
#include "fRekall.h"
#include "fTransReview.h"
#include "vbUDF.h"

namespace {

using vbUDF::PadRight;

// Builds a review ticket: writer padded to 4, transaction number padded to 8, date, time, the
// detail padded to 8, and a one-character status.
std::string Ticket(const std::string& writer, const std::string& transNo, const std::string& date,
                   const std::string& time, const std::string& detail, const std::string& status) {
    return PadRight(writer, 4) + PadRight(transNo, 8) + date + time + PadRight(detail, 8) + status;
}

// What a fRekall shown modally held when it appeared; it is then closed.
struct SeenRekall {
    bool shown = false;
    std::vector<std::string> lines;
    std::string transNo;
    std::string writer;
    // Whether the Void button was shown, read as "not hidden" so the answer does not depend on the
    // window being on screen.
    bool voidVisible = false;
};

// Watches for the ticket recall window while the code under test waits in its modal loop.
class RekallWatcher {
  public:
    // The code under test blocks in the recall window's modal loop. This timer fires inside that
    // nested loop every 10 ms, records what the modal window shows, then clicks Exit so the modal
    // call returns.
    RekallWatcher() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* window = qobject_cast<fRekall*>(QApplication::activeModalWidget());
            // Nothing is recorded until a visible fRekall is the active modal widget.
            if (!window || !window->isVisible()) return;
            seen.shown = true;
            for (int i = 0; i < window->List1->ListCount(); ++i)
                seen.lines.push_back(window->List1->List(i));
            seen.transNo = window->fTransNo->text().toStdString();
            seen.writer = window->lWriter->text().toStdString();
            seen.voidVisible = !window->bVoid->isHidden();
            Click(window->bExit);
        });
        timer_.start();
    }
    SeenRekall seen;

  private:
    QTimer timer_;
};

// Lists every entry of the combo box in display order.
std::vector<std::string> Items(const QComboBox* combo) {
    std::vector<std::string> items;
    for (int i = 0; i < combo->count(); ++i) items.push_back(combo->itemText(i).toStdString());
    return items;
}

void Choose(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    // setCurrentIndex does not emit `activated`. It is emitted by hand so the review applies the
    // writer filter.
    emit combo->activated(index);
}

TEST(TransReviewRows, SortedPlaceIgnoresCaseAndKeepsEqualsInArrivalOrder) {
    // The place sits after all entries equal to the text ignoring case. "Ab" goes to 4, after both
    // "ab" and "AB". '!' sorts before '*', giving 0, while '0' sorts after it, giving 1. An empty
    // list gives 0.
    const std::vector<std::string> items = {"*ALL", "1001", "ab", "AB", "ZNET"};
    EXPECT_EQ(fTransReview::SortedPosition(items, "0999"), 1);
    EXPECT_EQ(fTransReview::SortedPosition(items, "1002"), 2);
    EXPECT_EQ(fTransReview::SortedPosition(items, "Ab"), 4);
    EXPECT_EQ(fTransReview::SortedPosition(items, "zz"), 5);
    EXPECT_EQ(fTransReview::SortedPosition(items, "!"), 0);
    EXPECT_EQ(fTransReview::SortedPosition({}, "1001"), 0);
}

class TransReview : public ::testing::Test {
  protected:
    void SetUp() override {
        // The clock is fixed to 15 Mar 2024, so both date boxes start on that day.
        Clock::SetFixed(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
        UsePeer(peer);
        window = ShowLoaded<fTransReview>();
        ASSERT_TRUE(window);
    }
    void TearDown() override {
        delete window.data();
        Clock::SetFixed(std::nullopt);
    }

    ScriptedPeer peer;
    MessageRecorder messages;
    QPointer<fTransReview> window;
};

const std::string kA = Ticket("1003", "10000001", "20240314", "080000", "   10.00", " ");
const std::string kB = Ticket("ZNET", "10000002", "20240314", "081500", "   20.00", " ");
// kC is the only voided ticket, and 1001 has no other ticket.
const std::string kC = Ticket("1001", "10000003", "20240314", "090000", "    2.00", "V");
const std::string kD = Ticket("1003", "10000004", "20240315", "101010", "    7.50", " ");

TEST_F(TransReview, LoadsNothingAndStartsOnTodayWithAllWriters) {
    QApplication::processEvents();
    // Opening loads nothing: no post is made until Display.
    EXPECT_TRUE(peer.Posted().empty());
    EXPECT_EQ(window->windowTitle(), "Admin:Transaction Review");
    EXPECT_EQ(window->fStart->date(), QDate(2024, 3, 15));
    EXPECT_EQ(window->fEnd->date(), QDate(2024, 3, 15));
    EXPECT_EQ(Items(window->fRunna), std::vector<std::string>{"*ALL"});
    EXPECT_EQ(window->fRunna->currentText(), "*ALL");
    EXPECT_EQ(window->List1->ListCount(), 0);
}

TEST_F(TransReview, DisplayListsRowsAndCollectsWritersInOrder) {
    window->fStart->setDate(QDate(2024, 3, 1));
    peer.Queue("ACK" + kA + kB + kC + kD);
    Click(window->bDisplay);
    const form::Fields posted = peer.LastPosted();
    // Six fields are posted. The first names the action, and the fifth and sixth carry the range
    // as yyyyMMdd.
    ASSERT_EQ(posted.size(), 6u);
    EXPECT_EQ(posted[0], (form::Field{"akShun", "TransactionReview"}));
    EXPECT_EQ(posted[4], (form::Field{"From", "20240301"}));
    EXPECT_EQ(posted[5], (form::Field{"To", "20240315"}));
    const std::vector<std::string> all = {writers::review::Row(kA), writers::review::Row(kB),
                                          writers::review::Row(kC), writers::review::Row(kD)};
    EXPECT_EQ(Rows(window->List1), all);
    // FullRows keeps every row received, whatever the filter shows.
    EXPECT_EQ(FullRows(window->List1), all);
    // Writers are offered sorted, and 1001 is included even though its only ticket is voided.
    EXPECT_EQ(Items(window->fRunna), (std::vector<std::string>{"*ALL", "1001", "1003", "ZNET"}));

    Choose(window->fRunna, "1003");
    EXPECT_EQ(Rows(window->List1), (std::vector<std::string>{all[0], all[3]}));
    EXPECT_EQ(FullRows(window->List1), all);
    Choose(window->fRunna, "*ALL");
    EXPECT_EQ(Rows(window->List1), all);

    // The choice survives a new display; writers seen before stay on offer.
    Choose(window->fRunna, "1003");
    const std::string kE = Ticket("1002", "10000005", "20240315", "110000", "    1.00", " ");
    const std::string kF = Ticket("1003", "10000006", "20240315", "111500", "    3.00", "V");
    // Under filter 1003 this reply keeps the voided kF and kA. The new writer 1002 is added in its
    // sorted place, and the old writers stay.
    peer.Queue("ACK" + kE + kF + kA);
    Click(window->bDisplay);
    EXPECT_EQ(Rows(window->List1),
              (std::vector<std::string>{writers::review::Row(kF), writers::review::Row(kA)}));
    EXPECT_EQ(FullRows(window->List1).size(), 3u);
    EXPECT_EQ(Items(window->fRunna),
              (std::vector<std::string>{"*ALL", "1001", "1002", "1003", "ZNET"}));
    EXPECT_EQ(window->fRunna->currentText(), "1003");

    // No tickets in the range empties both lists.
    peer.Queue("ACK");
    Click(window->bDisplay);
    EXPECT_EQ(window->List1->ListCount(), 0);
    EXPECT_TRUE(FullRows(window->List1).empty());
    EXPECT_TRUE(messages.entries.empty());
}

// The export holds one line per shown row in the record's columns: the writer filter applies.
TEST_F(TransReview, ExportWritesTheShownTicketsAsCsv) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = QDir(folder.path()).filePath("review.csv");
    // With nothing displayed the export returns false and creates no file.
    EXPECT_FALSE(window->ExportCsv(path)) << "nothing displayed yet";
    EXPECT_FALSE(QFile::exists(path));

    peer.Queue("ACK" + kA + kB + kC + kD);
    Click(window->bDisplay);
    Choose(window->fRunna, "1003");
    // Messages from the display are cleared, so only the export's message is checked.
    messages.entries.clear();
    ASSERT_TRUE(window->ExportCsv(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Only the two rows under filter 1003 are written. Dates get dashes, the detail is trimmed, a
    // blank status becomes an empty column, and lines end in CRLF.
    EXPECT_EQ(file.readAll().toStdString(),
              "writer,transNo,date,time,detail,status\r\n"
              "1003,10000001,2024-03-14,080000,10.00,\r\n"
              "1003,10000004,2024-03-15,101010,7.50,\r\n");
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"2 rows were exported to " +
                                       QDir::toNativeSeparators(path).toStdString()});

    // A folder that is not there: nothing is written and the user is told.
    const QString lost = QDir(folder.path()).filePath("missing/review.csv");
    // A path inside a missing folder returns false, creates no file, and ends with a warning.
    EXPECT_FALSE(window->ExportCsv(lost));
    EXPECT_FALSE(QFile::exists(lost));
    ASSERT_FALSE(messages.entries.empty());
    EXPECT_EQ(messages.entries.back().kind, "warning");
}

// Rows are written when read, in whatever order the view paints or a copy reads them: a cut
// trailing record must not lend its blank date to a row of the last whole date.
TEST_F(TransReview, EachRowShowsItsOwnRecordWhateverOrderRowsAreRead) {
    // The trailing "1003100000" is a cut record: a writer and six digits of a transaction number,
    // with no date or time.
    peer.Queue("ACK" + kA + kC + "1003100000");
    Click(window->bDisplay);
    const std::vector<std::string> expected = {
        "1003 10000001 14-Mar-2024 08:00:00    10.00 ",
        "1001 10000003 14-Mar-2024 09:00:00     2.00 *** Voided",
        "1003 100000  " + std::string(31, ' ')};
    ASSERT_EQ(window->List1->ListCount(), 3);
    // Reading the rows forward, backward and mixed must give the same text for each row.
    for (const std::vector<int>& order : {std::vector<int>{0, 1, 2}, {2, 1, 0}, {2, 0, 1}}) {
        for (const int row : order)
            EXPECT_EQ(window->List1->List(row), expected[static_cast<std::size_t>(row)])
                << "row " << row;
    }
}

TEST_F(TransReview, FailedDisplayKeepsRowsAndSaysWhy) {
    peer.Queue("ACK" + kA + kB);
    Click(window->bDisplay);
    peer.Queue("Not allowed for your level: TransactionReview");
    // The second display is refused. It must leave the two rows from the first display.
    Click(window->bDisplay);
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].kind, "information");  // a plain box
    EXPECT_EQ(messages.entries[0].text, "Error:\nNot allowed for your level: TransactionReview");
    EXPECT_EQ(window->List1->ListCount(), 2);
    EXPECT_EQ(FullRows(window->List1).size(), 2u);
}

TEST_F(TransReview, RowClickOpensTheTicketThroughTheRecallWindow) {
    peer.Queue("ACK" + kA + kC);
    Click(window->bDisplay);

    RekallWatcher watcher;
    const std::string ticket = std::string(30, 'a') + std::string(30, 'b') + "total";
    peer.Queue("ACK" + ticket);
    // Clicking row 1, the voided kC, posts a recall with that row's writer and transaction number.
    ClickRow(window->List1, 1);
    ASSERT_TRUE(WaitUntil([&] { return watcher.seen.shown; }));
    const form::Fields posted = peer.LastPosted();
    ASSERT_EQ(posted.size(), 6u);
    EXPECT_EQ(posted[0], (form::Field{"akShun", "Rekall"}));
    EXPECT_EQ(posted[4], (form::Field{"TrxUser", "1001"}));
    EXPECT_EQ(posted[5], (form::Field{"TransNo", "10000003"}));
    // The 65-character reply appears as 30-character lines and then the rest, "total".
    EXPECT_EQ(watcher.seen.lines,
              (std::vector<std::string>{std::string(30, 'a'), std::string(30, 'b'), "total"}));
    EXPECT_EQ(watcher.seen.transNo, "10000003");
    EXPECT_EQ(watcher.seen.writer, "1001");
    // The review's own rows stay as they were.
    EXPECT_EQ(window->List1->List(1), writers::review::Row(kC));

    // A refused recall shows nothing at all.
    RekallWatcher second;
    peer.Queue("Unknown ticket");
    ClickRow(window->List1, 0);
    // Three posts means the display and both recalls have gone out.
    ASSERT_TRUE(WaitUntil([&] { return peer.Posted().size() == 3; }));
    QApplication::processEvents();
    EXPECT_FALSE(second.seen.shown);
    // A refused recall raises no message box either.
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(TransReview, RowWithoutAWriterOpensNothing) {
    // A ticket whose writer is blank.
    peer.Queue("ACK" + Ticket("", "10000009", "20240314", "080000", "1.00", " "));
    Click(window->bDisplay);
    ClickRow(window->List1, 0);
    QApplication::processEvents();
    // The click on a row without a writer posts nothing, so only the display's post remains.
    EXPECT_EQ(peer.Posted().size(), 1u);
}

// The real server: the demo tickets of one day, narrowed to one writer, and one of them recalled.
TEST(TransReviewEndToEnd, ListsDemoTicketsOfADayAndRecallsOne) {
    kazserver::TestServerOptions options;
    options.clock = [] { return LocalTime(2024, 3, 15, 12); };
    kazserver::TestServer server(options);
    // Logs in as a manager, which may list and recall tickets but not void them.
    UseServer(server, "MANAGER", "MGR123", "M");
    Clock::SetFixed(QDateTime(QDate(2024, 3, 15), QTime(12, 0)));
    MessageRecorder messages;
    QPointer<fTransReview> window = ShowLoaded<fTransReview>();
    ASSERT_TRUE(window);

    // Opens the server's database directly and returns the first column of the first row, or -1 if
    // the query yields no row.
    const auto count = [&](const char* sql) {
        kazserver::Database db(server.DatabasePath());
        auto statement = db.Prepare(sql);
        return statement.Step() ? statement.Int(0) : -1;
    };
    window->fStart->setDate(QDate(2024, 3, 13));
    window->fEnd->setDate(QDate(2024, 3, 14));
    Click(window->bDisplay);
    ASSERT_TRUE(messages.entries.empty()) << messages.Texts().front();
    EXPECT_EQ(
        window->List1->ListCount(),
        count("SELECT COUNT(*) FROM tickets WHERE sale_date BETWEEN '20240313' AND '20240314'"));
    EXPECT_GT(window->List1->ListCount(), 0);
    int voided = 0;
    for (const std::string& row : FullRows(window->List1))
        voided += row.size() > 44 && row.substr(44) == "*** Voided" ? 1 : 0;
    EXPECT_EQ(
        voided,
        count("SELECT COUNT(*) FROM tickets WHERE sale_date BETWEEN '20240313' AND '20240314' "
              "AND voided = 1"));

    Choose(window->fRunna, "1005");
    // The filter must show exactly the database's tickets for 1005 in the range, voided ones
    // included.
    EXPECT_EQ(window->List1->ListCount(), count("SELECT COUNT(*) FROM tickets WHERE writer = "
                                                "'1005' AND sale_date BETWEEN '20240313' AND "
                                                "'20240314'"));
    ASSERT_GT(window->List1->ListCount(), 0);
    for (const std::string& row : Rows(window->List1)) EXPECT_EQ(row.substr(0, 5), "1005 ");

    RekallWatcher watcher;
    const std::string row = window->List1->List(0);
    ClickRow(window->List1, 0);
    ASSERT_TRUE(WaitUntil([&] { return watcher.seen.shown; }));
    // The recalled number must be the clicked row's, characters 5 through 12.
    EXPECT_EQ(watcher.seen.transNo, row.substr(5, 8));
    EXPECT_EQ(watcher.seen.writer, "1005");
    EXPECT_FALSE(watcher.seen.lines.empty());
    EXPECT_FALSE(watcher.seen.voidVisible);  // a manager may look, not void
    delete window.data();
    Clock::SetFixed(std::nullopt);
}

}  // namespace
