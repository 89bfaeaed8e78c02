// The writers editor against the scripted peer, and end to end against the reference server.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

#include "CommandLabel.h"
#include "Database.h"
#include "DeleteDuringExchange.h"
#include "Passwords.h"
#include "Recorders.h"
#include "RowList.h"
#include "ScriptedPeer.h"
#include "ServerSession.h"
#include "WritersRecords.h"
#include "fMWriters.h"
#include "vbUDF.h"

namespace {

using vbUDF::PadRight;
namespace writer = writers::writer;

// A writer held as the texts a form shows; the defaults give an enabled gross writer with a blank
// four-space password, rate 10.00, zero amounts and top-up on, so a test states only the fields it
// cares about.
struct WriterRecord {
    std::string code;
    std::string name;
    std::string password = "    ";
    std::string disable = "0";
    std::string rate = "10.00";
    std::string type = "0";
    std::string balance = "0.00";
    std::string spin = "0.00";
    std::string reserved = "0.00";
    std::string topUp = "Y";

    // The amounts as the server writes them, from their values.
    std::string Text() const {
        // Only the four amounts go through ParseAmount, so "1,234.50" or " 0.00" end up in the
        // record's own amount layout rather than as typed; code, name, password, flags and type
        // are set verbatim.
        return layout::RecordWriter(writer::Record())
            .Set(writer::kCode, code)
            .Set(writer::kName, name)
            .Set(writer::kPassword, password)
            .Set(writer::kDisable, disable)
            .Set(writer::kRate, vbUDF::ParseAmount(rate))
            .Set(writer::kType, type)
            .Set(writer::kBalance, vbUDF::ParseAmount(balance))
            .Set(writer::kSpin, vbUDF::ParseAmount(spin))
            .Set(writer::kReserved, vbUDF::ParseAmount(reserved))
            .Set(writer::kTopUp, topUp)
            .Text();
    }
};

// A plain listable writer: four-digit code, gross type, enabled, top-up on, and a grouped balance
// that must survive the parse in Text().
const WriterRecord kMarie{"1001", "Marie Celestin", "W001", "0",    "10.00",
                          "0",    "1,234.50",       "0.00", "0.00", "Y"};
// The opposite of kMarie in every flag: disabled, net, top-up off, a negative balance, nonzero
// spin and reserved, and a name with leading spaces that the row click shows trimmed.
const WriterRecord kJean{"1002", "  Jean Baptiste", "AB12", "1",      "12.50",
                         "1",    "-25.00",          "5.00", "100.00", "N"};
// A code that is not four digits, used to show a row can be listed yet never opened; the rate has
// a leading space that ParseAmount absorbs.
const WriterRecord kOnline{"ZNET", "Online Sales", "    ", "0",    " 0.00",
                           "0",    "0.00",         "0.00", "0.00", "N"};

// Flattens posted fields to "name=value" strings so a whole post compares in one EXPECT_EQ, in
// order, with a readable difference on failure.
std::vector<std::string> Values(const form::Fields& fields) {
    std::vector<std::string> values;
    for (const form::Field& field : fields) values.push_back(field.first + "=" + field.second);
    return values;
}

// Each test gets a fresh scripted peer and message recorder; the window is a QPointer so code that
// deletes it elsewhere leaves it null instead of dangling.
class Writers : public ::testing::Test {
  protected:
    // The list reply is queued before the window shows, because the first activation posts a list
    // request and the peer answers posts in queue order.
    void Open(const std::string& listReply) {
        UsePeer(peer);
        peer.Queue(listReply);
        // Counting from the current total lets Open be called twice in one test and still wait for
        // exactly the one new list post.
        const std::size_t before = peer.Posted().size();
        window = ShowLoaded<fMWriters>();
        ASSERT_TRUE(window);
        ASSERT_TRUE(WaitUntil([&] { return peer.Posted().size() == before + 1; }));
    }
    // When the window is already gone, data() is null and the delete does nothing.
    void TearDown() override { delete window.data(); }

    // The idle state: only the code box takes input, Save is hidden and the second button reads
    // Close.
    bool IsBlank() const {
        return window->fCode->isEnabled() && !window->fName->isEnabled() &&
               !window->fPassword->isEnabled() && !window->fRate->isEnabled() &&
               !window->fType->isEnabled() && !window->fTopUp->isEnabled() &&
               !window->fDisable->isEnabled() && window->bSave->isHidden() &&
               window->bClose->text() == "Close";
    }
    // The editing state: the code is locked, every editable field is on, the balance stays
    // read-only, Save shows and Close turns into Cancel.
    bool IsOpen() const {
        return !window->fCode->isEnabled() && window->fName->isEnabled() &&
               window->fPassword->isEnabled() && window->fDisable->isEnabled() &&
               window->fRate->isEnabled() && window->fType->isEnabled() &&
               window->fPLimit->isEnabled() && window->fCLimit->isEnabled() &&
               window->fTopUp->isEnabled() && !window->fBalance->isEnabled() &&
               !window->bSave->isHidden() && window->bClose->text() == "Cancel";
    }

    ScriptedPeer peer;
    MessageRecorder messages;
    QPointer<fMWriters> window;
};

// The reply ends with the first 85 characters of another record; that partial record is dropped,
// leaving three rows in the order the server sent them, unsorted. User and password are posted
// padded to eight characters.
TEST_F(Writers, FirstActivationListsWholeRecordsInServerOrder) {
    Open("ACK" + kJean.Text() + kMarie.Text() + kOnline.Text() + kMarie.Text().substr(0, 85));
    EXPECT_EQ(Values(peer.LastPosted()),
              (std::vector<std::string>{"akShun=ListWritersV4", "deVice=DEV00001",
                                        "userId=ADMIN   ", "passWord=SECRET  "}));
    EXPECT_EQ(Rows(window->List1),
              (std::vector<std::string>{writer::Row(kJean.Text()), writer::Row(kMarie.Text()),
                                        writer::Row(kOnline.Text())}));
    EXPECT_EQ(window->windowTitle(), "Manager:Writers");
    EXPECT_EQ(window->fRate->text(), "");  // the design-time rate goes at the reset
    EXPECT_EQ(window->fType->currentText(), "Gross");
    EXPECT_TRUE(IsBlank());
    EXPECT_TRUE(messages.entries.empty());
}

// A bare "ACK" is an empty list with no message, while a NAK reply is shown word for word as a
// warning and the list stays empty.
TEST_F(Writers, EmptyOrFailedListLoads) {
    Open("ACK");
    EXPECT_EQ(window->List1->ListCount(), 0);
    EXPECT_TRUE(messages.entries.empty());
    // The first window goes before the second Open, so the QPointer is reassigned and only one
    // window answers the queued reply.
    delete window.data();

    Open("NAKError Connecting.....refused");
    EXPECT_EQ(window->List1->ListCount(), 0);
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].kind, "warning");
    EXPECT_EQ(messages.entries[0].text, "NAKError Connecting.....refused");
    EXPECT_TRUE(IsBlank());
}

// Enter drops every non-digit ("12a34" becomes "1234", " 9 8 7 6 " becomes "9876") and opens only
// when exactly four digits remain; otherwise the box keeps the stripped text and the form stays
// blank.
TEST_F(Writers, EnterOpensOnlyFourDigits) {
    Open("ACK" + kMarie.Text());
    struct Case {
        std::string typed;
        std::string after;
        bool opens;
    };
    for (const Case& c : std::vector<Case>{{"12a34", "1234", true},
                                           {"123", "123", false},
                                           {"12345", "12345", false},
                                           {"abcd", "", false},
                                           {" 9 8 7 6 ", "9876", true}}) {
        window->fCode->setText(QString::fromStdString(c.typed));
        PressEnter(window->fCode);
        EXPECT_EQ(window->fCode->text().toStdString(), c.after) << c.typed;
        EXPECT_EQ(IsOpen(), c.opens) << c.typed;
        EXPECT_EQ(IsBlank(), !c.opens) << c.typed;
        if (c.opens) {
            EXPECT_EQ(window->focusWidget(), window->fName);
            // Cancel reloads the list, so each opened case needs a reply queued before the click.
            peer.Queue("ACK" + kMarie.Text());
            Click(window->bClose);  // Cancel
        }
    }
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(Writers, RowClickFillsFieldsAndSavingUntouchedPostsThemBack) {
    Open("ACK" + kMarie.Text() + kJean.Text());
    ClickRow(window->List1, 1);
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(window->fCode->text(), "1002");
    EXPECT_EQ(window->fName->text(), "Jean Baptiste");
    EXPECT_EQ(window->fPassword->text(), "AB12");
    EXPECT_EQ(window->fPassword->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(window->fDisable->isChecked());
    EXPECT_EQ(window->fRate->text(), "12.50");
    EXPECT_EQ(window->fType->currentText(), "Net");
    EXPECT_EQ(window->fBalance->text(), "-25.00");
    EXPECT_EQ(window->fPLimit->text(), "5.00");
    EXPECT_EQ(window->fCLimit->text(), "100.00");
    EXPECT_FALSE(window->fTopUp->isChecked());

    // A click on another row replaces every field, the check boxes included.
    ClickRow(window->List1, 0);
    EXPECT_EQ(window->fCode->text(), "1001");
    EXPECT_EQ(window->fPassword->text(), "W001");
    EXPECT_FALSE(window->fDisable->isChecked());
    EXPECT_TRUE(window->fTopUp->isChecked());
    EXPECT_EQ(window->fType->currentText(), "Gross");
    // Back to the disabled net row, so the save below posts kJean's values.
    ClickRow(window->List1, 1);

    // Saved as listed; the list then comes again from the server, not from the fields.
    WriterRecord changed = kJean;
    changed.name = "Jean Baptiste Store";
    // Two replies: the first answers the save and the second the reload it triggers; three posts
    // in all are the first list, the save and the reload.
    peer.Queue("ACK");
    peer.Queue("ACK" + kMarie.Text() + changed.Text());
    Click(window->bSave);
    ASSERT_TRUE(WaitUntil([&] { return peer.Posted().size() == 3; }));
    // Amounts leave as plain numbers, trailing zeros dropped: "12.50" posts 12.5, "5.00" posts 5
    // and "100.00" posts 100; the name goes trimmed and type by index.
    EXPECT_EQ(Values(peer.Posted()[1]),
              (std::vector<std::string>{"akShun=PutWritersV2", "deVice=DEV00001", "userId=ADMIN   ",
                                        "passWord=SECRET  ", "Code=1002", "Name=Jean Baptiste",
                                        "UserPassWord=AB12", "Disable=1", "Rate=12.5", "Type=1",
                                        "PLimit=5", "CLimit=100", "TopUp=N"}));
    EXPECT_EQ(peer.Posted()[2].front(), (form::Field{"akShun", "ListWritersV4"}));
    EXPECT_EQ(Rows(window->List1),
              (std::vector<std::string>{writer::Row(kMarie.Text()), writer::Row(changed.Text())}));
    // A successful save returns the form to idle and clears its fields.
    EXPECT_TRUE(IsBlank());
    EXPECT_EQ(window->fCode->text(), "");
    EXPECT_EQ(window->fPassword->text(), "");
    EXPECT_TRUE(messages.entries.empty());
}

// The row still fills the other fields, but the non-four-digit code is cleared, so nothing opens.
TEST_F(Writers, RowOfACodeThatIsNotFourDigitsDoesNotOpen) {
    Open("ACK" + kOnline.Text());
    ClickRow(window->List1, 0);
    EXPECT_EQ(window->fCode->text(), "");
    EXPECT_EQ(window->fName->text(), "Online Sales");
    EXPECT_TRUE(IsBlank());
}

// Name and password are trimmed and the password upper-cased (" ab1z " to "AB1Z"); amounts are
// normalised: "1,000.00" to 1000, "0.5" to .5, and empty, blank or unparseable text to 0.
TEST_F(Writers, NewWriterPostsAmountsAsPlainNumbers) {
    struct Case {
        std::string rate, spin, reserved;
        std::string postedRate, postedSpin, postedReserved;
    };
    Open("ACK");
    for (const Case& c : std::vector<Case>{{"88.88", "", "", "88.88", "0", "0"},
                                           {"10.00", "2.50", "1,000.00", "10", "2.5", "1000"},
                                           {"0.5", "  ", "abc", ".5", "0", "0"},
                                           {"", "-3", "7", "0", "-3", "7"}}) {
        window->fCode->setText("2001");
        PressEnter(window->fCode);
        ASSERT_TRUE(IsOpen());
        window->fName->setText("  Corner Shop ");
        window->fPassword->setText(" ab1z ");
        window->fRate->setText(QString::fromStdString(c.rate));
        window->fPLimit->setText(QString::fromStdString(c.spin));
        window->fCLimit->setText(QString::fromStdString(c.reserved));
        window->fTopUp->setChecked(true);
        // A reply that is neither ACK nor NAK still counts as a failed save, shown after
        // "Information Not Updated!".
        peer.Queue("Writer code must be four digits");
        Click(window->bSave);
        // Thirteen fields: four for action, device, user and password, then nine for the writer,
        // which is why the comparison starts at begin() + 4.
        const form::Fields posted = peer.LastPosted();
        ASSERT_EQ(posted.size(), 13u);
        EXPECT_EQ(Values(form::Fields(posted.begin() + 4, posted.end())),
                  (std::vector<std::string>{"Code=2001", "Name=Corner Shop", "UserPassWord=AB1Z",
                                            "Disable=0", "Rate=" + c.postedRate, "Type=0",
                                            "PLimit=" + c.postedSpin, "CLimit=" + c.postedReserved,
                                            "TopUp=Y"}))
            << c.rate;
        // Empty amounts were filled in; a failed save keeps everything open for another try.
        if (vbUDF::Trim(c.spin).empty()) {
            EXPECT_EQ(window->fPLimit->text(), "0.00");
        }
        if (vbUDF::Trim(c.reserved).empty()) {
            EXPECT_EQ(window->fCLimit->text(), "0.00");
        }
        EXPECT_TRUE(IsOpen());
        EXPECT_EQ(window->fName->text(), "  Corner Shop ");
        ASSERT_FALSE(messages.entries.empty());
        EXPECT_EQ(messages.entries.back().kind, "warning");
        EXPECT_EQ(messages.entries.back().text,
                  "Information Not Updated!\nWriter code must be four digits");
        // Cancel reloads, so a reply is queued for it.
        peer.Queue("ACK");
        Click(window->bClose);
    }
    // Net posts type 1.
    window->fCode->setText("2001");
    PressEnter(window->fCode);
    window->fType->setCurrentIndex(1);
    // A NAK only so the save has an answer; just the posted type is checked.
    peer.Queue("NAKError receiving information.....");
    Click(window->bSave);
    EXPECT_EQ(peer.LastPosted()[9], (form::Field{"Type", "1"}));
}

TEST_F(Writers, CancelReloadsAndCloseUnloads) {
    Open("ACK" + kMarie.Text());
    ClickRow(window->List1, 0);
    window->fName->setText("Edited but not saved");
    peer.Queue("NAKError Connecting.....refused");
    Click(window->bClose);
    // Cancel posts nothing but a reload; a failed reload keeps the rows and says why.
    ASSERT_EQ(peer.Posted().size(), 2u);
    EXPECT_EQ(peer.LastPosted().front(), (form::Field{"akShun", "ListWritersV4"}));
    EXPECT_TRUE(IsBlank());
    EXPECT_EQ(window->fName->text(), "");
    EXPECT_EQ(Rows(window->List1), std::vector<std::string>{writer::Row(kMarie.Text())});
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"NAKError Connecting.....refused"});

    // Switching away and back loads nothing.
    window->hide();
    window->show();
    // Processing events lets any activation handling run before the post count is read.
    QApplication::processEvents();
    EXPECT_EQ(peer.Posted().size(), 2u);

    // With the form blank the button reads Close, which hides the window and queues its deletion;
    // flushing DeferredDelete runs it, so the QPointer goes null and no further post is made.
    Click(window->bClose);
    EXPECT_FALSE(window->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(peer.Posted().size(), 2u);
}

// A window closed while it lists or saves is left alone: no message, nothing touched.
TEST_F(Writers, AWindowClosedDuringAnExchangeIsLeftAlone) {
    UsePeer(peer);
    peer.Queue("NAKError Connecting.....refused");
    // Made directly rather than through ShowLoaded, so the deletion can be armed before the first
    // activation lists.
    QPointer<fMWriters> loading = new fMWriters;
    {
        // The queued NAK would raise a warning if the list reply were handled; the empty recorder
        // at the end shows it was not.
        const DeleteDuringNextExchange closer(loading);
        loading->show();
        EXPECT_TRUE(WaitUntil([&] { return loading.isNull(); }));
    }

    Open("ACK" + kMarie.Text());
    ClickRow(window->List1, 0);
    // A failure reply that would warn if the window were still there when it arrived.
    peer.Queue("Writer code must be four digits");
    {
        const DeleteDuringNextExchange closer(window);
        Click(window->bSave);
    }
    EXPECT_TRUE(window.isNull());
    // The save itself was posted before the window went away.
    EXPECT_EQ(PostedField(peer.LastPosted(), "akShun"), "PutWritersV2");
    EXPECT_TRUE(messages.entries.empty());
}

// The real server: a manager saves a new writer and changes another without its password.
TEST(WritersEndToEnd, SavedWriterIsListedAndBlankPasswordKeepsTheOldOne) {
    kazserver::TestServer server;
    // The manager login is used for every post this test makes to the server.
    UseServer(server, "MANAGER", "MGR123", "M");
    MessageRecorder messages;
    QPointer<fMWriters> window = ShowLoaded<fMWriters>();
    ASSERT_TRUE(window);
    // The wait is for at least 13 rows from the server before codes are looked up.
    ASSERT_TRUE(WaitUntil([&] { return window->List1->ListCount() >= 13; }));
    const auto rowOf = [&](std::string_view code) { return RowOf(*window->List1, code, 4); };
    // Reads the stored hash straight from the server's database, giving an empty string when the
    // code has no row.
    const auto storedHash = [&](const std::string& code) {
        kazserver::Database db(server.DatabasePath());
        auto statement = db.Prepare("SELECT password_hash FROM writers WHERE code = ?1");
        statement.Bind(1, code);
        return statement.Step() ? statement.Text(0) : std::string();
    };

    window->fCode->setText("2050");
    PressEnter(window->fCode);
    window->fName->setText("Pointe Lotto");
    window->fPassword->setText("pl50");
    window->fRate->setText("7.5");
    window->fType->setCurrentText("Net");
    window->fCLimit->setText("250");
    Click(window->bSave);
    ASSERT_TRUE(WaitUntil([&] { return rowOf("2050") >= 0; }));
    EXPECT_TRUE(messages.entries.empty()) << messages.Texts().front();
    // Row layout: code, a space, the name padded to 40, a space, the masked password, the disable
    // flag, the rate five wide (" 7.50" from 7.5), the type five wide, three amounts ten wide
    // (blank spin shows 0.00, 250 shows 250.00), then top-up, unchecked so N.
    EXPECT_EQ(window->List1->List(rowOf("2050")), "2050 " + PadRight("Pointe Lotto", 40) + " ****" +
                                                      "0" + " 7.50" + "Net  " + "      0.00" +
                                                      "      0.00" + "    250.00" + "N");
    // The password typed as "pl50" is stored upper-cased.
    EXPECT_TRUE(kazserver::VerifySecret(storedHash("2050"), "PL50"));

    // Taken before the edit so the save can be shown to leave the hash alone.
    const std::string before = storedHash("1004");
    ClickRow(window->List1, rowOf("1004"));
    EXPECT_EQ(window->fPassword->text(), "    ");  // the server never sends a password
    window->fName->setText("Rosemond Pierre Fils");
    Click(window->bSave);
    ASSERT_TRUE(WaitUntil([&] {
        // The name starts at 5, after the four-digit code and a space; 20 is the length of
        // "Rosemond Pierre Fils". Waiting on it covers the reload after the save.
        return rowOf("1004") >= 0 &&
               window->List1->List(rowOf("1004")).substr(5, 20) == "Rosemond Pierre Fils";
    }));
    EXPECT_TRUE(messages.entries.empty());
    EXPECT_EQ(storedHash("1004"), before);
    // The four-space password posted with the edit left the old secret W004 working.
    EXPECT_TRUE(kazserver::VerifySecret(before, "W004"));
    delete window.data();
}

}  // namespace
