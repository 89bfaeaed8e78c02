/*
 * Exercises the houses window against a scripted peer and, in the last test, against the reference
 * server. HouseRecord builds records from the shared layout, so a row is 148 characters: 8 of
 * code, 40 of name, 4 of cut-off, seven 6-character rates, five 7-letter play-day strings, the
 * disabled flag and three 6-character online rates. The tests check how rows fill the editor,
 * which fields a save posts and in what form, how the listed row is rewritten, and how the
 * play-day dialog edits its boxes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimeEdit>
#include <functional>
#include <memory>

#include "CommandLabel.h"
#include "DeleteDuringExchange.h"
#include "GetDoW.h"
#include "Recorders.h"
#include "RowList.h"
#include "ScriptedPeer.h"
#include "ServerSession.h"
#include "SetupRecords.h"
#include "fMHouses.h"
#include "vbUDF.h"

namespace {

using vbUDF::PadLeft;
using vbUDF::PadRight;

// A "ListHouses3" record; rates are given as the texts of their 6-character fields.
struct HouseRecord {
    std::string code = "MORNING";
    std::string name = "Morning Draw";
    // Cut-off as HHMM; 1030 reads as 10:30 and 1405 as 14:05 in the editor.
    std::string cutOff = "1030";
    // Pay2, Pay3, Pay4, Bor1, Bor2, Bor3, Mar1 as listed; then Web2, Web3, Web4.
    std::vector<std::string> rates = {"60", "500", "5,000", "50", "20", "10", "1,000"};
    std::vector<std::string> online = {"55", "450", "4,500"};
    // Play2, Play3, Play4, PlayB and PlayM in that order, one letter per day from Sunday.
    std::vector<std::string> days = {"YYYYYYY", "YYYYYYN", "NYYYYYY", "YNYNYNY", "NNNNNNY"};
    // A value of 1 shows as a checked fDisable box.
    std::string disabled = "0";

    // Rates are right-aligned into their 6-character fields; the online rates follow the seven
    // listed ones in kRateFields, hence the offset by rates.size().
    std::string Text() const {
        namespace houses = setup::houses;
        layout::RecordWriter record(houses::Record());
        record.Set(houses::kCode, code).Set(houses::kName, name).Set(houses::kCutOff, cutOff);
        for (std::size_t i = 0; i < rates.size(); ++i) {
            record.Set(*houses::kRateFields[i], PadLeft(rates[i], houses::kPay2.width));
        }
        for (std::size_t i = 0; i < online.size(); ++i) {
            record.Set(*houses::kRateFields[rates.size() + i],
                       PadLeft(online[i], houses::kWeb2.width));
        }
        for (std::size_t i = 0; i < days.size(); ++i)
            record.Set(*houses::kPlayDayFields[i], days[i]);
        record.Set(houses::kDisabled, disabled);
        return record.Text();
    }
};

// The 23 names a house save posts, in order: four common fields, code, name, cut-off, the rates
// with the online ones after Pay4, the play days, then Disable.
const std::vector<std::string> kPostedNames = {
    "akShun", "deVice", "userId", "passWord", "Code",  "Name",  "CutOff", "Pay2",
    "Pay3",   "Pay4",   "Web2",   "Web3",     "Web4",  "Bor1",  "Bor2",   "Bor3",
    "Mar1",   "Play2",  "Play3",  "Play4",    "PlayB", "PlayM", "Disable"};

// Keeps only the names, so the posted order can be compared as a whole.
std::vector<std::string> Names(const form::Fields& fields) {
    std::vector<std::string> names;
    for (const auto& field : fields) names.push_back(field.first);
    return names;
}

// What the play-day dialog showed, and how it was answered.
struct DialogSeen {
    bool shown = false;
    QString title;
    std::vector<std::string> days;
    std::vector<bool> selected;
};

// Answers the next play-day dialog once it is up, while the answerer returned is kept.
std::unique_ptr<ModalAnswerer> AnswerDays(DialogSeen& seen, std::function<void(GetDoW&)> answer) {
    // seen is captured by reference and must outlive the answerer; answer is moved in so the
    // callback owns it.
    return std::make_unique<ModalAnswerer>([&seen, answer = std::move(answer)](QWidget* modal) {
        auto* dialog = qobject_cast<GetDoW*>(modal);
        // Returning false declines other modals and any later play-day dialog, so each answerer
        // handles one dialog only.
        if (!dialog || seen.shown) return false;
        seen.shown = true;
        seen.title = dialog->windowTitle();
        for (int i = 0; i < dialog->List1->ListCount(); ++i) {
            seen.days.push_back(dialog->List1->List(i));
            seen.selected.push_back(dialog->List1->Selected(i));
        }
        // Days and selection are recorded before answering, so they show the state the dialog
        // opened with.
        answer(*dialog);
        return true;
    });
}

// Clicks the box's centre as a user would; an enabled play-day box opens its dialog on the click.
void ClickBox(QLineEdit* box) {
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
}

class Houses : public ::testing::Test {
  protected:
    void Open(const std::string& listReply) {
        UsePeer(peer);
        peer.Queue(listReply);
        window = ShowLoaded<fMHouses>();
        ASSERT_TRUE(window);
    }
    void TearDown() override { delete window.data(); }

    // The blank editor's defaults are play days all Y, empty rates, a 12:00 cut-off and not
    // disabled; a short row leaves these in fields it does not hold.
    void ExpectBlank() {
        EXPECT_TRUE(window->fCode->isEnabled());
        EXPECT_TRUE(window->fCode->text().isEmpty());
        EXPECT_FALSE(window->fName->isEnabled());
        EXPECT_FALSE(window->fPay2->isEnabled());
        EXPECT_FALSE(window->fPlayM->isEnabled());
        EXPECT_FALSE(window->fDisable->isEnabled());
        EXPECT_FALSE(window->fCutOff->isEnabled());
        EXPECT_FALSE(window->bSave->isVisible());
        EXPECT_EQ(window->bClose->text(), "Close");
        EXPECT_FALSE(window->Editing());
        EXPECT_EQ(window->fPlay3->text(), "YYYYYYY");
        EXPECT_TRUE(window->fPay4->text().isEmpty());
        EXPECT_EQ(window->fCutOff->time(), QTime(12, 0));
        EXPECT_FALSE(window->fDisable->isChecked());
    }

    ScriptedPeer peer;
    MessageRecorder messages;
    QPointer<fMHouses> window;
};

TEST_F(Houses, ListsRecordsAsRowsAndAShortTailAsALastRow) {
    HouseRecord midday;
    midday.code = "MIDDAY";
    const std::string tail = "WEEKEND Weekend Spe";  // 19 characters: still a row
    Open("ACK" + HouseRecord().Text() + midday.Text() + tail);
    // Only the four common fields are posted, with ListHouses3 as the action.
    EXPECT_EQ(peer.LastPosted().size(), 4u);
    EXPECT_EQ(PostedField(peer.LastPosted(), "akShun"), "ListHouses3");
    ASSERT_EQ(window->List1->ListCount(), 3);
    // A whole record is listed unchanged, so the row equals the record text.
    EXPECT_EQ(window->List1->List(0), HouseRecord().Text());
    EXPECT_EQ(window->List1->List(0).size(), 148u);
    // Unlike the devices list, a short tail is kept as a last row.
    EXPECT_EQ(window->List1->List(2), tail);
    EXPECT_EQ(window->windowTitle(), "System:Houses");
    ExpectBlank();
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(Houses, FailedListStaysEmptyAndSilent) {
    Open("NAKError Connecting.....refused");
    EXPECT_EQ(window->List1->ListCount(), 0);
    EXPECT_TRUE(messages.entries.empty());
    ExpectBlank();
}

TEST_F(Houses, RowClickFillsEveryFieldAndOpensTheHouse) {
    HouseRecord house;
    house.cutOff = "1405";
    house.disabled = "1";
    // A play-day string shorter than 7 letters is shown as it stands, not padded.
    house.days[4] = "YNY";
    Open("ACK" + HouseRecord().Text() + house.Text());
    ClickRow(window->List1, 1);
    // The code box keeps the 8-character padding while the name is trimmed.
    EXPECT_EQ(window->fCode->text(), "MORNING ");
    EXPECT_EQ(window->fName->text(), "Morning Draw");
    // The row's 1405 becomes 14:05.
    EXPECT_EQ(window->fCutOff->time(), QTime(14, 5));
    EXPECT_EQ(window->fPay2->text(), "60");
    EXPECT_EQ(window->fPay4->text(), "5,000");
    EXPECT_EQ(window->fBor3->text(), "10");
    EXPECT_EQ(window->fMar1->text(), "1,000");
    EXPECT_EQ(window->fWeb2->text(), "55");
    EXPECT_EQ(window->fWeb4->text(), "4,500");
    EXPECT_EQ(window->fPlay3->text(), "YYYYYYN");
    EXPECT_EQ(window->fPlayB->text(), "YNYNYNY");
    EXPECT_EQ(window->fPlayM->text(), "YNY");
    EXPECT_TRUE(window->fDisable->isChecked());
    // Edit state.
    EXPECT_FALSE(window->fCode->isEnabled());
    EXPECT_TRUE(window->fName->isEnabled());
    EXPECT_TRUE(window->fWeb3->isEnabled());
    EXPECT_TRUE(window->fPlay2->isEnabled());
    EXPECT_TRUE(window->fCutOff->isEnabled());
    EXPECT_TRUE(window->bSave->isVisible());
    EXPECT_EQ(window->bClose->text(), "Cancel");
    EXPECT_TRUE(window->Editing());
}

// A short row fills the fields it wholly holds; the others (a rate cut short included) keep
// the blank editor's defaults, even when another house was open before.
TEST_F(Houses, ShortRowFillsWhatItHolds) {
    HouseRecord evening;
    evening.code = "EVENING";
    evening.cutOff = "1405";
    evening.disabled = "1";
    evening.days[4] = "NNNNNNY";
    // 62 characters hold code, name and cut-off (52 in all) and Pay2 from 52 to 58, but only 4 of
    // Pay3's 6 characters.
    const std::string shortRow = HouseRecord().Text().substr(0, 62);
    // 30 characters stop inside the name, so neither name nor cut-off is held.
    const std::string noCutOff = HouseRecord().Text().substr(0, 30);
    Open("ACK" + evening.Text() + shortRow);
    window->List1->AddItem(noCutOff);  // a reply holds one short tail at most
    ASSERT_EQ(window->List1->ListCount(), 3);
    // Each pass also runs after row 0, whose cut-off, disabled flag and PlayM differ from the
    // defaults, so no value of it may remain.
    for (const bool afterAnother : {false, true}) {
        if (afterAnother) ClickRow(window->List1, 0);
        ClickRow(window->List1, 1);
        EXPECT_EQ(window->fCode->text(), "MORNING ") << afterAnother;
        EXPECT_EQ(window->fName->text(), "Morning Draw") << afterAnother;
        EXPECT_EQ(window->fCutOff->time(), QTime(10, 30)) << afterAnother;
        EXPECT_EQ(window->fPay2->text(), "60") << afterAnother;
        EXPECT_TRUE(window->fPay3->text().isEmpty()) << afterAnother;  // "  5" of "   500"
        EXPECT_TRUE(window->fWeb4->text().isEmpty()) << afterAnother;
        EXPECT_EQ(window->fPlayM->text(), "YYYYYYY") << afterAnother;
        EXPECT_FALSE(window->fDisable->isChecked()) << afterAnother;
        EXPECT_TRUE(window->bSave->isVisible()) << afterAnother;
    }
    ClickRow(window->List1, 0);
    ClickRow(window->List1, 2);
    EXPECT_TRUE(window->fName->text().isEmpty());
    // The 30-character row leaves the default 12:00 cut-off and no rates.
    EXPECT_EQ(window->fCutOff->time(), QTime(12, 0));
    EXPECT_TRUE(window->fPay2->text().isEmpty());

    // What is saved is what the boxes show: no rate of the other house, no partial rate.
    ClickRow(window->List1, 0);
    ClickRow(window->List1, 1);
    peer.Queue("ACK");
    Click(window->bSave);
    const form::Fields posted = peer.LastPosted();
    EXPECT_EQ(PostedField(posted, "Pay2"), "60");
    // An empty rate box is posted as 0.
    EXPECT_EQ(PostedField(posted, "Pay3"), "0");
    EXPECT_EQ(PostedField(posted, "Web4"), "0");
    EXPECT_EQ(PostedField(posted, "PlayM"), "YYYYYYY");
    EXPECT_EQ(PostedField(posted, "Disable"), "0");
}

TEST_F(Houses, NewHousePostsEveryFieldInOrderAndIsAddedAtTheBottom) {
    Open("ACK" + HouseRecord().Text());
    // Leading blanks stay in the box: the code is upper-cased and padded to 8 as "  NIGHT ", yet
    // posted trimmed.
    window->fCode->setText("  night");
    PressEnter(window->fCode);
    EXPECT_EQ(window->fCode->text(), "  NIGHT ");
    window->fName->setText(" Night Draw ");
    // The typed rates cover a comma with decimals, six digits, text that is not a number, a
    // negative and a leading point.
    window->fPay2->setText("1,234.50");
    window->fPay3->setText("150000");
    window->fPay4->setText("abc");
    window->fWeb2->setText("-3");
    window->fMar1->setText(".25");
    window->fCutOff->setTime(QTime(14, 5));
    window->fDisable->setChecked(true);
    peer.Queue("ACK");
    Click(window->bSave);

    const form::Fields posted = peer.LastPosted();
    EXPECT_EQ(Names(posted), kPostedNames);
    EXPECT_EQ(PostedField(posted, "akShun"), "PutHouses3");
    EXPECT_EQ(PostedField(posted, "Code"), "NIGHT");
    EXPECT_EQ(PostedField(posted, "Name"), "Night Draw");
    EXPECT_EQ(PostedField(posted, "CutOff"), "1405");
    // Commas go and the trailing zero with them, so 1,234.50 is posted as 1234.5; abc and the
    // empty Web3 are both posted as 0.
    EXPECT_EQ(PostedField(posted, "Pay2"), "1234.5");
    EXPECT_EQ(PostedField(posted, "Pay3"), "150000");
    EXPECT_EQ(PostedField(posted, "Pay4"), "0");
    EXPECT_EQ(PostedField(posted, "Web2"), "-3");
    EXPECT_EQ(PostedField(posted, "Web3"), "0");
    EXPECT_EQ(PostedField(posted, "Mar1"), ".25");
    EXPECT_EQ(PostedField(posted, "Play2"), "YYYYYYY");
    EXPECT_EQ(PostedField(posted, "PlayM"), "YYYYYYY");
    EXPECT_EQ(PostedField(posted, "Disable"), "1");

    ASSERT_EQ(window->List1->ListCount(), 2);
    const std::string row = window->List1->List(1);
    EXPECT_EQ(row.size(), 148u);
    EXPECT_EQ(row.substr(0, 8), "  NIGHT ");
    EXPECT_EQ(row.substr(8, 40), PadRight(" Night Draw ", 40));
    // The cut-off is listed as HHMM, 14:05 giving 1405.
    EXPECT_EQ(row.substr(48, 4), "1405");
    // Rates show their whole part: 1,234.50 as " 1,234", 150,000 loses its leading digit.
    EXPECT_EQ(row.substr(52, 42), " 1,23450,000     0     0     0     0     0");
    // All five play-day strings keep the default YYYYYYY.
    EXPECT_EQ(row.substr(94, 35), std::string(35, 'Y'));
    EXPECT_EQ(row.substr(129, 1), "1");
    // Web2 shows -3 right-aligned, and the empty Web3 and Web4 show as 0.
    EXPECT_EQ(row.substr(130, 18), "    -3     0     0");
    ExpectBlank();
    EXPECT_TRUE(messages.entries.empty());

    // The added row carries the rates as posted, not as it shows them.
    ClickRow(window->List1, 1);
    peer.Queue("ACK");
    Click(window->bSave);
    // The resave posts the exact rates, not the row's 1,234 and 50,000.
    EXPECT_EQ(PostedField(peer.LastPosted(), "Pay2"), "1234.5");
    EXPECT_EQ(PostedField(peer.LastPosted(), "Pay3"), "150000");
    EXPECT_EQ(PostedField(peer.LastPosted(), "Mar1"), ".25");
}

TEST_F(Houses, FailedSaveSaysSoAndKeepsTheRow) {
    Open("ACK");
    window->fCode->setText("new");
    PressEnter(window->fCode);
    window->fName->setText("New Draw");
    peer.Queue("Database is locked");
    Click(window->bSave);
    // Unlike devices, the houses warning adds the server's reply after a line break.
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Information Not Updated!\nDatabase is locked"});
    EXPECT_EQ(messages.entries.at(0).kind, "warning");
    ASSERT_EQ(window->List1->ListCount(), 1);
    // The new house is listed even though the save failed.
    EXPECT_EQ(window->List1->List(0).substr(0, 16), "NEW     New Draw");
    ExpectBlank();
}

// The row cannot show decimals or a sixth digit; the rates saved are those the row was loaded
// with, or those typed.
TEST_F(Houses, UntouchedRatesArePostedAsLoadedAndTypedOnesAsTyped) {
    HouseRecord exact;
    // Rates a 6-character field cannot show as typed: a decimal, six digits, a value below one,
    // and online ones with a comma, six digits and three decimals.
    exact.rates = {"1234.5", "150000", ".5", "50", "20", "10", "1,000"};
    exact.online = {"99,999", "100000", "12.345"};
    HouseRecord other;
    other.code = "EVENING";
    // The exact house is listed second, so replacing it in place can be told apart from appending.
    Open("ACK" + other.Text() + exact.Text());

    ClickRow(window->List1, 1);
    EXPECT_EQ(window->fPay2->text(), "1234.5");
    peer.Queue("ACK");
    Click(window->bSave);
    form::Fields posted = peer.LastPosted();
    EXPECT_EQ(PostedField(posted, "Pay2"), "1234.5");
    EXPECT_EQ(PostedField(posted, "Pay3"), "150000");
    EXPECT_EQ(PostedField(posted, "Pay4"), ".5");
    // 99,999 is posted without its comma.
    EXPECT_EQ(PostedField(posted, "Web2"), "99999");
    EXPECT_EQ(PostedField(posted, "Web3"), "100000");
    EXPECT_EQ(PostedField(posted, "Web4"), "12.345");
    // Replaced in place, now in the window's own form.
    ASSERT_EQ(window->List1->ListCount(), 2);
    EXPECT_EQ(window->List1->List(0), other.Text());
    const std::string row = window->List1->List(1);
    // 1234.5 shows as " 1,234", 150000 becomes 150,000 cut to its last six characters "50,000",
    // and .5 shows as "     0".
    EXPECT_EQ(row.substr(52, 18), " 1,23450,000     0");
    // Online: 99,999 fits, 100000 becomes "00,000", and 12.345 shows its whole part, 12.
    EXPECT_EQ(row.substr(130, 18), "99,99900,000    12");

    // The rewritten row still carries the exact rates; a retyped box is posted as typed.
    ClickRow(window->List1, 1);
    // The box now shows the row's 50,000, yet the save below still posts 150000.
    EXPECT_EQ(window->fPay3->text(), "50,000");
    window->fPay4->setText("7.75");
    peer.Queue("ACK");
    Click(window->bSave);
    posted = peer.LastPosted();
    EXPECT_EQ(PostedField(posted, "Pay2"), "1234.5");
    EXPECT_EQ(PostedField(posted, "Pay3"), "150000");
    // Only the retyped box is posted as typed; the others keep the values kept with the row.
    EXPECT_EQ(PostedField(posted, "Pay4"), "7.75");
    EXPECT_EQ(PostedField(posted, "Web4"), "12.345");

    // The other row's rates were not disturbed by the saves.
    ClickRow(window->List1, 0);
    peer.Queue("ACK");
    Click(window->bSave);
    EXPECT_EQ(PostedField(peer.LastPosted(), "Pay2"), "60");
    // The other house posts the rates of its own record, with 4,500 sent without its comma.
    EXPECT_EQ(PostedField(peer.LastPosted(), "Web4"), "4500");

    // A new code typed over a blank editor has no kept rates.
    window->fCode->setText("MORNING");
    // MORNING is already listed; the count staying at 2 shows the save replaced that row, yet with
    // rates taken from the empty boxes.
    PressEnter(window->fCode);
    window->fName->setText("Morning Draw");
    peer.Queue("ACK");
    Click(window->bSave);
    EXPECT_EQ(PostedField(peer.LastPosted(), "Pay3"), "0");
    EXPECT_EQ(window->List1->ListCount(), 2);
}

// A window closed while its list or its save is under way is left alone: no message, nothing
// touched.
TEST_F(Houses, AWindowClosedDuringAnExchangeIsLeftAlone) {
    UsePeer(peer);
    peer.Queue("ACK" + HouseRecord().Text());
    // Built by hand so the closer is in place before show sends the list request.
    QPointer<fMHouses> loading = new fMHouses;
    {
        const DeleteDuringNextExchange closer(loading);
        loading->show();
        // The window is expected to be deleted from inside its list exchange; WaitUntil polls the
        // QPointer.
        EXPECT_TRUE(WaitUntil([&] { return loading.isNull(); }));
    }

    Open("ACK" + HouseRecord().Text());
    ClickRow(window->List1, 0);
    peer.Queue("Database is locked");
    {
        const DeleteDuringNextExchange closer(window);
        Click(window->bSave);
    }
    EXPECT_TRUE(window.isNull());
    // The save request went out before the window was deleted, and no warning followed the failed
    // reply.
    EXPECT_EQ(PostedField(peer.LastPosted(), "akShun"), "PutHouses3");
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(Houses, CancelCloseAndEmptyCode) {
    Open("ACK" + HouseRecord().Text());
    // Enter on an empty code, or on one of blanks only, opens nothing.
    PressEnter(window->fCode);
    ExpectBlank();
    window->fCode->setText("   ");
    PressEnter(window->fCode);
    EXPECT_TRUE(window->fCode->isEnabled());
    EXPECT_FALSE(window->fName->isEnabled());
    EXPECT_FALSE(window->bSave->isVisible());

    ClickRow(window->List1, 0);
    window->fName->setText("Changed");
    window->fPay2->setText("1");
    const std::size_t postsBefore = peer.Posted().size();
    // Close while editing cancels: the typed name and rate are dropped and nothing is posted.
    Click(window->bClose);
    ExpectBlank();
    EXPECT_EQ(window->List1->List(0), HouseRecord().Text());
    EXPECT_EQ(peer.Posted().size(), postsBefore);

    // Coming back to the window loads nothing again.
    window->hide();
    window->show();
    // Gives any load that showing might start time to post.
    QTest::qWait(50);
    EXPECT_EQ(peer.Posted().size(), postsBefore);
    EXPECT_EQ(window->List1->ListCount(), 1);

    Click(window->bClose);
    // Deferred deletions are flushed so that a window deleted through the event loop is gone
    // before WaitUntil polls.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(WaitUntil([&] { return window.isNull(); }));
}

TEST_F(Houses, PlayDayBoxesPickThroughTheDialogOnlyWhileEditing) {
    Open("ACK" + HouseRecord().Text());
    ClickBox(window->fPlay2);  // disabled: no dialog
    QTest::qWait(30);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Opening a row enables the play-day boxes, so clicks now bring up the dialog.
    ClickRow(window->List1, 0);
    // Each case gives the box text before, the selection the dialog should open with, how it is
    // answered and the text left in the box.
    struct Case {
        const char* what;
        QLineEdit* box;
        std::string before;
        std::vector<bool> shown;
        std::function<void(GetDoW&)> answer;
        std::string after;
    };
    const auto save = [](GetDoW& d) { Click(d.bSave); };
    // Cases run in order and later ones overwrite earlier boxes, so the last text of each box is
    // what the save below posts.
    const std::vector<Case> cases = {
        {"short string",
         window->fPlay2,
         "YNY",
         {true, false, true, false, false, false, false},
         save,
         "YNYNNNN"},
        {"lower-case y",
         window->fPlay3,
         "yYNNNNY",
         {false, true, false, false, false, false, true},
         save,
         "NYNNNNY"},
        {"blanks around",
         window->fPlay4,
         " NNY ",
         {false, false, true, false, false, false, false},
         save,
         "NNYNNNN"},
        {"all", window->fPlayB, "NNNNNNN", std::vector<bool>(7, false),
         [](GetDoW& d) {
             Click(d.bAll);
             Click(d.bSave);
         },
         "YYYYYYY"},
        {"none", window->fPlayM, "YYYYYYY", std::vector<bool>(7, true),
         [](GetDoW& d) {
             Click(d.bNone);
             Click(d.bSave);
         },
         "NNNNNNN"},
        {"closed without Save",
         window->fPlay2,
         "YNYNYNY",
         {true, false, true, false, true, false, true},
         [](GetDoW& d) {
             // Closing without Save leaves the box as it was, even though None had cleared the
             // selection.
             Click(d.bNone);
             d.close();
         },
         "YNYNYNY"},
        {"empty string", window->fPlay3, "", std::vector<bool>(7, false), save, "NNNNNNN"},
    };
    for (const Case& c : cases) {
        // The text is set directly, without the dialog, to give each case its starting string.
        c.box->setText(QString::fromStdString(c.before));
        DialogSeen seen;
        // The answerer must be alive while the box is clicked, so it is kept to the end of the
        // iteration.
        const auto answering = AnswerDays(seen, c.answer);
        ClickBox(c.box);
        ASSERT_TRUE(seen.shown) << c.what;
        EXPECT_EQ(seen.title, "Select Day(s) of the Week");
        EXPECT_EQ(seen.days, (std::vector<std::string>{"Sunday", "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"}));
        EXPECT_EQ(seen.selected, c.shown) << c.what;
        // yYNNNNY shows the lower-case y as not picked; blanks are trimmed and short strings
        // padded with N.
        EXPECT_EQ(c.box->text().toStdString(), c.after) << c.what;
    }

    // The picked strings are posted and listed as they stand.
    peer.Queue("ACK");
    // fPlay2 holds YNYNYNY from the closed case and fPlay3 NNNNNNN from the empty one, the last
    // cases for those boxes.
    Click(window->bSave);
    const form::Fields posted = peer.LastPosted();
    EXPECT_EQ(PostedField(posted, "Play2"), "YNYNYNY");
    EXPECT_EQ(PostedField(posted, "Play3"), "NNNNNNN");
    EXPECT_EQ(PostedField(posted, "Play4"), "NNYNNNN");
    EXPECT_EQ(PostedField(posted, "PlayB"), "YYYYYYY");
    EXPECT_EQ(PostedField(posted, "PlayM"), "NNNNNNN");
    // The row's 35 day letters are the five strings joined in the order Play2, Play3, Play4,
    // PlayB, PlayM.
    EXPECT_EQ(window->List1->List(0).substr(94, 35), "YNYNYNYNNNNNNNNNYNNNNYYYYYYYNNNNNNN");
}

TEST(GetDoWStrings, NormalizedAndBuilt) {
    // NormalizedDays trims blanks, pads with N to 7 letters and cuts longer strings to 7; DaysText
    // writes one letter per flag, Sunday first.
    EXPECT_EQ(GetDoW::NormalizedDays("YNY"), "YNYNNNN");
    EXPECT_EQ(GetDoW::NormalizedDays("  YY  "), "YYNNNNN");
    EXPECT_EQ(GetDoW::NormalizedDays("YYYYYYYYY"), "YYYYYYY");
    EXPECT_EQ(GetDoW::NormalizedDays(""), "NNNNNNN");
    EXPECT_EQ(GetDoW::DaysText({true, false, false, false, false, false, true}), "YNNNNNY");
}

// Against the reference server: a house saved, closed and opened again is listed as saved.
TEST(HousesEndToEnd, SavedHouseIsThereAfterReopening) {
    // The reference server starts with five houses, MORNING among them.
    kazserver::TestServer server;
    UseServer(server);
    MessageRecorder messages;

    QPointer<fMHouses> window = ShowLoaded<fMHouses>();
    ASSERT_TRUE(window);
    ASSERT_EQ(window->List1->ListCount(), 5);
    const int morning = RowOf(*window->List1, "MORNING");
    ASSERT_GE(morning, 0);
    ClickRow(window->List1, morning);
    window->fName->setText("Early Draw");
    // Exact rates are typed so that reopening shows they were stored as typed.
    window->fPay2->setText("1234.5");
    window->fWeb3->setText("150000");
    window->fCutOff->setTime(QTime(9, 45));
    DialogSeen seen;
    // The answer clears every day, then picks index 6, Saturday, giving NNNNNNY.
    const auto answering = AnswerDays(seen, [](GetDoW& d) {
        Click(d.bNone);
        d.List1->SetSelected(6, true);
        Click(d.bSave);
    });
    ClickBox(window->fPlayM);
    ASSERT_TRUE(seen.shown);
    Click(window->bSave);
    // The streamed text is only read when the expectation fails, that is when there is an entry to
    // read.
    EXPECT_TRUE(messages.entries.empty()) << messages.Texts().at(0);

    Click(window->bClose);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(WaitUntil([&] { return window.isNull(); }));

    window = ShowLoaded<fMHouses>();
    ASSERT_TRUE(window);
    ASSERT_EQ(window->List1->ListCount(), 5);
    const int again = RowOf(*window->List1, "MORNING");
    ASSERT_GE(again, 0);
    ClickRow(window->List1, again);
    EXPECT_EQ(window->fName->text(), "Early Draw");
    EXPECT_EQ(window->fCutOff->time(), QTime(9, 45));
    EXPECT_EQ(window->fPay2->text(), "1234.5");
    EXPECT_EQ(window->fWeb3->text(), "150000");
    // Pay3 was not touched and keeps the server's 500.
    EXPECT_EQ(window->fPay3->text(), "500");
    EXPECT_EQ(window->fPlayM->text(), "NNNNNNY");
    // Play2 keeps the server's YYYYYYY, since only PlayM was picked.
    EXPECT_EQ(window->fPlay2->text(), "YYYYYYY");
    delete window.data();
}

}  // namespace
