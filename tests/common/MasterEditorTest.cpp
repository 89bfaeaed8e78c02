/*
 * Drives a MasterEditor built over one window's code field, single name field, save and close
 * labels and row list through key presses and clicks, and checks the blank and editing states it
 * switches between. The fixture's step callbacks give each row an 8-character code followed by a
 * 40-character name, and they count every post and window close so tests can see which steps ran.
 * Setting failPost makes the post raise a warning, which the MessageRecorder catches. Every test
 * starts blank with two listed rows.
 */
#include <gtest/gtest.h>

#include <QLineEdit>

#include "CommandLabel.h"
#include "MasterEditor.h"
#include "QtText.h"
#include "Record.h"
#include "Recorders.h"
#include "RowList.h"
#include "vbUDF.h"

namespace {

// A minimal editor: an 8-character code and a 40-character name per row.
class Editor : public ::testing::Test {
  protected:
    Editor() {
        code = new QLineEdit(&window);
        name = new QLineEdit(&window);
        list = new RowList(&window);
        save = new CommandLabel("Save", &window);
        closeLabel = new CommandLabel("Close", &window);
        const auto parts = MasterEditor::Parts::For(code, {name}, save, closeLabel, list);
        MasterEditor::Steps steps;
        steps.clearFields = [this] { name->clear(); };
        steps.fillFromRow = [this](const std::string& row) {
            // Takes the name part of a row, after the 8-character code, so clicking a listed row
            // fills the name field.
            name->setText(ToQ(record::MidTrim(row, 9, 40)));
        };
        steps.buildRow = [this] {
            // The editor has already padded the code to 8 characters, so this gives the same
            // 48-character layout as Row, which the save tests compare against.
            return ToStd(code->text()) + vbUDF::PadRight(ToStd(name->text()), 40);
        };
        steps.post = [this] {
            ++posts;
            if (failPost) Messages::Warning(&window, "Information Not Updated!");
        };
        steps.closeWindow = [this] { ++closes; };
        editor = new MasterEditor(&window, parts, steps);
        list->AddItems({Row("AAA", "First"), Row("BBB", "Second")});
        // Sets the blank state that ExpectBlank checks, before any test acts.
        editor->Blank();
        window.show();
    }

    static std::string Row(const std::string& c, const std::string& n) {
        return vbUDF::PadRight(c, 8) + vbUDF::PadRight(n, 40);
    }

    void ExpectBlank() {
        EXPECT_FALSE(editor->Editing());
        EXPECT_TRUE(code->isEnabled());
        EXPECT_FALSE(name->isEnabled());
        EXPECT_FALSE(save->isVisibleTo(&window));
        EXPECT_EQ(closeLabel->text(), "Close");
    }

    QWidget window;
    QLineEdit* code;
    QLineEdit* name;
    RowList* list;
    CommandLabel* save;
    CommandLabel* closeLabel;
    MasterEditor* editor;
    MessageRecorder messages;
    int posts = 0;
    int closes = 0;
    bool failPost = false;
};

TEST_F(Editor, EnterInAnEmptyCodeStaysBlank) {
    code->setText("   ");
    PressEnter(code);
    ExpectBlank();
}

TEST_F(Editor, EnterPadsAndUpperCasesTheCodeAndOpensTheFields) {
    code->setText("abc");
    PressEnter(code);
    EXPECT_TRUE(editor->Editing());
    // "abc" becomes "ABC" followed by five spaces, filling the 8-character code.
    EXPECT_EQ(code->text(), "ABC     ");
    EXPECT_FALSE(code->isEnabled());
    EXPECT_TRUE(name->isEnabled());
    EXPECT_TRUE(save->isVisibleTo(&window));
    EXPECT_EQ(closeLabel->text(), "Cancel");
}

TEST_F(Editor, LongCodeIsCutToEight) {
    code->setText("abcdefghij");
    PressEnter(code);
    EXPECT_EQ(code->text(), "ABCDEFGH");
}

TEST_F(Editor, SavingAListedCodeReplacesItsRowInPlace) {
    ClickRow(list, 0);
    EXPECT_EQ(name->text(), "First");
    name->setText("Renamed");
    Click(save);
    EXPECT_EQ(list->ListCount(), 2);
    EXPECT_EQ(list->List(0), Row("AAA", "Renamed"));
    EXPECT_EQ(posts, 1);
    ExpectBlank();
}

TEST_F(Editor, SavingANewCodeAddsARowAtTheEnd) {
    code->setText("ccc");
    PressEnter(code);
    name->setText("Third");
    Click(save);
    ASSERT_EQ(list->ListCount(), 3);
    EXPECT_EQ(list->List(2), Row("CCC", "Third"));
}

// No name is typed, yet the new row is still listed (2 + 1 rows) even though the post warns.
TEST_F(Editor, FailedSaveKeepsTheNewRowAndWarns) {
    failPost = true;
    code->setText("ddd");
    PressEnter(code);
    Click(save);
    EXPECT_EQ(list->ListCount(), 3);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Information Not Updated!"});
    ExpectBlank();
}

// While editing, the close label reads Cancel, so this click drops the edit and neither post nor
// close runs.
TEST_F(Editor, CancelLeavesTheListedRowUnchanged) {
    ClickRow(list, 1);
    name->setText("Changed");
    Click(closeLabel);
    EXPECT_EQ(list->List(1), Row("BBB", "Second"));
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(closes, 0);
    ExpectBlank();
}

TEST_F(Editor, CloseInTheBlankStateClosesTheWindow) {
    Click(closeLabel);
    EXPECT_EQ(closes, 1);
}

}  // namespace
