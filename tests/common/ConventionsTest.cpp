/*
 * Checks the shared window and lookup conventions through small Qt fixtures and a scripted peer. A
 * ChildWindow runs FirstActivation once, however often it is shown or activated, and goes away
 * after CloseWindow. A CommandLabel emits Click only while enabled and never takes focus. The
 * lookup tests fill a combo that already holds "*ALL" from a fixed-width reply, in the text order
 * each ComboForm sets, and check how each StopRule treats a short last record. ChosenCode reads
 * the code back from the form's position in the item.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QSignalSpy>

#include "ChildWindow.h"
#include "CommandLabel.h"
#include "Lookups.h"
#include "Recorders.h"
#include "ScriptedPeer.h"

namespace {

// Counts FirstActivation calls, so a second show or an ActivateNow that reloaded would show as a
// second count.
class CountingWindow : public ChildWindow {
  public:
    CountingWindow() : ChildWindow("fCounting", "Test:Counting") {}
    int loads = 0;

  protected:
    void FirstActivation() override { ++loads; }
};

TEST(ChildWindow, LoadsOnceAtTheFirstActivation) {
    auto* window = new CountingWindow;
    QPointer<CountingWindow> guard(window);
    EXPECT_EQ(window->windowTitle(), "Test:Counting");
    window->show();
    // The first load is awaited by polling, not assumed to happen during show().
    ASSERT_TRUE(WaitUntil([&] { return window->loads == 1; }));
    window->hide();
    window->show();
    QCoreApplication::processEvents();
    window->ActivateNow();
    EXPECT_EQ(window->loads, 1);
    window->CloseWindow();
    // Posted DeferredDelete events are flushed while polling, so the guard turns null whether
    // CloseWindow deletes the window at once or later.
    ASSERT_TRUE(WaitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return guard.isNull();
    }));
}

TEST(CommandLabel, ClickActsAndTakesNoFocus) {
    CommandLabel label("Save");
    label.show();
    QSignalSpy clicks(&label, &CommandLabel::Click);
    Click(&label);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(label.focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(label.font().bold());
    EXPECT_TRUE(label.font().italic());
    // Once disabled, a click must leave the count at 1.
    label.setEnabled(false);
    Click(&label);
    EXPECT_EQ(clicks.count(), 1);
}

struct LookupCase {
    const char* name;
    lookup::ComboForm form;
    record::StopRule stop;
    std::string reply;
    std::vector<std::string> items;
};

// Builds one 130-byte record: the code cut or padded to 8, the name to 40, then 82 filler dots.
// House("H1", "Morning") gives "H1", six blanks, "Morning", 33 blanks, then the dots.
std::string House(const std::string& code, const std::string& name) {
    return (code + std::string(8, ' ')).substr(0, 8) + (name + std::string(40, ' ')).substr(0, 40) +
           std::string(82, '.');
}

// A code-first item joins the 8-byte code to the name with its blanks trimmed, while a name-first
// item keeps all 40 name bytes before the code. The short last record (20 bytes) is kept under
// WhileAnyLeft and dropped under WhileFullRecord.
TEST(Lookups, RepliesBecomeItemsAfterFixedEntries) {
    const std::vector<LookupCase> cases = {
        {"ack alone", lookup::ComboForm::HouseCodeFirst, record::StopRule::WhileAnyLeft, "ACK", {}},
        {"refusal",
         lookup::ComboForm::HouseCodeFirst,
         record::StopRule::WhileAnyLeft,
         "NAKError",
         {}},
        {"two houses code first",
         lookup::ComboForm::HouseCodeFirst,
         record::StopRule::WhileAnyLeft,
         "ACK" + House("H1", "Morning") + House("H2", "Evening"),
         {"H1      Morning", "H2      Evening"}},
        {"partial record walked",
         lookup::ComboForm::HouseNameFirst,
         record::StopRule::WhileAnyLeft,
         "ACK" + House("H1", "Morning") + std::string("H2      Evening     "),
         {std::string("Morning") + std::string(33, ' ') + "H1      ", "Evening     H2      "}},
        {"partial record dropped",
         lookup::ComboForm::HouseCodeFirst,
         record::StopRule::WhileFullRecord,
         "ACK" + House("H1", "Morning") + std::string("H2      Evening     "),
         {"H1      Morning"}},
        {"writer one blank",
         lookup::ComboForm::WriterOneBlank,
         record::StopRule::WhileAnyLeft,
         "ACK" + std::string("0042   Jo Writer") + std::string(55 - 16, ' '),
         {"0042 Jo Writer"}},
    };
    // Each case starts a fresh combo holding "*ALL", so the items are read from index 1 and index
    // 0 must stay untouched.
    for (const auto& c : cases) {
        QComboBox combo;
        combo.addItem("*ALL");
        FillLookupFromReply(&combo, LookupFill{"ListHouses", c.form, c.stop, false}, c.reply);
        std::vector<std::string> items;
        for (int i = 1; i < combo.count(); ++i) items.push_back(combo.itemText(i).toStdString());
        EXPECT_EQ(items, c.items) << c.name;
        EXPECT_EQ(combo.itemText(0), "*ALL") << c.name;
    }
}

// Besides the action name, the request carries only the three fields below.
TEST(Lookups, RequestCarriesOnlyTheStandardFieldsAndFailureIsSilent) {
    ScriptedPeer peer;
    UsePeer(peer);
    MessageRecorder messages;
    QComboBox combo;
    combo.addItem("*ALL");
    peer.Queue("ACK" + std::string("0042   Jo Writer") + std::string(55 - 16, ' '));
    EXPECT_TRUE(FillLookup(&combo, LookupFill{"ListWriters", lookup::ComboForm::WriterWideGap,
                                              record::StopRule::WhileAnyLeft, true}));
    const form::Fields expected = {{"akShun", "ListWriters"},
                                   {"deVice", "DEV00001"},
                                   {"userId", "ADMIN   "},
                                   {"passWord", "SECRET  "}};
    EXPECT_EQ(peer.LastPosted(), expected);
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(1), "0042    Jo Writer");
    // At index 0 the chosen code is the fixed entry itself; for the writer item it is the first 8
    // bytes, "0042    ".
    EXPECT_EQ(ChosenCode(&combo, lookup::ComboForm::WriterWideGap), "*ALL");
    combo.setCurrentIndex(1);
    EXPECT_EQ(ChosenCode(&combo, lookup::ComboForm::WriterWideGap), "0042    ");

    // When the peer closes, FillLookup returns false, leaves both items in place and shows no
    // message.
    peer.QueueClose();
    EXPECT_FALSE(FillLookup(&combo, LookupFill{"ListWriters", lookup::ComboForm::WriterWideGap}));
    EXPECT_EQ(combo.count(), 2);
    EXPECT_TRUE(messages.entries.empty());
}

// In the name-first form the code follows the 40-byte name, so 40 'N's followed by "HOUSE001" give
// "HOUSE001".
TEST(Lookups, ChosenCodeReadsTheFormsPositions) {
    QComboBox combo;
    combo.addItem(QString::fromStdString(std::string(40, 'N') + "HOUSE001"));
    EXPECT_EQ(ChosenCode(&combo, lookup::ComboForm::HouseNameFirst), "HOUSE001");
}

}  // namespace
