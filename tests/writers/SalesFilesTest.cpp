// The bet export and the top-up import tool: files in the working folder, written whole or
// not at all.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>

#include "Clock.h"
#include "CommandLabel.h"
#include "FileFaults.h"
#include "Lookup.h"
#include "Recorders.h"
#include "RowList.h"
#include "ScriptedPeer.h"
#include "ServerSession.h"
#include "ServerTesting.h"
#include "TopUpImport.h"
#include "fListBets.h"
#include "rProviderTransactions.h"
#include "vbUDF.h"

namespace {

using vbUDF::PadRight;

// A house record in the layout the window reads. The fixture also feeds one whose code looks like
// a path.
std::string House(const std::string& code, const std::string& name) {
    return layout::RecordWriter(lookup::house::Record())
        .Set(lookup::house::kCode, code)
        .Set(lookup::house::kName, name)
        .Text();
}

// The working folder of one test, in a temporary folder.
class WorkingFolder {
  public:
    // Points the user-scope setting files/workingFolder at a kaz subfolder of the test's temporary
    // folder. Write makes that subfolder with mkpath.
    WorkingFolder() {
        store_.setValue("files/workingFolder", Path());
        store_.sync();
    }
    ~WorkingFolder() {
        // Removes the setting; the temporary folder itself goes when folder_ is destroyed after
        // this body.
        store_.remove("files/workingFolder");
        store_.sync();
    }
    // Copies are deleted so only one object removes the setting.
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    QString Path() const { return folder_.path() + "/kaz"; }
    QString File(const QString& name) const { return Path() + "/" + name; }
    std::string Read(const QString& name) const {
        QFile file(File(name));
        // A file that cannot be opened reads as "<missing>", so it never matches expected
        // contents, even an empty export.
        if (!file.open(QIODevice::ReadOnly)) return "<missing>";
        return file.readAll().toStdString();
    }
    void Write(const QString& name, const std::string& contents) const {
        // mkpath makes the kaz subfolder on first use, and opening with WriteOnly truncates an
        // existing file.
        QDir().mkpath(Path());
        QFile file(File(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents.data(), static_cast<qint64>(contents.size()));
    }
    // The folder made unwritable by putting a file where it should be.
    void Block() const {
        // Removes the folder and leaves an empty file at its path, so nothing can be created
        // inside it.
        QDir(Path()).removeRecursively();
        QFile blocker(Path());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }

  private:
    QTemporaryDir folder_;
    QSettings store_{QSettings::IniFormat, QSettings::UserScope, "kaz", "kaz"};
};

class ListBets : public ::testing::Test {
  protected:
    void SetUp() override {
        Clock::SetFixed(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
        UsePeer(peer);
        // The load reply carries two house records and then "MIDDAY", which the window lists as a
        // third item. The "../x" code is there for the path test.
        peer.Queue("ACK" + House("NY", "New York") + House("../x", "Sneaky") + "MIDDAY");
        window = ShowLoaded<fListBets>();
        ASSERT_TRUE(window);
    }
    void TearDown() override {
        delete window.data();
        Clock::SetFixed(std::nullopt);
    }
    // Picks the house, queues the one reply the click posts, then clicks Display.
    void Display(int house, const std::string& reply) {
        window->fHouse->setCurrentIndex(house);
        peer.Queue(reply);
        Click(window->bDisplay);
    }

    WorkingFolder folder;
    ScriptedPeer peer;
    MessageRecorder messages;
    QPointer<fListBets> window;
};

TEST_F(ListBets, OpensOnTodayAndListsTheBetsOfAHouse) {
    EXPECT_EQ(window->windowTitle(), "List Bets");
    EXPECT_EQ(window->fDate->date(), QDate(2026, 12, 14));
    ASSERT_EQ(window->fHouse->count(), 3);
    EXPECT_EQ(window->fHouse->itemText(0), "NY      New York");
    EXPECT_EQ(window->fHouse->itemText(2), "MIDDAY");
    EXPECT_EQ(window->fHouse->currentIndex(), -1);

    window->fDate->setDate(QDate(2026, 12, 13));
    // Bets are 28-character rows; a leftover shorter than 28 still shows as a last row.
    const std::string a = PadRight("10000001,1001,2,13,5", 28);
    const std::string b = PadRight("10000002,1002,B,45,2.5", 28);
    Display(0, "ACK" + a + b + "short,line");
    // The house goes out as its code padded to 8.
    EXPECT_EQ(PostedField(peer.LastPosted(), "House"), "NY      ");
    EXPECT_EQ(PostedField(peer.LastPosted(), "Date"), "20261213");
    EXPECT_EQ(Rows(window->List1), (std::vector<std::string>{a, b, "short,line"}));

    // A refusal keeps the rows shown and shows no message.
    Display(0, "Not allowed for your level: ListBets");
    EXPECT_EQ(window->List1->ListCount(), 3);
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(ListBets, ExportWritesTheShownLinesAndReplacesAnEarlierFile) {
    const std::string a = PadRight("10000001,1001,2,13,5", 28);
    Display(0, "ACK" + a + a);
    // The earlier file is longer than the new export, so matching the new contents exactly shows
    // it was replaced, not overwritten in place.
    folder.Write("NY-2026-Dec-14.csv", "an older export, longer than the new one\r\n");
    // The name is the house code and the date box's day as yyyy-MMM-dd. Each shown row is written
    // with CRLF after it.
    ASSERT_TRUE(window->ExportBets());
    EXPECT_EQ(folder.Read("NY-2026-Dec-14.csv"), a + "\r\n" + a + "\r\n");
    const std::string path =
        QDir::toNativeSeparators(folder.File("NY-2026-Dec-14.csv")).toStdString();
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].kind, "warning");
    // Success is reported as a warning holding the path with native separators.
    EXPECT_EQ(messages.entries[0].text, "Comma Separated List Exported to\n\n" + path);

    // No bets: an empty file, still reported.
    Display(0, "ACK");
    ASSERT_TRUE(window->ExportBets());
    EXPECT_EQ(folder.Read("NY-2026-Dec-14.csv"), "");
    // No house chosen: nothing before the "-".
    window->fHouse->setCurrentIndex(-1);
    ASSERT_TRUE(window->ExportBets());
    EXPECT_EQ(folder.Read("-2026-Dec-14.csv"), "");
}

TEST_F(ListBets, AHouseCodeCannotLeaveTheWorkingFolder) {
    Display(1, "ACK" + PadRight("10000001,1001,2,13,5", 28));
    ASSERT_TRUE(window->ExportBets());
    // The '.', '.' and '/' of "../x" each become '_', so the file lands inside the working folder.
    EXPECT_EQ(window->ExportPath(), folder.File("___x-2026-Dec-14.csv"));
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files), QStringList{"___x-2026-Dec-14.csv"});
    EXPECT_FALSE(QFile::exists(folder.Path() + "/../x-2026-Dec-14.csv"));
}

TEST_F(ListBets, AFailedExportSaysSoAndReportsNothingExported) {
    Display(0, "ACK" + PadRight("10000001,1001,2,13,5", 28));
    folder.Block();
    // With the folder blocked, ExportBets returns false.
    EXPECT_FALSE(window->ExportBets());
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].text.rfind("The list was not exported to\n\n", 0), 0u)
        << messages.entries[0].text;
    // The failure text says "exported" in lower case, so this case-sensitive find checks that no
    // success wording appears.
    EXPECT_EQ(messages.entries[0].text.find("Exported to"), std::string::npos);
}

// A disk that fills part way through: the earlier export stays whole and no piece is left.
TEST_F(ListBets, AWriteCutShortLeavesTheEarlierFileWhole) {
    const std::string a = PadRight("10000001,1001,2,13,5", 28);
    Display(0, "ACK" + a + a + a);
    folder.Write("NY-2026-Dec-14.csv", "an earlier export\r\n");
    {
        // The limit lives only in this block. Three 30-byte rows exceed its 8 bytes, so the write
        // is cut short.
        const FileSizeLimit limit(8);
        EXPECT_FALSE(window->ExportBets());
    }
    EXPECT_EQ(folder.Read("NY-2026-Dec-14.csv"), "an earlier export\r\n");
    // QDir::Hidden is included so a hidden partial file would be listed too.
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"NY-2026-Dec-14.csv"});
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].text.rfind("The list was not exported to\n\n", 0), 0u)
        << messages.entries[0].text;
}

// The real server: the export holds exactly the lines shown.
TEST(ListBetsEndToEnd, ExportHoldsExactlyTheShownLines) {
    kazserver::TestServerOptions options;
    options.clock = [] { return LocalTime(2024, 3, 15, 12); };
    kazserver::TestServer server(options);
    UseServer(server, "MANAGER", "MGR123", "M");
    Clock::SetFixed(QDateTime(QDate(2024, 3, 15), QTime(12, 0)));
    WorkingFolder folder;
    MessageRecorder messages;
    QPointer<fListBets> window = ShowLoaded<fListBets>();
    ASSERT_TRUE(window);
    // MatchStartsWith finds MIDDAY whatever follows it in the item text.
    const int midday = window->fHouse->findText("MIDDAY", Qt::MatchStartsWith);
    ASSERT_GE(midday, 0);
    window->fHouse->setCurrentIndex(midday);
    // The file name takes its date from the date box, the 14th, not from the clock's 15th.
    window->fDate->setDate(QDate(2024, 3, 14));
    Click(window->bDisplay);
    ASSERT_GT(window->List1->ListCount(), 0);
    // The export runs through the button here, not by calling ExportBets.
    Click(window->bExport);
    std::string expected;
    for (const std::string& row : Rows(window->List1)) expected += row + "\r\n";
    EXPECT_EQ(folder.Read("MIDDAY-2024-Mar-14.csv"), expected);
    EXPECT_EQ(messages.Texts().back().rfind("Comma Separated List Exported to", 0), 0u);
    delete window.data();
    Clock::SetFixed(std::nullopt);
}

class TopUpTool : public ::testing::Test {
  protected:
    std::string Run() {
        QPointer<rProviderTransactions> window = new rProviderTransactions;
        window->show();
        // A condition that never holds makes WaitUntil run its full wait, giving the import
        // started by show() time to run.
        WaitUntil([] { return false; }, 50);  // the import runs once the window shows
        // The title is read only if the window still exists, since the QPointer turns null once it
        // is deleted.
        const std::string title = window ? window->windowTitle().toStdString() : "";
        delete window.data();
        return title;
    }

    WorkingFolder folder;
    MessageRecorder messages;
};

TEST_F(TopUpTool, ShowingTheWindowConvertsTheFile) {
    const std::string input =
        "5091111111,PROVIDERREF0000042,x,100,ok,2026-12-14\n"
        "5092222222,PROVIDERREF0000043,x,50,failed,2026-12-14\n";
    folder.Write("vlt2.csv", input);
    // An older output is written first, so the test shows the import replaces it.
    folder.Write("vlt2.sql", "an older output");
    const std::string title = Run();
    EXPECT_TRUE(messages.entries.empty());
    // The output is exactly what topup::Convert makes of the input, and the title counts one
    // statement for the two rows.
    EXPECT_EQ(folder.Read("vlt2.sql"), topup::Convert(input).statements);
    EXPECT_EQ(title, "Top Up Import: 1 statement written");
}

TEST_F(TopUpTool, MissingInputOrUnwritableOutputReplacesNothing) {
    folder.Write("vlt2.sql", "kept");
    // With no vlt2.csv, the earlier output is kept and a warning names the missing input.
    Run();
    EXPECT_EQ(folder.Read("vlt2.sql"), "kept");
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].kind, "warning");
    EXPECT_NE(messages.entries[0].text.find("vlt2.csv"), std::string::npos);
    EXPECT_NE(messages.entries[0].text.find("Nothing was written."), std::string::npos);

    // The output's name taken by a folder: it cannot be written, and the user is told.
    ASSERT_TRUE(QFile::remove(folder.File("vlt2.sql")));
    // A folder named vlt2.sql stands where the output should be written.
    QDir().mkpath(folder.File("vlt2.sql"));
    folder.Write("vlt2.csv", "5091111111,PROVIDERREF0000042,x,100,ok,2026-12-14\n");
    Run();
    ASSERT_EQ(messages.entries.size(), 2u);
    EXPECT_NE(messages.entries[1].text.find("could not be written"), std::string::npos);
}

// A short row ends the import: the rows before it are written, and the user is told how many
// and at which line it stopped, so nothing is left out without a word. The values go out in the
// provider database's escaped form (loaded into that database by the core's tests).
TEST_F(TopUpTool, AShortRowIsNamedAndHostileValuesGoOutEscaped) {
    const std::string input =
        "509'1\\,PROVIDERREF0000042,x,100,ok,2026-12-14\n"
        "5092222222,PROVIDERREF0000043,x,50,failed,2026-12-14\n"
        "5093333333,PROVIDERREF0000044,x\n"
        "5094444444,PROVIDERREF0000045,x,25,ok,2026-12-15\n";
    folder.Write("vlt2.csv", input);
    const std::string title = Run();
    EXPECT_EQ(folder.Read("vlt2.sql"),
              "INSERT INTO vlttrx SET phoneno = '509\\'1\\\\', transno = '42', amount = '100', "
              "date = '2026-12-14';\r\n");
    EXPECT_EQ(title, "Top Up Import: 1 statement written");
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].kind, "warning");
    EXPECT_EQ(messages.entries[0].text,
              "1 statement written. The import stopped at line 3: it has fewer than six "
              "comma-separated fields, and the rows from there on were not read.");
}

}  // namespace
